/*
 * Checks that a double is written as JSON text that keeps a fraction, so 7 becomes 7.0 and can't
 * be taken for an integer, and that values JSON can't hold give empty text.
 */
#include "core/utils/ordered_json.h"

#include <QtNumeric>

#include <gtest/gtest.h>

#include <limits>

namespace zv {
namespace {

TEST(DecimalTextTest, WritesTheShortestFormWithAFractionWhenWhole)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {7.0, "7.0"}, {0.0, "0.0"}, {2.5, "2.5"}, {0.1, "0.1"}, {-3.0, "-3.0"}, {1.25, "1.25"}, {19.99, "19.99"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(json::decimalText(c.value), QString::fromLatin1(c.text)) << c.value;
        // The text form and the JSON bytes must stay identical.
        EXPECT_EQ(json::decimalText(c.value).toLatin1(), json::decimalJson(c.value)) << c.value;
    }
}

TEST(DecimalTextTest, NoNumberGivesNoText)
{
    EXPECT_TRUE(json::decimalText(qQNaN()).isEmpty());
    EXPECT_TRUE(json::decimalText(std::numeric_limits<double>::infinity()).isEmpty());
}

} // namespace
} // namespace zv
