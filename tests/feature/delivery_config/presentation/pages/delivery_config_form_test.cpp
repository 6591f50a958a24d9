/*
 * Exercises the delivery configuration form from its plain helper functions up to the whole page.
 * The first two tests call the validators and the province filler directly; the rest build a
 * DeliveryConfigPage on an in-memory repository shared with the fixture. A typical test sets the
 * repository's document, opens the page, works widgets found by object name, saves, and reads back
 * the JSON the repository recorded. Loading and saving are asynchronous, so tests wait for a cubit
 * status, a recorded save or a toast before checking. Where nothing should happen, they spin the
 * event loop briefly and then check that nothing did.
 */
#include "../../delivery_fixture_test.h"
#include "shared/widgets/unsaved_input.h"
#include "feature/delivery_config/presentation/cubit/delivery_config_cubit.h"
#include "feature/delivery_config/presentation/pages/delivery_config_form.h"
#include "feature/delivery_config/presentation/pages/delivery_config_page.h"
#include "feature/delivery_config/presentation/widgets/area_rule_dialog.h"
#include "feature/delivery_config/presentation/widgets/delivery_section_views.h"
#include "shared/widgets/custom_text_field.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(DeliveryFormChecks, AmountsAreCheckedByName)
{
    // An unset optional means the text is accepted; otherwise it holds the exact message shown to
    // the user.
    struct Case {
        const char *text;
        std::optional<const char *> positive;
        std::optional<const char *> cod;
    };
    // Blank text counts as empty, and spaces around a number are ignored. Grouping commas are read
    // through rather than refused as non-digits: "99,999,999,999,999" fails on the upper limit,
    // not on its characters. Zero passes both checks, even the one whose function name says
    // positive.
    const Case cases[] = {
        {"", "Delivery fee is required", "COD fee is required"},
        {"  ", "Delivery fee is required", "COD fee is required"},
        {".", "Enter a number, digits only", "Enter a number, digits only"},
        {"-5", "Enter 0 or more", "Enter 0 or more"},
        {"2.755", "Enter at most 2 decimals", "Enter at most 2 decimals"},
        {"99,999,999,999,999", "Enter 10000000 or less", "Enter 10000000 or less"},
        {"0", std::nullopt, std::nullopt},
        {" 2.5 ", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        // The name passed in starts the "is required" message. The COD check takes no name and
        // words its own.
        const auto positive = validatePositiveNumber(QString::fromUtf8(c.text), QStringLiteral("Delivery fee"));
        const auto cod = validateNonNegativeNumber(QString::fromUtf8(c.text));
        // The C strings are turned into QString optionals so that "no problem" and "this problem"
        // compare in one step; the text streamed at the end tells which case failed.
        EXPECT_EQ(positive, c.positive ? std::optional<QString>(QString::fromUtf8(*c.positive)) : std::nullopt) << c.text;
        EXPECT_EQ(cod, c.cod ? std::optional<QString>(QString::fromUtf8(*c.cod)) : std::nullopt) << c.text;
    }
    // The maximum is the first argument and the minimum the second: 300 against 500 is refused,
    // while 500 against 500 passes, so the two limits may be equal.
    EXPECT_EQ(validateCodMaximum(QStringLiteral("300"), QStringLiteral("500")),
              QStringLiteral("Max order must not be below the min order"));
    EXPECT_EQ(validateCodMaximum(QStringLiteral("500"), QStringLiteral("500")), std::nullopt);
}

TEST(DeliveryFormChecks, FillingAllProvincesAddsOnlyTheMissingOnes)
{
    // Starting from no rules, each of the 25 provinces gets one.
    EXPECT_EQ(fillAllProvinces({}, QStringLiteral("1.5")).size(), 25);
    const QList<AreaRule> full = fillAllProvinces({}, QStringLiteral("x"));
    EXPECT_EQ(full.first().fee, 1.0) << "a fee that is no number falls back to 1";
    // A list that already covers every province comes back unchanged: the new fee of 3 must not
    // reprice rules that exist.
    EXPECT_EQ(fillAllProvinces(full, QStringLiteral("3")), full);

    // No area type is set on these two, so the counts below also rely on a fresh AreaRule being a
    // province rule.
    AreaRule kampong;
    kampong.areaId = QStringLiteral("01");
    AreaRule phnomPenh;
    phnomPenh.areaId = QStringLiteral("12");
    AreaRule district;
    district.areaType = QStringLiteral("district");
    district.areaId = QStringLiteral("0101");
    const QList<AreaRule> filled = fillAllProvinces({kampong, phnomPenh}, QStringLiteral("2"));
    // Rules already held stay in front and the new ones follow. With 01 and 12 held, 25 - 2 = 23
    // are added, and the first of them, at index 2, is 02.
    ASSERT_EQ(filled.size(), 2 + 23);
    EXPECT_EQ(filled[2].areaId, QStringLiteral("02"));
    EXPECT_EQ(filled[2].fee, 2.0);
    // The district 0101 lies in province 01 but does not cover it, so 01 is still added: 25 - 1 =
    // 24 new rules behind the two given.
    const QList<AreaRule> withDistrict = fillAllProvinces({phnomPenh, district}, QStringLiteral("2"));
    ASSERT_EQ(withDistrict.size(), 2 + 24);
    EXPECT_EQ(withDistrict[2].areaId, QStringLiteral("01")) << "a district rule does not count";
    EXPECT_EQ(configuredProvinceCount(filled), 25);
    // Counts distinct provinces, not rules: of these four, the district is left out and the second
    // 12 is a repeat, which leaves 01 and 12.
    EXPECT_EQ(configuredProvinceCount({kampong, phnomPenh, district, phnomPenh}), 2);
}

// Gives each test a fresh in-memory repository and, once open() has run, a shown page working on
// it. Tests that need a failing or held load build the page themselves, since open() insists on
// reaching the loaded state.
class DeliveryConfigPageTest : public ::testing::Test {
protected:
    // The page goes before the fixture's members do, and after the locals of the test body, such
    // as a toast recorder, have gone.
    void TearDown() override { page.reset(); }
    // Puts the document in place before the page exists, because the page loads it on opening. A
    // second call replaces the page. The ASSERT leaves this helper alone, not the calling test, so
    // after a failed load the test still runs on.
    void open(const QJsonObject &config)
    {
        repo->config = config;
        page = std::make_unique<DeliveryConfigPage>(repo);
        page->resize(1366, 768);
        page->show();
        ASSERT_TRUE(testing::waitUntil([this] { return page->cubit().state().status == DeliveryConfigStatus::loaded; }));
        // The cubit can be loaded before queued work in the widgets has run; this lets the form
        // settle before a test reads it.
        QCoreApplication::processEvents();
    }
    // Gives null for an unknown name, and callers use the result unchecked, so a renamed field
    // crashes the test rather than failing an expectation.
    CustomTextField *field(const char *name) const { return page->findChild<CustomTextField *>(QLatin1String(name)); }
    // Parses the newest recorded document. At least one save must have been recorded, since last()
    // on an empty list is not allowed.
    QJsonObject lastSaved() const { return QJsonDocument::fromJson(repo->saved.last()).object(); }
    // Clicks Save and waits for the round trip. One more recorded document shows that the request
    // was sent; leaving the saving status shows that the cubit has taken the answer. It also works
    // when saves are set to fail, but it cannot be used where validation refuses the click, as
    // nothing would then be recorded.
    void save()
    {
        const qsizetype before = repo->saved.size();
        page->findChild<QPushButton *>(QStringLiteral("deliverySave"))->click();
        ASSERT_TRUE(testing::waitUntil([&] {
            return repo->saved.size() == before + 1 && page->cubit().state().status != DeliveryConfigStatus::saving;
        }));
    }

    // Shared with the page, so a request still running can keep the repository alive after the
    // page has gone.
    std::shared_ptr<testing::MemoryDeliveryRepository> repo = std::make_shared<testing::MemoryDeliveryRepository>();
    // Declared after the repository, so it is destroyed first even without TearDown.
    std::unique_ptr<DeliveryConfigPage> page;
};

// An empty object is a valid document: every field takes its default, and saving at once writes
// those defaults out.
TEST_F(DeliveryConfigPageTest, AnEmptyDocumentOpensWithTheDefaultsAndSavesThem)
{
    open(QJsonObject{});
    const DeliveryFormValues values = page->form()->values();
    EXPECT_EQ(values.deliveryMode, QStringLiteral("base"));
    EXPECT_EQ(values.baseFee, QStringLiteral("1"));
    EXPECT_EQ(values.freeShippingThreshold, QStringLiteral("25"));
    EXPECT_TRUE(values.codEnabled);
    // Three fields are checked in one string: COD fee "0", minimum "5" and maximum "200" join to
    // "05200".
    EXPECT_EQ(values.codFee + values.codMinOrder + values.codMaxOrder, QStringLiteral("05200"));
    EXPECT_EQ(field("deliveryBaseFee")->label(), QStringLiteral("Base Delivery Fee ($)"));
    // Choosing area mode renames the same field, because its amount then serves as the fallback
    // for provinces without a rule.
    page->findChild<QAbstractButton *>(QStringLiteral("deliveryModeArea"))->click();
    EXPECT_EQ(field("deliveryBaseFee")->label(), QStringLiteral("Base / Fallback Fee ($)"));
    testing::spinFor(50);
    testing::saveScreenshot(page.get(), QStringLiteral("delivery_form_area_empty"));

    // The recorder must be in place before the save, or a toast shown early would be missed.
    testing::ToastRecorder toasts(page.get());
    save();
    // Looks at the raw bytes, because parsing would lose the difference between 1.0 and 1, and the
    // fee has to be written with its decimal.
    EXPECT_TRUE(repo->saved.last().contains(R"("base_delivery_fee":1.0)"));
    ASSERT_TRUE(testing::waitUntil(
        [&] { return toasts.texts().contains(QStringLiteral("Delivery configuration saved successfully")); }));
}

// Validation covers the amounts the user can see. With COD switched off its fields are not
// checked, yet their values are still part of the document.
TEST_F(DeliveryConfigPageTest, InvalidShownAmountsStopTheSaveButHiddenCodAmountsAreSent)
{
    open(QJsonObject{{QStringLiteral("cod_enabled"), false}, {QStringLiteral("cod_fee"), 1.5}});
    EXPECT_FALSE(page->findChild<QCheckBox *>(QStringLiteral("deliveryCodSwitch"))->isChecked());
    field("deliveryBaseFee")->setText(QString());
    page->findChild<QPushButton *>(QStringLiteral("deliverySave"))->click();
    // A refused save gives no event to wait for, so the loop runs for a moment to let a wrong save
    // show itself.
    testing::spinFor(20);
    EXPECT_TRUE(repo->saved.isEmpty());
    EXPECT_EQ(field("deliveryBaseFee")->errorText(), QStringLiteral("Delivery fee is required"));

    field("deliveryBaseFee")->setText(QStringLiteral("0"));
    // Both COD amounts are now unusable, but COD is off, so the save goes through. Neither text
    // can be sent as a number, so the defaults take their place: 5 for the empty minimum and 200
    // for the ".". The fee field was left alone and keeps its 1.5.
    field("deliveryCodMin")->setText(QString());
    field("deliveryCodMax")->setText(QStringLiteral("."));
    save();
    const QJsonObject sent = lastSaved();
    EXPECT_EQ(sent.value(QStringLiteral("cod_enabled")), false);
    EXPECT_EQ(sent.value(QStringLiteral("cod_fee")).toDouble(), 1.5);
    EXPECT_EQ(sent.value(QStringLiteral("cod_min_order")).toDouble(), 5);
    EXPECT_EQ(sent.value(QStringLiteral("cod_max_order")).toDouble(), 200);

    // The saved answer refilled the fields; switched on, the COD amounts are checked too.
    EXPECT_EQ(field("deliveryCodMin")->text(), QStringLiteral("5"));
    // The same empty minimum that was let through above now blocks the save.
    page->findChild<QCheckBox *>(QStringLiteral("deliveryCodSwitch"))->click();
    field("deliveryCodMin")->setText(QString());
    page->findChild<QPushButton *>(QStringLiteral("deliverySave"))->click();
    testing::spinFor(20);
    // Still the one document from the earlier save; the second click added none.
    EXPECT_EQ(repo->saved.size(), 1);
    EXPECT_EQ(field("deliveryCodMin")->errorText(), QStringLiteral("Min order is required"));
}

// Follows a rule list through filling, switching mode, saving and clearing. The rules belong to
// the form, not to the mode, so base mode hides them without dropping them.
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
    // Text set by code does not count as unsaved input, which the next check relies on: the flag
    // raised later can come from the fill alone.
    field("deliveryBaseFee")->setText(QStringLiteral("2"));
    EXPECT_FALSE(hasUnsavedInput(page.get()));
    // Rules filled, added or cleared are input to keep, as typed values are.
    fill->click();
    EXPECT_TRUE(hasUnsavedInput(page.get()));
    // The fee is read at the moment of filling. Changing the base fee to 9 afterwards must leave
    // the filled rules at 2.
    field("deliveryBaseFee")->setText(QStringLiteral("9"));
    EXPECT_EQ(count->text(), QStringLiteral("25 / 25 provinces configured"));
    EXPECT_EQ(page->form()->rules().size(), 25);
    // Index 0 is the rule from the document, so index 1 is the first one the fill added.
    EXPECT_EQ(page->form()->rules()[1].fee, 2.0);
    testing::spinFor(50);
    testing::saveScreenshot(page.get(), QStringLiteral("delivery_form_area_rules"));

    page->findChild<QAbstractButton *>(QStringLiteral("deliveryModeBase"))->click();
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("deliveryAreaCard"))->isVisible());
    testing::spinFor(50);
    testing::saveScreenshot(page.get(), QStringLiteral("delivery_form_base"));
    save();
    // A finished save clears the mark that the fill had set.
    EXPECT_FALSE(hasUnsavedInput(page.get()));
    const QJsonObject sent = lastSaved();
    EXPECT_EQ(sent.value(QStringLiteral("delivery_mode")), QStringLiteral("base"));
    // All 25 rules are sent although the mode is base, so switching back later finds them again.
    // The first still has its own fee of 0.5, untouched by the fill.
    EXPECT_EQ(sent.value(QStringLiteral("area_price_rules")).toArray().size(), 25);
    EXPECT_EQ(sent.value(QStringLiteral("area_price_rules")).toArray().at(0).toObject().value(QStringLiteral("fee")), 0.5);

    page->findChild<QAbstractButton *>(QStringLiteral("deliveryModeArea"))->click();
    // Focus is placed on the button first, so the list is cleared while the pressed control holds
    // it, as after a real press.
    page->findChild<QWidget *>(QStringLiteral("deliveryClearAll"))->setFocus();
    // Invoked by name through QObject, so the test does not depend on the widget's class, just on
    // it having a "click" slot.
    QMetaObject::invokeMethod(page->findChild<QObject *>(QStringLiteral("deliveryClearAll")), "click");
    EXPECT_TRUE(page->form()->rules().isEmpty());
    EXPECT_TRUE(hasUnsavedInput(page.get()));
    EXPECT_EQ(fill->text(), QStringLiteral("Fill all provinces"));
    EXPECT_NE(page->findChild<QLabel *>(QStringLiteral("deliveryNoRules")), nullptr);
}

