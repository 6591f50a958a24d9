/*
 * Exercises the delivery configuration form, from its plain check functions up to the whole page
 * running over an in-memory repository. The page tests put a JSON document into the repository,
 * wait for the cubit to report it loaded, drive widgets found by object name, and read back the
 * bytes recorded on saving. Loading, saving and closing the dialog finish through the event loop,
 * so results are checked only after waiting for a state, a count or a deleted object. The cases
 * that expect no save click the button themselves, because the shared save helper waits for a
 * recorded document.
 */
#include "delivery_fixture_test.h"
#include "feature/delivery_config/presentation/cubit/delivery_config_cubit.h"
#include "feature/delivery_config/presentation/pages/delivery_config_form.h"
#include "feature/delivery_config/presentation/pages/delivery_config_page.h"
#include "feature/delivery_config/presentation/widgets/area_rule_dialog.h"
#include "shared/widgets/custom_text_field.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(DeliveryFormChecks, AmountsAreCheckedByName)
{
    // An empty optional means that the check accepts the text.
    struct Case {
        const char *text;
        std::optional<const char *> positive;
        std::optional<const char *> cod;
    };
    // Text made only of spaces counts as missing, while "." is present but is no number and so
    // gets the range message. " 2.5 " shows that surrounding spaces are ignored, and 0 passes both
    // checks, the one called positive included.
    const Case cases[] = {
        {"", "Delivery fee is required", "COD fee is required"},
        {"  ", "Delivery fee is required", "COD fee is required"},
        {".", "Delivery fee must be a valid number ≥ 0", "COD fee must be ≥ 0"},
        {"0", std::nullopt, std::nullopt},
        {" 2.5 ", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto positive = validatePositiveNumber(QString::fromUtf8(c.text), QStringLiteral("Delivery fee"));
        const auto cod = validateNonNegativeNumber(QString::fromUtf8(c.text));
        EXPECT_EQ(positive, c.positive ? std::optional<QString>(QString::fromUtf8(*c.positive)) : std::nullopt) << c.text;
        EXPECT_EQ(cod, c.cod ? std::optional<QString>(QString::fromUtf8(*c.cod)) : std::nullopt) << c.text;
    }
    // The second argument becomes the start of the message, so one check serves several fields.
    EXPECT_EQ(validatePositiveNumber(QStringLiteral("-1"), QStringLiteral("Min order")),
              QStringLiteral("Min order must be a valid number ≥ 0"));
}

TEST(DeliveryFormChecks, FillingAllProvincesAddsOnlyTheMissingOnes)
{
    EXPECT_EQ(fillAllProvinces({}, QStringLiteral("1.5")).size(), 25);
    const QList<AreaRule> full = fillAllProvinces({}, QStringLiteral("x"));
    EXPECT_EQ(full.first().fee, 1.0) << "a fee that is no number falls back to 1";
    // With all 25 provinces present nothing is added, and the existing fees stay at 1 although 3
    // is passed.
    EXPECT_EQ(fillAllProvinces(full, QStringLiteral("3")), full);

    // These two rules keep the default area type, which counts as a province; only the district
    // rule below sets its own.
    AreaRule kampong;
    kampong.areaId = QStringLiteral("01");
    AreaRule phnomPenh;
    phnomPenh.areaId = QStringLiteral("12");
    AreaRule district;
    district.areaType = QStringLiteral("district");
    district.areaId = QStringLiteral("0101");
    // Of 25 provinces, 01 and 12 are taken, so 23 are appended behind the two given rules. Index 2
    // is therefore the first missing one, 02, with the passed fee of 2.
    const QList<AreaRule> filled = fillAllProvinces({kampong, phnomPenh}, QStringLiteral("2"));
    ASSERT_EQ(filled.size(), 2 + 23);
    EXPECT_EQ(filled[2].areaId, QStringLiteral("02"));
    EXPECT_EQ(filled[2].fee, 2.0);
    // Only 12 counts as configured here, so 24 are added. The first is 01, even though the id of
    // the district rule starts with the same two digits.
    const QList<AreaRule> withDistrict = fillAllProvinces({phnomPenh, district}, QStringLiteral("2"));
    ASSERT_EQ(withDistrict.size(), 2 + 24);
    EXPECT_EQ(withDistrict[2].areaId, QStringLiteral("01")) << "a district rule does not count";
    EXPECT_EQ(configuredProvinceCount(filled), 25);
    // Four rules give a count of two: 12 appears twice but counts once, and the district is left
    // out.
    EXPECT_EQ(configuredProvinceCount({kampong, phnomPenh, district, phnomPenh}), 2);
}

// Holds the page under test and the repository it talks to. Both belong to the fixture object,
// which gtest creates anew for each test, so documents and failure flags don't carry over.
class DeliveryConfigPageTest : public ::testing::Test {
protected:
    void TearDown() override { page.reset(); }
    // Shows the page over the given document and returns once it is loaded, so that a test can
    // read the fields straight away. The page starts its first load itself, which is why the
    // document goes into the repository before the page is built.
    void open(const QJsonObject &config)
    {
        repo->config = config;
        page = std::make_unique<DeliveryConfigPage>(repo);
        page->resize(1366, 768);
        page->show();
        ASSERT_TRUE(testing::waitUntil([this] { return page->cubit().state().status == DeliveryConfigStatus::loaded; }));
        // Runs the events still queued after the state change, so the widgets have caught up
        // before a test reads them.
        QCoreApplication::processEvents();
    }
    // The result is null when no child has this object name and type, so the names used here must
    // match those set in the form.
    CustomTextField *field(const char *name) const { return page->findChild<CustomTextField *>(QLatin1String(name)); }
    // Needs at least one recorded save. Parsing into a QJsonObject loses the written key order and
    // the difference between 1 and 1.0, so checks on those read the raw bytes instead.
    QJsonObject lastSaved() const { return QJsonDocument::fromJson(repo->saved.last()).object(); }
    // Clicks save and waits for the answer. It suits failing saves too, since it only needs the
    // status to leave saving, but not a click that validation stops, because then no document is
    // recorded.
    void save()
    {
        const qsizetype before = repo->saved.size();
        page->findChild<QPushButton *>(QStringLiteral("deliverySave"))->click();
        // The count alone would be too early: the repository records the document when the call
        // starts, before it answers. The status shows that the answer has come back to the cubit.
        ASSERT_TRUE(testing::waitUntil([&] {
            return repo->saved.size() == before + 1 && page->cubit().state().status != DeliveryConfigStatus::saving;
        }));
    }

    // Shared with the page, so a test can change the document or the failure flags while the page
    // is open.
    std::shared_ptr<testing::MemoryDeliveryRepository> repo = std::make_shared<testing::MemoryDeliveryRepository>();
    std::unique_ptr<DeliveryConfigPage> page;
};

TEST_F(DeliveryConfigPageTest, AnEmptyDocumentOpensWithTheDefaultsAndSavesThem)
{
    open(QJsonObject{});
    const DeliveryFormValues values = page->form()->values();
    EXPECT_EQ(values.deliveryMode, QStringLiteral("base"));
    EXPECT_EQ(values.baseFee, QStringLiteral("1"));
    EXPECT_EQ(values.freeShippingThreshold, QStringLiteral("25"));
    EXPECT_TRUE(values.codEnabled);
    // Joining the texts checks three defaults at once: fee 0, minimum 5 and maximum 200 give
    // "05200".
    EXPECT_EQ(values.codFee + values.codMinOrder + values.codMaxOrder, QStringLiteral("05200"));
    EXPECT_EQ(field("deliveryBaseFee")->label(), QStringLiteral("Base Delivery Fee ($)"));
    page->findChild<QPushButton *>(QStringLiteral("deliveryModeArea"))->click();
    EXPECT_EQ(field("deliveryBaseFee")->label(), QStringLiteral("Base / Fallback Fee ($)"));
    testing::spinFor(50);
    testing::saveScreenshot(page.get(), QStringLiteral("delivery_form_area_empty"));

    // Set up before the save, so that a toast shown while saving is recorded.
    testing::ToastRecorder toasts(page.get());
    save();
    // Checked on the raw bytes because a whole fee has to be written as 1.0, which a parsed number
    // wouldn't show.
    EXPECT_TRUE(repo->saved.last().contains(R"("base_delivery_fee":1.0)"));
    ASSERT_TRUE(testing::waitUntil(
        [&] { return toasts.texts().contains(QStringLiteral("Delivery configuration saved successfully")); }));
}

TEST_F(DeliveryConfigPageTest, InvalidShownAmountsStopTheSaveButHiddenCodAmountsAreSent)
{
    open(QJsonObject{{QStringLiteral("cod_enabled"), false}, {QStringLiteral("cod_fee"), 1.5}});
    EXPECT_FALSE(page->findChild<QCheckBox *>(QStringLiteral("deliveryCodSwitch"))->isChecked());
    field("deliveryBaseFee")->setText(QString());
    // Clicked directly, as save() would wait for a document that must not be sent.
    page->findChild<QPushButton *>(QStringLiteral("deliverySave"))->click();
    testing::spinFor(20);
    EXPECT_TRUE(repo->saved.isEmpty());
    EXPECT_EQ(field("deliveryBaseFee")->errorText(), QStringLiteral("Delivery fee is required"));

    // A base fee of 0 is valid. The two COD texts would both fail their checks, but with COD
    // switched off they don't hold up the save.
    field("deliveryBaseFee")->setText(QStringLiteral("0"));
    field("deliveryCodMin")->setText(QString());
    field("deliveryCodMax")->setText(QStringLiteral("."));
    save();
    const QJsonObject sent = lastSaved();
    EXPECT_EQ(sent.value(QStringLiteral("cod_enabled")), false);
    // A readable hidden amount is sent as it stands, while the empty minimum and the "." maximum
    // fall back to 5 and 200.
    EXPECT_EQ(sent.value(QStringLiteral("cod_fee")).toDouble(), 1.5);
    EXPECT_EQ(sent.value(QStringLiteral("cod_min_order")).toDouble(), 5);
    EXPECT_EQ(sent.value(QStringLiteral("cod_max_order")).toDouble(), 200);

    // The saved answer refilled the fields; switched on, the COD amounts are checked too.
    EXPECT_EQ(field("deliveryCodMin")->text(), QStringLiteral("5"));
    page->findChild<QCheckBox *>(QStringLiteral("deliveryCodSwitch"))->click();
    field("deliveryCodMin")->setText(QString());
    page->findChild<QPushButton *>(QStringLiteral("deliverySave"))->click();
    testing::spinFor(20);
    // Still the single document from the first save, so this click sent nothing.
    EXPECT_EQ(repo->saved.size(), 1);
    EXPECT_EQ(field("deliveryCodMin")->errorText(), QStringLiteral("Min order is required"));
}

TEST_F(DeliveryConfigPageTest, RulesAreFilledKeptAndSentInEitherMode)
{
    const QJsonArray rules{QJsonObject{{QStringLiteral("area_type"), QStringLiteral("province")},
                                       {QStringLiteral("area_id"), QStringLiteral("12")},
                                       {QStringLiteral("area_name"), QStringLiteral("Phnom Penh")},
                                       {QStringLiteral("fee"), 0.5}}};
    open(QJsonObject{{QStringLiteral("delivery_mode"), QStringLiteral("area")}, {QStringLiteral("area_price_rules"), rules}});
    auto *fill = page->findChild<QPushButton *>(QStringLiteral("deliveryFillAll"));
    auto *count = page->findChild<QLabel *>(QStringLiteral("deliveryProvinceCount"));
    EXPECT_EQ(fill->text(), QStringLiteral("Add missing"));
    EXPECT_EQ(count->text(), QStringLiteral("1 / 25 provinces configured"));
    // Filling copies the base fee at the moment of the click. The 24 added rules get 2, and
    // changing the field to 9 afterwards leaves them alone, as the fee at index 1 shows.
    field("deliveryBaseFee")->setText(QStringLiteral("2"));
    fill->click();
    field("deliveryBaseFee")->setText(QStringLiteral("9"));
    EXPECT_EQ(count->text(), QStringLiteral("25 / 25 provinces configured"));
    EXPECT_EQ(page->form()->rules().size(), 25);
    EXPECT_EQ(page->form()->rules()[1].fee, 2.0);
    testing::spinFor(50);
    testing::saveScreenshot(page.get(), QStringLiteral("delivery_form_area_rules"));

    // Base mode hides the area card but doesn't drop its rules: the save below still sends all 25.
    page->findChild<QPushButton *>(QStringLiteral("deliveryModeBase"))->click();
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("deliveryAreaCard"))->isVisible());
    testing::spinFor(50);
    testing::saveScreenshot(page.get(), QStringLiteral("delivery_form_base"));
    save();
    const QJsonObject sent = lastSaved();
    EXPECT_EQ(sent.value(QStringLiteral("delivery_mode")), QStringLiteral("base"));
    EXPECT_EQ(sent.value(QStringLiteral("area_price_rules")).toArray().size(), 25);
    // The loaded Phnom Penh rule is still first with its own 0.5, so filling neither moved nor
    // repriced it.
    EXPECT_EQ(sent.value(QStringLiteral("area_price_rules")).toArray().at(0).toObject().value(QStringLiteral("fee")), 0.5);

    page->findChild<QPushButton *>(QStringLiteral("deliveryModeArea"))->click();
    page->findChild<QWidget *>(QStringLiteral("deliveryClearAll"))->setFocus();
    // Invoked by name through the meta-object system, so the test needs no widget class for this
    // control. That works only while click is a slot or an invokable method.
    QMetaObject::invokeMethod(page->findChild<QObject *>(QStringLiteral("deliveryClearAll")), "click");
    EXPECT_TRUE(page->form()->rules().isEmpty());
    EXPECT_EQ(fill->text(), QStringLiteral("Fill all provinces"));
    EXPECT_NE(page->findChild<QLabel *>(QStringLiteral("deliveryNoRules")), nullptr);
}

