/*
 * Drives the stock transfer page from opening to closing, with a real Navigator and a scripted
 * service. SetUp scripts warehouses, locations and products, puts a blank root page on the
 * navigator and prepares a row; open() then pushes the page and keeps the value it is popped with
 * in result. Tests choose warehouses, edit lines through the search sheet and the item editor,
 * press submit, and read posts, messages and toasts. The helpers work on page, so open() comes
 * before them. Scripting a method and path again replaces the earlier answer, which is how a test
 * turns success into refusal and back.
 */
#include "../stock_form_fixture_test.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "feature/inventory/presentation/bloc/inventory_cubit.h"
#include "feature/inventory/presentation/pages/stock_routes.h"
#include "feature/inventory/presentation/pages/stock_transfer_page.h"
#include "feature/inventory/presentation/widgets/product_search_sheet.h"
#include "feature/inventory/presentation/widgets/stock_transfer_item_editor.h"
#include "support/screenshot.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::stockProductJson;
using testing::stockWarehouseJson;

// The name is built from the code, so A-01 is listed as "Bin A-01 (A-01)". Status defaults to
// active, and a test names it when the page should leave the location out.
QJsonObject transferLocationJson(const QString &id, const QString &warehouseId, const QString &code,
                                 const QString &status = QStringLiteral("active"))
{
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("warehouse_id"), warehouseId},
                       {QStringLiteral("name"), QString(QStringLiteral("Bin ") + code)},
                       {QStringLiteral("code"), code},
                       {QStringLiteral("status"), status}};
}

