/*
 * Drives AreaRuleDialog on its own, without the page that normally opens it. The dialog leads from
 * province to district to commune, asking the in-memory repository for each level as it is needed,
 * and hands the finished rule out through its saved signal. Tests cover the state of the save
 * button, the layout of the fee field, and the cascade, including answers that arrive after the
 * choice has changed or the dialog has gone. The repository records what was asked and can hold an
 * answer behind a gate named after the parent area's id.
 */
#include "../../delivery_fixture_test.h"
#include "feature/delivery_config/presentation/widgets/area_rule_dialog.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/applied_theme.h"
#include <QApplication>
#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::deliveryArea;

// Each test gets its own repository, so the recorded asks and answers start at zero.
class AreaRuleDialogTest : public ::testing::Test {
protected:
    // Areas are filed under their parent's id: two districts for 12, one for 08, and two communes
    // for 1201. The differing list sizes let a test tell whose answer it got. The last commune has
    // no Khmer name.
    void SetUp() override
    {
        repo->districts.insert(QStringLiteral("12"), {deliveryArea("1201", "Chamkar Mon", "ចំការមន"),
                                                      deliveryArea("1202", "Doun Penh", "ដូនពេញ")});
        repo->districts.insert(QStringLiteral("08"), {deliveryArea("0811", "Ta Khmau", "តាខ្មៅ")});
        repo->communes.insert(QStringLiteral("1201"), {deliveryArea("120101", "Tonle Bassac", "ទន្លេបាសាក់"),
                                                       deliveryArea("120102", "Boeng Keng Kang Muoy")});
    }
    // No rule opens the dialog for adding, a rule opens it for editing. The caller owns the
    // dialog, so it outlives a save and can be inspected or saved again.
    std::unique_ptr<AreaRuleDialog> open(std::optional<AreaRule> rule = std::nullopt)
    {
        auto dialog = std::make_unique<AreaRuleDialog>(repo, std::move(rule));
        dialog->show();
        return dialog;
    }
    static QPushButton *saveButton(AreaRuleDialog &d) { return d.findChild<QPushButton *>(QStringLiteral("areaSave")); }
    static void setFee(AreaRuleDialog &d, const QString &fee) { d.findChild<QLineEdit *>(QStringLiteral("areaFee"))->setText(fee); }

    std::shared_ptr<testing::MemoryDeliveryRepository> repo = std::make_shared<testing::MemoryDeliveryRepository>();
};

TEST_F(AreaRuleDialogTest, ANewRuleNeedsAnAreaAndAFee)
{
    auto dialog = open();
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("areaRuleTitle"))->text(), QStringLiteral("Add Area Rule"));
    EXPECT_EQ(saveButton(*dialog)->text(), QStringLiteral("Add"));
    EXPECT_EQ(dialog->areaType(), QStringLiteral("province"));
    EXPECT_FALSE(saveButton(*dialog)->isEnabled());
    // The list runs in code order with no prompt row in front, so index 11 is province 12.
    dialog->findChild<QComboBox *>(QStringLiteral("areaProvince"))->setCurrentIndex(11);
    EXPECT_EQ(dialog->province()->code, QStringLiteral("12"));
    EXPECT_FALSE(saveButton(*dialog)->isEnabled());
    // An area alone is not enough, and a lone "." is no fee. Zero is one, as the next step shows.
    for (const char *bad : {"", "."}) {
        setFee(*dialog, QLatin1String(bad));
        EXPECT_FALSE(saveButton(*dialog)->isEnabled()) << bad;
    }
    setFee(*dialog, QStringLiteral("0"));
    ASSERT_TRUE(saveButton(*dialog)->isEnabled());

    std::optional<AreaRule> saved;
    QObject::connect(dialog.get(), &AreaRuleDialog::saved, [&](const AreaRule &rule) { saved = rule; });
    // Days of blanks alone count as not given.
    dialog->findChild<QLineEdit *>(QStringLiteral("areaDays"))->setText(QStringLiteral("   "));
    saveButton(*dialog)->click();
    ASSERT_TRUE(saved);
    // Optional parts are left out rather than written empty: neither the days nor a COD choice
    // appears, while the zero fee is still written, as 0.0.
    EXPECT_EQ(saved->toJson().toJson(),
              QByteArray(R"({"area_type":"province","area_id":"12","area_name":"Phnom Penh","fee":0.0})"));
    dialog->findChild<QLineEdit *>(QStringLiteral("areaDays"))->setText(QStringLiteral(" 2-3 "));
    dialog->findChild<QAbstractButton *>(QStringLiteral("areaCodOff"))->click();
    // A second save from the same dialog, now with the days trimmed and COD explicitly off, which
    // is not the same as leaving it unset.
    saveButton(*dialog)->click();
    EXPECT_EQ(saved->estimatedDays, QStringLiteral("2-3"));
    EXPECT_EQ(saved->codEnabled, false);
}

