/*
 * These tests pin down the roles data layer: the exact queries, paths and bodies the repository
 * sends, the answer shapes it accepts, and the pure helpers that derive codes, group permissions
 * and judge ids. Repository tests register a route on the fake service, call through `roles` and
 * then inspect the recorded requests. The plain tests need no service and feed values straight to
 * the function. Bodies and queries are compared as whole strings, so key order matters as much as
 * content.
 */
#include "../../roles_fixture.h"

#include "core/errors/app_exception.h"
#include "feature/permission/data/models/role_models.h"
#include "feature/permission/domain/permission_grouping.h"
#include "feature/permission/presentation/bloc/permission_catalog_cubit.h"
#include "feature/permission/presentation/bloc/role_detail_cubit.h"
#include "feature/permission/presentation/pages/roles_page.h"

#include <QJsonDocument>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::hexId;

QJsonObject parseObject(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class RolesRepositoryTest : public testing::RolesServiceFixture {};

TEST_F(RolesRepositoryTest, ListSendsPageAndLimitThenOnlyTheFiltersGiven)
{
    service.on(QStringLiteral("GET"), QStringLiteral("roles"), FakeResponse::ok(QJsonArray{}));
    // The two filters are passed but empty, and an empty filter is left out of the query just like
    // one that was not given.
    testing::await(roles->listRoles({1, 20, QString(), QString()}));
    testing::await(roles->listRoles({2, 20, QStringLiteral("man"), QStringLiteral("active")}));
    const auto sent = service.requestsTo(QStringLiteral("GET"), QStringLiteral("roles"));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].query.toString(), QStringLiteral("page=1&limit=20"));
    EXPECT_EQ(sent[1].query.toString(), QStringLiteral("page=2&limit=20&q=man&status=active"));
}

