/*
 * Checks how User, AuthResponse and StoreInfo are read from JSON and, for the first two, written
 * back. Reading is strict: a missing required field or a value of the wrong kind throws
 * json::JsonReadError, while an unknown user type becomes a customer. Writing goes through
 * json::OrderedObject, which keeps a fixed key order and writes unset fields as null, so that a
 * written object reads back equal.
 */
#include "core/session/auth_response.h"
#include "core/session/store_info.h"
#include "core/session/user.h"

#include "core/utils/json_read.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Text that doesn't parse gives an empty object instead of an error, so a typo in a literal would
// look like an object with every field missing.
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Order counts, because the result is compared with the written keys as a list.
QStringList keys(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names)
        out << QString::fromLatin1(n);
    return out;
}

// The phone number and the store are left unset, so that the tests also cover how absent fields
// are written.
User sampleUser()
{
    User u;
    u.id = QStringLiteral("64b7f0c2a1b2c3d4e5f60718");
    u.userName = QStringLiteral("sokha");
    u.firstName = QStringLiteral("Sokha");
    u.lastName = QStringLiteral("Chan");
    u.email = QStringLiteral("sokha@example.com");
    u.userType = UserType::posUser;
    return u;
}

// QString::arg() replaces %1 with the user type of each case.
constexpr const char *validUser =
    R"({"_id":"u1","user_name":"n","first_name":"F","last_name":"L","user_type":"%1"})";

// The match is exact and case-sensitive: "pos" gives posUser but "POS" gives customer, and
// "storeOwner" is the enumerator's name, not the wire name "store".
TEST(User, ReadsTheKindFromItsWireNameAndAnythingElseAsCustomer)
{
    const struct {
        const char *wire;
        UserType type;
    } cases[] = {
        {"customer", UserType::customer}, {"store", UserType::storeOwner}, {"system", UserType::systemUser},
        {"pos", UserType::posUser},       {"admin", UserType::admin},      {"storeOwner", UserType::customer},
        {"POS", UserType::customer},      {"", UserType::customer},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.wire);
        const QByteArray json = QString::fromLatin1(validUser).arg(QLatin1String(c.wire)).toUtf8();
        EXPECT_EQ(User::fromJson(obj(json.constData())).userType, c.type);
    }
    // A number falls back to customer like an unknown string; only a missing or null user_type is
    // refused, as the next test shows.
    EXPECT_EQ(User::fromJson(obj(R"({"_id":"u1","user_name":"n","first_name":"F","last_name":"L","user_type":3})")).userType,
              UserType::customer);
}

TEST(User, FailsOnMissingRequiredFieldsOrMistypedOptionalOnes)
{
    // The key must be "_id", as "id" doesn't stand in for it, and the number 7 isn't converted to
    // text. An email may be absent, but once given it has to be a string.
    for (const char *json : {
             R"({"user_name":"n","first_name":"F","last_name":"L","user_type":"pos"})",
             R"({"id":"u1","user_name":"n","first_name":"F","last_name":"L","user_type":"pos"})",
             R"({"_id":"u1","user_name":"n","first_name":null,"last_name":"L","user_type":"pos"})",
             R"({"_id":"u1","user_name":"n","first_name":"F","last_name":"L"})",
             R"({"_id":"u1","user_name":"n","first_name":"F","last_name":"L","user_type":null})",
             R"({"_id":"u1","user_name":"n","first_name":"F","last_name":"L","user_type":"pos","email":5})",
             R"({"_id":7,"user_name":"n","first_name":"F","last_name":"L","user_type":"pos"})",
         }) {
        SCOPED_TRACE(json);
        // The loop variable doesn't hide the namespace of the same name, because C++ ignores
        // variables when it looks up a name before "::".
        EXPECT_THROW(User::fromJson(obj(json)), json::JsonReadError);
    }
}

TEST(User, WritesEveryKeyInOrderAndComparesTheKind)
{
    const User u = sampleUser();
    const json::OrderedObject written = u.toJson();
    // All eight keys are written, even those without a value.
    EXPECT_EQ(written.keys(), keys({"_id", "user_name", "first_name", "last_name", "email", "phone_number", "store_id", "user_type"}));
    EXPECT_TRUE(written.value(QStringLiteral("phone_number")).isNull());
    EXPECT_EQ(written.value(QStringLiteral("user_type")).toString(), QStringLiteral("pos"));
    // The nulls written for unset fields must read back as unset for the two users to be equal.
    EXPECT_EQ(User::fromJson(written.toObject()), u);

    User other = u;
    // Only the kind differs, so both the comparison and the hash have to include it.
    other.userType = UserType::admin;
    EXPECT_NE(other, u);
    EXPECT_NE(qHash(other), qHash(u));
}

