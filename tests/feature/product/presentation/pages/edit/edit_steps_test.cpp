/*
 * These tests build each step of the product edit form on its own, drive it with simulated keys
 * and clicks, and check both what it shows and what it reports. A step takes its edit data and a
 * change callback; here the callback is an EditStepLog, so an expectation can name the exact key
 * and value sent, or that nothing was sent. The pricing step also reads currency settings through
 * a coroutine, and EditStepsCurrency holds that read back until the test calls release. Most tests
 * show the step and process events first, because visibility and positions depend on the finished
 * layout.
 */
#include "feature/product/presentation/pages/edit/edit_additional_step.h"
#include "feature/product/presentation/pages/edit/edit_inventory_step.h"
#include "feature/product/presentation/pages/edit/edit_pricing_step.h"
#include "feature/product/presentation/pages/edit/edit_shipping_step.h"

#include "core/services/translator.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/product/data/models/variant_edit_model.h"
#include "feature/product/presentation/widgets/variant_section.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <coroutine>
#include <utility>

namespace zv::edit_wizard {
namespace {

// Records what a step reports, in the order reported and with repeats kept. The callback captures
// this, so the log must stay in place and outlive each step that holds its callback; the tests
// declare the log before the step for that reason.
struct EditStepLog {
    QList<std::pair<QString, QVariant>> sent;
    EditChange callback()
    {
        return [this](const QString &key, const QVariant &value) { sent.append({key, value}); };
    }
    // Keeps order and duplicates, so comparing the result with a list also proves that nothing
    // extra was sent.
    QStringList keys() const
    {
        QStringList out;
        for (const auto &entry : sent)
            out.append(entry.first);
        return out;
    }
};

// Currency settings handed out when the test releases them.
class EditStepsCurrency final : public CurrencyRepository {
public:
    // No test here fills this in, so a released read yields the defaults of
    // CurrencySettingsEntity.
    CurrencySettingsEntity settings;
    // Room for one suspended read: a second getSettings call before release would overwrite the
    // first handle, and the first caller would then not be resumed.
    std::coroutine_handle<> waiting{};
    bool released = false;
    struct Awaiter {
        EditStepsCurrency *self;
        // After release the read goes straight on without suspending; before it, await_suspend
        // parks the caller in waiting.
        bool await_ready() const noexcept { return self->released; }
        void await_suspend(std::coroutine_handle<> h) { self->waiting = h; }
        void await_resume() const noexcept {}
    };
    // Lets the pending read finish inside this call, so a test can check the result on its next
    // line without running an event loop. With nobody waiting it just marks later reads as ready.
    void release()
    {
        // Set before resuming, so that a getSettings call made by the resumed code does not
        // suspend again.
        released = true;
        // The handle is taken out before it is resumed, so a second release cannot resume the same
        // coroutine twice.
        if (auto h = std::exchange(waiting, {}))
            h.resume();
    }
    QCoro::Task<CurrencySettingsEntity> getSettings() override
    {
        co_await Awaiter{this};
        // Reads settings after the wait, so values changed between the call and release are the
        // ones returned.
        co_return settings;
    }
    QCoro::Task<> saveSettings(CurrencySettingsEntity next) override
    {
        settings = next;
        co_return;
    }
    QCoro::Task<> recordRateChange(QString, SupportedCurrency, bool, double, double) override { co_return; }
    QCoro::Task<QList<CurrencyAuditLogEntry>> getAuditLog() override { co_return {}; }
};

class EditStepsTest : public ::testing::Test {
protected:
    // Messages are compared with translated text, some of it written out in English, so the
    // translations must be loaded before a step is built.
    void SetUp() override { Translator::instance().load(); }
    static QLineEdit *editOf(QWidget *root, const QString &field)
    {
        // The lookup result is used without a null check, so the field must exist under that
        // object name.
        return root->findChild<EField *>(field)->editor();
    }
    // Replaces the whole text by key events, as a user would. Unlike setText, key events make the
    // line edit emit textEdited. Each character is its own edit, so typing 12 passes through 1,
    // which is why callers check the last entry sent.
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        // Sending no keys would leave the selected text in place, so an empty text is entered by
        // deleting the selection with one Backspace.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
    }
};

TEST_F(EditStepsTest, TheThresholdShowsAWholeNumberAndOnlyAWholeNumberIsSent)
{
    // With no stored level the text falls back to 5.
    EXPECT_EQ(editThresholdText(QVariant()), QStringLiteral("5"));
    // A stored fraction is rounded for display, so 7.6 reads as 8.
    EXPECT_EQ(editThresholdText(7.6), QStringLiteral("8"));
    EXPECT_EQ(editThresholdFrom(QStringLiteral(" 12 ")), 12.0);
    // A sign or a level past any stock is no level either.
    for (const char *text : {"12.5", "abc", "", "1e3", "-3", "x-3", "999999999"})
        EXPECT_EQ(editThresholdFrom(QString::fromLatin1(text)), std::nullopt) << text;

    EditStepLog log;
    // The stored 7.6 is shown as 8, yet opening the step must not report 8, or merely looking at a
    // product would change its level.
    EditInventoryStep step({{QStringLiteral("low_stock_threshold"), 7.6}}, log.callback(), std::nullopt, nullptr, nullptr);
    step.resize(700, 1400);
    step.show();
    QApplication::processEvents();
    QLineEdit *threshold = editOf(&step, QStringLiteral("editLowStockThreshold"));
    EXPECT_EQ(threshold->text(), QStringLiteral("8"));
    EXPECT_TRUE(log.sent.isEmpty());
    type(threshold, QStringLiteral("12"));
    ASSERT_FALSE(log.sent.isEmpty());
    // The level is sent as a double, and only the last entry counts because the first key alone
    // already made a valid number.
    EXPECT_EQ(log.sent.last(), (std::pair<QString, QVariant>{QStringLiteral("low_stock_threshold"), 12.0}));
    // "12." and "12.5" and letters send nothing; the field says why.
    log.sent.clear();
    // Moves the cursor behind the 12 without selecting it, so the next keys extend the text to 12.
    // and then 12.5 instead of replacing it.
    threshold->end(false);
    QTest::keyClicks(threshold, QStringLiteral(".5"));
    EXPECT_EQ(threshold->text(), QStringLiteral("12.5"));
    EXPECT_TRUE(log.sent.isEmpty());
    EXPECT_EQ(step.findChild<EField *>(QStringLiteral("editLowStockThreshold"))->message(),
              t("product.edit.inventory.threshold_whole_number"));
    type(threshold, QStringLiteral("abc"));
    EXPECT_TRUE(log.sent.isEmpty());
    for (const auto &[typed, message] : {std::pair{"-3", "Enter 0 or more"}, std::pair{"999999999", "Enter 1000000 or less"}}) {
        // The text is set in one go because typing 999999999 key by key would pass through valid
        // levels such as 9 and 99, which would be sent. As setText does not emit textEdited, the
        // signal is raised by hand.
        threshold->setText(QString::fromLatin1(typed));
        Q_EMIT threshold->textEdited(threshold->text());
        EXPECT_TRUE(log.sent.isEmpty()) << typed;
        EXPECT_EQ(step.findChild<EField *>(QStringLiteral("editLowStockThreshold"))->message(), QString::fromLatin1(message));
    }
    // An emptied field clears the level, so that the save clears it on the service too.
    type(threshold, QString());
    // Deleting the selection is a single edit, so exactly one entry is expected.
    ASSERT_EQ(log.sent.size(), 1);
    EXPECT_EQ(log.sent.last(), (std::pair<QString, QVariant>{QStringLiteral("low_stock_threshold"), QVariant()}));
    // An empty field is a valid answer here, so the earlier range message has to go.
    EXPECT_EQ(step.findChild<EField *>(QStringLiteral("editLowStockThreshold"))->message(), QString());
}

TEST_F(EditStepsTest, TheVariantEditorGetsModelsAndMapsInOrderOnlyWhileVariantsAreOn)
{
    VariantEditModel model;
    model.localId = QStringLiteral("m-1");
    model.sku = QStringLiteral("TEA-S");
    const OrderedVariantMap map{{QStringLiteral("_localId"), QStringLiteral("m-2")}, {QStringLiteral("sku"), QStringLiteral("TEA-M")}};
    // One list holds both forms a variant can arrive in, a model and an ordered map, and the
    // result must keep their order.
    const QVariantList variants{QVariant::fromValue(model), QVariant::fromValue(map)};
    const QList<VariantEditModel> read = editVariantsOf(variants);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].sku, QStringLiteral("TEA-S"));
    EXPECT_EQ(read[1].sku, QStringLiteral("TEA-M"));
    // A value that is not a list reads as no variants instead of failing.
    EXPECT_TRUE(editVariantsOf(QStringLiteral("none")).isEmpty());

    EditStepLog log;
    Product product;
    product.id = QStringLiteral("p-9");
    // The data holds two variants but no has_variants key, so the list alone must not bring up the
    // editor.
    EditInventoryStep off({{QStringLiteral("variants"), variants}}, log.callback(), product, nullptr, nullptr);
    off.resize(700, 1400);
    off.show();
    QApplication::processEvents();
    EXPECT_EQ(off.variantEditor(), nullptr);
    // The step reacts to its own switch: the editor appears without new edit data from outside.
    QTest::mouseClick(off.findChild<QCheckBox *>(QStringLiteral("editHasVariantsSwitch")), Qt::LeftButton);
    EXPECT_EQ(log.sent.last(), (std::pair<QString, QVariant>{QStringLiteral("has_variants"), true}));
    ASSERT_NE(off.variantEditor(), nullptr);
    // The variants given at construction reach an editor that is created only later, with the map
    // entry already turned into a model.
    ASSERT_EQ(off.variantEditor()->variants().size(), 2);
    EXPECT_EQ(off.variantEditor()->variants()[1].sku, QStringLiteral("TEA-M"));
    for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
        off.resize(size);
        QApplication::processEvents();
        zv::testing::saveScreenshot(&off, QStringLiteral("edit_inventory_variants_%1x%2").arg(size.width()).arg(size.height()));
    }

    // Tracking off hides the dependent controls; their values stay.
    QTest::mouseClick(off.findChild<QCheckBox *>(QStringLiteral("editTrackInventorySwitch")), Qt::LeftButton);
    // isVisible also needs a shown parent, so these checks have meaning only because the step
    // itself was shown above.
    EXPECT_FALSE(off.findChild<QCheckBox *>(QStringLiteral("editAllowBackorderSwitch"))->isVisible());
    EXPECT_FALSE(off.findChild<EField *>(QStringLiteral("editLowStockThreshold"))->isVisible());
    // Hiding the threshold must not report it, since an entry under this key would change the
    // stored level.
    EXPECT_FALSE(log.keys().contains(QStringLiteral("low_stock_threshold")));
}