TEST_F(RolesRepositoryTest, ListReadsEveryShapeOfItsAnswer)
{
    QJsonArray seven;
    for (int i = 0; i < 7; ++i)
        seven.append(testing::roleJson(hexId(i), QStringLiteral("R%1").arg(i)));
    struct Case {
        const char *name;
        QJsonValue data;
        int rows;
        int total;
    };
    // The total is the service's own number when it is usable: three rows with a meta total of 99
    // keep 99. A total of 0 falls back to the rows read, here 3. Entries that are not objects are
    // dropped before counting, so three entries with one object give 1 and 1.
    const Case cases[] = {
        {"bare list", seven, 7, 7},
        {"total 0 counts the rows",
         QJsonObject{{QStringLiteral("data"), testing::rolePage(0, 3).value(QStringLiteral("data"))},
                     {QStringLiteral("meta"), QJsonObject{{QStringLiteral("total"), 0}}}},
         3, 3},
        {"meta total kept", testing::rolePage(0, 3), 3, 99},
        {"data not a list", QJsonObject{{QStringLiteral("data"), QStringLiteral("x")}}, 0, 0},
        {"non-object rows skipped", QJsonArray{1, testing::roleJson(hexId(1), QStringLiteral("A")), QStringLiteral("x")}, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Registering the route again replaces the previous case's answer, which is why one
        // service can run the whole table.
        service.on(QStringLiteral("GET"), QStringLiteral("roles"), FakeResponse::ok(c.data));
        const RoleListPage page = testing::await(roles->listRoles({}));
        EXPECT_EQ(page.data.size(), c.rows);
        EXPECT_EQ(page.total, c.total);
    }
}

TEST_F(RolesRepositoryTest, ARowWithATextFieldOfAnotherKindIsSkipped)
{
    // The name 5 is a number, not text. That costs the whole row, not just the field, but the rest
    // of the list is still read.
    service.on(QStringLiteral("GET"), QStringLiteral("roles"),
               FakeResponse::ok(QJsonArray{QJsonObject{{QStringLiteral("_id"), hexId(1)}, {QStringLiteral("name"), 5}},
                                           QJsonObject{{QStringLiteral("_id"), hexId(2)}, {QStringLiteral("name"), QStringLiteral("Cashier")}}}));
    const RoleListPage page = testing::await(roles->listRoles({}));
    ASSERT_EQ(page.data.size(), 1);
    EXPECT_EQ(page.data.first().name, QStringLiteral("Cashier"));
}

TEST(RoleRecordsTest, StatusAndInitial)
{
    // Case is folded but spaces are not trimmed: "ACTIVE" is active while "active " is not. An
    // unknown or missing status falls to inactive, so a role is never taken as active by accident.
    const std::pair<const char *, RoleStatus> statuses[] = {
        {R"({"status": "Active"})", RoleStatus::active},     {R"({"status": "ACTIVE"})", RoleStatus::active},
        {R"({"status": "active "})", RoleStatus::inactive}, {R"({"status": "suspended"})", RoleStatus::inactive},
        {R"({})", RoleStatus::inactive},
    };
    for (const auto &[json, status] : statuses)
        EXPECT_EQ(RoleModel::fromJson(parseObject(json)).toEntity().status, status) << json;
    // An empty name falls back to "R", and a Latin letter is raised to upper case. The Khmer name
    // gives only its first letter, without the sign and the subscript letter stacked on it.
    const std::pair<const char *, const char *> initials[] = {{"", "R"}, {"lotus", "L"}, {"ផ្កា", "ផ"}};
    for (const auto &[name, initial] : initials)
        EXPECT_EQ(Role{.name = QString::fromUtf8(name)}.initial(), QString::fromUtf8(initial)) << name;
}

TEST_F(RolesRepositoryTest, CreateSendsNameAlwaysAndTheRestOnlyWhenNotEmpty)
{
    service.on(QStringLiteral("POST"), QStringLiteral("roles"), FakeResponse::ok(testing::roleJson(hexId(9), QStringLiteral("X"))));
    // All four fields are empty. The name still goes out as an empty text, while code, description
    // and status are left out.
    testing::await(roles->createRole({QString(), QString(), QString(), QString()}));
    testing::await(roles->createRole({QStringLiteral("Cashier"), QStringLiteral("cashier"), QStringLiteral("Counter"),
                                      QStringLiteral("active")}));
    const auto sent = service.requestsTo(QStringLiteral("POST"), QStringLiteral("roles"));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].body, QByteArray(R"({"name":""})"));
    // `QJsonObject` keeps its keys sorted, which would put `code` first. The expected body starts
    // with `name`, so it pins an order that a plain object would not give.
    EXPECT_EQ(sent[1].body, QByteArray(R"({"name":"Cashier","code":"cashier","description":"Counter","status":"active"})"));
}

TEST(RoleAutoCodeTest, CodeFromTheName)
{
    // Letters are lowered, each run of other characters becomes one underscore, and none is left
    // at either end: "Cashier #2 (night)" becomes "cashier_2_night". A name without Latin letters
    // or digits gives an empty code, which `createRole` then leaves out of its body.
    const std::pair<const char *, const char *> cases[] = {
        {"Store Manager", "store_manager"},
        {"Cashier #2 (night)", "cashier_2_night"},
        {"  Floor   lead ", "floor_lead"},
        {"អ្នកគិតលុយ", ""},
    };
    for (const auto &[name, code] : cases)
        EXPECT_EQ(roleAutoCode(QString::fromUtf8(name)), QString::fromLatin1(code)) << name;
}