// A list element that is not an object is dropped on reading: the string, the null and the 7 go,
// and one rule is left of four elements. The save then writes one rule, with no blank entries in
// the others' places.
TEST_F(DeliveryConfigPageTest, ElementsThatAreNoRuleAreSkippedNotSavedAsBlankRules)
{
    const QJsonArray rules{QStringLiteral("12"),
                           QJsonObject{{QStringLiteral("area_type"), QStringLiteral("province")},
                                       {QStringLiteral("area_id"), QStringLiteral("12")},
                                       {QStringLiteral("area_name"), QStringLiteral("Phnom Penh")},
                                       {QStringLiteral("fee"), 1.5}},
                           QJsonValue(), 7};
    open(QJsonObject{{QStringLiteral("delivery_mode"), QStringLiteral("area")}, {QStringLiteral("area_price_rules"), rules}});
    ASSERT_EQ(page->form()->rules().size(), 1);
    EXPECT_EQ(page->form()->rules()[0].areaId, QStringLiteral("12"));
    save();
    const QJsonArray sent = lastSaved().value(QStringLiteral("area_price_rules")).toArray();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).toObject().value(QStringLiteral("fee")), 1.5);
}

// Covers what a rule tile shows and what a save must carry through. COD has three states for a
// rule: true gives "COD ON", false gives "COD OFF", and no key gives no chip, meaning the rule
// inherits.
TEST_F(DeliveryConfigPageTest, ASaveKeepsTheCodProvincesAndTilesShowTheirChips)
{
    // The rules without an area_type are read as province rules, as their badges show below.
    // Province 08 appears twice on purpose, to test the count.
    const QJsonArray rules{
        QJsonObject{{QStringLiteral("area_id"), QStringLiteral("08")}, {QStringLiteral("fee"), 2},
                    {QStringLiteral("cod_enabled"), true}, {QStringLiteral("estimated_days"), QStringLiteral("2-3")}},
        QJsonObject{{QStringLiteral("area_id"), QStringLiteral("12")}, {QStringLiteral("fee"), 1},
                    {QStringLiteral("cod_enabled"), false}},
        QJsonObject{{QStringLiteral("area_type"), QStringLiteral("district")}, {QStringLiteral("area_id"), QStringLiteral("0801")},
                    {QStringLiteral("area_name"), QStringLiteral("Kandal Stueng")}, {QStringLiteral("fee"), 1.5},
                    {QStringLiteral("estimated_days"), QStringLiteral("1")}},
        QJsonObject{{QStringLiteral("area_id"), QStringLiteral("08")}, {QStringLiteral("fee"), 3}}};
    open(QJsonObject{{QStringLiteral("delivery_mode"), QStringLiteral("area")},
                     {QStringLiteral("cod_available_provinces"), QJsonArray{QStringLiteral("01"), QStringLiteral("12")}},
                     {QStringLiteral("area_price_rules"), rules}});
    QList<QStringList> chips;
    QStringList badges;
    // Relies on the tiles being found in the order of the rules, so that chips[0] belongs to the
    // first rule.
    for (QWidget *tile : page->findChildren<QWidget *>(QStringLiteral("deliveryRuleTile"))) {
        QStringList texts;
        // The chip's content is read from its "chipText" property rather than from the label's own
        // text.
        for (QLabel *chip : tile->findChildren<QLabel *>(QStringLiteral("deliveryInfoChip")))
            texts.append(chip->property("chipText").toString());
        chips.append(texts);
        badges.append(tile->findChild<QLabel *>(QStringLiteral("deliveryRuleBadge"))->text());
    }
    ASSERT_EQ(chips.size(), 4);
    // Chips run fee, distance, COD, days. Each one after the fee appears just when the rule has
    // something to say.
    EXPECT_EQ(chips[0], (QStringList{QStringLiteral("$2.00"), QStringLiteral("18 km"), QStringLiteral("COD ON"),
                                     QStringLiteral("2-3 days")}));
    EXPECT_EQ(chips[1], (QStringList{QStringLiteral("$1.00"), QStringLiteral("COD OFF")})) << "Phnom Penh is 0 km away";
    // "1" is written as "1 day", while the range "2-3" above takes the plural.
    EXPECT_EQ(chips[2], (QStringList{QStringLiteral("$1.50"), QStringLiteral("1 day")})) << "a district shows no distance";
    EXPECT_EQ(badges, (QStringList{QStringLiteral("Province"), QStringLiteral("Province"), QStringLiteral("District"),
                                   QStringLiteral("Province")}));
    EXPECT_EQ(deliveryRuleColor(page->form()->rules()[2]), QColor(0x21, 0x96, 0xF3));
    // Four tiles but two provinces: 08 counts once for its two rules, and the district 0801 does
    // not count.
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("deliveryProvinceCount"))->text(),
              QStringLiteral("2 / 25 provinces configured"));
    EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("deliveryFillAll"))->text(), QStringLiteral("Add missing"));
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("deliveryClearAll"))->isVisible());
    save();
    // The list of COD provinces comes back exactly as loaded, so a save of the form must not drop
    // or rewrite it.
    EXPECT_EQ(lastSaved().value(QStringLiteral("cod_available_provinces")),
              QJsonArray({QStringLiteral("01"), QStringLiteral("12")}));
    const QJsonArray sentRules = lastSaved().value(QStringLiteral("area_price_rules")).toArray();
    EXPECT_FALSE(sentRules.at(2).toObject().contains(QStringLiteral("cod_enabled"))) << "inherit is sent as no key";
    EXPECT_FALSE(sentRules.at(3).toObject().contains(QStringLiteral("estimated_days")));
}

