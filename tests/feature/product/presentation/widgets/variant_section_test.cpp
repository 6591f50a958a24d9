/*
 * Drives a real VariantManagementSection against a fake product service and currency settings held
 * in memory. Functions handed to the section take the place of its prompt, picker, edit sheet and
 * toasts: they answer from fixture fields and record what they were given. A test sets those
 * answers, builds the section with make(), starts an action and runs the event loop through
 * finish() until the task ends. It then compares three things: the section's own variants, the
 * list last reported to the owner, and the requests the service received. VariantUploadTest adds
 * the handlers for a picture sent in chunks.
 */
#include "core/services/translator.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/product/presentation/widgets/variant_section.h"
#include "feature/product/data/product_repository_fixture.h"
#include "support/confirm_answer.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace zv::testing {
namespace {

// The shared settings in memory; a save can be made to fail.
class VariantSectionCurrency final : public CurrencyRepository {
public:
    CurrencySettingsEntity settings{};
    bool failSave = false;
    int saves = 0;

    QCoro::Task<CurrencySettingsEntity> getSettings() override { co_return settings; }
    QCoro::Task<> saveSettings(CurrencySettingsEntity next) override
    {
        // Counted before the throw, so a failed attempt shows up too, and 0 means that no save was
        // tried.
        ++saves;
        // Throwing ahead of the assignment leaves the old settings in place, as a failed write
        // would.
        if (failSave)
            throw std::runtime_error("Exception: disk full");
        settings = next;
        co_return;
    }
    // Rate changes are dropped; no test here looks at them.
    QCoro::Task<> recordRateChange(QString, SupportedCurrency, bool, double, double) override { co_return; }
    QCoro::Task<QList<CurrencyAuditLogEntry>> getAuditLog() override { co_return {}; }
};

// A variant the service already knows. Its id equals its local id, so one string serves to select
// the row and to recognise it in a request path.
VariantEditModel variantSectionStored(const QString &id, const QString &size)
{
    VariantEditModel v{id};
    v.id = id;
    v.price = 5;
    // A fraction on purpose: the stock field shows it as 8 while the model keeps 7.6.
    v.stock = 7.6;
    v.attributes = OrderedVariantMap{{QStringLiteral("Size"), size}};
    return v;
}

// A variant without a service id. Bulk actions change or drop it in the section alone and send no
// request for it.
VariantEditModel variantSectionLocal(const QString &localId, const QString &size)
{
    VariantEditModel v{localId};
    v.price = 5;
    v.attributes = OrderedVariantMap{{QStringLiteral("Size"), size}};
    return v;
}

// Joins each variant's attribute values in the order the map holds them, such as S/Red. A variant
// without attributes gives an empty string, so the list keeps one entry per variant.
QStringList variantSectionLabels(const QList<VariantEditModel> &variants)
{
    QStringList out;
    for (const VariantEditModel &v : variants) {
        QStringList parts;
        // Held here: entries() refers into the map, which a temporary would take with it.
        const OrderedVariantMap attributes = v.attributes.value_or(OrderedVariantMap());
        for (const auto &[name, value] : attributes.entries())
            parts.append(value.toString());
        out.append(parts.join(u'/'));
    }
    return out;
}

// Holds the section under test, the answers its dialogs will give and a record of what it
// reported. The answers are plain fields that a test may change between two actions.
class VariantSectionTest : public ProductRepositoryFixture {
protected:
    void SetUp() override
    {
        // Comes first because make() hands the section the repository that the base fixture owns.
        ProductRepositoryFixture::SetUp();
        Translator::instance().load();
        currency = std::make_shared<VariantSectionCurrency>();
        host = std::make_unique<QWidget>();
        host->resize(900, 700);
    }
    void TearDown() override
    {
        // Destroying the host also destroys the section under it. That has to happen while the
        // repository and the fake service still exist, hence before the base tears down.
        host.reset();
        ProductRepositoryFixture::TearDown();
    }

    // Builds a section under the host and returns once its currency settings are loaded. An empty
    // productId stands for a product not yet saved. With realConfirm the confirm function stays
    // unset, so the section opens its own dialog. Each call adds a section to the same host, so a
    // test that calls it again deletes the earlier one first.
    VariantManagementSection *make(QList<VariantEditModel> variants, const QString &productId = {}, bool realConfirm = false)
    {
        VariantSectionDeps deps;
        deps.repository = repo;
        deps.currency = currency;
        if (!realConfirm)
            deps.confirm = [this](QWidget *, QString, QString, QString) -> Job<bool> { co_return confirmAnswer; };
        // Reads the field when the section asks, not when it is built, so a test can set another
        // answer before its next action. The picker and the sheet work the same way.
        deps.askText = [this](QWidget *, VariantTextPrompt) -> Job<std::optional<QString>> { co_return typed; };
        deps.pickImage = [this](QWidget *) -> Job<std::optional<PickedFile>> { co_return picked; };
        // Keeps each request so a test can check what the sheet was opened with. An unset
        // sheetAnswer plays a sheet closed without saving.
        deps.openEditSheet = [this](QWidget *, VariantEditRequest request,
                                    std::shared_ptr<CurrencyRepository>) -> Job<std::optional<VariantEditModel>> {
            requests.append(request);
            co_return sheetAnswer;
        };
        deps.notify = [this](QWidget *, AppMessageType, const QString &text) { toasts.append(text); };
        // A clock that stands still: ids must still differ.
        deps.nowMicros = [] { return qint64(1700000000000000); };
        section = new VariantManagementSection(std::move(variants), productId, std::nullopt, std::move(deps), host.get());
        // Counting the reports apart from the last list lets a test tell how often the owner was
        // told from what it ended up with.
        section->setOnChanged([this](const QList<VariantEditModel> &list) {
            ++changes;
            owner = list;
        });
        section->setOnUploadImage([this](const QString &localId, const PickedFile &file) {
            handedOver.append({localId, file});
        });
        host->show();
        // Settings arrive through a task, and the price fields depend on the input currency, so no
        // test starts before they are in.
        EXPECT_TRUE(waitUntil([&] { return section->currencyLoaded(); }));
        return section;
    }

    // Runs the event loop until the task is done. It takes a named task or a temporary one, which
    // lives until this call returns. ASSERT_TRUE ends only this helper, so after a timeout the
    // calling test still goes on to its own checks.
    template <class Task> void finish(Task &&task)
    {
        ASSERT_TRUE(waitUntil([&] { return task.isDone(); }));
    }