TEST_F(EditStepsTest, ShippingOpensWithTheStoredFiguresAndOffersItsOwnUnits)
{
    EditStepLog log;
    EditShippingStep step({{QStringLiteral("weight"), 1.25},
                           {QStringLiteral("weight_unit"), QStringLiteral("kg")},
                           {QStringLiteral("dim_length"), 30.0},
                           {QStringLiteral("dim_width"), 20.0},
                           {QStringLiteral("dim_height"), 10.0},
                           {QStringLiteral("dim_unit"), QStringLiteral("cm")}},
                          log.callback());
    step.resize(700, 1400);
    step.show();
    QApplication::processEvents();
    EXPECT_EQ(editOf(&step, QStringLiteral("editWeight"))->text(), QStringLiteral("1.25"));
    // A whole measurement keeps one decimal, so 30.0 reads as 30.0 and not 30, while 1.25 keeps
    // both of its own.
    EXPECT_EQ(editOf(&step, QStringLiteral("editLength"))->text(), QStringLiteral("30.0"));
    EXPECT_EQ(editOf(&step, QStringLiteral("editWidth"))->text(), QStringLiteral("20.0"));
    EXPECT_EQ(editOf(&step, QStringLiteral("editHeight"))->text(), QStringLiteral("10.0"));
    auto *weightUnit = step.findChild<QComboBox *>(QStringLiteral("editWeightUnit"));
    auto *dimUnit = step.findChild<QComboBox *>(QStringLiteral("editDimensionUnit"));
    EXPECT_EQ(weightUnit->currentText(), QStringLiteral("kg"));
    EXPECT_EQ(dimUnit->currentText(), QStringLiteral("cm"));
    // findText gives -1 when no item matches, so metres are not on offer while the stored unit is
    // cm.
    EXPECT_EQ(dimUnit->findText(QStringLiteral("m")), -1);
    // Changing a combo box's index in code does not emit activated, which stands for a user's
    // choice, so the test emits it directly.
    Q_EMIT dimUnit->activated(dimUnit->findText(QStringLiteral("ft")));
    EXPECT_EQ(log.sent.last(), (std::pair<QString, QVariant>{QStringLiteral("dim_unit"), QStringLiteral("ft")}));
    type(editOf(&step, QStringLiteral("editWeight")), QString());
    // An emptied weight is sent as an invalid QVariant, meaning no value, which keeps it apart
    // from a weight of 0.
    EXPECT_EQ(log.sent.last(), (std::pair<QString, QVariant>{QStringLiteral("weight"), QVariant()}));
    type(editOf(&step, QStringLiteral("editWeight")), QStringLiteral("2"));
    EXPECT_EQ(log.sent.last(), (std::pair<QString, QVariant>{QStringLiteral("weight"), 2.0}));

    // A stored unit the step does not offer is shown as one more item.
    EditShippingStep metres({{QStringLiteral("dim_unit"), QStringLiteral("m")}}, {});
    // This step gets an empty callback and is not shown; reading the selected unit needs neither.
    EXPECT_EQ(metres.findChild<QComboBox *>(QStringLiteral("editDimensionUnit"))->currentText(), QStringLiteral("m"));
}