// The transfer page pushed on a navigator of its own over the scripted service.
class StockTransferTest : public testing::StockFormFixture {
protected:
    void SetUp() override
    {
        StockFormFixture::SetUp();
        // This warehouse is in the answer even though the page asks for active ones, so the page
        // has to filter the list itself.
        QJsonObject inactive = stockWarehouseJson(QStringLiteral("w9"), QStringLiteral("Old Depot"));
        inactive.insert(QStringLiteral("status"), QStringLiteral("inactive"));
        service.on(QStringLiteral("GET"), QStringLiteral("warehouses"),
                   FakeResponse::ok(QJsonArray{stockWarehouseJson(QStringLiteral("w1"), QStringLiteral("Riverside")),
                                               stockWarehouseJson(QStringLiteral("w2"), QStringLiteral("Toul Kork")),
                                               inactive}));
        // B-02 comes before A-01 to show that the page sorts by code. A-00 is inactive and would
        // stand first if it were not filtered out.
        service.on(QStringLiteral("GET"), QStringLiteral("warehouses/w1/locations"),
                   FakeResponse::ok(QJsonArray{transferLocationJson(QStringLiteral("l3"), QStringLiteral("w1"), QStringLiteral("B-02")),
                                               transferLocationJson(QStringLiteral("l1"), QStringLiteral("w1"), QStringLiteral("A-01")),
                                               transferLocationJson(QStringLiteral("l2"), QStringLiteral("w1"), QStringLiteral("A-00"),
                                                                    QStringLiteral("inactive"))}));
        // w2 has no locations at all, which is the case where no location can be chosen.
        service.on(QStringLiteral("GET"), QStringLiteral("warehouses/w2/locations"), FakeResponse::ok(QJsonArray{}));
        service.on(QStringLiteral("POST"), QStringLiteral("warehouses/transfer-stock"), FakeResponse::ok(QJsonObject{}));
        service.on(QStringLiteral("GET"), QStringLiteral("inventory"), FakeResponse::ok(QJsonArray{}));
        service.on(QStringLiteral("GET"), QStringLiteral("products"),
                   FakeResponse::ok(QJsonArray{stockProductJson(QStringLiteral("p1"), QStringLiteral("Iced Coffee")),
                                               stockProductJson(QStringLiteral("p2"), QStringLiteral("Fresh Coconut"))}));
        stack = new QStackedWidget(host.get());
        auto *column = new QVBoxLayout(host.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(stack);
        // The route factory gives a blank widget for any route. The root pushed next lies under
        // the transfer page, so popping that page has somewhere to return to.
        navigator = std::make_unique<Navigator>(stack, [](const RouteSettings &) { return new QWidget; }, QStringLiteral("/"));
        navigator->push(QStringLiteral("/"));

        row.id = QStringLiteral("row-1");
        row.productId = QStringLiteral("p1");
        row.warehouseId = QStringLiteral("w1");
        // The stock on hand is 12, but a line made from the row starts at quantity 1.
        row.quantity = 12;
        // The spaces here and around the SKU must be gone from the line the page shows.
        row.productName = QStringLiteral("  Iced Coffee  ");
        row.variantId = QStringLiteral("v-l");
        row.variantSku = QStringLiteral(" IC-L ");
        row.variantOptions = QMap<QString, QString>{{QStringLiteral("Size"), QStringLiteral("L")}};
    }
    void TearDown() override
    {
        // The navigator works on a stack that belongs to host, so it goes before the fixture
        // cleans up.
        navigator.reset();
        StockFormFixture::TearDown();
    }

    StockTransferPage *open(StockTransferArgs args)
    {
        page = new StockTransferPage(inventory, services, std::move(args));
        // Each opening gets its own slot: empty while the page is open, filled with the popped
        // value once it closes. The coroutine holds its own copy of the shared pointer, so a slot
        // stays valid for it after a later open() has replaced result.
        result = std::make_shared<std::optional<QVariant>>();
        // The lambda captures nothing and takes what it needs as parameters. Those are kept in the
        // coroutine frame, while captures would belong to the local lambda, which is gone before
        // the page is popped.
        auto watch = [](Navigator *nav, QWidget *shown, std::shared_ptr<std::optional<QVariant>> out) -> QCoro::Task<> {
            *out = co_await nav->pushPage(shown, RouteSettings{QStringLiteral("/stock-transfer"), {}});
        };
        detachedWatch = watch(navigator.get(), page, result);
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. Warehouses are awaited before locations; without a source nothing is
        // loading and the second wait ends at once.
        EXPECT_TRUE(testing::waitUntil([this] { return !page->warehousesLoading(); }));
        EXPECT_TRUE(testing::waitUntil([this] { return !page->locationsLoading(); }));
        return page;
    }
    QComboBox *combo(const char *name) const { return page->findChild<QComboBox *>(QString::fromLatin1(name)); }
    void choose(const char *name, const QString &id) const
    {
        QComboBox *box = combo(name);
        // findData() gives -1 for an id that isn't listed, which clears the choice. This also
        // works on a disabled combo, since no user input is involved.
        box->setCurrentIndex(box->findData(id));
    }
    QStringList choices(const char *name) const
    {
        QStringList texts;
        for (int i = 0; i < combo(name)->count(); ++i)
            texts << combo(name)->itemText(i);
        return texts;
    }
    QString message(const char *name) const
    {
        auto *label = page->findChild<QLabel *>(QString::fromLatin1(name));
        // A hidden or absent label reads as empty text, so comparing with an empty string means
        // that no message is shown.
        return label && label->isVisibleTo(page) ? label->text() : QString();
    }
    bool visible(const char *name) const
    {
        auto *widget = page->findChild<QWidget *>(QString::fromLatin1(name));
        return widget && widget->isVisibleTo(page);
    }
    void press() { page->findChild<QPushButton *>(QStringLiteral("stockTransferSubmit"))->click(); }
    QList<FakeRequest> posts() const { return sent("POST", "warehouses/transfer-stock"); }
    QStringList lineTexts() const
    {
        QStringList texts;
        for (int i = 0; i < page->items().size(); ++i) {
            QWidget *card = nullptr;
            // Several widgets may carry the same line name at one time, so the visible one is
            // taken and hidden ones are passed over.
            for (QWidget *candidate : page->findChildren<QWidget *>(QStringLiteral("stockTransferLine_%1").arg(i)))
                if (candidate->isVisibleTo(page))
                    card = candidate;
            // A line without a visible card ends the list early, and the comparison in the test
            // then fails on its length.
            if (!card)
                return texts;
            texts << card->findChild<QLabel *>(QStringLiteral("stockTransferLineTitle"))->text() + QStringLiteral(" | ")
                         + card->findChild<QLabel *>(QStringLiteral("stockTransferLineSubtitle"))->text();
        }
        return texts;
    }
    StockTransferItemEditor *editor() const { return page->itemEditor(); }
    // Without a variant the variant field keeps what the editor put there. Blank text is
    // different: it overwrites the field.
    void typeInEditor(const QString &quantity, const std::optional<QString> &variant = std::nullopt)
    {
        auto *field = editor()->findChild<QLineEdit *>(QStringLiteral("stockTransferEditorQuantity"));
        field->setText(quantity);
        if (variant)
            editor()->findChild<QLineEdit *>(QStringLiteral("stockTransferEditorVariant"))->setText(*variant);
    }
    void saveEditor() { editor()->findChild<QPushButton *>(QStringLiteral("stockTransferEditorSave"))->click(); }
    // Picks a product in the page's search sheet and waits for the editor it opens.
    void pickInSheet(const QString &productId)
    {
        page->addItem();
        ProductSearchSheet *sheet = page->searchSheet();
        ASSERT_NE(sheet, nullptr);
        QPushButton *tile = nullptr;
        // The tiles come with the answer to the product search, so the sheet is asked again until
        // the one for this product exists.
        ASSERT_TRUE(testing::waitUntil([&] {
            tile = sheet->findChild<QPushButton *>(QStringLiteral("productSearchTile_") + productId);
            return tile != nullptr;
        }));
        tile->click();
        ASSERT_TRUE(testing::waitUntil([&] { return editor() != nullptr; }));
    }

    QStackedWidget *stack = nullptr;
    std::unique_ptr<Navigator> navigator;
    InventoryItem row;
    StockTransferPage *page = nullptr;
    std::shared_ptr<std::optional<QVariant>> result;
    std::optional<QCoro::Task<>> detachedWatch;
};

TEST_F(StockTransferTest, ARowWithABinSendsOneTransferOfItsLineFromThatBinAndClosesWithTrue)
{
    // A bin that is not among the locations of w1. It must still be sent unchanged, and the
    // location selector stays hidden.
    row.binLocation = QStringLiteral("BIN-NOT-LISTED");
    open({row, std::nullopt});
    const auto asked = sent("GET", "warehouses");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().query.toString(), QStringLiteral("page=1&limit=200&status=active"));
    EXPECT_EQ(choices("stockTransferSource"), (QStringList{QStringLiteral("Riverside"), QStringLiteral("Toul Kork")}));
    EXPECT_FALSE(combo("stockTransferSource")->isEnabled());
    EXPECT_EQ(combo("stockTransferSource")->currentText(), QStringLiteral("Riverside"));
    EXPECT_FALSE(visible("stockTransferLocationBox")) << "the row's bin is the source location";
    // Quantity 1 and not the row's 12, with name and SKU trimmed and the variant told by its
    // option.
    EXPECT_EQ(lineTexts(), (QStringList{QStringLiteral("Iced Coffee | Qty: 1 \u2022 SKU: IC-L \u2022 Size: L")}));

