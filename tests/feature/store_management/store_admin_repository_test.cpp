/*
 * Checks what the store repository sends and how it reads replies, with the real client talking to
 * the fake service. The request tests compare method, path, query and body with exact text, and
 * one test reads the log that a request leaves. The reading tests script replies and check the
 * values or exceptions that come out. SetUp gives a default reply to any path, and tests add
 * narrower routes where a call needs something else. Scripted replies are used up one per request,
 * so calls must stay in the order of their replies.
 */
#include "store_admin_fixture.h"

#include "core/errors/app_exception.h"
#include "core/utils/json_read.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace zv::store_admin {
namespace {

using testing::FakeResponse;

// Global because a Qt message handler is a plain function and cannot capture a list.
QStringList g_storeAdminLog;
// Ignores type and context, so messages of every level are collected alike. Nothing is passed on
// to the previous handler while this one is installed.
void storeAdminCollect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_storeAdminLog.append(message);
}

class StoreAdminRepositoryTest : public testing::StoreAdminServiceFixture {
protected:
    void SetUp() override
    {
        // Runs first because it starts the service and builds the repository.
        StoreAdminServiceFixture::SetUp();
        // An empty array answers whatever a test does not script itself. Tests rely on their own
        // routes, added later, taking effect over this one.
        for (const char *method : {"GET", "POST", "PATCH", "PUT", "DELETE"})
            service.on(QLatin1String(method), QStringLiteral("**"), FakeResponse::ok(QJsonArray{}));
    }
    // Fully encoded, so the comparison sees the escapes themselves; a decoded form would hide a
    // wrong or missing one.
    QString lastQuery() const { return last().query.toString(QUrl::FullyEncoded); }
};