TEST_F(DeliveryConfigPageTest, ASaveKeepsTheCodProvincesAndTilesShowTheDistance)
{
    // Without an area type the rules read as provinces. 08 has a distance of 18 km, whereas 12 has
    // a distance of 0 and its tile leaves that part out.
    const QJsonArray rules{QJsonObject{{QStringLiteral("area_id"), QStringLiteral("08")}, {QStringLiteral("fee"), 2}},
                           QJsonObject{{QStringLiteral("area_id"), QStringLiteral("12")}, {QStringLiteral("fee"), 1}}};
    open(QJsonObject{{QStringLiteral("delivery_mode"), QStringLiteral("area")},
                     {QStringLiteral("cod_available_provinces"), QJsonArray{QStringLiteral("01"), QStringLiteral("12")}},
                     {QStringLiteral("area_price_rules"), rules}});
    QStringList details;
    for (QLabel *label : page->findChildren<QLabel *>(QStringLiteral("deliveryRuleDetail")))
        details.append(label->text());
    EXPECT_EQ(details, QStringList({QStringLiteral("province · $2.00 · 18 km"), QStringLiteral("province · $1.00")}));
    save();
    // The list came in with the loaded document and has to go out unchanged in content and order.
    EXPECT_EQ(lastSaved().value(QStringLiteral("cod_available_provinces")),
              QJsonArray({QStringLiteral("01"), QStringLiteral("12")}));
}