TEST_F(EditStepsTest, TagsAndKeywordsAreSentAsTrimmedListsAndFeaturesAddAndRemove)
{
    // The first text splits at its commas into a, a blank, b and an empty end; trimming each and
    // dropping the empty ones leaves a and b. The last case shows that Khmer text goes through the
    // same way, hence fromUtf8 below.
    const struct {
        const char *text;
        QStringList list;
    } cases[] = {{" a, , b,", {QStringLiteral("a"), QStringLiteral("b")}}, {"", {}}, {"ផ្ទះ , home", {QStringLiteral("ផ្ទះ"), QStringLiteral("home")}}};
    for (const auto &c : cases)
        EXPECT_EQ(editListFromText(QString::fromUtf8(c.text)), c.list) << c.text;

    EditStepLog log;
    EditAdditionalStep step({{QStringLiteral("key_features"), QStringList{QStringLiteral("Made locally")}}}, log.callback());
    step.resize(700, 1400);
    step.show();
    QApplication::processEvents();
    EXPECT_TRUE(log.sent.isEmpty());
    type(editOf(&step, QStringLiteral("editTags")), QStringLiteral(" a, , b,"));
    EXPECT_EQ(log.sent.last(), (std::pair<QString, QVariant>{QStringLiteral("tags"), QStringList{QStringLiteral("a"), QStringLiteral("b")}}));
    // The field keeps the raw text although a cleaned list was sent. Rewriting it during typing
    // would remove a comma or space as soon as it was entered.
    EXPECT_EQ(editOf(&step, QStringLiteral("editTags"))->text(), QStringLiteral(" a, , b,"));

    log.sent.clear();
    QLineEdit *feature = editOf(&step, QStringLiteral("editNewFeature"));
    type(feature, QStringLiteral("   "));
    QTest::mouseClick(step.findChild<QPushButton *>(QStringLiteral("editAddFeature")), Qt::LeftButton);
    // A blank feature adds nothing and leaves the typed spaces where they are.
    EXPECT_TRUE(log.sent.isEmpty());
    EXPECT_EQ(feature->text(), QStringLiteral("   "));
    type(feature, QStringLiteral(" word "));
    QTest::mouseClick(step.findChild<QPushButton *>(QStringLiteral("editAddFeature")), Qt::LeftButton);
    ASSERT_FALSE(log.sent.isEmpty());
    // The whole list is sent, not just the addition, with the new entry trimmed and placed last.
    EXPECT_EQ(log.sent.last(),
              (std::pair<QString, QVariant>{QStringLiteral("key_features"), QStringList{QStringLiteral("Made locally"), QStringLiteral("word")}}));
    EXPECT_TRUE(feature->text().isEmpty());

    // This second step shares the log, which already holds entries from the first, so the check
    // below looks at the last one.
    EditAdditionalStep single({{QStringLiteral("key_features"), QStringList{QStringLiteral("only")}}}, log.callback());
    single.resize(700, 1400);
    single.show();
    QApplication::processEvents();
    QTest::mouseClick(single.findChild<QToolButton *>(QStringLiteral("editFeatureRemove")), Qt::LeftButton);
    ASSERT_FALSE(log.sent.isEmpty());
    // Removing the only feature sends an empty list, not an invalid value.
    EXPECT_EQ(log.sent.last(), (std::pair<QString, QVariant>{QStringLiteral("key_features"), QStringList{}}));
    // A widget passed to deleteLater remains a child until its deferred delete event is delivered,
    // so those events are delivered here before the rows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(single.findChildren<QWidget *>(QStringLiteral("editFeatureRow")).isEmpty());
}