// The order is page, limit, search, status. A missing or empty search is left out, but one of two
// spaces is sent as %20%20, so the repository does not trim. The limit is 20 except for roles,
// which ask for 50.
TEST_F(StoreAdminRepositoryTest, ListQueriesCarryOnlyWhatIsGivenInOrder)
{
    // The call is stored as a function, so building the table sends nothing; each request starts
    // when the loop invokes its row.
    struct Case {
        std::function<QCoro::Task<>()> call;
        const char *path;
        const char *query;
    };
    // Turns tasks of different result types into one common type by awaiting them and dropping the
    // value. The task is taken by value so that it lives in the coroutine's own frame until it
    // finishes.
    auto ignore = [](auto task) -> QCoro::Task<> { co_await std::move(task); };
    // The Khmer search shows the encoding: its three characters take three UTF-8 bytes each,
    // giving nine escapes, from %E1%9E%A0 for the first to %E1%9E%84 for the last.
    const Case cases[] = {
        {[&] { return ignore(repo->getStores(1, QString())); }, "super-admin/stores", "page=1&limit=20"},
        {[&] { return ignore(repo->getStores(3, std::nullopt)); }, "super-admin/stores", "page=3&limit=20"},
        {[&] { return ignore(repo->getStores(1, QStringLiteral("  "))); }, "super-admin/stores", "page=1&limit=20&search=%20%20"},
        {[&] { return ignore(repo->getStores(2, QStringLiteral("ហាង"), StoreStatus::suspended)); }, "super-admin/stores",
         "page=2&limit=20&search=%E1%9E%A0%E1%9E%B6%E1%9E%84&status=suspended"},
        {[&] { return ignore(repo->getStores(1, std::nullopt, StoreStatus::active)); }, "super-admin/stores",
         "page=1&limit=20&status=active"},
        {[&] { return ignore(repo->searchUsers(QString())); }, "super-admin/users", "page=1&limit=20"},
        {[&] { return ignore(repo->searchUsers(QStringLiteral("dara"))); }, "super-admin/users", "page=1&limit=20&search=dara"},
        {[&] { return ignore(repo->getStoreUsers(QStringLiteral("s1"))); }, "super-admin/stores/s1/users", "page=1&limit=20"},
        {[&] { return ignore(repo->getStoreStaffUsers(QStringLiteral("s1"))); }, "super-admin/stores/s1/staff-users",
         "page=1&limit=20"},
        {[&] { return ignore(repo->getStoreRoles(QStringLiteral("s1"))); }, "super-admin/stores/s1/roles", "page=1&limit=50"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        // Awaited before last() is read; otherwise the checks could see the previous row's
        // request.
        testing::await(c.call());
        EXPECT_EQ(last().method, u"GET");
        EXPECT_EQ(last().path, QLatin1String(c.path));
        EXPECT_EQ(lastQuery(), QLatin1String(c.query));
    }
}

TEST_F(StoreAdminRepositoryTest, ChangesSendTheirBodiesAndIdsAsOneEncodedSegment)
{
    // Creating or updating a role, and creating a staff user, return a value read from the reply,
    // so these routes answer with an object in place of the default empty array.
    const QJsonObject role{{QStringLiteral("_id"), QStringLiteral("r1")}, {QStringLiteral("name"), QStringLiteral("Cashier")}};
    service.on(QStringLiteral("POST"), QStringLiteral("super-admin/stores/*/roles"), FakeResponse::ok(role));
    service.on(QStringLiteral("PATCH"), QStringLiteral("super-admin/stores/*/roles/*"), FakeResponse::ok(role));
    service.on(QStringLiteral("POST"), QStringLiteral("super-admin/stores/*/staff-users"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), QStringLiteral("u9")}, {QStringLiteral("first_name"), QStringLiteral("Dara")}}));
    // The body is compared byte for byte, so key order and spacing count. A QJsonObject sorts its
    // keys and would put access_level before user_id, which would not match the assignUser rows.
    struct Case {
        std::function<QCoro::Task<>()> call;
        const char *method;
        const char *path;
        QByteArray body;
    };
    auto ignore = [](auto task) -> QCoro::Task<> { co_await std::move(task); };
    // The slash has to arrive as %2F. Left as it is, it would split the id into two path segments
    // and address something else.
    const QString slash = QStringLiteral("a/b");
    // Empty and missing values are not treated alike everywhere. assignUser leaves out an empty
    // role_id, while updateUserAssignment sends it as "" and leaves it out only for nullopt. A
    // role update skips its nullopt fields. For a new staff user an empty phone is left out but
    // one of three spaces is kept, and the repository itself adds must_change_password and the
    // active status. Permission ids keep the order given, b before a, and deletes send no body.
    const Case cases[] = {
        {[&] { return repo->updateStoreStatus(slash, StoreStatus::suspended); }, "PATCH", "super-admin/stores/a%2Fb/status",
         R"({"status":"suspended"})"},
        {[&] { return repo->assignUser(QStringLiteral("s1"), QStringLiteral("u1"), QStringLiteral("manager"), QString()); },
         "POST", "super-admin/stores/s1/assign-user", R"({"user_id":"u1","access_level":"manager"})"},
        {[&] { return repo->assignUser(QStringLiteral("s1"), QStringLiteral("u1"), QStringLiteral("staff"), QStringLiteral("r1")); },
         "POST", "super-admin/stores/s1/assign-user", R"({"user_id":"u1","access_level":"staff","role_id":"r1"})"},
        {[&] { return repo->updateUserAssignment(QStringLiteral("as 1"), QStringLiteral("staff"), QString(), QStringLiteral("active")); },
         "PATCH", "super-admin/user-stores/as%201", R"({"access_level":"staff","status":"active","role_id":""})"},
        {[&] { return repo->updateUserAssignment(QStringLiteral("as1"), QStringLiteral("owner"), std::nullopt, QStringLiteral("inactive")); },
         "PATCH", "super-admin/user-stores/as1", R"({"access_level":"owner","status":"inactive"})"},
        {[&] { return repo->removeUserStore(QStringLiteral("as1")); }, "DELETE", "super-admin/user-stores/as1", ""},
        {[&] { return repo->changeStaffUserRole(QStringLiteral("s1"), QStringLiteral("u/2"), QStringLiteral("r2")); }, "PATCH",
         "super-admin/stores/s1/staff-users/u%2F2/role", R"({"role_id":"r2"})"},
        {[&] { return ignore(repo->createStoreRole(QStringLiteral("s1"), QStringLiteral("Night shift"))); }, "POST",
         "super-admin/stores/s1/roles", R"({"name":"Night shift"})"},
        {[&] { return ignore(repo->updateStoreRole(QStringLiteral("s1"), QStringLiteral("r1"),
                                                   {QStringLiteral("Cashier"), std::nullopt, std::nullopt, QStringLiteral("active")})); },
         "PATCH", "super-admin/stores/s1/roles/r1", R"({"name":"Cashier","status":"active"})"},
        {[&] { return ignore(repo->updateStoreRole(QStringLiteral("s1"), QStringLiteral("r1"),
                                                   {QStringLiteral("Cashier"), QStringLiteral("cashier"), QStringLiteral("Till"),
                                                    QStringLiteral("inactive")})); },
         "PATCH", "super-admin/stores/s1/roles/r1", R"({"name":"Cashier","code":"cashier","description":"Till","status":"inactive"})"},
        {[&] { return repo->deleteStoreRole(QStringLiteral("s1"), QStringLiteral("r1")); }, "DELETE", "super-admin/stores/s1/roles/r1", ""},
        {[&] { return repo->setRolePermissions(QStringLiteral("s1"), QStringLiteral("r1"), {QStringLiteral("b"), QStringLiteral("a")}); },
         "PUT", "super-admin/stores/s1/roles/r1/permissions", R"({"permission_ids":["b","a"]})"},
        {[&] { return ignore(repo->createStoreStaffUser(QStringLiteral("s1"),
                                                        {QStringLiteral("d@zv.local"), QStringLiteral("Dara"), QStringLiteral("Keo"),
                                                         QStringLiteral("pass word"), QStringLiteral("   "), QStringLiteral("r1"),
                                                         QStringLiteral("dara")})); },
         "POST", "super-admin/stores/s1/staff-users",
         R"({"first_name":"Dara","last_name":"Keo","email":"d@zv.local","username":"dara","password":"pass word","role_id":"r1","must_change_password":true,"status":"active","phone":"   "})"},
        {[&] { return ignore(repo->createStoreStaffUser(QStringLiteral("s1"),
                                                        {QStringLiteral("d@zv.local"), QStringLiteral("Dara"), QStringLiteral("Keo"),
                                                         QStringLiteral("secret12"), QString(), QStringLiteral("r1"), QStringLiteral("dara")})); },
         "POST", "super-admin/stores/s1/staff-users",
         R"({"first_name":"Dara","last_name":"Keo","email":"d@zv.local","username":"dara","password":"secret12","role_id":"r1","must_change_password":true,"status":"active"})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        testing::await(c.call());
        EXPECT_EQ(last().method, QLatin1String(c.method));
        EXPECT_EQ(last().path, QLatin1String(c.path));
        EXPECT_EQ(last().body, c.body);
    }
    // An empty id would drop a segment from the path, so that a call meant for one record named
    // the whole collection. Each of these calls must therefore be refused before anything is sent,
    // which the unchanged request count proves.
    const int before = int(service.requests().size());
    EXPECT_THROW(testing::await(repo->updateStoreStatus(QString(), StoreStatus::active)), ValidationException);
    EXPECT_THROW(testing::await(repo->getStoreRole(QStringLiteral("s1"), QString())), ValidationException);
    EXPECT_THROW(testing::await(repo->removeUserStore(QString())), ValidationException);
    // The store id is valid here and only the user id is empty: later ids in a path are checked as
    // well as the first.
    EXPECT_THROW(testing::await(repo->changeStaffUserRole(QStringLiteral("s1"), QString(), QStringLiteral("r"))), ValidationException);
    EXPECT_EQ(service.requests().size(), before);
}

