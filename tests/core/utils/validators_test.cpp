/*
 * Feeds tables of inputs to the identifier and password validators and compares the message each
 * returns. An absent message means the input is accepted.
 */
#include "core/utils/validators.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// Maps a null pointer to no value, for inputs and expected messages alike, so a table row can tell
// a missing input from an empty one. Decoding as UTF-8 makes an accented letter one character.
std::optional<QString> opt(const char *s)
{
    return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt;
}

TEST(Validators, AcceptsAnEmailOrAPhoneNumberAsIdentifier)
{
    const char *missing = "Please enter your email or phone number";
    const char *invalid = "Please enter a valid email or phone number";
    // The rows sit on both sides of the limits: ten digits pass and nine do not, and a plus sign
    // with sixteen digits is too long. The trailing newline has its own row because a pattern
    // ending in $ can match before one.
    const struct {
        const char *value;
        const char *message;
    } cases[] = {
        {nullptr, missing},
        {"", missing},
        {"0123456789", nullptr},
        {"+85512345678", nullptr},
        {"012345678", invalid},
        {"+8551234567890123", invalid},
        {"sokha.chan@example.com", nullptr},
        {"a-b_c@mail.shop.kh", nullptr},
        {"sokha@example.travel", invalid},
        {"sokha@example", invalid},
        {" sokha@example.com", invalid},
        {"sokha@example.com\n", invalid},
        {"sókha@example.com", invalid},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(none)");
        EXPECT_EQ(Validators::validateIdentifier(opt(c.value)), opt(c.message));
    }
}

TEST(Validators, ChecksPasswordRulesInOrder)
{
    // An empty password breaks every rule but gets only the first message. Most other rows break a
    // single rule: aB1!xyz has seven characters and lacks nothing else. A hyphen does not count as
    // a special character, nor À as an uppercase letter.
    const struct {
        const char *value;
        const char *message;
    } cases[] = {
        {nullptr, "Please enter a password"},
        {"", "Please enter a password"},
        {"aB1!xyz", "Password must be at least 8 characters"},
        {"abcdef1!", "Password must contain at least one uppercase letter"},
        {"ABCDEF1!", "Password must contain at least one lowercase letter"},
        {"Abcdefg!", "Password must contain at least one number"},
        {"Abcdefg1", "Password must contain at least one special character"},
        {"Abcdefg1-", "Password must contain at least one special character"},
        {"Àbcdefg1!", "Password must contain at least one uppercase letter"},
        {"Abcdefg1!", nullptr},
        {"Abcdefg1\"", nullptr},
        {"Abcdefg1|", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(none)");
        EXPECT_EQ(Validators::validatePassword(opt(c.value)), opt(c.message));
    }
}

} // namespace
} // namespace zv