// Only the cost varies. The fixed prices give a discount of (12.5 - 10) / 12.5 = 20%, and the
// margin is (10 - cost) / 10.
OrderedVariantMap editPricingData(QVariant cost)
{
    return {{QStringLiteral("selling_price"), 10.0}, {QStringLiteral("cost_price"), cost}, {QStringLiteral("compare_at_price"), 12.5}};
}

TEST_F(EditStepsTest, ThePreviewShowsThePriceTheDiscountAndTheMargin)
{
    auto currency = std::make_shared<EditStepsCurrency>();
    // Released before the step exists, so its read of the settings does not suspend and the rate
    // is there for the first check.
    currency->release();
    EditPricingStep step(editPricingData(6.0), {}, currency);
    step.resize(700, 1400);
    step.show();
    QApplication::processEvents();
    EXPECT_EQ(step.findChild<QLabel *>(QStringLiteral("editPricingRate"))->text(), QStringLiteral("Rate: 1 USD = 4100 \u17DB"));
    EXPECT_EQ(step.findChild<QLabel *>(QStringLiteral("editPreviewPrice"))->text(), QStringLiteral("$10.00"));
    EXPECT_EQ(step.findChild<QLabel *>(QStringLiteral("editPreviewCompareAt"))->text(), QStringLiteral("$12.50"));
    EXPECT_EQ(step.findChild<QLabel *>(QStringLiteral("editDiscountBadge"))->text(), QStringLiteral("-20%"));
    auto *chip = step.findChild<QLabel *>(QStringLiteral("editMarginChip"));
    ASSERT_NE(chip, nullptr);
    // (10 - 6) / 10 gives 40.0, and the chip is green at this margin; the cases below expect
    // orange at 20.0 and at -20.0.
    EXPECT_EQ(chip->property("pct").toString(), QStringLiteral("40.0"));
    EXPECT_EQ(chip->property("colour").toString(), QStringLiteral("#2e7d32"));
    EXPECT_EQ(step.findChild<QLabel *>(QStringLiteral("editPreviewRiel")), nullptr);

    // A cost of 8 leaves 20% and a cost of 12 loses 20%. A cost of zero counts like a missing one,
    // so no margin is claimed.
    const struct {
        QVariant cost;
        const char *pct; // "" for no chip
    } cases[] = {{8.0, "20.0"}, {12.0, "-20.0"}, {0.0, ""}, {QVariant(), ""}};
    for (const auto &c : cases) {
        step.setEditData(editPricingData(c.cost));
        // Looked up again after each change of data, since the chip can come and go. No events are
        // processed in between, so the preview has to be up to date when setEditData returns.
        auto *shown = step.findChild<QLabel *>(QStringLiteral("editMarginChip"));
        // Tests the first character, which is the terminator when the expected text is empty.
        if (!*c.pct) {
            EXPECT_EQ(shown, nullptr);
            continue;
        }
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->property("pct").toString(), QString::fromLatin1(c.pct));
        EXPECT_EQ(shown->property("colour").toString(), QStringLiteral("#f57c00"));
    }

    // Typed in riel, the preview adds the riel amount.
    zv::testing::await(step.setPriceInputCurrency(SupportedCurrency::khr));
    ASSERT_NE(step.findChild<QLabel *>(QStringLiteral("editPreviewRiel")), nullptr);
    // 10 dollars at the rate of 4100 come to 41,000 riel.
    EXPECT_EQ(step.findChild<QLabel *>(QStringLiteral("editPreviewRiel"))->text(), QStringLiteral("\u17DB41,000"));
    for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
        step.resize(size);
        QApplication::processEvents();
        zv::testing::saveScreenshot(&step, QStringLiteral("edit_pricing_riel_%1x%2").arg(size.width()).arg(size.height()));
    }
}

