/*
 * Drives the staff repository against a fake service and compares the requests it sends, byte for
 * byte in most places, with the expected wire form. The tests that send requests first register
 * answers on the fixture's service by method and route, then await calls on users, then read back
 * what the service recorded. Answers and recorded requests live in that shared service, so a later
 * registration or a clearing of requests changes what the following checks see. The last test
 * needs no service and feeds JSON straight to the record parsers.
 */
#include "../../staff_fixture.h"

#include "core/errors/app_exception.h"
#include "core/network/api_client.h"
#include "feature/staff/data/models/staff_models.h"

#include <QJsonDocument>
#include <QTimeZone>

namespace zv {
namespace {

using testing::FakeResponse;
using testing::staffJson;

class StaffRepositoryTest : public testing::StaffServiceFixture {
protected:
    // Returns the newest body sent to the route, because a test may call the same route several
    // times. With no request sent it returns an empty array, so a comparison fails with a readable
    // message instead of reading past an empty list.
    QByteArray lastBody(const char *method, const char *path) const
    {
        const auto sent = service.requestsTo(QLatin1String(method), QLatin1String(path));
        return sent.isEmpty() ? QByteArray() : sent.last().body;
    }
};

TEST_F(StaffRepositoryTest, RequestsCarryTheirKeysInOrderAndOnlyTheOptionalOnesGiven)
{
    const QJsonObject user = staffJson(QStringLiteral("u1"), QStringLiteral("Ann"), QStringLiteral("Lee"));
    service.on(QStringLiteral("GET"), QStringLiteral("users"), FakeResponse::ok(QJsonArray{}));
    service.on(QStringLiteral("POST"), QStringLiteral("users"), FakeResponse::ok(user));
    service.on(QStringLiteral("PATCH"), QStringLiteral("users/u1"), FakeResponse::ok(user));
    service.on(QStringLiteral("PATCH"), QStringLiteral("users/u1/status"), FakeResponse::ok(QJsonObject{{QStringLiteral("user"), user}}));
    // The answer carries null data, so awaiting the password reset must succeed without a record
    // to parse.
    service.on(QStringLiteral("PATCH"), QStringLiteral("users/u1/reset-password"), FakeResponse::ok(QJsonValue()));

    // The first call leaves out both filters, one as an empty string and one as nullopt, and
    // neither may appear in the query. The second passes search before status, yet status comes
    // first in the expected query, so argument order does not set key order.
    testing::await(users->getStoreUsers(1, QString(), std::nullopt));
    testing::await(users->getStoreUsers(2, QStringLiteral("ann"), QStringLiteral("active")));
    const auto lists = service.requestsTo(QStringLiteral("GET"), QStringLiteral("users"));
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(lists[0].query.toString(), QStringLiteral("page=1&limit=20"));
    EXPECT_EQ(lists[1].query.toString(), QStringLiteral("page=2&limit=20&status=active&search=ann"));

    // The members are filled by position, so reordering the struct would silently swap strings
    // here. The password is eight spaces and must arrive untrimmed, while the empty phone must
    // drop out of the body.
    StoreUserCreateInput input{QStringLiteral("ann@zv.local"), QStringLiteral("Ann"), QStringLiteral("Lee"), true,
                               QStringLiteral("        "), QString(), QStringLiteral("r1"), QStringLiteral("ann")};
    testing::await(users->createStoreUser(input));
    EXPECT_EQ(lastBody("POST", "users"),
              QByteArray(R"({"first_name":"Ann","last_name":"Lee","email":"ann@zv.local","username":"ann","password":"        ","role_id":"r1","must_change_password":true,"status":"active"})"));
    // The same input with a phone gains exactly one key, placed after status, and the inner spaces
    // survive.
    input.phone = QStringLiteral("012 345 678");
    testing::await(users->createStoreUser(input));
    EXPECT_TRUE(lastBody("POST", "users").endsWith(R"("status":"active","phone":"012 345 678"})"));

    // For updates nullopt and the empty string differ: nullopt leaves the key out, while an empty
    // string is sent, so a caller can blank a field. Testing for emptiness instead of presence
    // would break the second case.
    testing::await(users->updateStoreUser(QStringLiteral("u1"), {QStringLiteral("Ann"), std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(lastBody("PATCH", "users/u1"), QByteArray(R"({"first_name":"Ann"})"));
    testing::await(users->updateStoreUser(QStringLiteral("u1"), {QString(), QString(), QString(), std::nullopt}));
    EXPECT_EQ(lastBody("PATCH", "users/u1"), QByteArray(R"({"first_name":"","last_name":"","phone":""})"));

    // Unlike the update fields, an empty reason is dropped rather than sent as "".
    testing::await(users->changeStoreUserStatus(QStringLiteral("u1"), QStringLiteral("suspended"), QString()));
    EXPECT_EQ(lastBody("PATCH", "users/u1/status"), QByteArray(R"({"status":"suspended"})"));
    testing::await(users->changeStoreUserStatus(QStringLiteral("u1"), QStringLiteral("active"), QStringLiteral("back")));
    EXPECT_EQ(lastBody("PATCH", "users/u1/status"), QByteArray(R"({"status":"active","reason":"back"})"));

    // The spaces around the password are part of it, and a false flag is still written out instead
    // of being treated as absent.
    testing::await(users->resetStoreUserPassword(QStringLiteral("u1"), QStringLiteral(" pass word "), false));
    EXPECT_EQ(lastBody("PATCH", "users/u1/reset-password"),
              QByteArray(R"({"new_password":" pass word ","must_change_password":false})"));
}

TEST_F(StaffRepositoryTest, TheLogMasksBothPasswords)
{
    const QString logged = ApiClient::maskForLog(
        R"({"username":"ann","password":"Secret123","new_password":"Other456","must_change_password":true})");
    EXPECT_FALSE(logged.contains(QLatin1String("Secret123")));
    EXPECT_FALSE(logged.contains(QLatin1String("Other456")));
    // Exactly two masks means must_change_password stays readable although its name contains
    // "password". QString::count also counts overlapping matches, so a single mask of four
    // asterisks would already count as two.
    EXPECT_EQ(logged.count(QLatin1String("***")), 2);
}

TEST_F(StaffRepositoryTest, AnIdIsOneEncodedSegmentAndAnEmptyOneSendsNothing)
{
    // The wildcard answers whatever id is requested, so the encoding is proved by the recorded
    // path below and not by the route matching.
    service.on(QStringLiteral("GET"), QStringLiteral("users/*"),
               FakeResponse::ok(staffJson(QStringLiteral("a/b"), QStringLiteral("Ann"), QString())));
    testing::await(users->getStoreUserDetail(QStringLiteral("a/b")));
    const auto sent = service.requestsTo(QStringLiteral("GET"), QStringLiteral("users/*"));
    ASSERT_EQ(sent.size(), 1);
    // An unescaped slash would turn the id into two path segments and address a different
    // resource.
    EXPECT_EQ(sent[0].path, QStringLiteral("users/a%2Fb"));
    // The detail request above must be forgotten first, or the final emptiness check would fail
    // even when both empty ids are refused before sending.
    service.clearRequests();
    EXPECT_THROW(testing::await(users->deleteStoreUser(QString())), ValidationException);
    EXPECT_THROW(testing::await(users->grantStoreUserRoles(QString(), {QStringLiteral("r1")})), ValidationException);
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(StaffRepositoryTest, RoleAndPermissionChangesGoToTheirRoutesAndPermissionChangesReadTheAccountAgain)
{
    const QJsonArray roles{QJsonObject{{QStringLiteral("_id"), QStringLiteral("r1")}, {QStringLiteral("name"), QStringLiteral("Cashier")}}};
    // Grant answers with the roles inside an inner "data" object and revoke with a bare array;
    // both must yield one role.
    service.on(QStringLiteral("POST"), QStringLiteral("roles/users/u1/grant"), FakeResponse::ok(QJsonObject{{QStringLiteral("data"), roles}}));
    service.on(QStringLiteral("POST"), QStringLiteral("roles/users/u1/revoke"), FakeResponse::ok(roles));
    service.on(QStringLiteral("DELETE"), QStringLiteral("roles/users/u1"), FakeResponse::ok(QJsonArray{}));
    service.on(QStringLiteral("POST"), QStringLiteral("permissions/users/u1/direct/grant"), FakeResponse::ok(QJsonValue()));
    service.on(QStringLiteral("PUT"), QStringLiteral("users/u1/permissions"), FakeResponse::ok(QJsonValue()));
    service.on(QStringLiteral("GET"), QStringLiteral("users/u1"),
               FakeResponse::ok(staffJson(QStringLiteral("u1"), QStringLiteral("Ann"), QStringLiteral("Lee"))));

    EXPECT_EQ(testing::await(users->grantStoreUserRoles(QStringLiteral("u1"), {QStringLiteral("r1")})).size(), 1);
    EXPECT_EQ(lastBody("POST", "roles/users/u1/grant"), QByteArray(R"({"role_ids":["r1"]})"));
    // The id sent is r2 while the answer lists r1, so the single role returned comes from the
    // service's reply and not from the argument.
    EXPECT_EQ(testing::await(users->revokeStoreUserRoles(QStringLiteral("u1"), {QStringLiteral("r2")})).size(), 1);
    EXPECT_TRUE(testing::await(users->revokeAllStoreUserRoles(QStringLiteral("u1"))).isEmpty());

    // The grant itself answers with null data, so the name Ann can only come from the GET that
    // follows it. The permission id keeps its spaces.
    const StoreUserDetail detail = testing::await(users->grantStoreUserPermissions(QStringLiteral("u1"), {QStringLiteral(" p ")}));
    EXPECT_EQ(detail.user.firstName, QStringLiteral("Ann"));
    EXPECT_EQ(lastBody("POST", "permissions/users/u1/direct/grant"), QByteArray(R"({"permission_ids":[" p "]})"));
    // An empty list is a valid assignment and goes out as [], unlike an empty user id, which is
    // refused.
    testing::await(users->assignStoreUserPermissions(QStringLiteral("u1"), {}));
    EXPECT_EQ(lastBody("PUT", "users/u1/permissions"), QByteArray(R"({"permission_ids":[]})"));
    // One read for each of the two permission changes; the three role calls before them add none.
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("users/u1")), 2);

    // The change went through; only the read after it failed, and the caller can tell.
    service.on(QStringLiteral("GET"), QStringLiteral("users/u1"), FakeResponse::failure(500, QStringLiteral("read down")));
    // A try block is used because the caught error is inspected as well; ADD_FAILURE covers the
    // case where nothing is thrown.
    try {
        testing::await(users->assignStoreUserPermissions(QStringLiteral("u1"), {}));
        ADD_FAILURE() << "the read's failure was lost";
    } catch (const StoreUserReadAfterChangeError &e) {
        EXPECT_TRUE(e.readFailure());
    }
    // Now the change itself is refused, which must also reach the caller as an exception.
    service.on(QStringLiteral("PUT"), QStringLiteral("users/u1/permissions"), FakeResponse::failure(403, QStringLiteral("no")));
    EXPECT_THROW(testing::await(users->assignStoreUserPermissions(QStringLiteral("u1"), {})), AppException);
}

TEST_F(StaffRepositoryTest, ListsAcceptBothShapesAndSingleRecordsNeedData)
{
    const QJsonObject a = staffJson(QStringLiteral("u1"), QStringLiteral("Ann"), QStringLiteral("Lee"));
    struct Case {
        const char *name;
        QJsonValue data;
        int rows;
    };
    // Only objects count as rows: in the third case 7 and "x" are passed over and one of three
    // elements remains. An object without "data", or null data, gives an empty list rather than an
    // error.
    const Case cases[] = {
        {"bare list", QJsonArray{a, a}, 2},
        {"inner data", QJsonObject{{QStringLiteral("data"), QJsonArray{a}}}, 1},
        {"non-objects skipped", QJsonArray{7, a, QStringLiteral("x")}, 1},
        {"neither", QJsonObject{{QStringLiteral("rows"), QJsonArray{a}}}, 0},
        {"no data", QJsonValue(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        service.on(QStringLiteral("GET"), QStringLiteral("users"), FakeResponse::ok(c.data));
        EXPECT_EQ(testing::await(users->getStoreUsers(1, std::nullopt, std::nullopt)).size(), c.rows);
    }
    // A single record has no empty form to fall back on, so the same null data that gave zero rows
    // above must throw here.
    service.on(QStringLiteral("GET"), QStringLiteral("users/u1"), FakeResponse::ok(QJsonValue()));
    EXPECT_THROW(testing::await(users->getStoreUserDetail(QStringLiteral("u1"))), std::exception);
    service.on(QStringLiteral("GET"), QStringLiteral("users"),
               FakeResponse::ok(QJsonArray{QJsonObject{{QStringLiteral("_id"), QStringLiteral("u1")}, {QStringLiteral("first_name"), 5}},
                                           QJsonObject{{QStringLiteral("_id"), QStringLiteral("u2")}}}));
    // The unreadable member is left out; the others stay.
    const auto listed = testing::await(users->getStoreUsers(1, std::nullopt, std::nullopt));
    // The numeric first_name makes u1 unreadable, whereas u2 lacks the key altogether and is kept.
    // The assertion stops the test before first() could run on an empty list.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().id, QStringLiteral("u2"));
}

TEST(StaffRecordsTest, StatusRoleTimeAndNamesAreReadTolerantly)
{
    // Takes the whole path from JSON text through the model to the entity, so the checks below
    // cover parsing and conversion together.
    auto read = [](const char *json) {
        return StoreUserModel::fromJson(QJsonDocument::fromJson(QByteArray(json)).object()).toEntity();
    };
    // Matching ignores case, and an unknown or missing status becomes inactive, so an unreadable
    // value never grants an active account.
    const std::pair<const char *, StoreUserStatus> statuses[] = {
        {R"({"status": "ACTIVE"})", StoreUserStatus::active},
        {R"({"status": "Suspended"})", StoreUserStatus::suspended},
        {R"({"status": "gone"})", StoreUserStatus::inactive},
        {R"({})", StoreUserStatus::inactive},
    };
    for (const auto &[json, status] : statuses) {
        SCOPED_TRACE(json);
        EXPECT_EQ(read(json).status, status);
    }
    // A role given as a plain string is treated as no role; an object is accepted with "id" as
    // well as the "_id" used elsewhere.
    EXPECT_FALSE(read(R"({"role": "abc"})").role.has_value());
    EXPECT_EQ(read(R"({"role": {"id": "r1", "name": "Cashier"}})").role->id, QStringLiteral("r1"));
    // A missing created_at falls back to the current time. The bound is taken one second early to
    // leave slack around the two clock readings.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_GE(read(R"({})").createdAt, before);
    EXPECT_EQ(read(R"({"created_at": "2025-03-05T03:00:00Z"})").createdAt.toUTC(),
              QDateTime(QDate(2025, 3, 5), QTime(3, 0), QTimeZone::utc()));
    // A null "_id" counts as missing, so the value of "id" is used.
    EXPECT_EQ(read(R"({"id": "x", "_id": null})").id, QStringLiteral("x"));

    StoreUser u;
    u.firstName = QStringLiteral("Ann");
    // With one name part empty, no separating space may be left behind.
    EXPECT_EQ(u.fullName(), QStringLiteral("Ann"));
    u.firstName.clear();
    u.lastName = QStringLiteral("lee");
    // The initial is upper-cased, "lee" giving "L", and the empty first name contributes nothing.
    EXPECT_EQ(u.initials(), QStringLiteral("L"));
    u.lastName.clear();
    EXPECT_EQ(u.fullName(), QString());

    // A detail without "user" is the user, and its permissions still count.
    const StoreUserDetail detail = staff_wire::readDetail(QJsonDocument::fromJson(
        R"({"_id": "u1", "first_name": "Ann", "permissions": [{"_id": "p1", "permission": "order.view"}, 3]})").object());
    EXPECT_EQ(detail.user.id, QStringLiteral("u1"));
    // The stray 3 in the permissions array is skipped, leaving one entry, and the size is asserted
    // before that entry is indexed.
    ASSERT_EQ(detail.permissions.size(), 1);
    EXPECT_EQ(detail.permissions[0].permission, QStringLiteral("order.view"));
}

} // namespace
} // namespace zv
