/*
 * Checks how JSON texts become store administration records and how permissions are flattened and
 * grouped. The record tests feed small texts to the fromJson readers and look at defaults,
 * fall-backs and fields that refuse the wrong kind. The catalog tests pass differently wrapped
 * lists through one parser and expect flat items in order. The last test groups items made by hand
 * through two cubits and expects the same result from both, so a change to the grouping in one has
 * to hold in the other.
 */
#include "core/utils/json_read.h"
#include "feature/permission/domain/permission_grouping.h"
#include "feature/store_management/data/models/store_admin_models.h"
#include "feature/permission/presentation/bloc/permission_catalog_cubit.h"
#include "feature/permission/presentation/bloc/role_detail_cubit.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv::store_admin {
namespace {

// A text that does not parse, or is not an object, gives an empty object. A slip in a test's text
// would therefore show up as default values, not as a parse error.
QJsonObject storeAdminJson(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The text is wrapped in brackets and the first element taken out again, because a document holds
// an object or array at its top. This way a bare "x" can be read as well.
QJsonValue storeAdminValue(const char *text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    return doc.array().at(0);
}

TEST(StoreAdminRecordsTest, RecordsFillTheirDefaultsAndFallBacks)
{
    // With no contact_email the plain email steps in, the numbers 855 and 12 are read as text, and
    // a missing status counts as active.
    const AdminStore bare = AdminStore::fromJson(storeAdminJson(R"({"_id":"s1","email":"a@zv.local","phone":855,"code":12})"));
    EXPECT_EQ(bare.status, u"active");
    EXPECT_EQ(bare.contactEmail, QStringLiteral("a@zv.local"));
    EXPECT_EQ(bare.phone, QStringLiteral("855"));
    EXPECT_EQ(bare.code, u"12");
    EXPECT_FALSE(bare.createdAt);
    const AdminStore full = AdminStore::fromJson(storeAdminJson(
        R"({"contact_email":"c@zv.local","email":"e@zv.local","created_at":"2025-03-01T10:00:00Z","kyc_status":"verified"})"));
    // Both addresses are present here, and contact_email goes before email.
    EXPECT_EQ(full.contactEmail, QStringLiteral("c@zv.local"));
    EXPECT_EQ(full.createdAt, QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(full.kycStatus, QStringLiteral("verified"));
    // A date that cannot be read leaves the field empty and does not throw.
    EXPECT_FALSE(AdminStore::fromJson(storeAdminJson(R"({"created_at":"yesterday"})")).createdAt);

    struct NameCase {
        const char *json;
        const char *name;
        bool email;
    };
    // The name comes from first and last name, then user_name, then email, and at last "Unknown".
    // A user that is not an object counts as missing. Blanks are trimmed at the ends of the joined
    // name only: " Sokha " and "Chan" give "Sokha  Chan", with two blanks inside.
    const NameCase assignments[] = {
        {R"({"_id":"a1"})", "Unknown", false},
        {R"({"_id":"a1","user":"x"})", "Unknown", false},
        {R"({"user":{"last_name":"Chan"}})", "Chan", false},
        {R"({"user":{"first_name":" Sokha ","last_name":"Chan"}})", "Sokha  Chan", false},
        {R"({"user":{"first_name":"","user_name":"sokha","email":"s@zv.local"}})", "sokha", true},
        {R"({"user":{"email":"s@zv.local"}})", "s@zv.local", true},
    };
    for (const NameCase &c : assignments) {
        SCOPED_TRACE(c.json);
        const AdminStoreUser user = AdminStoreUser::fromJson(storeAdminJson(c.json));
        EXPECT_EQ(user.name, QString::fromUtf8(c.name));
        EXPECT_EQ(user.email.has_value(), c.email);
        EXPECT_EQ(user.accessLevel, u"staff");
        EXPECT_EQ(user.status, u"active");
    }

    // The role object is there but has no id, so role_id fills in with r9. In the next record the
    // role brings its own r1, which goes before r9. A missing user id reads as empty text.
    const StoreStaffUser noId = StoreStaffUser::fromJson(storeAdminJson(R"({"first_name":"Dara","role":{},"role_id":"r9"})"));
    EXPECT_EQ(noId.id, u"");
    EXPECT_EQ(noId.name, u"Dara");
    EXPECT_EQ(noId.roleId, QStringLiteral("r9"));
    EXPECT_EQ(StoreStaffUser::fromJson(storeAdminJson(R"({"id":"x","role":{"_id":"r1"},"role_id":"r9"})")).roleId,
              QStringLiteral("r1"));
    EXPECT_EQ(StoreStaffUser::fromJson(storeAdminJson(R"({"id":"x"})")).id, u"x");

    const AdminPlatformUser account = AdminPlatformUser::fromJson(storeAdminJson(R"({"_id":"u1","user_name":"dara"})"));
    EXPECT_EQ(account.displayName, u"dara");
    EXPECT_EQ(AdminPlatformUser::fromJson(storeAdminJson(R"({"email":"d@zv.local"})")).displayName, u"d@zv.local");
}

TEST(StoreAdminRecordsTest, RolesReadStrictlyWhereTheKindMatters)
{
    // When both keys are present, id goes before _id. The count 3.7 is cut to 3, not rounded to 4.
    const AdminStoreRole both = AdminStoreRole::fromJson(storeAdminJson(R"({"id":"i","_id":"u","permission_count":3.7})"));
    EXPECT_EQ(both.id, u"i");
    EXPECT_EQ(both.permissionCount, 3);
    EXPECT_EQ(both.status, u"active");
    EXPECT_FALSE(both.isProvisionedAdmin);
    EXPECT_EQ(AdminStoreRole::fromJson(storeAdminJson(R"({"_id":"u"})")).id, u"u");
    EXPECT_TRUE(AdminStoreRole::fromJson(storeAdminJson(R"({"is_provisioned_admin":true})")).isProvisionedAdmin);
    // A number in quotes is refused here, unlike phone and code of a store, which turn a number
    // into text. A quoted true is refused in the same way.
    EXPECT_THROW(AdminStoreRole::fromJson(storeAdminJson(R"({"permission_count":"3"})")), json::JsonReadError);
    EXPECT_THROW(AdminStoreRole::fromJson(storeAdminJson(R"({"is_provisioned_admin":"true"})")), json::JsonReadError);
    EXPECT_EQ(AdminStoreRole::fromJson(storeAdminJson(R"({"name":"sales"})")).initial(), u"S");
    EXPECT_EQ(AdminStoreRole{}.initial(), u"?");
    // The role's own check ignores case, but storeStatusFromText below does not: "SUSPENDED" is
    // not recognised there and falls back to active.
    EXPECT_TRUE(AdminStoreRole::fromJson(storeAdminJson(R"({"status":"ACTIVE"})")).isActive());

    // Entries that are not objects are skipped without an error, so 5 and "x" vanish and r1
    // remains.
    const QList<AdminStoreRole> roles =
        parseList<AdminStoreRole>(storeAdminValue(R"([5, "x", {"_id":"r1"}])"), &AdminStoreRole::fromJson);
    ASSERT_EQ(roles.size(), 1);
    EXPECT_EQ(roles[0].id, u"r1");
    // A single object in place of the list gives no roles; it is not taken as a list of one.
    EXPECT_TRUE(StoreAccessMeta::fromJson(storeAdminJson(R"({"roles":{"_id":"r1"}})")).roles.isEmpty());
    EXPECT_EQ(StoreAccessMeta::fromJson(storeAdminJson(R"({"roles":[{"_id":"r1"},7]})")).roles.size(), 1);
    EXPECT_EQ(storeStatusFromText(QStringLiteral("SUSPENDED")), StoreStatus::active);
    EXPECT_EQ(storeStatusFromText(QStringLiteral("suspended")), StoreStatus::suspended);
}

TEST(StoreAdminCatalogTest, EveryShapeOfTheCatalogReadsToItsPermissions)
{
    const char *hex = "65f000000000000000000001";
    // ids and modules run side by side, one entry per item, so the order of the items is checked
    // as well.
    struct Case {
        const char *json;
        QStringList ids;
        QStringList modules;
    };
    const QString hexId = QString::fromLatin1(hex);
    // In the grouped shapes an item takes the module of its group unless it names one, as "danger"
    // does. There the id "42" gives way to product.export, while the long id stays; an item with
    // no id also takes its permission name. Stray values, a resource without permissions and a
    // group without resources add nothing.
    const Case cases[] = {
        {R"([{"_id":"p1","module":"m"}, 3])", {QStringLiteral("p1")}, {QStringLiteral("m")}},
        // A plain list under the key: no adding rule, so "42" stays the id.
        {R"({"permission_catalog":[{"_id":"42","permission":"product.export"}]})", {QStringLiteral("42")}, {QString()}},
        {R"({"permission_catalog":{"groups":[{"module":"catalog","resources":[{"resource":"product","permissions":[
             {"_id":"65f000000000000000000001","action":"view"},
             {"_id":"42","permission":"product.export"},
             {"permission":"product.delete","module":"danger"},
             7]}, {"resource":"brand"}]}, {"module":"nothing"}, "x"]}})",
         {hexId, QStringLiteral("product.export"), QStringLiteral("product.delete")},
         {QStringLiteral("catalog"), QStringLiteral("catalog"), QStringLiteral("danger")}},
        {R"({"groups":[{"module":"pos","resources":[{"resource":"sale","permissions":[{"id":"i1","permission":"sale.view"}]}]}]})",
         {QStringLiteral("i1")}, {QStringLiteral("pos")}},
        {R"({"data":[{"_id":"d1"}]})", {QStringLiteral("d1")}, {QString()}},
        {R"({"permissions":{"groups":[{"module":"m","resources":[{"resource":"r","permissions":[{"permission":"r.x"}]}]}]}})",
         {QStringLiteral("r.x")}, {QStringLiteral("m")}},
        {R"("x")", {}, {}},
        {R"({"other":[]})", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const QList<StorePermissionItem> items = parseStorePermissionCatalog(storeAdminValue(c.json));
        QStringList ids;
        QStringList modules;
        for (const StorePermissionItem &p : items) {
            ids.append(p.id);
            modules.append(p.module);
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(modules, c.modules);
    }
    const QList<StorePermissionItem> grouped = parseStorePermissionCatalog(storeAdminValue(
        R"({"groups":[{"module":"catalog","resources":[{"resource":"product","permissions":[{"_id":"42","permission":"product.export","resource":"own"}]}]}]})"));
    ASSERT_EQ(grouped.size(), 1);
    // The item's own resource "own" wins over the "product" that encloses it.
    EXPECT_EQ(grouped[0].resource, u"own");
    // The id 42 was replaced by the permission name, and such an id cannot be assigned. The long
    // form can, even with blanks around it.
    EXPECT_FALSE(isAssignablePermissionId(grouped[0].id));
    EXPECT_TRUE(isAssignablePermissionId(QStringLiteral(" 65f000000000000000000001 ")));

    // A role's permissions may come under data or as a bare list; an object with neither gives an
    // empty list.
    EXPECT_EQ(parseRolePermissions(storeAdminValue(R"({"data":[{"_id":"a"},{"_id":"b"}]})")).size(), 2);
    EXPECT_TRUE(parseRolePermissions(storeAdminValue(R"({})")).isEmpty());
    EXPECT_EQ(parseRolePermissions(storeAdminValue(R"([{"_id":"a"}])")).size(), 1);
}