    choose("stockTransferDestination", QStringLiteral("w2"));
    page->findChild<QPlainTextEdit *>(QStringLiteral("stockTransferRemarks"))->setPlainText(QStringLiteral("   "));
    // Two presses in one turn of the event loop are one transfer.
    press();
    press();
    ASSERT_TRUE(testing::waitUntil([&] { return result->has_value(); }));
    // Leaves time for a second transfer to show up before the posts are counted.
    testing::spinFor(50);
    ASSERT_EQ(posts().size(), 1);
    // QJsonObject writes its keys in sorted order, so the compact text is stable. Comparing the
    // whole body also proves what is left out: remarks of three spaces produce no key.
    EXPECT_EQ(QJsonDocument(posts().first().jsonObject()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"destination_warehouse_id":"w2","items":[{"product_id":"p1","product_variant_id":"v-l","quantity":1}],)"
                         R"("location_id":"BIN-NOT-LISTED","source_warehouse_id":"w1"})"));
    // The first star opens the shared pointer, the second the optional. The pushed page hands true
    // back to whoever awaited it.
    EXPECT_EQ(**result, QVariant(true));
    EXPECT_TRUE(toastShown(QStringLiteral("Transfer submitted.")));
}

// One way to leave the form incomplete and the messages it must cause. An empty message field
// means that this label stays hidden.
struct TransferCheckCase {
    const char *name;
    bool seeded;              // from the row (no bin), else with the preset source w1
    const char *destination;  // empty: none chosen
    const char *location;     // empty: none chosen
    bool dropLines;
    const char *sourceMessage;
    const char *destinationMessage;
    const char *locationMessage;
    const char *warning;
};