TEST_F(RolesRepositoryTest, UpdateSendsOnlyTheKeysPassedAndIdsAreOneSegment)
{
    service.on(QStringLiteral("PATCH"), QStringLiteral("roles/*"), FakeResponse::ok(testing::roleJson(hexId(1), QStringLiteral("N"))));
    service.on(QStringLiteral("GET"), QStringLiteral("roles/*"), FakeResponse::ok(testing::roleJson(hexId(1), QStringLiteral("N"))));
    testing::await(roles->updateRole(QStringLiteral("r1"), RoleUpdateInput{.name = QStringLiteral("N")}));
    // Here an empty value still counts as passed, unlike in `createRole`. That is how a
    // description can be cleared: the key is sent with an empty text, while an unset field sends
    // no key.
    testing::await(roles->updateRole(QStringLiteral("r1"), RoleUpdateInput{.description = QString()}));
    // The slash has to be escaped as `%2F`. Left as it is, "a/b" would become two segments and
    // name another path.
    testing::await(roles->getRole(QStringLiteral("a/b")));
    const auto patches = service.requestsTo(QStringLiteral("PATCH"), QStringLiteral("roles/r1"));
    ASSERT_EQ(patches.size(), 2);
    EXPECT_EQ(patches[0].body, QByteArray(R"({"name":"N"})"));
    EXPECT_EQ(patches[1].body, QByteArray(R"({"description":""})"));
    EXPECT_EQ(service.requests().last().path, QStringLiteral("roles/a%2Fb"));

    // An empty id is refused before anything is sent. Otherwise the path would end at `roles/` and
    // no longer name a single role. The unchanged count proves that no request went out.
    const int before = int(service.requests().size());
    EXPECT_THROW(testing::await(roles->getRole(QString())), AppException);
    EXPECT_THROW(testing::await(roles->deleteRole(QString())), AppException);
    EXPECT_EQ(service.requests().size(), before);
}

TEST_F(RolesRepositoryTest, ARoleAnswerWithoutDataFails)
{
    // A 200 that claims success is not enough: with no data there is no role to return, so the
    // call throws instead of giving an empty one.
    service.on(QStringLiteral("GET"), QStringLiteral("roles/*"), FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}));
    EXPECT_THROW(testing::await(roles->getRole(QStringLiteral("r1"))), std::exception);
}

TEST_F(RolesRepositoryTest, PermissionSetsAreReplacedAndReadBack)
{
    const QJsonArray set{testing::permissionJson(hexId(1), QStringLiteral("order"), QStringLiteral("view"))};
    // The list sits under its own `data` key in the PUT answer, and is still found. The GET answer
    // is a text instead of a list, which reads as no permissions rather than as a failure.
    service.on(QStringLiteral("PUT"), QStringLiteral("roles/*/permissions"), FakeResponse::ok(QJsonObject{{QStringLiteral("data"), set}}));
    service.on(QStringLiteral("GET"), QStringLiteral("roles/*/permissions"), FakeResponse::ok(QStringLiteral("x")));
    // The id "x" is passed on as it is. The repository does not filter ids; the detail cubit does
    // that before it calls.
    const auto after = testing::await(roles->assignRolePermissions(QStringLiteral("r1"), {hexId(1), QStringLiteral("x")}));
    ASSERT_TRUE(after.has_value());
    ASSERT_EQ(after->size(), 1);
    EXPECT_EQ((*after)[0].permission, QStringLiteral("order.view"));
    EXPECT_EQ(service.requests().last().body, QByteArray(R"({"permission_ids":["000000000000000000000001","x"]})"));
    EXPECT_TRUE(testing::await(roles->getRolePermissions(QStringLiteral("r1"))).isEmpty());
}

