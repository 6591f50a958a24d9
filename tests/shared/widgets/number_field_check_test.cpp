/*
 * Covers how typed text becomes a number or a reason for refusing it, and how that reason appears
 * under a form's field. Some tests are plain calls without widgets: readNumber takes a text and a
 * rule, either spelled out or derived from a NumberKind, and readVersion feeds compareVersions.
 * The others put QLineEdits in a layout, attach a NumberFieldCheck to each, and then run
 * checkNumberFields or checkNotAbove, which decide which messages are visible.
 */
#include "shared/widgets/number_field_check.h"

#include "support/wait.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zv;

TEST(NumberFieldRule, ReadsWhatItCanAndRefusesTheRestWithAReason)
{
    // A rule holds the least value, the greatest value, whether only whole numbers pass, and
    // whether an empty field is refused. The last one is the sole difference between `fee` and
    // `optional`.
    const NumberRule count{0, 1000, true, true};
    const NumberRule fee{0, 100, false, true};
    const NumberRule optional{0, 100, false, false};
    const struct {
        const char *typed;
        NumberRule rule;
        std::optional<double> value;
        const char *problem; // the start of the message; empty when read
    } cases[] = {
        {"12", count, 12, ""},
        {"  7 ", count, 7, ""},
        {"១២", count, 12, ""},
        {"٣", count, 3, ""},
        {"x1", count, std::nullopt, "Enter a number"},
        {"1x", count, std::nullopt, "Enter a number"},
        {"1.5", count, std::nullopt, "Enter a whole number"},
        {"-5", fee, std::nullopt, "Enter 0 or more"},
        {"100.5", fee, std::nullopt, "Enter 100 or less"},
        {"2.5", fee, 2.5, ""},
        {".5", fee, 0.5, ""},
        {"1.2.3", fee, std::nullopt, "Enter a number"},
        {"", fee, std::nullopt, "Enter a number"},
        {"", optional, std::nullopt, ""},
        {"1e3", fee, std::nullopt, "Enter a number"},
    };
    for (const auto &c : cases) {
        // Khmer and Arabic digits are among the cases, so the bytes must be read as UTF-8: ១២ has
        // to give 12 and ٣ has to give 3.
        const NumberReading reading = readNumber(QString::fromUtf8(c.typed), c.rule);
        EXPECT_EQ(reading.value, c.value) << c.typed;
        if (*c.problem)
            EXPECT_TRUE(reading.problem.startsWith(QString::fromUtf8(c.problem))) << c.typed << ": " << reading.problem.toStdString();
        // ok() follows the problem, not the value: an empty text under `optional` gives no value
        // and is still ok.
        EXPECT_EQ(reading.ok(), *c.problem == 0) << c.typed;
    }
}

