#include "shared/widgets/retranslate.h"

#include "core/services/translator.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace zv {
namespace {

class ShownTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Translator &translator = Translator::instance();
        translator.load();
        translator.insert(QStringLiteral("en"), {{QStringLiteral("switch_test.items"), QStringLiteral("{count} parcels to pack")},
                                                 {QStringLiteral("switch_test.range"), QStringLiteral("Packed from {from} until {to}")},
                                                 {QStringLiteral("switch_test.save"), QStringLiteral("Seal the parcel")},
                                                 {QStringLiteral("switch_test.hint"), QStringLiteral("Type the parcel name")}});
        translator.insert(QStringLiteral("km"), {{QStringLiteral("switch_test.items"), QStringLiteral("{count} កញ្ចប់ត្រូវខ្ចប់")},
                                                 {QStringLiteral("switch_test.range"), QStringLiteral("ខ្ចប់ពី {from} រហូតដល់ {to}")},
                                                 {QStringLiteral("switch_test.save"), QStringLiteral("បិទកញ្ចប់")},
                                                 {QStringLiteral("switch_test.hint"), QStringLiteral("វាយឈ្មោះកញ្ចប់")}});
        translator.setLanguage(QStringLiteral("en"));
    }
    void TearDown() override { Translator::instance().setLanguage(QStringLiteral("en")); }
};

// A page that set its texts once, when it was built, reads the new language after a switch,
// placeholders and all; what the user typed stays as typed.
TEST_F(ShownTextsTest, ASwitchWritesTextsSetOnceInTheNewLanguageAndLeavesTypedInputAlone)
{
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    auto *count = new QLabel(t("switch_test.items", {{"count", 3}}), &page);
    auto *range = new QLabel(t("switch_test.range", {{"from", QStringLiteral("1 Dec")}, {"to", QStringLiteral("9 Dec")}}), &page);
    auto *save = new QPushButton(t("switch_test.save"), &page);
    save->setToolTip(t("switch_test.hint"));
    auto *name = new QLineEdit(&page);
    name->setPlaceholderText(t("switch_test.hint"));
    name->setText(QStringLiteral("Seal the parcel")); // typed, though it reads like a text of the console
    auto *choice = new QComboBox(&page);
    choice->addItems({t("switch_test.save"), QStringLiteral("Coffee")});
    auto *service = new QLabel(QStringLiteral("Iced latte"), &page);
    // A name that reads like "{count} parcels to pack" without a figure where the count stands.
    auto *named = new QLabel(QStringLiteral("Fragile parcels to pack"), &page);
    for (QWidget *w : std::initializer_list<QWidget *>{count, range, save, name, choice, service, named})
        column->addWidget(w);

    Translator::instance().setLanguage(QStringLiteral("km"));
    broadcastLanguageChange(QStringLiteral("en"));

    EXPECT_EQ(count->text(), QStringLiteral("3 កញ្ចប់ត្រូវខ្ចប់"));
    EXPECT_EQ(range->text(), QStringLiteral("ខ្ចប់ពី 1 Dec រហូតដល់ 9 Dec"));
    EXPECT_EQ(save->text(), QStringLiteral("បិទកញ្ចប់"));
    EXPECT_EQ(save->toolTip(), QStringLiteral("វាយឈ្មោះកញ្ចប់"));
    EXPECT_EQ(name->placeholderText(), QStringLiteral("វាយឈ្មោះកញ្ចប់"));
    EXPECT_EQ(name->text(), QStringLiteral("Seal the parcel"));
    EXPECT_EQ(choice->itemText(0), QStringLiteral("បិទកញ្ចប់"));
    EXPECT_EQ(choice->itemText(1), QStringLiteral("Coffee"));
    EXPECT_EQ(service->text(), QStringLiteral("Iced latte"));
    EXPECT_EQ(named->text(), QStringLiteral("Fragile parcels to pack"));

    // And back: a second switch finds the Khmer texts.
    Translator::instance().setLanguage(QStringLiteral("en"));
    broadcastLanguageChange(QStringLiteral("km"));
    EXPECT_EQ(count->text(), QStringLiteral("3 parcels to pack"));
    EXPECT_EQ(save->text(), QStringLiteral("Seal the parcel"));
}

// A figure shown before a switch takes the new direction: a left-to-right run in Arabic (so it
// aligns as its Arabic neighbours do), plain again in English.
TEST_F(ShownTextsTest, FiguresShownBeforeASwitchFollowTheNewDirection)
{
    QWidget page;
    auto *figure = new QLabel(QStringLiteral("$184.50"), &page);
    auto *words = new QLabel(QStringLiteral("Iced latte 2"), &page);
    Translator::instance().setLanguage(QStringLiteral("ar"));
    retranslateShownTexts(QStringLiteral("en"), {figure, words});
    EXPECT_TRUE(figure->text().isRightToLeft());
    EXPECT_EQ(QString(figure->text()).remove(QChar(0x200E)).remove(QChar(0x200F)), QStringLiteral("$184.50"));
    EXPECT_EQ(words->text(), QStringLiteral("Iced latte 2"));
    Translator::instance().setLanguage(QStringLiteral("en"));
    retranslateShownTexts(QStringLiteral("ar"), {figure, words});
    EXPECT_EQ(figure->text(), QStringLiteral("$184.50"));
}

// A view that writes its texts on the event keeps its own; the text pass changes nothing twice.
TEST_F(ShownTextsTest, ViewsThatFollowTheLanguageThemselvesKeepTheirTexts)
{
    QWidget page;
    auto *label = new QLabel(&page);
    int applied = 0;
    applyTexts(label, [&] {
        ++applied;
        label->setText(t("switch_test.items", {{"count", 12}}));
    });
    Translator::instance().setLanguage(QStringLiteral("km"));
    broadcastLanguageChange(QStringLiteral("en"));
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(label->text(), QStringLiteral("12 កញ្ចប់ត្រូវខ្ចប់"));
    retranslateShownTexts(QStringLiteral("en"), {label});
    EXPECT_EQ(label->text(), QStringLiteral("12 កញ្ចប់ត្រូវខ្ចប់"));
}

} // namespace
} // namespace zv