TEST_F(DeliveryConfigPageTest, TheRuleDialogAddsAndReplacesRules)
{
    open(QJsonObject{{QStringLiteral("delivery_mode"), QStringLiteral("area")}});
    // Index -1 opens the dialog for a new rule, and an index from the list edits that rule. The
    // QPointer turns null when the dialog is deleted, which is what the waits below look for.
    QPointer<QDialog> dialog = page->form()->openRuleDialog(-1);
    auto *rule = qobject_cast<AreaRuleDialog *>(dialog.data());
    ASSERT_NE(rule, nullptr);
    rule->chooseProvince(findProvinceById(QStringLiteral("07")));
    rule->findChild<QLineEdit *>(QStringLiteral("areaFee"))->setText(QStringLiteral("3"));
    rule->findChild<QPushButton *>(QStringLiteral("areaSave"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return dialog.isNull(); }));
    ASSERT_EQ(page->form()->rules().size(), 1);
    EXPECT_EQ(page->form()->rules()[0].areaName, QStringLiteral("Kampot"));

    // Saving an edit replaces the rule in place: the list stays at one entry and its fee goes from
    // 3 to 4.25.
    dialog = page->form()->openRuleDialog(0);
    rule = qobject_cast<AreaRuleDialog *>(dialog.data());
    rule->findChild<QLineEdit *>(QStringLiteral("areaFee"))->setText(QStringLiteral("4.25"));
    rule->findChild<QPushButton *>(QStringLiteral("areaSave"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return dialog.isNull(); }));
    ASSERT_EQ(page->form()->rules().size(), 1);
    EXPECT_EQ(page->form()->rules()[0].fee, 4.25);
}

