/*
 * Checks the money arithmetic, which holds amounts as whole cents and rounds half away from zero
 * once at the end of a calculation. Typed text goes through readEntry, which uses the currency and
 * rate of an Entry to give cents or an error; entryText goes the other way and also applies the
 * riel step. centsFromDollars gives 0 for input it can't convert, while centsFromDollarsChecked
 * gives nullopt.
 */
#include "core/utils/money.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace zv::money {
namespace {

TEST(Money, TypedDecimalsRoundHalfUpOnceToTheCent)
{
    // Decimals are rounded as typed, not as stored: 2.225 goes up to 223 while 2.224999 gives 222,
    // and negatives mirror this, -2.225 giving -223. Not-a-number, infinity and amounts too large
    // for Cents give 0.
    struct Case {
        double dollars;
        Cents cents;
    } cases[] = {
        {2.225, 223}, // 222.4999... in binary
        {14.025, 1403},
        {0.2250000000000001, 23},
        {1.005, 101},
        {0.1 + 0.2, 30},
        {2.224999, 222},
        {-2.225, -223},
        {0.0, 0},
        {1e15, 100000000000000000},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
        {1e300, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(centsFromDollars(c.dollars), c.cents) << c.dollars;
}

TEST(Money, PercentagesAndRielAreRoundedOnceFromWholeAmounts)
{
    EXPECT_EQ(percentOf(225, 10.0), 23);
    EXPECT_EQ(percentOf(225 * 3, 10.0), 68); // 67.5: one rounding of the line, not three of units
    // 12.5% of 999 cents is 124.875, rounded to 125.
    EXPECT_EQ(percentOf(999, 12.5), 125);
    EXPECT_EQ(percentOf(1000, 0.0), 0);

    EXPECT_EQ(rielFromCents(800, 4150.0), 33200);
    EXPECT_EQ(rielFromCents(1, 4100.0), 41);
    EXPECT_EQ(rielFromCents(1403, 4100.0), 57523);
    EXPECT_EQ(centsFromRiel(400000, 4000.0), 10000);
    EXPECT_EQ(centsFromRiel(41, 4100.0), 1);
    // A zero rate gives 0 in place of a division by zero.
    EXPECT_EQ(centsFromRiel(1000, 0.0), 0);
    EXPECT_DOUBLE_EQ(dollarsFromCents(1403), 14.03);
}

TEST(Money, WholeCentsReadAsDollarsWithTwoPlaces)
{
    EXPECT_EQ(decimalText(1403), QStringLiteral("14.03"));
    EXPECT_EQ(decimalText(5), QStringLiteral("0.05"));
    EXPECT_EQ(decimalText(0), QStringLiteral("0.00"));
    EXPECT_EQ(decimalText(-50), QStringLiteral("-0.50"));
    EXPECT_EQ(decimalText(123456789), QStringLiteral("1234567.89"));
    // The magnitude of the smallest value does not fit in Cents, so plain negation can't remove
    // the sign.
    EXPECT_EQ(decimalText(std::numeric_limits<Cents>::min()), QStringLiteral("-92233720368547758.08"));
    // Shown amounts group thousands, whatever the interface language.
    EXPECT_EQ(usdText(1284500), QStringLiteral("$12,845.00"));
    EXPECT_EQ(usdText(972666), QStringLiteral("$9,726.66"));
    EXPECT_EQ(usdText(5), QStringLiteral("$0.05"));
    EXPECT_EQ(usdText(-600), QStringLiteral("-$6.00"));
    EXPECT_EQ(usdText(std::numeric_limits<Cents>::min()), QStringLiteral("-$92,233,720,368,547,758.08"));
    EXPECT_EQ(groupedWhole(999), QStringLiteral("999"));
    EXPECT_EQ(groupedWhole(-1234567), QStringLiteral("-1,234,567"));
}

TEST(Money, AmountsReadTheSameInEnglishAndKhmerAndTakeArabicDigitsInArabic)
{
    // QLocale::c() omits group separators by default, so amountLocale has to return a different
    // setting for it to get 1,284.75.
    const struct {
        QLocale interfaceLocale;
        const char16_t *amount;
    } cases[] = {
        {QLocale::c(), u"1,284.75"},
        {QLocale(QLocale::English, QLocale::UnitedStates), u"1,284.75"},
        {QLocale(QLocale::Khmer, QLocale::Cambodia), u"1,284.75"},
        {QLocale(QLocale::Arabic, QLocale::Egypt), u"\u0661\u066c\u0662\u0668\u0664\u066b\u0667\u0665"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(amountLocale(c.interfaceLocale).toString(1284.75, 'f', 2), QString::fromUtf16(c.amount))
            << c.interfaceLocale.name().toStdString();
}

// Commas must split the digits into groups of three from the right: 1,234,567 is read, while 12,34
// and 1,2345 are refused rather than guessed at. Spaces are ignored, and exponents are refused.
TEST(MoneyEntry, TypedNumbersTakeGroupingCommasOnly)
{
    struct Case {
        const char *text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"12", 12},          {" 12 ", 12},          {"1,250.5", 1250.5}, {"41,000", 41000},   {"1 000", 1000},
        {"1,234,567", 1234567}, {"-5", -5},         {"0", 0},            {".5", 0.5},         {"abc", std::nullopt},
        {"", std::nullopt},  {"   ", std::nullopt}, {"1,5", std::nullopt}, {"2,5", std::nullopt},
        {"12,34", std::nullopt}, {"1,2345", std::nullopt}, {"1.2.3", std::nullopt}, {"1e3", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readTypedNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(MoneyEntry, TypedAmountsAreReadOnceAsCentsInTheirCurrency)
{
    // The values are the riel flag, the riel per dollar and the riel step.
    const Entry usd{false, 4100.0, 100};
    const Entry khr{true, 4100.0, 100};
    const Entry khrNoRate{true, 0.0, 100};
    // Blank text gives neither cents nor an error, which keeps an empty field apart from a wrong
    // one. Riel takes no decimals, so even the bare point in 41000. is refused.
    struct Case {
        const char *text;
        Entry entry;
        EntryRead read;
    } cases[] = {
        {"12.5", usd, {1250, {}}},
        {"1.555", usd, {156, {}}}, // rounded once, half up
        {"2.755", usd, {276, {}}},
        {" 1 250.5 ", usd, {125050, {}}},
        {"1,250.50", usd, {125050, {}}},
        {"1,5", usd, {{}, EntryError::unreadable}}, // a decimal comma is no number
        {"12a", usd, {{}, EntryError::unreadable}},
        {"-1", usd, {-100, {}}},
        {"", usd, {}},
        {"   ", khr, {}},
        {"41,000", khr, {1000, {}}},
        {"41050", khr, {1001, {}}}, // 10.0122 dollars, one rounding to the cent
        {"74.37", khr, {{}, EntryError::rielDecimal}},
        {"41000.", khr, {{}, EntryError::rielDecimal}},
        {"41000", khrNoRate, {{}, EntryError::noRate}},
        {"999999999999999999999", usd, {{}, EntryError::tooLarge}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readEntry(QString::fromUtf8(c.text), c.entry), c.read) << c.text;
}

// Riel rounded to the step can lose cents on the way back: 1001 cents become 41041, shown as
// 41000, which reads as 1000. The round trip below is therefore checked in dollars.
TEST(MoneyEntry, CentsAreWrittenBackInTheEntryCurrencyAtTheRielStep)
{
    const Entry usd{false, 4100.0, 100};
    const Entry khr{true, 4100.0, 100};
    EXPECT_EQ(entryText(1250, usd), QStringLiteral("12.50"));
    EXPECT_EQ(entryText(123450, usd, true), QStringLiteral("1,234.50"));
    EXPECT_EQ(entryText(-123450, usd, true), QStringLiteral("-1,234.50"));
    EXPECT_EQ(entryText(1001, khr), QStringLiteral("41000")); // 41041 to the step
    EXPECT_EQ(entryText(1000, khr, true), QStringLiteral("41,000"));
    EXPECT_EQ(entryText(1001, Entry{true, 4100.0, 0}), QStringLiteral("41041"));
    // With no rate there is no riel amount to write, so the text is empty and not 0.
    EXPECT_EQ(entryText(1000, Entry{true, 0.0, 100}), QString());
    // Halfway values move away from zero, 41050 to 41100, and a step of 0 leaves the amount as it
    // is.
    EXPECT_EQ(rielStepped(41050, 100), 41100);
    EXPECT_EQ(rielStepped(-41050, 100), -41100);
    EXPECT_EQ(rielStepped(41049, 0), 41049);
    // What a field writes, it reads back as the same cents.
    for (const Cents cents : {Cents(1), Cents(99), Cents(1250), Cents(123456789)})
        EXPECT_EQ(readEntry(entryText(cents, usd, true), usd).cents, cents);
    EXPECT_EQ(centsFromDollarsChecked(10.012195121951219), 1001);
    // centsFromDollars gives 0 for these, which a caller can't tell from a real zero.
    EXPECT_EQ(centsFromDollarsChecked(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(centsFromDollarsChecked(1e300), std::nullopt);
}

} // namespace
} // namespace zv::money
