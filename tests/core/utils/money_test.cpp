#include "core/utils/money.h"

#include <gtest/gtest.h>

#include <limits>

namespace zv::money {
namespace {

TEST(Money, TypedDecimalsRoundHalfUpOnceToTheCent)
{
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
    EXPECT_EQ(percentOf(999, 12.5), 125);
    EXPECT_EQ(percentOf(1000, 0.0), 0);

    EXPECT_EQ(rielFromCents(800, 4150.0), 33200);
    EXPECT_EQ(rielFromCents(1, 4100.0), 41);
    EXPECT_EQ(rielFromCents(1403, 4100.0), 57523);
    EXPECT_EQ(centsFromRiel(400000, 4000.0), 10000);
    EXPECT_EQ(centsFromRiel(41, 4100.0), 1);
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
    EXPECT_EQ(decimalText(std::numeric_limits<Cents>::min()), QStringLiteral("-92233720368547758.08"));
}

} // namespace
} // namespace zv::money
