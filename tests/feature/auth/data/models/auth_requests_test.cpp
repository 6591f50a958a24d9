/*
 * Pins down the JSON and text forms of the authentication requests and of the password check
 * result, without any network. Requests are compared by their key lists, order included, and their
 * text forms are searched for a secret that must not appear. The result type is read, written back
 * and read again, then fed malformed answers that it has to reject.
 */
#include "feature/auth/data/models/auth_requests.h"
#include "feature/auth/data/models/verify_password_result.h"

#include "core/utils/json_read.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Text that is not a JSON object becomes an empty object without an error, so the literals must be
// valid JSON for a rejection case to test what it shows.
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

QStringList keys(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names)
        out << QString::fromLatin1(n);
    return out;
}

TEST(AuthRequests, WriteExactlyTheirKeysInOrder)
{
    RegisterRequest reg;
    reg.password = QStringLiteral("Pw1!aaaa");
    reg.firstName = QStringLiteral("F");
    reg.lastName = QStringLiteral("L");
    reg.email = QStringLiteral("e@x.io");
    reg.storeName = QStringLiteral("Shop");
    // Copied once the required fields are set, so the two requests differ only in the user name
    // and phone number. The short form must leave both keys out; the full form puts user_name
    // first and phone_number before store_name.
    RegisterRequest fullReg = reg;
    fullReg.userName = QStringLiteral("u");
    fullReg.phoneNumber = QStringLiteral("012345678");
    LoginRequest login{QStringLiteral("id"), QStringLiteral("pw"), std::nullopt};
    LoginRequest loginWithStore{QStringLiteral("id"), QStringLiteral("pw"), QStringLiteral("s1")};

    // The written form is kept as an OrderedObject because a QJsonObject sorts its keys and would
    // hide the order under test.
    const struct {
        const char *name;
        json::OrderedObject written;
        QStringList keys;
    } cases[] = {
        {"login", login.toJson(), keys({"identifier", "password"})},
        {"login with store", loginWithStore.toJson(), keys({"identifier", "password", "store_id"})},
        {"register", reg.toJson(), keys({"password", "first_name", "last_name", "email", "store_name"})},
        {"register full", fullReg.toJson(), keys({"user_name", "password", "first_name", "last_name", "email", "phone_number", "store_name"})},
        {"verify otp", VerifyOTPRequest{QStringLiteral("id"), QStringLiteral("123456")}.toJson(), keys({"identifier", "code"})},
        {"verify reset otp", VerifyResetOtpRequest{QStringLiteral("id"), QStringLiteral("1")}.toJson(), keys({"identifier", "code"})},
        {"resend", ResendEmailVerificationRequest{QStringLiteral("e@x.io")}.toJson(), keys({"email"})},
        {"update profile", UpdateProfileRequest{QStringLiteral("F"), QStringLiteral("L"), QStringLiteral("other"), std::nullopt}.toJson(),
         keys({"first_name", "last_name", "gender", "profile_photo"})},
        {"forgot", ForgotPasswordRequest{QStringLiteral("id")}.toJson(), keys({"identifier"})},
        {"reset", ResetPasswordRequest{QStringLiteral("id"), QStringLiteral("1"), QStringLiteral("N3w!pass")}.toJson(),
         keys({"identifier", "code", "new_password"})},
        {"verify password", VerifyPasswordForSensitiveOpsRequest{QStringLiteral("pw")}.toJson(), keys({"password"})},
    };
    for (const auto &c : cases) {
        // Names the failing row, as all rows share one assertion. Comparing whole lists catches
        // missing, extra and misplaced keys alike.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.written.keys(), c.keys);
    }
    // An unset photo is written as an explicit null, unlike an unset store_id in the login
    // request, which is dropped.
    const json::OrderedObject profile = UpdateProfileRequest{QStringLiteral("F"), QStringLiteral("L"), QStringLiteral("male"), std::nullopt}.toJson();
    EXPECT_EQ(profile.toJson(), QByteArray(R"({"first_name":"F","last_name":"L","gender":"male","profile_photo":null})"));
}

TEST(AuthRequests, TextFormsMaskPasswordsAndCodes)
{
    // One marker fills every password and code field, so a single search finds a leak from either;
    // the reset request carries it in both.
    const QString texts[] = {
        LoginRequest{QStringLiteral("id"), QStringLiteral("hunter2"), std::nullopt}.toString(),
        ResetPasswordRequest{QStringLiteral("id"), QStringLiteral("hunter2"), QStringLiteral("hunter2")}.toString(),
        VerifyOTPRequest{QStringLiteral("id"), QStringLiteral("hunter2")}.toString(),
        VerifyPasswordForSensitiveOpsRequest{QStringLiteral("hunter2")}.toString(),
    };
    for (const QString &text : texts)
        EXPECT_FALSE(text.contains(u"hunter2")) << qPrintable(text);
}

TEST(VerifyPasswordForSensitiveOpsResult, ReadsAndWritesAndRejectsBadAnswers)
{
    const auto r = VerifyPasswordForSensitiveOpsResult::fromJson(obj(R"({"verified":true,"expires_at":"2024-03-05T07:08:09.000Z"})"));
    EXPECT_TRUE(r.verified);
    // The trailing Z must be read as UTC: 07:08:09 stays 07:08:09 whatever the machine's time
    // zone.
    EXPECT_EQ(r.expiresAt, QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC));
    // Writing and reading back must lose nothing, the expiry time included.
    EXPECT_EQ(VerifyPasswordForSensitiveOpsResult::fromJson(r.toJson().toObject()), r);
    // In turn: a date that cannot be parsed, a missing "verified", a date given as a number, and a
    // flag given as text. None may be converted or given a default.
    for (const char *json : {R"({"verified":true,"expires_at":"soon"})", R"({"expires_at":"2024-03-05T07:08:09Z"})",
                             R"({"verified":true,"expires_at":1709622489000})", R"({"verified":"true","expires_at":"2024-03-05T07:08:09Z"})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(VerifyPasswordForSensitiveOpsResult::fromJson(obj(json)), json::JsonReadError);
    }
}

} // namespace
} // namespace zv