// Enter in a field adds the rule, as Add does; it never presses Cancel.
TEST_F(AreaRuleDialogTest, EnterInAFieldAddsTheRule)
{
    auto dialog = open();
    dialog->findChild<QComboBox *>(QStringLiteral("areaProvince"))->setCurrentIndex(11);
    setFee(*dialog, QStringLiteral("1.5"));
    ASSERT_TRUE(saveButton(*dialog)->isEnabled());
    std::optional<AreaRule> saved;
    QObject::connect(dialog.get(), &AreaRuleDialog::saved, [&](const AreaRule &rule) { saved = rule; });
    bool cancelled = false;
    // A QDialog passes Return on to a default button, so the test also watches that the key did
    // not end in a rejection.
    QObject::connect(dialog.get(), &QDialog::rejected, [&] { cancelled = true; });
    auto *fee = dialog->findChild<QLineEdit *>(QStringLiteral("areaFee"));
    fee->setFocus();
    QTest::keyClick(fee, Qt::Key_Return);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->fee, 1.5);
    EXPECT_FALSE(cancelled);
}

TEST_F(AreaRuleDialogTest, TheDollarSignSharesTheFeesBaseline)
{
    // The theme has to be applied before the dialog is built and measured, since it decides the
    // sizes.
    testing::AppliedTheme theme;
    auto dialog = open();
    auto *fee = dialog->findChild<QLineEdit *>(QStringLiteral("areaFee"));
    auto *dollar = fee->findChild<QLabel *>(QStringLiteral("areaFeeDollar"));
    ASSERT_TRUE(fee && dollar);
    // Lets the layout run; before that the geometry is not meaningful.
    QApplication::processEvents();
    // The field centres its text in its height; the sign is centred the same way.
    EXPECT_NEAR(dollar->geometry().center().y(), fee->rect().center().y(), 1);
    EXPECT_EQ(dollar->alignment() & Qt::AlignVertical_Mask, Qt::AlignVCenter);
}

// Phnom Penh is the point distances are measured from, so for it neither the label nor the list
// entry mentions one. Index 6 is province 07, by the same code order as elsewhere.
TEST_F(AreaRuleDialogTest, DistanceShowsOnlyAwayFromPhnomPenh)
{
    auto dialog = open();
    auto *distance = dialog->findChild<QLabel *>(QStringLiteral("areaDistance"));
    dialog->chooseProvince(findProvinceById(QStringLiteral("12")));
    EXPECT_FALSE(distance->isVisible());
    EXPECT_FALSE(dialog->findChild<QComboBox *>(QStringLiteral("areaProvince"))->itemText(11).contains(u"km"));
    dialog->chooseProvince(findProvinceById(QStringLiteral("07")));
    EXPECT_TRUE(distance->isVisible());
    EXPECT_EQ(distance->text(), QStringLiteral("143 km from Phnom Penh"));
    EXPECT_TRUE(dialog->findChild<QComboBox *>(QStringLiteral("areaProvince"))->itemText(6).endsWith(u"143km"));
}

// Walks the area type down to commune and back up. Going down keeps what is loaded; going up
// clears the choices that no longer fit.
TEST_F(AreaRuleDialogTest, TheCascadeAsksOnceAndClearsWhatNoLongerApplies)
{
    auto dialog = open();
    dialog->chooseProvince(findProvinceById(QStringLiteral("12")));
    EXPECT_TRUE(repo->districtAsks.isEmpty()) << "a province rule needs no districts";
    dialog->setAreaType(QStringLiteral("district"));
    // Districts are asked for when the type first needs them, and the answer comes later, so the
    // test waits for the list.
    ASSERT_TRUE(testing::waitUntil([&] { return dialog->districts().size() == 2; }));
    EXPECT_EQ(repo->districtAsks, QStringList{QStringLiteral("12")});
    EXPECT_EQ(dialog->findChild<QComboBox *>(QStringLiteral("areaDistrict"))->itemText(0),
              QStringLiteral("Chamkar Mon (ចំការមន)"));
    dialog->setAreaType(QStringLiteral("commune"));
    EXPECT_EQ(repo->districtAsks.size(), 1) << "the loaded districts stay";
    dialog->chooseDistrict(dialog->districts().first());
    ASSERT_TRUE(testing::waitUntil([&] { return dialog->communes().size() == 2; }));
    dialog->chooseCommune(dialog->communes().first());
    // With a valid fee in place, the save button from here on depends on the area alone.
    setFee(*dialog, QStringLiteral("1"));
    EXPECT_EQ(dialog->resolvedAreaId(), QStringLiteral("120101"));
    EXPECT_TRUE(saveButton(*dialog)->isEnabled());

    // The district list stays but the choice is cleared, so the user has to pick a district again
    // before saving.
    dialog->setAreaType(QStringLiteral("district"));
    EXPECT_EQ(dialog->districts().size(), 2);
    EXPECT_FALSE(dialog->district());
    EXPECT_FALSE(saveButton(*dialog)->isEnabled());

    // A province rule needs no districts, so the list is dropped and the rule's id is the
    // province's own, 12.
    dialog->setAreaType(QStringLiteral("province"));
    EXPECT_TRUE(dialog->districts().isEmpty());
    EXPECT_EQ(dialog->resolvedAreaId(), QStringLiteral("12"));
}