TEST_F(DeliveryConfigPageTest, LoadAndSaveFailuresAreShown)
{
    // Set before the page is built so that its first load fails. open() is no use here, since it
    // waits for the loaded status.
    repo->failLoad = true;
    page = std::make_unique<DeliveryConfigPage>(repo);
    page->resize(1366, 768);
    page->show();
    ASSERT_TRUE(testing::waitUntil([this] { return page->cubit().state().status == DeliveryConfigStatus::error; }));
    auto *stack = page->findChild<QStackedWidget *>();
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("deliveryConfigError"));
    repo->failLoad = false;
    repo->config = QJsonObject{{QStringLiteral("base_delivery_fee"), 2.5}};
    // Loads again on the same page, which must move from the error view to the form with the new
    // fee.
    testing::await(page->cubit().load());
    QCoreApplication::processEvents();
    EXPECT_EQ(field("deliveryBaseFee")->text(), QStringLiteral("2.5"));

    testing::ToastRecorder toasts(page.get());
    repo->failSave = true;
    save();
    // Read after save() has returned, when the failed answer has put its message into the state.
    // The toast must carry exactly that text.
    const QString expected = *page->cubit().state().error;
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(expected); }));
    EXPECT_EQ(stack->currentIndex(), 1) << "a held document keeps the form on screen";
}

} // namespace
} // namespace zv