// Creating a staff user is the call used because its body carries a name, an address and a
// password at once.
TEST_F(StoreAdminRepositoryTest, TheRequestLogNamesTheStaffRequestWithoutItsPersonalData)
{
    service.on(QStringLiteral("POST"), QStringLiteral("super-admin/stores/*/staff-users"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), QStringLiteral("u9")}}));
    // The list is global and keeps what an earlier run collected, so it is emptied before the
    // handler goes in.
    g_storeAdminLog.clear();
    // Installed around this one request only and put back before the checks, so that later
    // messages go to the usual handler again.
    const QtMessageHandler previous = qInstallMessageHandler(storeAdminCollect);
    testing::await(repo->createStoreStaffUser(QStringLiteral("s1"), {QStringLiteral("d@zv.local"), QStringLiteral("Dara"),
                                                                     QStringLiteral("Keo"), QStringLiteral("Hidden-Pass-9"),
                                                                     std::nullopt, QStringLiteral("r1"), QStringLiteral("dara")}));
    qInstallMessageHandler(previous);
    // The first check looks only at lines with the --> marker, so the path has to appear in such a
    // line and not just anywhere in the log.
    const QString log = g_storeAdminLog.filter(QStringLiteral("-->")).join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("super-admin/stores/s1/staff-users"))) << log.toStdString();
    // Method and path only: a shop's log keeps no names, addresses or passwords.
    const QString all = g_storeAdminLog.join(u'\n');
    // Searched for in all collected messages, not only the marked lines, so personal data in any
    // other message fails as well.
    for (const char *personal : {"Dara", "d@zv.local", "Hidden-Pass-9"})
        EXPECT_FALSE(all.contains(QLatin1String(personal))) << personal;
}