    // Keeps the order in which the service recorded the requests, which the tests on sending order
    // rely on.
    QList<FakeRequest> requestsTo(const QString &method) const
    {
        QList<FakeRequest> out;
        for (const FakeRequest &r : service.requests())
            if (r.method == method)
                out.append(r);
        return out;
    }

    // Call it before make(), because the section reads the settings while make() waits.
    void useRiel()
    {
        currency->settings.priceInputCurrency = SupportedCurrency::khr;
    }

    // Shared with the section, so a test can still change the settings or make a save fail after
    // make().
    std::shared_ptr<VariantSectionCurrency> currency;
    std::unique_ptr<QWidget> host;
    // Owned by the host, not by this pointer. A test that deletes it early must replace it before
    // using it again.
    VariantManagementSection *section = nullptr;
    int changes = 0;
    // The list from the latest change report, as the surrounding form would hold it.
    QList<VariantEditModel> owner;
    bool confirmAnswer = true;
    // While unset, the prompt, the picker and the sheet each answer with nothing.
    std::optional<QString> typed;
    std::optional<PickedFile> picked;
    std::optional<VariantEditModel> sheetAnswer;
    QList<VariantEditRequest> requests;
    QList<std::pair<QString, PickedFile>> handedOver;
    QStringList toasts;
};

// Two sizes by two colors give four combinations, each at 12.5 dollars with a stock of 5.
const VariantAxisChoice kVariantSectionSizeByColor{{{QStringLiteral("Size"), {QStringLiteral("S"), QStringLiteral("M")}},
                                      {QStringLiteral("Color"), {QStringLiteral("Red"), QStringLiteral("Blue")}}},
                                     12.5,
                                     5};

TEST_F(VariantSectionTest, GeneratesOnlyMissingCombinationsWithDistinctIds)
{
    make({});
    finish(section->generateVariants(kVariantSectionSizeByColor));
    EXPECT_EQ(variantSectionLabels(section->variants()), QStringList({QStringLiteral("S/Red"), QStringLiteral("S/Blue"), QStringLiteral("M/Red"), QStringLiteral("M/Blue")}));
    EXPECT_EQ(owner, section->variants());
    EXPECT_EQ(section->variants().first().price, 12.5);
    EXPECT_EQ(section->variants().first().stock, 5);
    // A set drops duplicates, so a size of 4 means that four variants got four different ids,
    // although the clock gives the same time for each.
    QSet<QString> ids;
    for (const VariantEditModel &v : section->variants())
        ids.insert(v.localId);
    EXPECT_EQ(ids.size(), 4);

    const int before = changes;
    finish(section->generateVariants(kVariantSectionSizeByColor));
    EXPECT_EQ(section->variants().size(), 4);
    EXPECT_EQ(changes, before); // nothing new, nothing handed on

    VariantAxisChoice withL = kVariantSectionSizeByColor;
    // Size now has three values, which makes six combinations. Four are held already, so the two
    // new ones are added behind them, from index 4 on.
    withL.axes[0].second.append(QStringLiteral("L"));
    finish(section->generateVariants(withL));
    EXPECT_EQ(variantSectionLabels(section->variants()).mid(4), QStringList({QStringLiteral("L/Red"), QStringLiteral("L/Blue")}));
}

TEST_F(VariantSectionTest, GenerationMatchesNamesExactlyAndValuesTrimmed)
{
    // Both variants mean size S, but one spells the name in lower case and the other pads the
    // value. Only the padded one may count as Size S.
    VariantEditModel lower = variantSectionLocal(QStringLiteral("a"), QStringLiteral("S"));
    lower.attributes = OrderedVariantMap{{QStringLiteral("size"), QStringLiteral("S")}};
    VariantEditModel padded = variantSectionLocal(QStringLiteral("b"), QStringLiteral(" S "));
    make({lower, padded});
    finish(section->generateVariants({{{QStringLiteral("Size"), {QStringLiteral("S")}}}, 1, 0}));
    EXPECT_EQ(section->variants().size(), 2); // " S " matched, "size" was not asked about
    // Under the name "size" only S is held, so M is new and makes a third variant.
    finish(section->generateVariants({{{QStringLiteral("size"), {QStringLiteral("M")}}}, 1, 0}));
    EXPECT_EQ(section->variants().size(), 3);
}

TEST_F(VariantSectionTest, GenerationOnTheServiceCreatesOneAtATimeAndReportsEachFailure)
{
    int calls = 0;
    service.onHandler(QStringLiteral("POST"), QStringLiteral("products/p1/variants"), [&](const FakeRequest &r) {
        ++calls;
        // Requests go out for S, M and L in turn. Refusing the middle one shows that the run
        // carries on after a failure: L is still created, as srv3.
        if (calls == 2)
            return FakeResponse::failure(422, QStringLiteral("duplicate"));
        return FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), QStringLiteral("srv%1").arg(calls)},
                                            {QStringLiteral("sku"), QStringLiteral("SKU-%1").arg(calls)},
                                            {QStringLiteral("price"), 12.5},
                                            {QStringLiteral("options"), r.jsonObject().value(QStringLiteral("attributes"))}});
    });
    make({}, QStringLiteral("p1"));
    VariantAxisChoice three{{{QStringLiteral("Size"), {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")}}}, 12.5, 5};
    auto task = section->generateVariants(three);
    // The flag is up as soon as the call returns, before the event loop has run, so a second click
    // finds the section busy.
    EXPECT_TRUE(section->bulkBusy());
    finish(task);
    EXPECT_FALSE(section->bulkBusy());
    const QList<FakeRequest> posts = requestsTo(QStringLiteral("POST"));
    ASSERT_EQ(posts.size(), 3);
    // Price and stock travel as text, the price in dollars with two decimals.
    EXPECT_EQ(posts[0].jsonObject(), obj(R"({"price":"12.50","stock":"5","attributes":{"Size":"S"}})"));
    ASSERT_EQ(section->variants().size(), 2);
    // A stored variant takes the service's id as its local id as well.
    EXPECT_EQ(section->variants()[0].localId, QStringLiteral("srv1"));
    EXPECT_EQ(section->variants()[1].id, QStringLiteral("srv3"));
    EXPECT_EQ(section->variants()[1].stock, 5); // the answer had no stock
    const QString failure = t("product.edit.variants.create_failed", {{"error", QStringLiteral("duplicate")}});
    EXPECT_EQ(toasts.count(failure), 1);
}

TEST_F(VariantSectionTest, BulkDeleteDropsLocalOnesAtOnceAndKeepsFailedOnesSelected)
{
    int deletes = 0;
    service.onHandler(QStringLiteral("DELETE"), QStringLiteral("products/p1/variants/*"), [&](const FakeRequest &r) {
        ++deletes;
        // One variant of three is refused, to show what becomes of it beside the ones that go.
        if (r.path.endsWith(u"/v2"))
            return FakeResponse::failure(409, QStringLiteral("locked"));
        return FakeResponse::ok(QJsonObject{{QStringLiteral("variant_id"), r.path.section(u'/', -1)}});
    });
    make({variantSectionStored(QStringLiteral("v1"), QStringLiteral("S")), variantSectionLocal(QStringLiteral("l1"), QStringLiteral("M")),
          variantSectionStored(QStringLiteral("v2"), QStringLiteral("L")), variantSectionStored(QStringLiteral("v3"), QStringLiteral("XL"))},
         QStringLiteral("p1"));
    // Selected in another order than displayed, which is v1, l1, v2, v3. The paths checked below
    // therefore prove that deletes follow the selection.
    for (const char *id : {"v3", "l1", "v2"})
        section->setSelected(QString::fromLatin1(id), true);
    auto task = section->bulkDeleteSelected();
    // The local one goes before any request is answered.
    EXPECT_EQ(section->variants().size(), 3);
    finish(task);
    QStringList paths;
    for (const FakeRequest &r : requestsTo(QStringLiteral("DELETE")))
        paths.append(r.path.section(u'/', -1));
    EXPECT_EQ(paths, QStringList({QStringLiteral("v3"), QStringLiteral("v2")})); // in selection order
    QStringList left;
    for (const VariantEditModel &v : section->variants())
        left.append(v.localId);
    EXPECT_EQ(left, QStringList({QStringLiteral("v1"), QStringLiteral("v2")}));
    // v3 and l1 left the selection with their rows. v2 stays selected, so the same action can be
    // run on it again.
    EXPECT_EQ(section->selectedLocalIds(), QStringList({QStringLiteral("v2")}));
    EXPECT_EQ(owner.size(), 2);
    EXPECT_EQ(toasts.count(t("product.edit.variants.delete_failed_generic", {{"error", QStringLiteral("locked")}})), 1);
    EXPECT_FALSE(section->bulkBusy());
}

TEST_F(VariantSectionTest, BulkSkuNumbersInDisplayOrderAndSendsOnlyTheSku)
{
    // The answer carries nothing but the id, so the SKUs checked below come from the typed text,
    // not from the service.
    service.onHandler(QStringLiteral("PATCH"), QStringLiteral("products/p1/variants/*"), [](const FakeRequest &r) {
        return FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), r.path.section(u'/', -1)}});
    });
    make({variantSectionStored(QStringLiteral("v1"), QStringLiteral("S")), variantSectionStored(QStringLiteral("v2"), QStringLiteral("M")),
          variantSectionStored(QStringLiteral("v3"), QStringLiteral("L"))},
         QStringLiteral("p1"));
    // Selected out of order on purpose: numbering follows the rows, so v1 gets TEE-1 although v3
    // was selected first.
    for (const char *id : {"v3", "v1", "v2"})
        section->setSelected(QString::fromLatin1(id), true);
    typed = QStringLiteral("  tee ");
    finish(section->bulkEditSku());
    QStringList skus;
    for (const VariantEditModel &v : section->variants())
        skus.append(v.sku.value_or(QString()));
    EXPECT_EQ(skus, QStringList({QStringLiteral("TEE-1"), QStringLiteral("TEE-2"), QStringLiteral("TEE-3")}));
    const QList<FakeRequest> patches = requestsTo(QStringLiteral("PATCH"));
    ASSERT_EQ(patches.size(), 3);
    EXPECT_EQ(patches[0].jsonObject(), obj(R"({"sku":"TEE-1"})"));
    EXPECT_EQ(toasts.count(t("product.edit.variants.skus_updated", {{"count", QStringLiteral("3")}})), 1);

    // The first run must have cleared the selection. Were all three still selected, this row would
    // become POLO-2 instead of the bare POLO that a single variant gets.
    section->setSelected(QStringLiteral("v2"), true);
    typed = QStringLiteral("polo");
    finish(section->bulkEditSku());
    EXPECT_EQ(section->variants()[1].sku, QStringLiteral("POLO"));
    typed = QStringLiteral("   ");
    section->setSelected(QStringLiteral("v2"), true);
    // Blank text must not send anything, so the number of requests is compared before and after.
    const int sent = int(requestsTo(QStringLiteral("PATCH")).size());
    finish(section->bulkEditSku());
    EXPECT_EQ(requestsTo(QStringLiteral("PATCH")).size(), sent);
}