// Three rules come to one configured province: 08 is repeated, and 0801 is a district. The button
// still offers to add the rest, since some rules exist but do not cover all provinces.
TEST_F(DeliveryConfigPageTest, TwoProvinceRulesForOneProvinceCountOnce)
{
    const QJsonArray rules{
        QJsonObject{{QStringLiteral("area_id"), QStringLiteral("08")}, {QStringLiteral("fee"), 2}},
        QJsonObject{{QStringLiteral("area_id"), QStringLiteral("08")}, {QStringLiteral("fee"), 3}},
        QJsonObject{{QStringLiteral("area_type"), QStringLiteral("district")}, {QStringLiteral("area_id"), QStringLiteral("0801")}}};
    open(QJsonObject{{QStringLiteral("delivery_mode"), QStringLiteral("area")}, {QStringLiteral("area_price_rules"), rules}});
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("deliveryProvinceCount"))->text(),
              QStringLiteral("1 / 25 provinces configured"));
    EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("deliveryFillAll"))->text(), QStringLiteral("Add missing"));
}

// With an empty list the fill button is worded for a first fill, and the clear button exists but
// is hidden, as there is nothing to clear.
TEST_F(DeliveryConfigPageTest, NoRulesShowTheItalicLineAndNoClearButton)
{
    open(QJsonObject{{QStringLiteral("delivery_mode"), QStringLiteral("area")}});
    auto *none = page->findChild<QLabel *>(QStringLiteral("deliveryNoRules"));
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->font().italic());
    EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("deliveryFillAll"))->text(), QStringLiteral("Fill all provinces"));
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("deliveryClearAll"))->isVisible());
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("deliveryProvinceCount"))->text(),
              QStringLiteral("0 / 25 provinces configured"));
}