TEST(AuthResponse, AnEmptyObjectHasNothingSet)
{
    EXPECT_EQ(AuthResponse::fromJson(QJsonObject()), AuthResponse());
}

TEST(AuthResponse, RoundTripsThroughItsJsonWithAndWithoutAUser)
{
    // Between them the two responses set every field at least once and also leave the user, the
    // tokens and the message unset once.
    AuthResponse full;
    full.accessToken = QStringLiteral("acc");
    full.refreshToken = QStringLiteral("ref");
    full.user = sampleUser();
    full.mfaRequired = false;
    full.message = QStringLiteral("Welcome");
    AuthResponse noUser;
    noUser.mfaRequired = true;
    noUser.tempToken = QStringLiteral("tmp");

    for (const AuthResponse &r : {full, noUser}) {
        const json::OrderedObject written = r.toJson();
        EXPECT_EQ(written.keys(), keys({"access_token", "refresh_token", "user", "mfa_required", "temp_token", "message"}));
        // This goes through the JSON text, not just the object, so the serialised form is checked
        // as well.
        const QJsonDocument back = QJsonDocument::fromJson(written.toJson());
        EXPECT_EQ(AuthResponse::fromJson(back.object()), r);
    }
    EXPECT_TRUE(noUser.toJson().value(QStringLiteral("user")).isNull());
    // The nested user keeps its own key order in the written text.
    EXPECT_TRUE(full.toJson().toJson().contains(R"("user":{"_id":"64b7f0c2a1b2c3d4e5f60718","user_name":"sokha")"));
}

TEST(AuthResponse, RejectsValuesOfTheWrongKind)
{
    // An empty user object fails although the user itself is optional: once present, it needs its
    // own required fields.
    for (const char *json : {R"({"access_token":1})", R"({"user":"u"})", R"({"user":{}})", R"({"mfa_required":"yes"})",
                             R"({"temp_token":false})", R"({"message":[]})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(AuthResponse::fromJson(obj(json)), json::JsonReadError);
    }
}

TEST(AuthResponse, CopiesWithNewTokensAndNeverShowsThemInItsText)
{
    // All three tokens share the word "secret", so one search of the text finds any of them.
    AuthResponse r;
    r.accessToken = QStringLiteral("secret-access");
    r.refreshToken = QStringLiteral("secret-refresh");
    r.tempToken = QStringLiteral("secret-temp");
    r.user = sampleUser();
    // Passing no refresh token clears the old one instead of keeping it.
    const AuthResponse copy = r.withTokens(QStringLiteral("a2"), std::nullopt);
    EXPECT_EQ(copy.accessToken, QStringLiteral("a2"));
    EXPECT_EQ(copy.refreshToken, std::nullopt);
    EXPECT_EQ(copy.user, r.user);

    // The text is taken from the original, which still holds all three tokens; the user name may
    // appear in it.
    const QString text = r.toString();
    EXPECT_FALSE(text.contains(u"secret")) << qPrintable(text);
    EXPECT_TRUE(text.contains(u"sokha"));
}

TEST(StoreInfo, ReadsItsFieldsWithActiveAsTheDefaultStatus)
{
    // Without a status the store reads as "active", and the logo is accepted without becoming part
    // of the compared value.
    const StoreInfo s = StoreInfo::fromJson(obj(R"({"_id":"s1","name":"Main","code":"M1","logo":"x.png"})"));
    EXPECT_EQ(s, (StoreInfo{QStringLiteral("s1"), QStringLiteral("Main"), QStringLiteral("M1"), QStringLiteral("active")}));
    EXPECT_EQ(s.toString(), QStringLiteral("Main (M1)"));
    EXPECT_EQ(StoreInfo::fromJson(obj(R"({"_id":"s1","name":"Main","code":"M1","status":"closed"})")).status,
              QStringLiteral("closed"));
    // The logo is still checked for its kind, so 3 is refused, and a null code counts as missing.
    for (const char *json : {R"({"name":"Main","code":"M1"})", R"({"id":"s1","name":"Main","code":"M1"})",
                             R"({"_id":"s1","name":"Main","code":"M1","logo":3})",
                             R"({"_id":"s1","name":"Main","code":null})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(StoreInfo::fromJson(obj(json)), json::JsonReadError);
    }
}

} // namespace
} // namespace zv