TEST_F(StockTransferTest, EachMissingPieceStopsTheTransferWithItsOwnMessage)
{
    // The row brings a line of its own, so an empty list is reached in two ways: starting from a
    // bare source, or deleting the row's line. The same warehouse on both sides counts as an error
    // of the destination, and the missing lines are told by a toast instead of a field message.
    const QList<TransferCheckCase> cases{
        {"no destination", true, "", "l1", false, "", "Required", "", ""},
        {"same warehouse twice", true, "w1", "l1", false, "", "Must be different", "", ""},
        {"locations listed, none chosen", true, "w2", "", false, "", "", "Required", ""},
        {"no lines", false, "w2", "l1", false, "", "", "", "Add at least one item"},
        {"every line removed", true, "w2", "l3", true, "", "", "", "Add at least one item"},
    };
    for (const TransferCheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        StockTransferArgs args;
        if (c.seeded)
            args.inventoryItem = row;
        else
            args.sourceWarehouseId = QStringLiteral(" w1 ");
        open(args);
        EXPECT_FALSE(combo("stockTransferSource")->isEnabled());
        ASSERT_TRUE(visible("stockTransferLocationBox"));
        // Neither the order of the answer, B-02 before A-01, nor the inactive A-00 may come
        // through.
        EXPECT_EQ(choices("stockTransferLocation"), (QStringList{QStringLiteral("Bin A-01 (A-01)"), QStringLiteral("Bin B-02 (B-02)")}))
            << "active locations, by code";
        // Tests the first character: an empty string leaves the selector as the page opened it.
        if (*c.destination)
            choose("stockTransferDestination", QString::fromLatin1(c.destination));
        if (*c.location)
            choose("stockTransferLocation", QString::fromLatin1(c.location));
        if (c.dropLines)
            page->findChild<QToolButton *>(QStringLiteral("stockTransferDelete_0"))->click();
        press();
        EXPECT_EQ(message("stockTransferSourceError"), QString::fromLatin1(c.sourceMessage));
        EXPECT_EQ(message("stockTransferDestinationError"), QString::fromLatin1(c.destinationMessage));
        EXPECT_EQ(message("stockTransferLocationError"), QString::fromLatin1(c.locationMessage));
        EXPECT_EQ(toastShown(QString::fromLatin1(c.warning)), *c.warning != 0) << toasts().join(u'|').toStdString();
        testing::spinFor(20);
        EXPECT_TRUE(posts().isEmpty());
        // Closes the page of this case, since the next round opens a new one on the same
        // navigator.
        navigator->pop();
        // Toasts hang on the host's overlay and not on the page, so they outlive the pop. Left
        // there, the warning of the fourth case would satisfy the check of the fifth.
        for (QWidget *card : AppMessageOverlay::of(AppMessage::anchorFor(host.get()))->toasts())
            delete card;
        QApplication::processEvents();
    }
}

TEST_F(StockTransferTest, ASourceWithoutActiveLocationsWarnsThatALocationIsRequired)
{
    // w2 lists no locations, so the selector is hidden and has no place for a field message; a
    // toast tells the problem instead.
    row.warehouseId = QStringLiteral("w2");
    open({row, std::nullopt});
    EXPECT_FALSE(visible("stockTransferLocationBox"));
    choose("stockTransferDestination", QStringLiteral("w1"));
    press();
    EXPECT_TRUE(toastShown(QStringLiteral("Location is required")));
    testing::spinFor(20);
    EXPECT_TRUE(posts().isEmpty());
}

TEST_F(StockTransferTest, APresetSourceThatIsNotActiveShowsEmptyAndCannotPass)
{
    // w9 is filtered out as inactive, so the preset finds no entry. The selector stays locked and
    // empty, and the check must look at the selected entry, not at the id passed in.
    open({std::nullopt, QStringLiteral("w9")});
    EXPECT_EQ(combo("stockTransferSource")->currentIndex(), -1);
    EXPECT_FALSE(combo("stockTransferSource")->isEnabled());
    choose("stockTransferDestination", QStringLiteral("w2"));
    press();
    EXPECT_EQ(message("stockTransferSourceError"), QStringLiteral("Required"));
    testing::spinFor(20);
    EXPECT_TRUE(posts().isEmpty());
}