TEST(NumberFieldRule, AFormRefusesUntilCorrectedAndTakesTheUserToTheFirstMessage)
{
    QScrollArea area;
    area.resize(400, 240);
    area.setWidgetResizable(true);
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    auto *name = new QLineEdit(QStringLiteral("Main warehouse"));
    column->addWidget(name);
    // The gap of 900 is far taller than the 240 of the window, so the refused field starts out of
    // sight and the scroll bar has to move for the check further down to hold.
    column->addSpacing(900);
    // A box with its own layout inside the form's column tells apart a message placed beside its
    // field from one added to the form as a whole.
    auto *box = new QWidget;
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->addWidget(new QLabel(QStringLiteral("Sort order")));
    auto *sortOrder = new QLineEdit(QStringLiteral("x1"));
    sortOrder->setObjectName(QStringLiteral("sortOrder"));
    boxColumn->addWidget(sortOrder);
    column->addWidget(box);
    auto *fee = new QLineEdit(QStringLiteral("-5"));
    column->addWidget(fee);
    area.setWidget(form);
    area.show();
    // A widget has focus only in the active window, so the hasFocus() check below depends on this.
    QApplication::setActiveWindow(&area);
    QApplication::processEvents();

    auto *sortCheck = new NumberFieldCheck(sortOrder, NumberRule{0, 9999, true, true});
    auto *feeCheck = new NumberFieldCheck(fee, NumberRule{0, 100, false, true});
    // Both texts are already wrong here, yet attaching a check shows nothing until the form is
    // checked.
    EXPECT_FALSE(sortCheck->message()->isVisibleTo(form));

    // Every field is checked, not just those up to the first refusal: both messages must appear,
    // while focus and scrolling go to the first refused field of the list.
    EXPECT_FALSE(checkNumberFields({sortCheck, feeCheck}));
    EXPECT_TRUE(sortCheck->message()->isVisibleTo(form));
    EXPECT_TRUE(feeCheck->message()->isVisibleTo(form));
    EXPECT_EQ(sortCheck->message()->text(), QStringLiteral("Enter a number, digits only"));
    EXPECT_EQ(sortCheck->message()->textFormat(), Qt::PlainText);
    // Under its field, in the same box.
    EXPECT_EQ(sortCheck->message()->parentWidget(), box);
    EXPECT_TRUE(sortOrder->hasFocus());
    EXPECT_GT(area.verticalScrollBar()->value(), 0);

    // A correction takes the message away at once; the other field keeps its own.
    sortOrder->selectAll();
    // Typing replaces the selected text key by key, as a user would, and no further call to
    // checkNumberFields is needed for the message to go.
    QTest::keyClicks(sortOrder, QStringLiteral("12"));
    EXPECT_FALSE(sortCheck->message()->isVisibleTo(form));
    EXPECT_TRUE(feeCheck->message()->isVisibleTo(form));
    fee->selectAll();
    QTest::keyClicks(fee, QStringLiteral("2.5"));
    EXPECT_FALSE(feeCheck->message()->isVisibleTo(form));
    EXPECT_TRUE(checkNumberFields({sortCheck, feeCheck}));
    // check() returns the reading as well, so the value can be taken from the same call that
    // validates the field.
    EXPECT_EQ(feeCheck->check().value, 2.5);
}

// Each kind's sign, fraction and sane bound; each refused case was once kept or sent.
TEST(NumberFieldRule, EachKindTakesOnlyWhatItCanMean)
{
    // Decimals are judged by what they add to the value: 2.750 passes as 2.75 with its trailing
    // zero, while 2.755 is refused. Grouping commas are dropped before the bound applies, so
    // 1,250.50 reads as 1250.5 and 999,999,999 is too much for coins.
    const struct {
        NumberKind kind;
        const char *typed;
        std::optional<double> value; // none: refused
    } cases[] = {
        {NumberKind::money, "2.75", 2.75},
        {NumberKind::money, "1,250.50", 1250.5},
        {NumberKind::money, "2.750", 2.75},
        {NumberKind::money, "2.755", std::nullopt},
        {NumberKind::money, "-5", std::nullopt},
        {NumberKind::money, "99999999999", std::nullopt},
        {NumberKind::money, "99,999,999,999,999", std::nullopt},
        {NumberKind::money, "abc", std::nullopt},
        {NumberKind::quantity, "12", 12},
        {NumberKind::quantity, "-4", std::nullopt},
        {NumberKind::quantity, "1.5", std::nullopt},
        {NumberKind::quantity, "99999999999", std::nullopt},
        {NumberKind::count, "0", 0},
        {NumberKind::count, "x-3", std::nullopt},
        {NumberKind::count, "-3000", std::nullopt},
        {NumberKind::coins, "5000", 5000},
        {NumberKind::coins, "999,999,999", std::nullopt},
        {NumberKind::coins, "-5", std::nullopt},
        {NumberKind::percent, "12.5", 12.5},
        {NumberKind::percent, "abc", std::nullopt},
        {NumberKind::percent, "100.5", std::nullopt},
        {NumberKind::port, "9100", 9100},
        {NumberKind::port, "70000", std::nullopt},
        {NumberKind::port, "abc-5", std::nullopt},
        {NumberKind::port, "0", std::nullopt},
        {NumberKind::rate, "4100", 4100},
        {NumberKind::rate, "0", std::nullopt},
        {NumberKind::rate, "999999999999", std::nullopt},
    };
    for (const auto &c : cases) {
        const NumberReading reading = readNumber(QString::fromUtf8(c.typed), numberRule(c.kind));
        // Several kinds share a typed text, such as -5 or abc, so a failure prints the kind's
        // number too.
        EXPECT_EQ(reading.value, c.value) << int(c.kind) << " " << c.typed;
        // None of these texts is empty, so here being ok and having a value must coincide.
        EXPECT_EQ(reading.ok(), c.value.has_value()) << int(c.kind) << " " << c.typed;
    }
    // A weight above 0, not 0 or less.
    EXPECT_FALSE(readNumber(QStringLiteral("-0.6"), numberRule(NumberKind::money).atLeast(0.001)).ok());
}