// The total comes from the meta block when there is one, and otherwise from the number of stores
// read.
TEST_F(StoreAdminRepositoryTest, PagesCountFromTheMetaBlockOrTheRecordsRead)
{
    // The bare 5 is not an object and has to be skipped without failing the page, so three entries
    // give two stores.
    const QJsonArray two{QJsonObject{{QStringLiteral("_id"), QStringLiteral("s1")}}, 5,
                         QJsonObject{{QStringLiteral("_id"), QStringLiteral("s2")}}};
    // Five replies for the five getStores calls below, in order: meta without a total, no meta,
    // meta with a total, an object where the list belongs, and no data at all.
    service.onSequence(QStringLiteral("GET"), QStringLiteral("super-admin/stores"),
                       {FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true},
                                                            {QStringLiteral("data"), two},
                                                            {QStringLiteral("meta"), QJsonObject{{QStringLiteral("page"), 1}}}}),
                        FakeResponse::ok(two),
                        FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true},
                                                            {QStringLiteral("data"), two},
                                                            {QStringLiteral("meta"), QJsonObject{{QStringLiteral("total"), 45}}}}),
                        FakeResponse::ok(QJsonObject{}),
                        FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}})});
    AdminStorePage page = testing::await(repo->getStores(1, std::nullopt));
    EXPECT_EQ(page.stores.size(), 2);
    // A meta block without a total gives 0, although two stores were read; the record count is not
    // used once meta is present.
    EXPECT_EQ(page.total, 0);
    // Without meta the stores read are counted, so the total is 2 and not the array's length of 3.
    EXPECT_EQ(testing::await(repo->getStores(1, std::nullopt)).total, 2);
    EXPECT_EQ(testing::await(repo->getStores(1, std::nullopt)).total, 45);
    // Data of the wrong shape is an error, whereas the next call shows that absent data is just an
    // empty page.
    EXPECT_THROW(testing::await(repo->getStores(1, std::nullopt)), UnknownException);
    page = testing::await(repo->getStores(1, std::nullopt));
    EXPECT_TRUE(page.stores.isEmpty());
    EXPECT_EQ(page.total, 0);
}