TEST_F(StockTransferTest, TheEditorTakesOnlyWholeQuantitiesAboveZeroAndAListedProductReplacesItsLine)
{
    open({row, std::nullopt});
    // p1 is already on the list through the row, so picking it edits that line: the editor opens
    // with its quantity 1 and variant v-l.
    pickInSheet(QStringLiteral("p1"));
    EXPECT_EQ(editor()->findChild<QLineEdit *>(QStringLiteral("stockTransferEditorQuantity"))->text(), QStringLiteral("1"))
        << "the listed line fills the editor";
    EXPECT_EQ(editor()->findChild<QLineEdit *>(QStringLiteral("stockTransferEditorVariant"))->text(), QStringLiteral("v-l"));
    // Zero, a negative, a fraction, letters, nothing, and a number too long for a 32-bit int,
    // whose maximum is 2147483647.
    for (const char *refused : {"0", "-5", "1.5", "abc", "", "99999999999"}) {
        SCOPED_TRACE(refused);
        typeInEditor(QString::fromLatin1(refused));
        saveEditor();
        // A dialog that wrongly accepted the value gets the chance to close before it is looked
        // for.
        QApplication::processEvents();
        ASSERT_NE(editor(), nullptr) << "the dialog stays open";
        EXPECT_TRUE(editor()->isVisible());
        // And it says why, under the field.
        auto *message = editor()->findChild<QLabel *>(QStringLiteral("stockTransferEditorQuantityMessage"));
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->isVisible());
        EXPECT_FALSE(message->text().isEmpty());
    }
    // The number is read without its spaces, and a blank variant becomes no variant, not an empty
    // string.
    typeInEditor(QStringLiteral(" 7 "), QStringLiteral("  "));
    saveEditor();
    ASSERT_TRUE(testing::waitUntil([&] { return editor() == nullptr; }));
    ASSERT_EQ(page->items().size(), 1) << "one line per product";
    EXPECT_EQ(page->items().first(), (StockTransferItem{QStringLiteral("p1"), 7, std::nullopt}));
    // The line now follows the product found by the search: its SKU replaces IC-L, and the size is
    // gone together with the variant.
    EXPECT_EQ(lineTexts(), (QStringList{QStringLiteral("Iced Coffee | Qty: 7 \u2022 SKU: SKU-p1")}));

    pickInSheet(QStringLiteral("p2"));
    EXPECT_EQ(editor()->findChild<QLabel *>(QStringLiteral("stockTransferEditorTitle"))->text(), QStringLiteral("Fresh Coconut"));
    typeInEditor(QStringLiteral("3"), QStringLiteral(" v-x "));
    saveEditor();
    ASSERT_TRUE(testing::waitUntil([&] { return page->items().size() == 2; }));
    // Saving adds the line and closes the editor; both are awaited, because editItem() below needs
    // an editor of its own.
    ASSERT_TRUE(testing::waitUntil([&] { return editor() == nullptr; }));
    // Editing keeps the name and code the search gave.
    page->editItem(1);
    ASSERT_NE(editor(), nullptr);
    typeInEditor(QStringLiteral("4"));
    // Cancelling closes the editor without saving the 4, and the same line can be opened again
    // straight away.
    editor()->findChild<QPushButton *>(QStringLiteral("stockTransferEditorCancel"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return editor() == nullptr; }));
    page->editItem(1);
    typeInEditor(QStringLiteral("5"));
    saveEditor();
    ASSERT_TRUE(testing::waitUntil([&] { return editor() == nullptr; }));
    // The second edit typed a quantity and nothing else, so v-x shows that the editor was filled
    // from the line. A typed variant has no options to show, so its id is printed.
    EXPECT_EQ(lineTexts(), (QStringList{QStringLiteral("Iced Coffee | Qty: 7 \u2022 SKU: SKU-p1"),
                                        QStringLiteral("Fresh Coconut | Qty: 5 \u2022 SKU: SKU-p2 \u2022 Variant: v-x")}));
}