TEST_F(VariantSectionTest, BulkSkuFailuresAreReportedOnceAndStaySelected)
{
    service.onHandler(QStringLiteral("PATCH"), QStringLiteral("products/p1/variants/*"), [](const FakeRequest &r) {
        // Only v2 fails. v1 is updated and leaves the selection, and v2 is all that remains in it.
        if (r.path.endsWith(u"/v2"))
            return FakeResponse::failure(500, QStringLiteral("nope"));
        return FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), r.path.section(u'/', -1)}});
    });
    make({variantSectionStored(QStringLiteral("v1"), QStringLiteral("S")), variantSectionStored(QStringLiteral("v2"), QStringLiteral("M"))},
         QStringLiteral("p1"));
    section->selectAll(true);
    typed = QStringLiteral("ab");
    finish(section->bulkEditSku());
    EXPECT_EQ(section->selectedLocalIds(), QStringList({QStringLiteral("v2")}));
    // The count is that of the failures, and the toast for success must not claim both variants.
    EXPECT_EQ(toasts.count(t("product.edit.variants.bulk_update_failed", {{"count", QStringLiteral("1")}})), 1);
    EXPECT_EQ(toasts.count(t("product.edit.variants.skus_updated", {{"count", QStringLiteral("2")}})), 0);
}