TEST_F(EditStepsTest, ClearingOnePriceOfAPairMovesNeitherField)
{
    auto currency = std::make_shared<EditStepsCurrency>();
    currency->release();
    EditPricingStep step(editPricingData(6.0), {}, currency);
    step.resize(1000, 1400);
    step.show();
    QApplication::processEvents();
    auto *compare = step.findChild<EField *>(QStringLiteral("editCompareAtPrice"));
    auto *base = step.findChild<EField *>(QStringLiteral("editBasePrice"));
    // Taken after the events were processed, when the layout has placed the fields, as the
    // reference for the checks below.
    const int compareY = compare->y(), baseY = base->y();
    // The selling price beside it keeps its conversion line; the cleared one loses its own.
    OrderedVariantMap cleared = editPricingData(6.0);
    // The key is already in the map, so this replaces its value with an invalid one instead of
    // adding a second entry.
    cleared.insert(QStringLiteral("compare_at_price"), QVariant());
    step.setEditData(cleared);
    // Layout changes are carried out through events, so the positions would still be the old ones
    // without this.
    QApplication::processEvents();
    EXPECT_EQ(compare->y(), compareY);
    // A pair in which only one field has a conversion line shows both at the same height.
    EXPECT_EQ(base->y(), step.findChild<EField *>(QStringLiteral("editCostPrice"))->y());
    EXPECT_EQ(base->y(), baseY);
}