TEST_F(StockTransferTest, ARefusedTransferIsToastedEachTimeAndKeepsEveryEntry)
{
    // Takes the place of the accepting answer from SetUp.
    service.on(QStringLiteral("POST"), QStringLiteral("warehouses/transfer-stock"),
               FakeResponse::failure(422, QStringLiteral("Insufficient stock in the source warehouse")));
    open({row, std::nullopt});
    choose("stockTransferDestination", QStringLiteral("w2"));
    choose("stockTransferLocation", QStringLiteral("l3"));
    page->findChild<QPlainTextEdit *>(QStringLiteral("stockTransferRemarks"))->setPlainText(QStringLiteral(" restock "));
    // Round two works only if the first refusal left the button enabled and the entries in place.
    // Counting the toasts shows that an identical error text is told again and not swallowed as
    // unchanged.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        press();
        ASSERT_TRUE(testing::waitUntil([&] {
            return toasts().count(QStringLiteral("Insufficient stock in the source warehouse")) == attempt;
        }));
        EXPECT_TRUE(page->findChild<QPushButton *>(QStringLiteral("stockTransferSubmit"))->isEnabled());
    }
    ASSERT_EQ(posts().size(), 2);
    EXPECT_EQ(posts().last().jsonObject().value(QStringLiteral("location_id")).toString(), QStringLiteral("l3"));
    // Remarks are trimmed before sending.
    EXPECT_EQ(posts().last().jsonObject().value(QStringLiteral("remarks")).toString(), QStringLiteral("restock"));
    EXPECT_EQ(page->items().size(), 1);
    EXPECT_EQ(combo("stockTransferDestination")->currentData().toString(), QStringLiteral("w2"));
    // The empty slot shows that a refusal does not close the page.
    EXPECT_FALSE(result->has_value());

    // Accepted after the refusals: only the success is told, although the error text stays.
    service.on(QStringLiteral("POST"), QStringLiteral("warehouses/transfer-stock"), FakeResponse::ok(QJsonObject{}));
    press();
    ASSERT_TRUE(testing::waitUntil([&] { return result->has_value(); }));
    EXPECT_EQ(**result, QVariant(true));
    // Still two after the third press: the old error is not toasted again next to the success.
    EXPECT_EQ(toasts().count(QStringLiteral("Insufficient stock in the source warehouse")), 2);
    EXPECT_TRUE(toastShown(QStringLiteral("Transfer submitted.")));
}

TEST_F(StockTransferTest, FailedWarehousesShowTheirTextWithRetryAndAFreeSourceDropsALateLocationAnswer)
{
    // Scripted before open(), because the page asks for the warehouses as it opens.
    service.on(QStringLiteral("GET"), QStringLiteral("warehouses"),
               FakeResponse::failure(422, QStringLiteral("Warehouses are resting")));
    // Neither a row nor a source is given, so the source is free to choose once warehouses are
    // there.
    open({});
    EXPECT_TRUE(visible("stockTransferWarehouseError"));
    EXPECT_FALSE(visible("stockTransferSelectors"));
    EXPECT_EQ(message("stockTransferWarehouseErrorText"), QStringLiteral("Warehouses are resting"));
    press();
    testing::spinFor(20);
    EXPECT_TRUE(posts().isEmpty());

    service.on(QStringLiteral("GET"), QStringLiteral("warehouses"),
               FakeResponse::ok(QJsonArray{stockWarehouseJson(QStringLiteral("w1"), QStringLiteral("Riverside")),
                                           stockWarehouseJson(QStringLiteral("w2"), QStringLiteral("Toul Kork"))}));
    FakeResponse slow = FakeResponse::ok(QJsonArray{transferLocationJson(QStringLiteral("l1"), QStringLiteral("w1"), QStringLiteral("A-01"))});
    // Long enough for the source to be changed while the locations of w1 are still on their way.
    slow.delayMs = 400;
    service.on(QStringLiteral("GET"), QStringLiteral("warehouses/w1/locations"), slow);
    page->findChild<QPushButton *>(QStringLiteral("stockTransferWarehouseRetry"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return visible("stockTransferSelectors"); }));
    EXPECT_TRUE(combo("stockTransferSource")->isEnabled());
    EXPECT_FALSE(visible("stockTransferLocationBox")) << "no source yet";
    choose("stockTransferSource", QStringLiteral("w1"));
    EXPECT_TRUE(page->locationsLoading());
    // Changing the source makes the pending answer stale. w2 has no locations, so anything listed
    // afterwards could only come from w1.
    choose("stockTransferSource", QStringLiteral("w2"));
    // Makes sure the request for w1 really left; without it an empty list would prove nothing.
    ASSERT_TRUE(testing::waitUntil([&] { return sent("GET", "warehouses/w1/locations").size() == 1; }));
    // 600 ms is more than the 400 ms delay, so the late answer has arrived by the time the list is
    // checked.
    testing::spinFor(600);
    EXPECT_TRUE(page->locations().isEmpty()) << "the answer for w1 came after w2 was chosen";
    EXPECT_FALSE(visible("stockTransferLocationBox"));
}