// The preview updates on every text change, without a save, and has to cope with half-typed input
// that validation would refuse.
TEST_F(DeliveryConfigPageTest, ThePreviewFollowsBothFields)
{
    open(QJsonObject{});
    // Text that is no number yet counts as 0: an empty base shows $0.00, and an empty or "."
    // threshold reads as free shipping being off, just as a real 0 does.
    const struct {
        const char *base;
        const char *threshold;
        const char *baseLine;
        const char *shippingLine;
    } cases[] = {
        {"2.5", "", "Base fee: $2.50", "Free shipping disabled (threshold = $0)"},
        {"", "0", "Base fee: $0.00", "Free shipping disabled (threshold = $0)"},
        {"1", ".", "Base fee: $1.00", "Free shipping disabled (threshold = $0)"},
        {"1", "25", "Base fee: $1.00", "Free shipping on orders ≥ $25.00"},
    };
    // Both labels are fetched once, so the test also needs the form to update them in place rather
    // than build new ones.
    auto *baseLine = page->findChild<QLabel *>(QStringLiteral("deliveryPreviewBase"));
    auto *shipping = page->findChild<QLabel *>(QStringLiteral("deliveryPreviewShipping"));
    for (const auto &c : cases) {
        field("deliveryBaseFee")->setText(QString::fromUtf8(c.base));
        field("deliveryThreshold")->setText(QString::fromUtf8(c.threshold));
        EXPECT_EQ(baseLine->text(), QString::fromUtf8(c.baseLine)) << c.base;
        EXPECT_EQ(shipping->text(), QString::fromUtf8(c.shippingLine)) << c.threshold;
    }
    // Depends on the case order: the last case has a threshold of 25, so this is the colour used
    // while free shipping is on.
    EXPECT_EQ(shipping->palette().color(QPalette::WindowText), QColor(0x2E, 0xCC, 0x71));
}