TEST_F(EditStepsTest, AStoredZeroShowsTwoDecimalsUntilTheSettingsArrive)
{
    auto currency = std::make_shared<EditStepsCurrency>();
    // The settings read is still suspended here, so the step shows the state it has before any
    // settings are known.
    EditPricingStep step({{QStringLiteral("selling_price"), 0.0}}, {}, currency);
    QLineEdit *price = step.findChild<EField *>(QStringLiteral("editSellingPrice"))->editor();
    EXPECT_EQ(price->text(), QStringLiteral("0.00"));
    currency->release();
    // Checked with no event processing in between: release runs the waiting read to its end.
    EXPECT_TRUE(step.settingsLoaded());
    // Once the settings are known, a stored zero leaves the field empty instead of showing 0.00.
    EXPECT_TRUE(price->text().isEmpty());
}

TEST_F(EditStepsTest, AcceptingCoinsReportsTheConfigurationThenTheEligibility)
{
    EditStepLog log;
    // The step also works with no currency repository at all.
    EditPricingStep step({{QStringLiteral("selling_price"), 10.0}}, log.callback(), nullptr);
    step.resize(700, 1400);
    step.show();
    QApplication::processEvents();
    EXPECT_FALSE(step.findChild<EField *>(QStringLiteral("editCoinPrice"))->isVisible());
    QTest::mouseClick(step.findChild<QCheckBox *>(QStringLiteral("editAcceptCoin")), Qt::LeftButton);
    // One click sends exactly two entries, and the configuration comes before the eligibility.
    ASSERT_EQ(log.keys(), (QStringList{QStringLiteral("coin_config"), QStringLiteral("coin_eligible")}));
    // Dereferenced without a check, so the first entry must hold something that reads as a map.
    const OrderedVariantMap config = *orderedMapFrom(log.sent[0].second);
    EXPECT_EQ(config.value(QStringLiteral("coin_enabled")), QVariant(true));
    // The data held no earn rate, so this 10 is the default filled in when coins are first
    // accepted.
    EXPECT_EQ(config.value(QStringLiteral("earn_rate")), QVariant(10.0));
    EXPECT_EQ(log.sent[1].second, QVariant(true));
    EXPECT_TRUE(step.findChild<EField *>(QStringLiteral("editCoinPrice"))->isVisible());
    EXPECT_TRUE(step.findChild<QCheckBox *>(QStringLiteral("editEarnOnCoin"))->isVisible());
}