TEST(PermissionCatalogReadTest, EveryShapeIsRead)
{
    const QJsonObject group{{QStringLiteral("module"), QStringLiteral("orders")},
                            {QStringLiteral("resource"), QStringLiteral("order")},
                            {QStringLiteral("permissions"), QJsonArray{QJsonObject{{QStringLiteral("_id"), QStringLiteral("abc")},
                                                                                   {QStringLiteral("permission"), QStringLiteral("order.export")}}}}};
    // The first two shapes are read as they stand: no id or module filling.
    for (const QJsonValue &data : {QJsonValue(QJsonArray{group}), QJsonValue(QJsonObject{{QStringLiteral("data"), QJsonArray{group}}})}) {
        const auto groups = role_wire::readCatalog(data);
        ASSERT_EQ(groups.size(), 1);
        // "abc" is kept although it could not be assigned, and the module stays empty although the
        // group around it names one. The third shape below treats both differently.
        EXPECT_EQ(groups[0].permissions[0].id, QStringLiteral("abc"));
        EXPECT_EQ(groups[0].permissions[0].module, QString());
    }
    // In this shape, module and resource come from the levels around a permission unless it names
    // its own, as "sales" does. An id that is not 24 hex digits, such as "abc", or a missing one
    // is replaced by the permission text. The number 7, the `refund` permissions that are an
    // object, and the module whose resources are a text add nothing, which leaves one group of
    // four.
    const QJsonObject third = parseObject(R"({"groups": [
        {"module": "orders", "resources": [
            {"resource": "order", "permissions": [
                {"_id": "abc", "permission": "order.export", "action": "export"},
                {"id": "65aa00000000000000000001", "permission": "order.view", "module": "sales"},
                {"_id": " 65aa00000000000000000002 ", "permission": "order.edit"},
                {"permission": "order.print"},
                7]},
            {"resource": "refund", "permissions": {"_id": "65aa00000000000000000003"}}]},
        {"module": "broken", "resources": "none"}]})");
    const auto groups = role_wire::readCatalog(third);
    ASSERT_EQ(groups.size(), 1);
    const QList<Permission> &p = groups[0].permissions;
    ASSERT_EQ(p.size(), 4);
    EXPECT_EQ(p[0].id, QStringLiteral("order.export"));
    EXPECT_EQ(p[0].module, QStringLiteral("orders"));
    EXPECT_EQ(p[0].resource, QStringLiteral("order"));
    EXPECT_EQ(p[1].id, QStringLiteral("65aa00000000000000000001"));
    EXPECT_EQ(p[1].module, QStringLiteral("sales"));
    // The spaces around the id are accepted but not removed here, so whoever sends it has to trim
    // it.
    EXPECT_EQ(p[2].id, QStringLiteral(" 65aa00000000000000000002 "));
    EXPECT_EQ(p[3].id, QStringLiteral("order.print"));
    EXPECT_TRUE(role_wire::readCatalog(QJsonValue(5)).isEmpty());
}

// The arguments are ordered for short calls, not in the field order of `Permission`: the code goes
// second and the resource fourth. The id stays empty.
Permission groupingPermission(const char *resource, const char *action, const char *module = "", const char *code = "")
{
    return Permission{QString(), QString::fromLatin1(code), QString::fromLatin1(module), QString::fromLatin1(resource),
                      QString::fromLatin1(action), std::nullopt};
}

QStringList groupingActions(const RolePermissionResourceGroup &group)
{
    QStringList out;
    for (const Permission &p : group.permissions)
        out.append(p.action);
    return out;
}