TEST_F(VariantSectionTest, BulkPriceReadsRielAndSendsDollars)
{
    service.onHandler(QStringLiteral("PATCH"), QStringLiteral("products/p1/variants/*"), [](const FakeRequest &r) {
        return FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), r.path.section(u'/', -1)}});
    });
    // From here on, typed amounts are riel, while the model and the requests stay in dollars.
    useRiel();
    make({variantSectionStored(QStringLiteral("v1"), QStringLiteral("S")), variantSectionLocal(QStringLiteral("l1"), QStringLiteral("M"))},
         QStringLiteral("p1"));
    // Nothing is selected yet, so the action ends with a toast.
    finish(section->bulkEditPrice());
    EXPECT_EQ(toasts.count(t("product.edit.variants.select_one_first")), 1);

    section->selectAll(true);
    // A negative amount, a word and a comma that does not separate thousands are each refused as a
    // whole: the price stays at 5.
    for (const char *bad : {"-5", "abc", "1,5"}) {
        typed = QString::fromLatin1(bad);
        finish(section->bulkEditPrice());
        EXPECT_EQ(section->variants()[0].price, 5) << bad;
    }
    // 41000 riel at 4100 to the dollar is 10 dollars, for the stored and the local variant alike.
    typed = QStringLiteral("41,000");
    finish(section->bulkEditPrice());
    EXPECT_EQ(section->variants()[0].price, 10);
    EXPECT_EQ(section->variants()[1].price, 10);
    // The field goes on showing riel although the variant now holds 10 dollars.
    EXPECT_EQ(section->priceField(QStringLiteral("l1"))->text(), QStringLiteral("41000"));
    const QList<FakeRequest> patches = requestsTo(QStringLiteral("PATCH"));
    ASSERT_EQ(patches.size(), 1); // the local one has nothing to update
    EXPECT_EQ(patches[0].jsonObject(), obj(R"({"price":"10.00"})"));
}

TEST_F(VariantSectionTest, ACommittedPriceIsSentOncePerChange)
{
    service.onHandler(QStringLiteral("PATCH"), QStringLiteral("products/p1/variants/v1"), [](const FakeRequest &) {
        return FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), QStringLiteral("v1")}});
    });
    make({variantSectionStored(QStringLiteral("v1"), QStringLiteral("S"))}, QStringLiteral("p1"));
    QLineEdit *price = section->priceField(QStringLiteral("v1"));
    ASSERT_NE(price, nullptr);
    // With the old text selected, the typed keys replace it instead of adding to it.
    price->setFocus();
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("12.5"));
    EXPECT_EQ(owner.last().price, 12.5); // every keystroke reaches the owner
    EXPECT_TRUE(requestsTo(QStringLiteral("PATCH")).isEmpty());
    // Return commits the price: the text is rewritten with two decimals and the request goes out.
    // Until then the typing has changed only the list.
    QTest::keyClick(price, Qt::Key_Return);
    EXPECT_EQ(price->text(), QStringLiteral("12.50"));
    // The section starts this request itself and hands back no task, so the test watches the
    // service instead of calling finish().
    ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("PATCH")).size() == 1; }));
    EXPECT_EQ(requestsTo(QStringLiteral("PATCH"))[0].jsonObject(), obj(R"({"price":"12.50"})"));
    // Waits until the row has settled, so that the commits that follow are judged on their price
    // and not on a request still under way.
    ASSERT_TRUE(waitUntil([&] { return !section->uploading(QStringLiteral("v1")); }));
    // The same price again, by Enter or by leaving the field, sends nothing.
    QTest::keyClick(price, Qt::Key_Return);
    section->commitPrice(QStringLiteral("v1"));
    // An unwanted request would only show up once the event loop runs, so it gets 50 ms to appear.
    spinFor(50);
    EXPECT_EQ(requestsTo(QStringLiteral("PATCH")).size(), 1);
    // Leaving the field commits a new price as Enter does.
    price->setText(QStringLiteral("13"));
    section->commitPrice(QStringLiteral("v1"));
    ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("PATCH")).size() == 2; }));
    EXPECT_EQ(section->variants()[0].price, 13);
}

TEST_F(VariantSectionTest, StockOfAStoredVariantIsLockedUnderAProductId)
{
    make({variantSectionStored(QStringLiteral("v1"), QStringLiteral("S")), variantSectionLocal(QStringLiteral("l1"), QStringLiteral("M"))},
         QStringLiteral("p1"));
    // Under a product id, the stock of a variant the service holds cannot be typed over, while a
    // local row beside it stays open.
    EXPECT_TRUE(section->stockField(QStringLiteral("v1"))->isReadOnly());
    // 7.6 is shown as a whole number, rounded up to 8.
    EXPECT_EQ(section->stockField(QStringLiteral("v1"))->text(), QStringLiteral("8"));
    EXPECT_FALSE(section->stockField(QStringLiteral("l1"))->isReadOnly());
    QTest::keyClicks(section->stockField(QStringLiteral("l1")), QStringLiteral("3"));
    EXPECT_EQ(section->variants()[1].stock, 3);
}

// A row's stock or price that cannot be meant is refused under its field and never stored.
TEST_F(VariantSectionTest, ARowsNegativeStockOrUnreadablePriceIsRefusedUnderItsField)
{
    make({variantSectionLocal(QStringLiteral("l1"), QStringLiteral("M"))});
    // Kept for comparison: refused input must leave both values exactly as they were.
    const double stockBefore = section->variants()[0].stock;
    const double priceBefore = section->variants()[0].price;
    QLineEdit *stock = section->stockField(QStringLiteral("l1"));
    stock->selectAll();
    QTest::keyClicks(stock, QStringLiteral("-4"));
    // The refused text stays in the field where the user can correct it, while the variant keeps
    // its old stock.
    EXPECT_EQ(stock->text(), QStringLiteral("-4"));
    EXPECT_EQ(section->variants()[0].stock, stockBefore);
    // With a single row in the section, the lookup by object name cannot find another row's label.
    auto *stockMessage = section->findChild<QLabel *>(QStringLiteral("variantRowStockMessage"));
    ASSERT_NE(stockMessage, nullptr);
    EXPECT_FALSE(stockMessage->text().isEmpty());

    QLineEdit *price = section->priceField(QStringLiteral("l1"));
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("abc"));
    // The price is judged at Return. As with the stock, the unreadable text stays in view and its
    // message fills.
    QTest::keyClick(price, Qt::Key_Return);
    EXPECT_EQ(price->text(), QStringLiteral("abc"));
    EXPECT_EQ(section->variants()[0].price, priceBefore);
    auto *priceMessage = section->findChild<QLabel *>(QStringLiteral("variantRowPriceMessage"));
    ASSERT_NE(priceMessage, nullptr);
    EXPECT_FALSE(priceMessage->text().isEmpty());
}