TEST(StoreAdminCatalogTest, GroupingOrdersActionsAndFoldsResourceSpellings)
{
    // The values go in by position, so reordering the record's fields would misplace them.
    // "Product" and "Delete" give the permission name Product.Delete.
    auto item = [](const char *resource, const char *action, const char *module = "catalog") {
        return StorePermissionItem{QString::fromLatin1(action), QString::fromLatin1(resource) + u'.' + QString::fromLatin1(action),
                                   QString::fromLatin1(module), QString::fromLatin1(resource), QString::fromLatin1(action)};
    };
    // "Product", "product " and "product" differ only in case and blanks and must end in one
    // group. The item with an empty resource gets a group of its own, which sorts first, hence two
    // groups from five items.
    const QList<StorePermissionItem> items{item("Product", "Delete"), item("product ", "view", "Shop"),
                                           item("product", "create"), item("Product", "approve"), item("", "view")};
    const QList<AdminRolePermissionResourceGroup> groups = RoleDetailCubit::buildPermissionGroups(items);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].resource, u"");
    EXPECT_EQ(groups[1].resource, u"product");
    EXPECT_EQ(permission_groups::groupTitle(groups[1].resource), u"Product");
    QStringList actions;
    for (const StorePermissionItem &p : groups[1].permissions)
        actions.append(p.action);
    // The items come in as Delete, view, create, approve. The known actions take their fixed order
    // whatever their case, and approve follows them, though it would lead in an alphabetical
    // order. The spelling "Delete" is kept.
    EXPECT_EQ(actions, (QStringList{QStringLiteral("view"), QStringLiteral("create"), QStringLiteral("Delete"), QStringLiteral("approve")}));
    // Module names are lowered and repeats dropped: the four items of this group name catalog
    // three times and Shop once.
    EXPECT_EQ(groups[1].modules, (QStringList{QStringLiteral("catalog"), QStringLiteral("shop")}));

    // The same items go through the catalog's grouping, which has to give the same permissions in
    // the same order.
    const QList<AdminPermissionResourceGroup> catalog = PermissionCatalogCubit::buildResourceGroups({PermissionGroup{items}});
    ASSERT_EQ(catalog.size(), 2);
    EXPECT_EQ(catalog[1].permissions, groups[1].permissions);
    EXPECT_TRUE(PermissionCatalogCubit::buildResourceGroups({}).isEmpty());
}

} // namespace
} // namespace zv::store_admin