TEST(PermissionGroupingTest, GroupsByResourceAndOrdersByAction)
{
    // An empty `firstActions` means the order is not checked in that case. `firstModules` is
    // compared whenever there is a group, so leaving it empty states that the first group has no
    // modules.
    struct Case {
        const char *name;
        QList<Permission> input;
        QStringList resources;
        QStringList firstActions;
        QStringList firstModules;
    };
    // The action keeps its leading space in the result, and with it no longer ranks as a read
    // action, so it lands behind "delete".
    const QString sp = QStringLiteral(" read");
    // Resources are trimmed and lowered, so "Order", " order" and "ORDER " form one group. Modules
    // are folded the same way, blanks dropped, duplicates merged and the rest sorted: "Sales",
    // "sales " and "" leave only "sales". Actions follow a fixed rank, not the input order: "list"
    // comes in before "get" but goes out after it.
    const Case cases[] = {
        {"resource case and blanks",
         {groupingPermission("Order", "view"), groupingPermission(" order", "create"), groupingPermission("ORDER ", "patch")},
         {QStringLiteral("order")}, {QStringLiteral("view"), QStringLiteral("create"), QStringLiteral("patch")}, {}},
        {"action ranks",
         {groupingPermission("o", "export"), groupingPermission("o", "remove"), groupingPermission("o", "patch"),
          groupingPermission("o", "create"), groupingPermission("o", "view")},
         {QStringLiteral("o")},
         {QStringLiteral("view"), QStringLiteral("create"), QStringLiteral("patch"), QStringLiteral("remove"), QStringLiteral("export")},
         {}},
        {"get before list, blank read last",
         {groupingPermission("o", " read"), groupingPermission("o", "delete"), groupingPermission("o", "list"),
          groupingPermission("o", "get")},
         {QStringLiteral("o")}, {QStringLiteral("get"), QStringLiteral("list"), QStringLiteral("delete"), sp}, {}},
        {"modules folded",
         {groupingPermission("o", "view", "Sales"), groupingPermission("o", "create", "sales "), groupingPermission("o", "patch", "")},
         {QStringLiteral("o")}, {}, {QStringLiteral("sales")}},
        {"modules sorted",
         {groupingPermission("o", "view", "pos"), groupingPermission("o", "create", "Inventory")},
         {QStringLiteral("o")}, {}, {QStringLiteral("inventory"), QStringLiteral("pos")}},
        {"empty resource first",
         {groupingPermission("stock", "view"), groupingPermission("", "view"), groupingPermission("brand", "view")},
         {QString(), QStringLiteral("brand"), QStringLiteral("stock")}, {}, {}},
        {"empty input", {}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto groups = RoleDetailCubit::buildPermissionGroups(c.input);
        QStringList resources;
        for (const auto &g : groups)
            resources.append(g.resource);
        EXPECT_EQ(resources, c.resources);
        // `value(0)` gives an empty group when there is none, so a missing group fails the
        // comparison instead of reading past the end.
        if (!c.firstActions.isEmpty())
            EXPECT_EQ(groupingActions(groups.value(0)), c.firstActions);
        if (!groups.isEmpty())
            EXPECT_EQ(groups[0].modules, c.firstModules);
    }
}

TEST(PermissionGroupingTest, TheCatalogCopyMergesGroupsOfOneResource)
{
    // The two product groups are separated by brand, so merging has to work across the whole list
    // and not just between neighbours. Sorted by resource, brand comes first and product is at
    // index 1.
    const QList<PermissionGroup> catalogGroups{
        PermissionGroup{{groupingPermission("product", "view", "catalogue", "product.view")}},
        PermissionGroup{{groupingPermission("brand", "view")}},
        PermissionGroup{{groupingPermission("product", "create", "catalogue", "product.create")}}};
    const auto groups = PermissionCatalogCubit::buildResourceGroups(catalogGroups);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[1].resource, QStringLiteral("product"));
    EXPECT_EQ(groups[1].permissions.size(), 2);
    // A catalog group without permissions has no resource to file under, so it disappears.
    EXPECT_TRUE(PermissionCatalogCubit::buildResourceGroups({PermissionGroup{}}).isEmpty());
}

TEST(PermissionGroupingTest, AssignableIds)
{
    // An assignable id is exactly 24 hex digits of either case once the spaces around it are
    // trimmed. The refused ones have 23 digits, 25 digits, or a "g" in last place.
    const std::pair<const char *, bool> cases[] = {
        {"65aa00000000000000000001", true}, {"65AAFF0000000000000000BC", true}, {"  65aa00000000000000000001 ", true},
        {"order.view", false},              {"65aa0000000000000000001", false}, {"65aa000000000000000000001", false},
        {"65aa0000000000000000000g", false}, {"", false},
    };
    for (const auto &[id, assignable] : cases)
        EXPECT_EQ(permission_groups::isAssignableId(QString::fromLatin1(id)), assignable) << id;
    // Only the first letter is raised; the underscore stays and the second word keeps its case.
    EXPECT_EQ(permission_groups::groupTitle(QStringLiteral("stock_transfer")), QStringLiteral("Stock_transfer"));
    EXPECT_EQ(permission_groups::groupTitle(QString()), QString());
}

} // namespace
} // namespace zv