// What is typed stays as typed: a sign, a huge fee or a minimum above the maximum is refused
// under its field and nothing is sent.
TEST_F(DeliveryConfigPageTest, NumberFieldsKeepWhatIsTypedAndRefuseWhatCannotBeMeant)
{
    const struct {
        const char *field;
        const char *typed;
        const char *problem;
    } cases[] = {
        {"deliveryBaseFee", "-5", "Enter 0 or more"},
        {"deliveryBaseFee", "99999999999999", "Enter 10000000 or less"},
        {"deliveryCodMax", "300", "Max order must not be below the min order"},
    };
    // The minimum of 500 is what makes the typed maximum of 300 too low in the last case.
    open(QJsonObject{{QStringLiteral("cod_min_order"), 500}});
    for (const auto &c : cases) {
        // Keys go to the inner line edit, not to the wrapping field. Real key presses matter here,
        // because setText passes by a validator that might swallow a character such as the minus
        // sign.
        auto *line = qobject_cast<QLineEdit *>(field(c.field)->editor());
        ASSERT_NE(line, nullptr);
        line->clear();
        QTest::keyClicks(line, QString::fromUtf8(c.typed));
        EXPECT_EQ(line->text(), QString::fromUtf8(c.typed)) << c.typed;
        page->findChild<QPushButton *>(QStringLiteral("deliverySave"))->click();
        testing::spinFor(20);
        EXPECT_TRUE(repo->saved.isEmpty()) << c.typed;
        EXPECT_EQ(field(c.field)->errorText(), QString::fromUtf8(c.problem)) << c.typed;
        // 600 is valid in both fields used here and lies above the minimum of 500, so one case
        // leaves no fault behind for the next.
        line->setText(QStringLiteral("600"));
    }
    // Keeps the leading part that still reads as a number: the second dot ends it.
    EXPECT_EQ(deliveryNumberPrefix(QStringLiteral("2.5.")), QStringLiteral("2.5"));
}