TEST_F(AreaRuleDialogTest, AnAnswerForAProvinceNoLongerChosenIsDropped)
{
    // Just the answer for 12 is held; the one for 08 comes straight away and so overtakes it.
    repo->gates.insert(QStringLiteral("12"), std::make_shared<testing::DeliveryGate>());
    auto dialog = open();
    dialog->setAreaType(QStringLiteral("district"));
    dialog->chooseProvince(findProvinceById(QStringLiteral("12")));
    EXPECT_TRUE(dialog->isLoadingDistricts());
    dialog->chooseProvince(findProvinceById(QStringLiteral("08")));
    ASSERT_TRUE(testing::waitUntil([&] { return dialog->districts().size() == 1; }));
    // Read after the answer for 08 is in, so the next one to be counted is the late answer for 12.
    const int answered = repo->answers;
    repo->gates.value(QStringLiteral("12"))->open();
    ASSERT_TRUE(testing::waitUntil([&] { return repo->answers == answered + 1; }));
    testing::spinFor(20);
    // Had the late answer been taken, there would be two districts here, those of 12, instead of
    // the one of 08.
    ASSERT_EQ(dialog->districts().size(), 1);
    EXPECT_EQ(dialog->districts().first().id, QStringLiteral("0811"));
    EXPECT_FALSE(dialog->isLoadingDistricts());
}

// The dialog goes while its districts, then its communes, are asked: the answers touch nothing.
TEST_F(AreaRuleDialogTest, AnAddressAnswerAfterTheDialogWentIsDropped)
{
    // The held id picks the stage: 12 holds the districts, 1201 holds the communes.
    for (const char *held : {"12", "1201"}) {
        SCOPED_TRACE(held);
        repo->gates.insert(QLatin1String(held), std::make_shared<testing::DeliveryGate>());
        auto dialog = open();
        dialog->setAreaType(QStringLiteral("commune"));
        dialog->chooseProvince(findProvinceById(QStringLiteral("12")));
        // The second round must first get its districts, which are not held, before it can choose
        // one and have the communes under way.
        if (QLatin1String(held) == u"1201") {
            ASSERT_TRUE(testing::waitUntil([&] { return !dialog->isLoadingDistricts(); }));
            dialog->chooseDistrict(dialog->districts().first());
            ASSERT_TRUE(dialog->isLoadingCommunes());
        }
        const int answered = repo->answers;
        dialog.reset();
        repo->gates.value(QLatin1String(held))->open();
        ASSERT_TRUE(testing::waitUntil([&] { return repo->answers == answered + 1; }));
        testing::spinFor(20);
        // Leaves the next round with no gate but its own.
        repo->gates.clear();
    }
}

// A stored rule has no parent ids, so the dialog works them out from the commune's id: 120101
// gives district 1201 and province 12. It then loads each level in turn and selects the match.
TEST_F(AreaRuleDialogTest, EditingARuleRestoresItsCascade)
{
    AreaRule rule;
    rule.areaType = QStringLiteral("commune");
    rule.areaId = QStringLiteral("120101");
    rule.areaName = QStringLiteral("Tonle Bassac");
    rule.fee = 2;
    rule.codEnabled = true;
    auto dialog = open(rule);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("areaRuleTitle"))->text(), QStringLiteral("Edit Area Rule"));
    EXPECT_EQ(saveButton(*dialog)->text(), QStringLiteral("Update"));
    EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("areaFee"))->text(), QStringLiteral("2.0"));
    // The commune is the last level to be restored, so once it is set the whole cascade has
    // finished, with one ask per level.
    ASSERT_TRUE(testing::waitUntil([&] { return dialog->commune().has_value(); }));
    EXPECT_EQ(repo->districtAsks, QStringList{QStringLiteral("12")});
    EXPECT_EQ(repo->communeAsks, QStringList{QStringLiteral("1201")});
    EXPECT_EQ(dialog->district()->id, QStringLiteral("1201"));
    EXPECT_EQ(dialog->findChild<QComboBox *>(QStringLiteral("areaCommune"))->currentIndex(), 0);
    EXPECT_TRUE(dialog->findChild<QAbstractButton *>(QStringLiteral("areaCodOn"))->isChecked());
    EXPECT_TRUE(saveButton(*dialog)->isEnabled());
    testing::saveScreenshot(dialog.get(), QStringLiteral("delivery_rule_dialog_edit"));

    // A district the service no longer lists leaves both unchosen.
    rule.areaId = QStringLiteral("129901");
    // The id 129901 points to district 1299, which is not among those listed for 12.
    auto gone = open(rule);
    ASSERT_TRUE(testing::waitUntil([&] { return !gone->isLoadingDistricts(); }));
    EXPECT_EQ(gone->province()->code, QStringLiteral("12"));
    EXPECT_FALSE(gone->district());
    EXPECT_FALSE(gone->commune());
    EXPECT_FALSE(saveButton(*gone)->isEnabled());
    // The repository is shared by both dialogs, so the single ask is the first dialog's: without a
    // district, communes are not requested.
    EXPECT_EQ(repo->communeAsks.size(), 1);
}

} // namespace
} // namespace zv