TEST_F(StockTransferTest, TheRouteOpensTheTransferOfARowOrOfAPresetSource)
{
    // The route builder receives nothing but its arguments, so the repositories are put into the
    // service locator for it to find.
    sl().registerSingleton<InventoryRepository>(inventory);
    sl().registerSingleton<ProductRepository>(products);
    sl().registerSingleton<WarehouseRepository>(warehouses);
    {
        // The built page has no parent, so the unique_ptr owns it. Both pages are destroyed at the
        // end of this block, before their repositories are unregistered.
        std::unique_ptr<QWidget> fromRow(
            buildStockTransferRoutePage(QVariantMap{{QStringLiteral("inventoryItem"), QVariant::fromValue(row)}}));
        auto *transfer = qobject_cast<StockTransferPage *>(fromRow.get());
        ASSERT_NE(transfer, nullptr);
        // The same start as for a pushed page: one line with quantity 1 and the row's variant, not
        // the 12 in stock.
        EXPECT_EQ(transfer->items(), (QList<StockTransferItem>{{QStringLiteral("p1"), 1, QStringLiteral("v-l")}}));
        std::unique_ptr<QWidget> fromWarehouse(
            buildStockTransferRoutePage(QVariantMap{{QStringLiteral("sourceWarehouseId"), QStringLiteral("w2")}}));
        auto *preset = qobject_cast<StockTransferPage *>(fromWarehouse.get());
        ASSERT_NE(preset, nullptr);
        EXPECT_TRUE(preset->items().isEmpty());
        // The request for the locations of w2 shows that the preset source was taken over from the
        // route arguments.
        ASSERT_TRUE(testing::waitUntil([&] { return sent("GET", "warehouses/w2/locations").size() == 1; }));
    }
    // The locator is not part of the fixture, so the entries are removed by hand and don't reach
    // other tests.
    sl().unregister<InventoryRepository>();
    sl().unregister<ProductRepository>();
    sl().unregister<WarehouseRepository>();
}

TEST_F(StockTransferTest, TheSelectorsStandSideBySideOnAWideWindowAndStackedOnANarrowOne)
{
    // With a bin the location selector stays hidden, which leaves the two warehouse selectors to
    // be compared.
    row.binLocation = QStringLiteral("A-01");
    for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
        SCOPED_TRACE(size.width());
        host->resize(size);
        open({row, std::nullopt});
        auto *source = combo("stockTransferSource");
        auto *destination = combo("stockTransferDestination");
        // Of the two sizes, 1366 is on the wide side of 600 and 480 on the narrow side.
        const bool wide = size.width() >= 600;
        // Laid out once the page has taken the window's width.
        EXPECT_TRUE(testing::waitUntil([&] {
            // Both tops are mapped into the page, as the combos may sit in different parents. Side
            // by side they are equal; stacked, the second has to start below the lower edge of the
            // first, not merely lower than its top.
            const int top = source->mapTo(page, QPoint(0, 0)).y();
            const int otherTop = destination->mapTo(page, QPoint(0, 0)).y();
            const bool placed = wide ? top == otherTop : otherTop > top + source->height();
            return page->width() == size.width() && visible("stockTransferArrow") == wide && placed;
        }));
        // Pictures are taken when the variable names a folder; a normal run skips this and checks
        // the layout alone.
        if (!qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR")) {
            const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
            EXPECT_FALSE(testing::saveScreenshot(host.get(), QStringLiteral("stock_transfer_seeded") + suffix).isEmpty());
            // No destination is chosen yet, so this press brings up the messages for the picture
            // and sends no transfer. The page stays open for the steps that follow.
            press();
            testing::spinFor(50);
            EXPECT_FALSE(testing::saveScreenshot(host.get(), QStringLiteral("stock_transfer_errors") + suffix).isEmpty());
            choose("stockTransferDestination", QStringLiteral("w2"));
            pickInSheet(QStringLiteral("p2"));
            testing::spinFor(50);
            EXPECT_FALSE(testing::saveScreenshot(editor(), QStringLiteral("stock_transfer_item_editor") + suffix).isEmpty());
            typeInEditor(QStringLiteral("6"));
            saveEditor();
            ASSERT_TRUE(testing::waitUntil([&] { return editor() == nullptr; }));
            testing::spinFor(50);
            EXPECT_FALSE(testing::saveScreenshot(host.get(), QStringLiteral("stock_transfer_filled") + suffix).isEmpty());
        }
        // Each size gets a fresh page, so the one for this width is closed first.
        navigator->pop();
        QApplication::processEvents();
    }
}

} // namespace
} // namespace zv