TEST_F(VariantSectionTest, CurrencySwitchSavesAndRewritesEveryPrice)
{
    VariantEditModel a = variantSectionLocal(QStringLiteral("a"), QStringLiteral("S"));
    a.price = 2.5;
    make({a, variantSectionLocal(QStringLiteral("b"), QStringLiteral("M"))});
    EXPECT_EQ(section->priceField(QStringLiteral("a"))->text(), QStringLiteral("2.50"));
    // At 4100 with a step of 100, 2.5 dollars become 10250 and then 10300 riel, and 5 dollars
    // become 20500.
    finish(section->toggleInputCurrency());
    EXPECT_EQ(currency->settings.priceInputCurrency, SupportedCurrency::khr);
    EXPECT_EQ(section->priceField(QStringLiteral("a"))->text(), QStringLiteral("10300"));
    EXPECT_EQ(section->priceField(QStringLiteral("b"))->text(), QStringLiteral("20500"));
    // The rounded riel text must not be read back, since 10300 / 4100 would turn 2.50 into 2.51.
    // This is why switching back shows 2.50 again.
    EXPECT_EQ(section->variants()[0].price, 2.5); // the dollar price stays as it was
    finish(section->toggleInputCurrency());
    EXPECT_EQ(section->priceField(QStringLiteral("a"))->text(), QStringLiteral("2.50"));

    // A failed save goes back to dollars, with a message.
    currency->failSave = true;
    finish(section->toggleInputCurrency());
    // The section's own settings are checked here, not the stored ones: the failed switch must not
    // linger in the view.
    EXPECT_EQ(section->currencySettings().priceInputCurrency, SupportedCurrency::usd);
    EXPECT_EQ(section->priceField(QStringLiteral("a"))->text(), QStringLiteral("2.50"));
    EXPECT_EQ(toasts.count(QStringLiteral("disk full")), 1);
}

TEST_F(VariantSectionTest, RielNeedsAUsableRate)
{
    // Set before make(), so the section loads a rate it cannot convert with.
    currency->settings.usdToKhrRate = 0;
    make({variantSectionLocal(QStringLiteral("a"), QStringLiteral("S"))});
    finish(section->setPriceInputCurrency(SupportedCurrency::khr));
    EXPECT_EQ(section->currencySettings().priceInputCurrency, SupportedCurrency::usd);
    // The switch is refused before a save is tried, since failed attempts would be counted as
    // well.
    EXPECT_EQ(currency->saves, 0);
    EXPECT_EQ(toasts.count(QStringLiteral("Invalid USD → KHR exchange rate.")), 1);
}

// Adds the three steps of a picture upload for variant v1 of product p1: init hands out an upload
// id, chunk takes the pieces, and complete names the stored file.
class VariantUploadTest : public VariantSectionTest {
protected:
    void SetUp() override
    {
        VariantSectionTest::SetUp();
        service.onHandler(QStringLiteral("POST"), QStringLiteral("products/p1/variants/v1/uploads/init"),
                          [](const FakeRequest &) { return FakeResponse::ok(QJsonObject{{QStringLiteral("uploadId"), QStringLiteral("u1")}}); });
        service.onHandler(QStringLiteral("POST"), QStringLiteral("products/p1/variants/v1/uploads/chunk"), [this](const FakeRequest &) {
            // The section is looked up when a chunk arrives, so the handler can be registered
            // before make() has built one.
            progressSeen.append(section->uploadProgress(QStringLiteral("v1")));
            return FakeResponse::ok(QJsonObject{});
        });
        service.onHandler(QStringLiteral("POST"), QStringLiteral("products/p1/variants/v1/uploads/complete"), [this](const FakeRequest &) {
            // With fileId unset, complete still answers with success but names no file, which the
            // section has to treat as a failed upload.
            if (!fileId)
                return FakeResponse::ok(QJsonObject{{QStringLiteral("file"), QJsonObject{}}});
            return FakeResponse::ok(QJsonObject{{QStringLiteral("file"), QJsonObject{{QStringLiteral("_id"), *fileId}}}});
        });
    }

    // Picks the requests whose path ends in the given step, so "/chunk" finds each piece in the
    // order sent.
    QList<FakeRequest> uploadCalls(const char *step) const
    {
        QList<FakeRequest> out;
        for (const FakeRequest &r : service.requests())
            if (r.path.endsWith(QString::fromLatin1(step)))
                out.append(r);
        return out;
    }

    std::optional<QString> fileId = QStringLiteral("f9");
    // The progress the section showed at the moment each chunk reached the service.
    QList<double> progressSeen;
};

TEST_F(VariantUploadTest, SendsThePictureInMebibyteChunksWithProgress)
{
    make({variantSectionStored(QStringLiteral("v1"), QStringLiteral("S"))}, QStringLiteral("p1"));
    // 2.5 MiB is 2621440 bytes and takes three chunks, the last one half full. The name in
    // capitals must still give image/png.
    picked = PickedFile{writeFile(QStringLiteral("photo.PNG"), QByteArray(1024 * 1024 * 5 / 2, 'x')), QStringLiteral("photo.PNG")};
    finish(section->pickAndUploadImage(QStringLiteral("v1")));
    ASSERT_EQ(uploadCalls("/init").size(), 1);
    EXPECT_EQ(uploadCalls("/init")[0].jsonObject(),
              obj(R"({"filename":"photo.PNG","contentType":"image/png","totalSize":2621440,"totalChunks":3})"));
    const QList<FakeRequest> chunks = uploadCalls("/chunk");
    ASSERT_EQ(chunks.size(), 3);
    // Each chunk request can carry several parts. Only the one named "chunk" holds the data, and
    // its file name counts from 0.
    QStringList names;
    for (const FakeRequest &r : chunks)
        for (const FakePart &part : r.parts)
            if (part.name == u"chunk")
                names.append(part.fileName);
    EXPECT_EQ(names, QStringList({QStringLiteral("chunk_0"), QStringLiteral("chunk_1"), QStringLiteral("chunk_2")}));
    // What each chunk found is the progress after the one before it.
    ASSERT_EQ(progressSeen.size(), 3);
    EXPECT_DOUBLE_EQ(progressSeen[1], 1.0 / 3);
    EXPECT_DOUBLE_EQ(progressSeen[2], 2.0 / 3);
    EXPECT_EQ(section->uploadProgress(QStringLiteral("v1")), 1.0);
    EXPECT_EQ(uploadCalls("/complete")[0].jsonObject(), obj(R"({"uploadId":"u1","generateThumbnail":true,"imageQuality":85})"));
    // The new file id becomes both the list of image ids and the picture shown, and the owner
    // hears of it too.
    EXPECT_EQ(section->variants()[0].imageIds, QStringList({QStringLiteral("f9")}));
    EXPECT_EQ(section->variants()[0].image, QVariant(QStringLiteral("f9")));
    EXPECT_EQ(owner.last().imageIds, QStringList({QStringLiteral("f9")}));
}