// Checks the animation lengths of the views, and that texts and colours follow a click at once,
// without waiting for those animations.
TEST_F(DeliveryConfigPageTest, SectionViewsChangeOverTheirOwnTimes)
{
    // COD starts off, so a single click on the switch covers both wordings.
    open(QJsonObject{{QStringLiteral("cod_enabled"), false}});
    auto *area = page->findChild<DeliveryModeOption *>(QStringLiteral("deliveryModeArea"));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->animationDuration(), 150);
    auto *toggle = page->findChild<DeliveryCodToggle *>(QStringLiteral("deliveryCodToggle"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->animationDuration(), 200);
    EXPECT_EQ(toggle->title()->text(), QStringLiteral("COD Disabled"));
    EXPECT_EQ(toggle->subtitle()->text(), QStringLiteral("Prepaid payments only"));
    toggle->toggle()->click();
    EXPECT_EQ(toggle->title()->text(), QStringLiteral("COD Enabled"));
    EXPECT_EQ(toggle->subtitle()->text(), QStringLiteral("Customers can pay on delivery"));
    EXPECT_EQ(toggle->title()->palette().color(QPalette::WindowText), QColor(0x27, 0xAE, 0x60));
    // The switch inside the toggle has to reach the form's values, not just its own labels.
    EXPECT_TRUE(page->form()->values().codEnabled);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("deliveryModeNote"))->text(),
              QStringLiteral("The base delivery fee is charged for every province."));
    area->click();
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("deliveryModeNote"))->text(),
              QStringLiteral("Each province is charged its own fee; unlisted provinces use the base fee."));
}

