/*
 * Checks that phone text typed in many shapes is rewritten as space-grouped local numbers, with
 * several numbers joined by a spaced slash.
 */
#include "core/utils/kh_phone_formatter.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(KhPhoneFormatter, WritesNumbersInTheLocalGroupedForm)
{
    // The country code and a zero after it are replaced by one leading zero: 855 0 12 345 678 and
    // 12345678 both end as 012 345 678. Empty parts between commas are dropped.
    const struct {
        const char *input;
        const char *expected;
    } cases[] = {
        {"+855 12 345 678", "012 345 678"},
        {"00 855 12 345 678", "012 345 678"},
        {"855 0 12 345 678", "012 345 678"},
        {"12345678", "012 345 678"},
        {"0961234567", "096 123 4567"},
        {"012 345 678/098 765 432", "012 345 678 / 098 765 432"},
        {"012 345 678, , 098 765 432", "012 345 678 / 098 765 432"},
        {"N/A", "N / A"},
        {"123", "0123"},
        {"none", "none"},
        {"  ", ""},
        {"", ""},
        {"(+855) 12-345-678 ", "012 345 678"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(KhPhoneFormatter::forDisplay(QString::fromLatin1(c.input)), QString::fromLatin1(c.expected));
    }
}

} // namespace
} // namespace zv