TEST_F(VariantUploadTest, PicturesOfRowsSelectedUploadingAndFailed)
{
    // Takes the same pictures in a wide window and in a narrow one.
    for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        host->resize(size);
        make({variantSectionStored(QStringLiteral("v1"), QStringLiteral("S")),
              variantSectionStored(QStringLiteral("v2"), QStringLiteral("M")),
              variantSectionStored(QStringLiteral("v3"), QStringLiteral("L"))},
             QStringLiteral("p1"));
        // The host has no layout of its own here, so the section is sized by hand as well.
        section->resize(size);
        section->setSelected(QStringLiteral("v2"), true);
        section->setSelected(QStringLiteral("v3"), true);
        // Taken while the second chunk is on its way.
        service.onHandler(QStringLiteral("POST"), QStringLiteral("products/p1/variants/v1/uploads/chunk"),
                          [this, tag](const FakeRequest &) {
                              // The tag is captured by value, because the handler stays with the
                              // service after this round's variable is gone.
                              progressSeen.append(section->uploadProgress(QStringLiteral("v1")));
                              // When the second chunk arrives, one of three is done, so the
                              // picture shows the bar at a third.
                              if (progressSeen.size() == 2)
                                  testing::saveScreenshot(section, QStringLiteral("variant_rows_uploading_") + tag);
                              return FakeResponse::ok(QJsonObject{});
                          });
        // The completion names no file, so the upload ends failed.
        fileId.reset();
        picked = PickedFile{writeFile(QStringLiteral("photo.png"), QByteArray(1024 * 1024 * 5 / 2, 'x')),
                            QStringLiteral("photo.png")};
        finish(section->pickAndUploadImage(QStringLiteral("v1")));
        ASSERT_EQ(progressSeen.size(), 3);
        ASSERT_TRUE(section->uploadFailed(QStringLiteral("v1")));
        // Lets pending events run, so the picture shows the failed state and not the one before
        // it.
        QApplication::processEvents();
        testing::saveScreenshot(section, QStringLiteral("variant_rows_selected_failed_") + tag);
        // Removed before the next round, since make() adds another section to the same host.
        // Deleting it also takes it out of the host's children, so the host will not delete it
        // again.
        delete section;
        section = nullptr;
        // Must be empty again, or the second round would not reach size 2 at its second chunk and
        // would take no picture there.
        progressSeen.clear();
        fileId = QStringLiteral("f9");
        service.clearRequests();
    }
}

TEST_F(VariantUploadTest, ChecksTheFileBeforeSending)
{
    make({variantSectionStored(QStringLiteral("v1"), QStringLiteral("S"))}, QStringLiteral("p1"));
    // The file name decides: a gif is turned away although the picker offered it.
    picked = PickedFile{writeFile(QStringLiteral("photo.gif"), "GIF89a"), QStringLiteral("photo.gif")};
    finish(section->pickAndUploadImage(QStringLiteral("v1")));
    EXPECT_EQ(toasts.count(QStringLiteral("Only JPEG, PNG and WebP images are allowed.")), 1);

    // One byte over the limit of 5 MiB. Neither this file nor the gif may get as far as init.
    picked = PickedFile{writeFile(QStringLiteral("big.jpg"), QByteArray(5 * 1024 * 1024 + 1, 'x')), QStringLiteral("big.jpg")};
    finish(section->pickAndUploadImage(QStringLiteral("v1")));
    EXPECT_EQ(toasts.count(t("product.edit.variants.image_too_large")), 1);
    EXPECT_TRUE(uploadCalls("/init").isEmpty());

    // Exactly 5 MiB is still allowed and goes out as five full chunks of 1 MiB.
    picked = PickedFile{writeFile(QStringLiteral("edge.jpg"), QByteArray(5 * 1024 * 1024, 'x')), QStringLiteral("edge.jpg")};
    finish(section->pickAndUploadImage(QStringLiteral("v1")));
    EXPECT_EQ(uploadCalls("/chunk").size(), 5);

    // The name passes the check, but the file does not exist, so the failure comes only when it is
    // read.
    picked = PickedFile{dir.path() + QStringLiteral("/missing.jpg"), QStringLiteral("missing.jpg")};
    finish(section->pickAndUploadImage(QStringLiteral("v1")));
    // The reason after the prefix is not fixed here, so only the start of the toast is compared.
    bool unreadable = false;
    for (const QString &text : toasts)
        unreadable = unreadable || text.startsWith(u"Upload failed: ");
    EXPECT_TRUE(unreadable);
}

TEST_F(VariantUploadTest, ACompletionWithoutAFileIdMarksTheUploadFailed)
{
    fileId.reset();
    make({variantSectionStored(QStringLiteral("v1"), QStringLiteral("S"))}, QStringLiteral("p1"));
    picked = PickedFile{writeFile(QStringLiteral("a.jpg"), "jpeg"), QStringLiteral("a.jpg")};
    finish(section->pickAndUploadImage(QStringLiteral("v1")));
    EXPECT_TRUE(section->uploadFailed(QStringLiteral("v1")));
    EXPECT_FALSE(section->uploading(QStringLiteral("v1")));
    EXPECT_EQ(toasts.count(QStringLiteral("Upload failed: Variant upload completion did not return a file ID")), 1);
    // The picked file stays on the variant although the upload failed, so the picture is not lost.
    EXPECT_EQ(section->variants()[0].imageFile.value<PickedFile>().name, QStringLiteral("a.jpg"));
}