// A reload with other contents replaces everything in the form, including what was typed but not
// saved.
TEST_F(DeliveryConfigPageTest, ADifferentDocumentRefillsEveryField)
{
    open(QJsonObject{{QStringLiteral("delivery_mode"), QStringLiteral("AREA")}});
    EXPECT_EQ(page->form()->values().deliveryMode, QStringLiteral("base")) << "only \"area\" itself is the area mode";
    // This typed 7 must give way to the 2.5 of the next document.
    field("deliveryBaseFee")->setText(QStringLiteral("7"));
    repo->config = QJsonObject{{QStringLiteral("delivery_mode"), QStringLiteral("area")},
                               {QStringLiteral("base_delivery_fee"), 2.5},
                               {QStringLiteral("cod_enabled"), false},
                               {QStringLiteral("cod_max_order"), 150}};
    // Awaiting the load finishes the request; the events processed next let the form take over the
    // new state.
    testing::await(page->cubit().load());
    QCoreApplication::processEvents();
    const DeliveryFormValues values = page->form()->values();
    EXPECT_EQ(values.deliveryMode, QStringLiteral("area"));
    EXPECT_EQ(values.baseFee, QStringLiteral("2.5"));
    EXPECT_FALSE(values.codEnabled);
    EXPECT_EQ(values.codMaxOrder, QStringLiteral("150"));
    // A key the document leaves out falls back to its default again, here 25.
    EXPECT_EQ(values.freeShippingThreshold, QStringLiteral("25"));
}

// Goes through the dialog as the form opens it: -1 adds a rule at the end of an empty list, and an
// index replaces the rule at that place.
TEST_F(DeliveryConfigPageTest, TheRuleDialogAddsAndReplacesRules)
{
    open(QJsonObject{{QStringLiteral("delivery_mode"), QStringLiteral("area")}});
    // QPointer turns null when the dialog is deleted, which is the signal waited for below that it
    // has closed and gone.
    QPointer<QDialog> dialog = page->form()->openRuleDialog(-1);
    auto *rule = qobject_cast<AreaRuleDialog *>(dialog.data());
    ASSERT_NE(rule, nullptr);
    rule->chooseProvince(findProvinceById(QStringLiteral("07")));
    rule->findChild<QLineEdit *>(QStringLiteral("areaFee"))->setText(QStringLiteral("3"));
    rule->findChild<QPushButton *>(QStringLiteral("areaSave"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return dialog.isNull(); }));
    ASSERT_EQ(page->form()->rules().size(), 1);
    // The name was never typed; it comes from the province chosen by its code, 07.
    EXPECT_EQ(page->form()->rules()[0].areaName, QStringLiteral("Kampot"));

    // Opened on rule 0, so the count stays at 1 and just the fee changes from 3 to 4.25.
    dialog = page->form()->openRuleDialog(0);
    rule = qobject_cast<AreaRuleDialog *>(dialog.data());
    rule->findChild<QLineEdit *>(QStringLiteral("areaFee"))->setText(QStringLiteral("4.25"));
    rule->findChild<QPushButton *>(QStringLiteral("areaSave"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return dialog.isNull(); }));
    ASSERT_EQ(page->form()->rules().size(), 1);
    EXPECT_EQ(page->form()->rules()[0].fee, 4.25);
}

// A failed load shows the error view, and a later good load brings the form back. A failed save,
// by contrast, leaves the form in place with its toast.
TEST_F(DeliveryConfigPageTest, LoadAndSaveFailuresAreShown)
{
    repo->failLoad = true;
    // Built by hand, because open() would wait for a loaded state that a failing load does not
    // reach.
    page = std::make_unique<DeliveryConfigPage>(repo);
    page->resize(1366, 768);
    page->show();
    ASSERT_TRUE(testing::waitUntil([this] { return page->cubit().state().status == DeliveryConfigStatus::error; }));
    auto *stack = page->findChild<QStackedWidget *>();
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("deliveryConfigError"));
    repo->failLoad = false;
    repo->config = QJsonObject{{QStringLiteral("base_delivery_fee"), 2.5}};
    testing::await(page->cubit().load());
    QCoreApplication::processEvents();
    EXPECT_EQ(field("deliveryBaseFee")->text(), QStringLiteral("2.5"));

    testing::ToastRecorder toasts(page.get());
    repo->failSave = true;
    save();
    // Taken from the cubit's state, so the toast is compared with the actual error and not with a
    // copy of its wording.
    const QString expected = *page->cubit().state().error;
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(expected); }));
    EXPECT_EQ(stack->currentIndex(), 1) << "a held document keeps the form on screen";
}