TEST(NumberFieldRule, VersionsReadAsWholePartsAndCompareAsTheStoreDoes)
{
    const struct {
        const char *typed;
        bool ok;
    } cases[] = {{"0.1.0", true}, {"9.9.9", true}, {"10", true}, {" 1.4.2 ", true},
                 {"", false},     {"abc", false},  {"1..2", false}, {"1.2.3.4.5", false}, {"-1.0", false}};
    // One part is enough and surrounding spaces are ignored, but an empty part, a sign or a fifth
    // part is refused.
    for (const auto &c : cases)
        EXPECT_EQ(readVersion(QString::fromUtf8(c.typed)).ok(), c.ok) << c.typed;
    const auto v = [](const char *text) { return readVersion(QString::fromUtf8(text)).parts; };
    // Parts compare as numbers and a missing part counts as 0. So 0.1 equals 0.1.0, and 0.9.0 is
    // below 0.10.0, where comparing the texts would put 9 above 1.
    EXPECT_EQ(compareVersions(v("9.9.9"), v("0.1.0")), 1);
    EXPECT_EQ(compareVersions(v("0.1"), v("0.1.0")), 0);
    EXPECT_EQ(compareVersions(v("0.9.0"), v("0.10.0")), -1);
}

TEST(NumberFieldRule, AMinimumAboveItsMaximumIsRefusedUnderTheMaximum)
{
    QWidget form;
    auto *column = new QVBoxLayout(&form);
    auto *low = new QLineEdit(QStringLiteral("500"));
    auto *high = new QLineEdit(QStringLiteral("300"));
    column->addWidget(low);
    column->addWidget(high);
    // 500 and 300 each pass the money rule on their own; only the two together are refused.
    auto *lowCheck = new NumberFieldCheck(low, numberRule(NumberKind::money));
    auto *highCheck = new NumberFieldCheck(high, numberRule(NumberKind::money));
    EXPECT_FALSE(checkNotAbove(lowCheck, highCheck, notAboveProblem(QStringLiteral("the minimum"))));
    // The form is never shown, so isVisible() would be false throughout. isVisibleTo() tells
    // whether the message would appear once the form does.
    EXPECT_FALSE(lowCheck->message()->isVisibleTo(&form));
    EXPECT_TRUE(highCheck->message()->isVisibleTo(&form));
    EXPECT_EQ(highCheck->message()->text(), notAboveProblem(QStringLiteral("the minimum")));
    EXPECT_EQ(high->text(), QStringLiteral("300")); // never changed behind the user's back
    high->setText(QStringLiteral("800"));
    EXPECT_TRUE(checkNotAbove(lowCheck, highCheck, notAboveProblem(QStringLiteral("the minimum"))));
    EXPECT_FALSE(highCheck->message()->isVisibleTo(&form));
}