TEST_F(VariantUploadTest, AnUnsavedProductKeepsThePictureForTheOwner)
{
    // Without a product id there is nothing to upload to. The file goes to the owner together with
    // the row's local id.
    make({variantSectionLocal(QStringLiteral("l1"), QStringLiteral("S"))});
    picked = PickedFile{writeFile(QStringLiteral("a.webp"), "webp"), QStringLiteral("a.webp")};
    finish(section->pickAndUploadImage(QStringLiteral("l1")));
    ASSERT_EQ(handedOver.size(), 1);
    EXPECT_EQ(handedOver[0].first, QStringLiteral("l1"));
    // Nothing uploads it later, and the toast does not say otherwise.
    EXPECT_EQ(toasts.count(t("product.edit.variants.image_kept_not_uploaded")), 1);
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(VariantUploadTest, AVariantDeletedDuringTheUploadGetsNothing)
{
    make({variantSectionStored(QStringLiteral("v1"), QStringLiteral("S")), variantSectionLocal(QStringLiteral("l1"), QStringLiteral("M"))},
         QStringLiteral("p1"));
    service.onHandler(QStringLiteral("DELETE"), QStringLiteral("products/p1/variants/v1"), [](const FakeRequest &) {
        return FakeResponse::ok(QJsonObject{{QStringLiteral("variant_id"), QStringLiteral("v1")}});
    });
    picked = PickedFile{writeFile(QStringLiteral("a.jpg"), "jpeg"), QStringLiteral("a.jpg")};
    // Kept as a named task and not finished yet, so the delete can run while the upload is still
    // open.
    auto upload = section->pickAndUploadImage(QStringLiteral("v1"));
    ASSERT_TRUE(waitUntil([&] { return section->uploading(QStringLiteral("v1")); }));
    finish(section->deleteVariant(QStringLiteral("v1")));
    // The upload must still come to an end although its variant is gone.
    finish(upload);
    ASSERT_EQ(section->variants().size(), 1);
    EXPECT_EQ(section->variants()[0].localId, QStringLiteral("l1"));
    // After the delete, l1 has moved up to index 0. A result stored by the old row position would
    // land on it, so the upload must find its variant by id.
    EXPECT_FALSE(section->variants()[0].imageIds.has_value());
}

// The section's own ask is the one confirmation: Return there keeps the variant, Cancel sends
// nothing, and one confirm sends one delete.
TEST_F(VariantSectionTest, ADeleteAsksThroughTheOneConfirmationAndSendsOnceWhenConfirmed)
{
    make({variantSectionStored(QStringLiteral("v1"), QStringLiteral("S"))}, QStringLiteral("p1"), true);
    service.onHandler(QStringLiteral("DELETE"), QStringLiteral("products/p1/variants/v1"), [](const FakeRequest &) {
        return FakeResponse::ok(QJsonObject{{QStringLiteral("variant_id"), QStringLiteral("v1")}});
    });
    // Two ways to decline: Return, which presses the default button, and the Cancel button itself.
    // The declining button has to be the default for the first to work.
    for (const bool byReturn : {true, false}) {
        auto asking = section->confirmDelete(QStringLiteral("v1"));
        QDialog *dialog = waitForConfirmation();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(confirmationButton(dialog, false)->isDefault());
        ASSERT_TRUE(declineConfirmation(dialog, byReturn));
        // The first question must be over before the next one is asked, or the wait could find the
        // old dialog.
        finish(asking);
    }
    EXPECT_TRUE(requestsTo(QStringLiteral("DELETE")).isEmpty());
    EXPECT_EQ(section->variants().size(), 1);

    auto asking = section->confirmDelete(QStringLiteral("v1"));
    QDialog *dialog = waitForConfirmation();
    ASSERT_TRUE(dialog);
    // The message has to say which variant is meant, here through its attribute value.
    EXPECT_TRUE(confirmationText(dialog, "Message").contains(QStringLiteral("S")));
    ASSERT_TRUE(acceptConfirmation(dialog));
    finish(asking);
    EXPECT_EQ(requestsTo(QStringLiteral("DELETE")).size(), 1);
    EXPECT_TRUE(section->variants().isEmpty());
}

TEST_F(VariantSectionTest, AddingWithoutAProductIdTakesAFreshLocalIdAndHandsThePictureOn)
{
    make({variantSectionLocal(QStringLiteral("a"), QStringLiteral("S"))});
    // The sheet returns a variant without a local id, so the section has to give it one that no
    // other row uses.
    VariantEditModel returned{QString()};
    returned.price = 3;
    // An image id the new variant cannot own yet: it must be dropped, while the picked file is
    // handed on.
    returned.imageIds = QStringList{QStringLiteral("stale")};
    returned.imageFile = QVariant::fromValue(PickedFile{QStringLiteral("/tmp/x.jpg"), QStringLiteral("x.jpg")});
    sheetAnswer = returned;
    finish(section->openAddVariantSheet());
    ASSERT_EQ(section->variants().size(), 2);
    const VariantEditModel &added = section->variants()[1];
    EXPECT_FALSE(added.localId.isEmpty());
    EXPECT_NE(added.localId, QStringLiteral("a"));
    EXPECT_EQ(added.imageIds, QStringList());
    EXPECT_EQ(owner.size(), 2);
    ASSERT_EQ(handedOver.size(), 1);
    EXPECT_EQ(handedOver[0].first, added.localId);
    EXPECT_TRUE(requests[0].productId.isEmpty());
    // An unset existing variant is what tells the sheet to add and not to edit.
    EXPECT_FALSE(requests[0].existing.has_value());
}

TEST_F(VariantSectionTest, EditingShowsWhatTheSheetReturned)
{
    useRiel();
    VariantEditModel v = variantSectionStored(QStringLiteral("v1"), QStringLiteral("S"));
    v.sku = QStringLiteral("OLD");
    v.barcode = QStringLiteral("885");
    v.coinPrice = 40;
    make({v}, QStringLiteral("p1"));
    VariantEditModel returned = v;
    // Unset fields in the answer are real changes: the SKU and barcode must be cleared, not kept
    // from before.
    returned.sku.reset();
    returned.barcode.reset();
    // The name differs in case from the old one and is taken over as returned.
    returned.attributes = OrderedVariantMap{{QStringLiteral("size"), QStringLiteral("M")}};
    returned.price = 2.5;
    returned.coinEnabled = false;
    returned.coinPrice.reset();
    sheetAnswer = returned;
    finish(section->openEditVariantSheet(QStringLiteral("v1")));
    EXPECT_EQ(requests[0].productId, QStringLiteral("p1"));
    EXPECT_EQ(requests[0].existing->localId, QStringLiteral("v1"));
    const VariantEditModel &edited = section->variants()[0];
    EXPECT_FALSE(edited.sku.has_value());
    EXPECT_FALSE(edited.barcode.has_value());
    EXPECT_EQ(edited.attributes, returned.attributes);
    EXPECT_EQ(edited.coinEnabled, false);
    // The exception: the sheet returned no coin price with coins switched off, yet the old 40 is
    // kept.
    EXPECT_EQ(edited.coinPrice, 40.0);
    EXPECT_EQ(edited.stock, 7.6);
    EXPECT_EQ(section->priceField(QStringLiteral("v1"))->text(), QStringLiteral("10300"));

    // A sheet closed without an answer must leave the variant exactly as it was.
    sheetAnswer.reset();
    const VariantEditModel before = section->variants()[0];
    finish(section->openEditVariantSheet(QStringLiteral("v1")));
    EXPECT_EQ(section->variants()[0], before);
}

TEST_F(VariantUploadTest, AnUnchangedPictureIsUploadedOnceHoweverOftenTheVariantIsEdited)
{
    make({variantSectionStored(QStringLiteral("v1"), QStringLiteral("S"))}, QStringLiteral("p1"));
    // Written once outside the loop, so each edit returns the same path and name. The prices
    // differ, so each edit does change the variant.
    const PickedFile photo{writeFile(QStringLiteral("shirt.jpg"), "jpeg"), QStringLiteral("shirt.jpg")};
    for (const double price : {6.0, 6.5, 7.0}) {
        VariantEditModel returned = section->variants()[0];
        returned.price = price;
        returned.imageFile = QVariant::fromValue(photo);
        sheetAnswer = returned;
        finish(section->openEditVariantSheet(QStringLiteral("v1")));
        EXPECT_EQ(section->variants()[0].price, price);
    }
    // Three edits with one picture give one upload; the edits after the first must notice that the
    // file is the same.
    EXPECT_EQ(uploadCalls("/init").size(), 1);
    // Another picture is a new upload.
    VariantEditModel returned = section->variants()[0];
    returned.imageFile = QVariant::fromValue(PickedFile{writeFile(QStringLiteral("back.jpg"), "jpeg"), QStringLiteral("back.jpg")});
    sheetAnswer = returned;
    finish(section->openEditVariantSheet(QStringLiteral("v1")));
    EXPECT_EQ(uploadCalls("/init").size(), 2);
}

TEST_F(VariantSectionTest, ManyCombinationsAskFirstShowHowFarTheyAreAndCanBeStopped)
{
    QStringList seen;
    int calls = 0;
    bool busyWhileRunning = true;
    service.onHandler(QStringLiteral("POST"), QStringLiteral("products/p1/variants"), [&](const FakeRequest &r) {
        ++calls;
        // Stays true only if the section was busy at each request, so one idle moment is enough to
        // fail the test.
        busyWhileRunning = busyWhileRunning && section->busy();
        // Read while a request is being answered, so the label counts the variants finished before
        // it.
        seen.append(section->findChild<QLabel *>(QStringLiteral("variantGenerateProgress"))->text());
        // Stops in the middle of the thirtieth request. Its answer still counts, which gives 30
        // variants, and no further request follows.
        if (calls == 30)
            section->stopGenerating();
        return FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), QStringLiteral("srv%1").arg(calls)},
                                            {QStringLiteral("price"), 2.0},
                                            {QStringLiteral("options"), r.jsonObject().value(QStringLiteral("attributes"))}});
    });
    // Eleven sizes by ten colors make 110 combinations, enough for the section to ask before it
    // starts.
    QStringList sizes;
    for (int i = 0; i < 11; ++i)
        sizes.append(QString::number(30 + i));
    const VariantAxisChoice many{{{QStringLiteral("Size"), sizes},
                                  {QStringLiteral("Color"), {QStringLiteral("Red"), QStringLiteral("Blue"), QStringLiteral("Green"),
                                                             QStringLiteral("Black"), QStringLiteral("White"),
                                                             QStringLiteral("Grey"), QStringLiteral("Pink"),
                                                             QStringLiteral("Navy"), QStringLiteral("Gold"),
                                                             QStringLiteral("Teal")}}},
                                 2,
                                 1};
    make({}, QStringLiteral("p1"));
    // Declining must leave both the service and the list untouched.
    confirmAnswer = false;
    finish(section->generateVariants(many));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(section->variants().isEmpty());

    confirmAnswer = true;
    finish(section->generateVariants(many));
    EXPECT_TRUE(busyWhileRunning);
    EXPECT_EQ(calls, 30);
    ASSERT_EQ(seen.size(), 30);
    // Index 4 is the fifth request, when four of the 110 are done.
    EXPECT_EQ(seen[4], t("product.edit.variants.generate_progress", {{"done", QStringLiteral("4")}, {"total", QStringLiteral("110")}}));
    EXPECT_EQ(section->variants().size(), 30);
    // Reported in batches and once at the end, so the owner holds all thirty.
    EXPECT_EQ(owner.size(), 30);
    // Fewer reports than variants means that the owner is not told after each one.
    EXPECT_LT(changes, 30);
    EXPECT_FALSE(section->busy());
    // Asks whether the bar would show within the section, whatever the state of the window around
    // it.
    EXPECT_FALSE(section->findChild<QWidget *>(QStringLiteral("variantGenerateBar"))->isVisibleTo(section));

    // Without a product the same count asks too.
    delete section;
    make({});
    // Takes effect although the section is already built, since the answer is read when the
    // question comes.
    confirmAnswer = false;
    finish(section->generateVariants(many));
    EXPECT_TRUE(section->variants().isEmpty());
}