// The page goes while its opening load or a save is in flight: the answer touches nothing,
// emits nothing and toasts nothing (a toast would land on the freed page).
TEST_F(DeliveryConfigPageTest, ClosingThePageWhileItsRequestIsInFlightDropsTheAnswer)
{
    // Both kinds of request are run through the same steps: hold the answer, destroy the page,
    // then let the answer out.
    for (const bool saving : {false, true}) {
        SCOPED_TRACE(saving ? "save" : "opening load");
        // A closed gate makes the repository hold its answers until open() is called on it.
        repo->documentGate = std::make_shared<testing::DeliveryGate>();
        if (saving) {
            // The opening load has to pass before a save can be tried, so this gate is opened
            // first; a second, closed one then holds the save.
            repo->documentGate->open();
            open(QJsonObject{});
            repo->documentGate = std::make_shared<testing::DeliveryGate>();
            page->findChild<QPushButton *>(QStringLiteral("deliverySave"))->click();
            ASSERT_EQ(page->cubit().state().status, DeliveryConfigStatus::saving);
        } else {
            page = std::make_unique<DeliveryConfigPage>(repo);
            page->show();
        }
        // Nothing can be answered while the gate is closed, so exactly one more answer is due once
        // it opens. The saved count is read after the click and therefore includes a save already
        // sent.
        const int answered = repo->answers;
        const qsizetype sent = repo->saved.size();
        // The spy is attached while the cubit still exists and keeps its count after the cubit is
        // gone.
        QSignalSpy emitted(&page->cubit(), &StateHolder::stateChanged);
        page.reset();
        repo->documentGate->open();
        // Waiting for the repository's own count proves the answer was really given; without it,
        // zero signals could just mean that the test looked too early.
        ASSERT_TRUE(testing::waitUntil([&] { return repo->answers == answered + 1; }));
        testing::spinFor(20);
        EXPECT_EQ(emitted.count(), 0);
        EXPECT_EQ(repo->saved.size(), sent);
    }
}

// Takes pictures for people to look at and makes no checks on their content. It runs when the
// screenshot directory is set and not empty.
TEST_F(DeliveryConfigPageTest, Screenshots)
{
    if (qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
        GTEST_SKIP() << "screenshots are off";
    // The rules are picked for variety: province, district and commune, COD on, off and inherited,
    // with and without days, and one name in two scripts.
    const QJsonArray rules{
        QJsonObject{{QStringLiteral("area_id"), QStringLiteral("08")}, {QStringLiteral("area_name"), QStringLiteral("Kandal")},
                    {QStringLiteral("fee"), 2}, {QStringLiteral("cod_enabled"), true}, {QStringLiteral("estimated_days"), QStringLiteral("1-2")}},
        QJsonObject{{QStringLiteral("area_id"), QStringLiteral("12")}, {QStringLiteral("area_name"), QStringLiteral("Phnom Penh")},
                    {QStringLiteral("fee"), 1}},
        QJsonObject{{QStringLiteral("area_type"), QStringLiteral("district")}, {QStringLiteral("area_id"), QStringLiteral("1701")},
                    {QStringLiteral("area_name"), QStringLiteral("Siem Reap (ក្រុងសៀមរាប)")}, {QStringLiteral("fee"), 3.5},
                    {QStringLiteral("cod_enabled"), false}},
        QJsonObject{{QStringLiteral("area_type"), QStringLiteral("commune")}, {QStringLiteral("area_id"), QStringLiteral("120101")},
                    {QStringLiteral("area_name"), QStringLiteral("Chak Angrae Leu")}, {QStringLiteral("fee"), 1.25}}};
    // Four sizes, two modes, and with or without rules make 4 x 2 x 2 = 16 pictures. The size is
    // part of the name, as in "delivery_form_area_rules_480x860", so none overwrites another.
    for (const QSize size : {QSize(1366, 768), QSize(949, 700), QSize(800, 900), QSize(480, 860)}) {
        const QString tag = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        for (const char *mode : {"base", "area"}) {
            for (const bool withRules : {false, true}) {
                QJsonObject config{{QStringLiteral("delivery_mode"), QLatin1String(mode)}};
                if (withRules)
                    config.insert(QStringLiteral("area_price_rules"), rules);
                open(config);
                // open() has already sized the page to 1366 x 768, so the wanted size has to be
                // set after it.
                page->resize(size);
                // Longer than the 150 and 200 ms animations of the section views, so the picture
                // shows their end state.
                testing::spinFor(250);
                const QString name = QStringLiteral("delivery_form_%1_%2").arg(QLatin1String(mode),
                                                                               withRules ? QStringLiteral("rules") : QStringLiteral("no_rules"));
                if (QString(QLatin1String(mode)) == u"area") {
                    // The rule list sits below the first screen: show it.
                    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("deliveryConfigScroll"));
                    scroll->ensureWidgetVisible(page->findChild<QWidget *>(QStringLiteral("deliveryAreaCard")), 0, 0);
                    testing::spinFor(50);
                }
                testing::saveScreenshot(page.get(), name + tag);
                // Each picture starts from a new page, so scroll position and layout do not carry
                // over.
                page.reset();
            }
        }
    }
}

} // namespace
} // namespace zv