TEST_F(StoreAdminRepositoryTest, RoleReadsRequireTheirDataAndToleratePermissionShapes)
{
    // Three replies for three reads of the same role: no data, an object without an id whose
    // permission_count is text, and an object holding only an id.
    service.onSequence(QStringLiteral("GET"), QStringLiteral("super-admin/stores/*/roles/*"),
                       {FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}),
                        FakeResponse::ok(QJsonObject{{QStringLiteral("permission_count"), QStringLiteral("3")}}),
                        FakeResponse::ok(QJsonObject{{QStringLiteral("id"), QStringLiteral("r1")}})});
    // The empty last handler is the passing path: missing data must raise a standard exception
    // that is not an AppException. The AppException handler stands first so that it is tried
    // before the wider one. ADD_FAILURE records a failure without throwing, so neither handler
    // catches it.
    try {
        testing::await(repo->getStoreRole(QStringLiteral("s1"), QStringLiteral("r1")));
        ADD_FAILURE() << "no failure";
    } catch (const AppException &) {
        ADD_FAILURE() << "missing data read as a client failure";
    } catch (const std::exception &) {
    }
    // Here data is present but unusable, and the failure is an UnknownException, unlike the one
    // for missing data above.
    EXPECT_THROW(testing::await(repo->getStoreRole(QStringLiteral("s1"), QStringLiteral("r1"))), UnknownException);
    // An id is enough for a role to be read; the other fields may be absent.
    EXPECT_EQ(testing::await(repo->getStoreRole(QStringLiteral("s1"), QStringLiteral("r1"))).id, u"r1");

    // A list nested under a second data key is unwrapped and gives one permission. An object
    // without a list and a plain string both give an empty result instead of an error.
    service.onSequence(QStringLiteral("GET"), QStringLiteral("super-admin/stores/*/roles/*/permissions"),
                       {FakeResponse::ok(QJsonObject{{QStringLiteral("data"), QJsonArray{QJsonObject{{QStringLiteral("_id"), QStringLiteral("p")}}}}}),
                        FakeResponse::ok(QJsonObject{}), FakeResponse::ok(QStringLiteral("x"))});
    EXPECT_EQ(testing::await(repo->getStoreRolePermissions(QStringLiteral("s1"), QStringLiteral("r1"))).size(), 1);
    EXPECT_TRUE(testing::await(repo->getStoreRolePermissions(QStringLiteral("s1"), QStringLiteral("r1"))).isEmpty());
    EXPECT_TRUE(testing::await(repo->getStoreRolePermissions(QStringLiteral("s1"), QStringLiteral("r1"))).isEmpty());

    // Access meta is more lenient than a role when data is missing and gives empty roles, but an
    // array in place of the object still throws.
    service.onSequence(QStringLiteral("GET"), QStringLiteral("super-admin/stores/*/access-meta"),
                       {FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}),
                        FakeResponse::ok(QJsonObject{{QStringLiteral("roles"), QJsonArray{QJsonObject{{QStringLiteral("_id"), QStringLiteral("r1")}}}}}),
                        FakeResponse::ok(QJsonArray{})});
    EXPECT_TRUE(testing::await(repo->getStoreAccessMeta(QStringLiteral("s1"))).roles.isEmpty());
    EXPECT_EQ(testing::await(repo->getStoreAccessMeta(QStringLiteral("s1"))).roles.size(), 1);
    EXPECT_THROW(testing::await(repo->getStoreAccessMeta(QStringLiteral("s1"))), UnknownException);

    // The catalog arrives as groups holding resources holding permissions and is flattened into
    // one list. The entry here has no id of its own, so its permission name sale.view becomes the
    // id, and its module pos comes from the group two levels up.
    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/permission-catalog"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("groups"), QJsonArray{QJsonObject{
                   {QStringLiteral("module"), QStringLiteral("pos")},
                   {QStringLiteral("resources"), QJsonArray{QJsonObject{{QStringLiteral("resource"), QStringLiteral("sale")},
                                                                        {QStringLiteral("permissions"), QJsonArray{QJsonObject{{QStringLiteral("permission"), QStringLiteral("sale.view")}}}}}}}}}}}));
    const QList<StorePermissionItem> catalog = testing::await(repo->getPermissionCatalog());
    // Stops the test on a wrong size, as the lines below index the first entry.
    ASSERT_EQ(catalog.size(), 1);
    EXPECT_EQ(catalog[0].id, u"sale.view");
    EXPECT_EQ(catalog[0].module, u"pos");
    EXPECT_EQ(last().path, u"super-admin/permission-catalog");
}

} // namespace
} // namespace zv::store_admin