TEST_F(EditStepsTest, ACoinPriceOrEarnRateThatCannotBeMeantStaysTypedAndIsKeptAsRefused)
{
    // Each refusal has its own message. The earn rate must lie within 1 to 100, so 0 and 150 miss
    // it on either side; a coin price must be a whole number from 0 to 100000000.
    const struct {
        const char *field;
        const char *key;
        const char *typed;
        const char *message;
    } cases[] = {
        {"editCoinPrice", "coin_price", "-5", "Enter 0 or more"},
        {"editCoinPrice", "coin_price", "abc", "Enter a number, digits only"},
        {"editCoinPrice", "coin_price", "1.5", "Enter a whole number"},
        {"editCoinPrice", "coin_price", "999999999", "Enter 100000000 or less"},
        {"editEarnRate", "earn_rate", "0", "Enter 1 or more"},
        {"editEarnRate", "earn_rate", "150", "Enter 100 or less"},
    };
    EditStepLog log;
    EditPricingStep step({{QStringLiteral("selling_price"), 10.0}}, log.callback(), nullptr);
    step.resize(700, 1400);
    step.show();
    QApplication::processEvents();
    // The coin price field is hidden until coins are accepted, so this click has to come before
    // any typing.
    QTest::mouseClick(step.findChild<QCheckBox *>(QStringLiteral("editAcceptCoin")), Qt::LeftButton);
    for (const auto &c : cases) {
        // Emptied for each case, so the check for a report cannot be met by an entry from the case
        // before.
        log.sent.clear();
        auto *field = step.findChild<EField *>(QString::fromLatin1(c.field));
        type(field->editor(), QString::fromLatin1(c.typed));
        EXPECT_EQ(field->editor()->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(field->message(), QString::fromLatin1(c.message)) << c.typed;
        // The text is kept as refused, so the wizard's Save refuses it instead of sending 0.
        ASSERT_FALSE(log.sent.isEmpty()) << c.typed;
        // Takes the last entry because typing 150 passes through 1 and 15, which are valid rates.
        const OrderedVariantMap config = *orderedMapFrom(log.sent.last().second);
        // The refused text is stored as a string under the key that would otherwise hold the
        // number.
        EXPECT_EQ(config.value(QLatin1String(c.key)), QVariant(QString::fromLatin1(c.typed))) << c.typed;
    }
}

} // namespace
} // namespace zv::edit_wizard