TEST_F(VariantSectionTest, AProductBeingCreatedTakesEachStoredVariantsOpeningStock)
{
    make({variantSectionStored(QStringLiteral("v1"), QStringLiteral("S"))}, QStringLiteral("p1"));
    QLineEdit *stock = section->stockField(QStringLiteral("v1"));
    EXPECT_TRUE(stock->isReadOnly());
    // Unlocks the row that is already there: the same field, read-only a moment ago, now takes
    // input.
    section->setOpeningStock(true);
    EXPECT_FALSE(stock->isReadOnly());
    stock->selectAll();
    QTest::keyClicks(stock, QStringLiteral("25"));
    EXPECT_EQ(section->variants()[0].stock, 25);
    EXPECT_EQ(owner.last().stock, 25);
    finish(section->openEditVariantSheet(QStringLiteral("v1")));
    ASSERT_EQ(requests.size(), 1);
    // The sheet has to know as well, or it would treat the stock as locked while the row lets it
    // be typed.
    EXPECT_TRUE(requests[0].openingStock);
}

TEST_F(VariantSectionTest, ADraftIdThatArrivesLaterIsUsedByTheNextChange)
{
    service.onHandler(QStringLiteral("POST"), QStringLiteral("products/d1/variants"), [](const FakeRequest &r) {
        return FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), QStringLiteral("dv1")},
                                            {QStringLiteral("price"), 3.0},
                                            {QStringLiteral("options"), r.jsonObject().value(QStringLiteral("attributes"))}});
    });
    // Built without a product id, as for a new product that has no draft yet.
    make({});
    // The id arrives after the section was built. The next action must use it and create the
    // variant on the service, not locally.
    section->setProductId(QStringLiteral("d1"));
    finish(section->generateVariants({{{QStringLiteral("Size"), {QStringLiteral("M")}}}, 3, 4}));
    EXPECT_EQ(requestsTo(QStringLiteral("POST")).size(), 1);
    ASSERT_EQ(section->variants().size(), 1);
    // The service's id on the variant shows that it was stored there.
    EXPECT_EQ(section->variants()[0].id, QStringLiteral("dv1"));
}

} // namespace
} // namespace zv::testing
