#include "store_admin_fixture.h"

#include "core/errors/app_exception.h"
#include "stand_in_accounts.h"
#include "stand_in_routes.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace zv::store_admin {
namespace {

// The stand-in's stores, accounts, roles and platform catalog as an administrator sees them.
class StoreAdminStandInTest : public testing::StoreAdminServiceFixture {
protected:
    void SetUp() override
    {
        // The routes are in place before the fixture's own set-up runs, so nothing it does can
        // meet a service without them.
        standin::installRoutes(service);
        StoreAdminServiceFixture::SetUp();
    }
    void signIn(const char *type)
    {
        const QJsonObject user{{QStringLiteral("_id"), QStringLiteral("67b000000000000000000002")},
                               {QStringLiteral("user_name"), QLatin1String(type)},
                               {QStringLiteral("first_name"), QStringLiteral("Sophea")},
                               {QStringLiteral("last_name"), QStringLiteral("Chan")},
                               {QStringLiteral("user_type"), QLatin1String(type)}};
        const QString token = QStringLiteral("store-admin-") + QLatin1String(type);
        standin::recordIssuedToken(token, QLatin1String(type), user);
        signInAs(token, user);
    }
    AdminStore storeNamed(const QString &name)
    {
        // The name is used as a search, which may match more than one store, so the loop below
        // takes the exact name. Only the first page is looked at.
        const AdminStorePage page = testing::await(repo->getStores(1, name));
        for (const AdminStore &store : page.stores)
            if (store.name == name)
                return store;
        // A function that returns a value cannot use ASSERT, so the miss is recorded as a failure
        // and the caller goes on with a default store.
        ADD_FAILURE() << "no store " << name.toStdString();
        return {};
    }
};

TEST_F(StoreAdminStandInTest, StoreTokensAreRefusedEverywhere)
{
    signIn("store");
    EXPECT_THROW(testing::await(repo->getStores(1, std::nullopt)), AppException);
    EXPECT_THROW(testing::await(repo->getPermissionCatalog()), AppException);
    EXPECT_THROW(testing::await(repo->getStoreRoles(QStringLiteral("65a000000000000000000001"))), AppException);
    EXPECT_THROW(testing::await(repo->searchUsers(std::nullopt)), AppException);
}

TEST_F(StoreAdminStandInTest, TheStoreListPagesFiltersAndKeepsAStatusChange)
{
    signIn("admin");
    const AdminStorePage first = testing::await(repo->getStores(1, std::nullopt));
    // A page holds 20 stores while total counts beyond the page, hence the two different numbers.
    EXPECT_EQ(first.stores.size(), 20);
    EXPECT_GE(first.total, 40);
    EXPECT_TRUE(first.stores[0].logo && first.stores[0].logo->startsWith(QLatin1String("http://127.0.0.1")));
    EXPECT_TRUE(first.stores[0].contactEmail);
    const AdminStore sokha = storeNamed(QStringLiteral("ហាងសុខា"));
    EXPECT_EQ(sokha.kycStatus, QStringLiteral("verified"));
    testing::await(repo->updateStoreStatus(sokha.id, StoreStatus::suspended));
    for (const AdminStore &store : testing::await(repo->getStores(1, std::nullopt, StoreStatus::active)).stores)
        EXPECT_NE(store.id, sokha.id);
    // Looked up again without a status filter, which still finds the store now that it is
    // suspended.
    EXPECT_EQ(storeNamed(QStringLiteral("ហាងសុខា")).status, u"suspended");
}

TEST_F(StoreAdminStandInTest, RolesAndPermissionsOfAStoreFollowTheChanges)
{
    signIn("admin");
    const AdminStore store = storeNamed(QStringLiteral("ហាងសុខា"));
    const AdminStoreRolePage roles = testing::await(repo->getStoreRoles(store.id));
    ASSERT_GE(roles.roles.size(), 2);
    EXPECT_TRUE(roles.roles[0].isProvisionedAdmin);
    EXPECT_EQ(testing::await(repo->getStoreAccessMeta(store.id)).roles.size(), roles.roles.size());
    // A store without roles answers with an empty page and not with an error.
    EXPECT_TRUE(testing::await(repo->getStoreRoles(storeNamed(QStringLiteral("Kep Crab Market · ក្តាម")).id)).roles.isEmpty());

    const QList<StorePermissionItem> catalog = testing::await(repo->getPermissionCatalog());
    EXPECT_GE(catalog.size(), 55);
    // Splits the catalog by id: those that isAssignablePermissionId accepts are kept for the grant
    // below, and the rest are only counted.
    QStringList assignable;
    int fixed = 0;
    for (const StorePermissionItem &p : catalog) {
        EXPECT_FALSE(p.module.isEmpty()) << p.permission.toStdString();
        if (isAssignablePermissionId(p.id))
            assignable.append(p.id);
        else
            ++fixed;
    }
    EXPECT_GE(fixed, 3);

    const AdminStoreRole created = testing::await(repo->createStoreRole(store.id, QStringLiteral("Night shift · វេនយប់")));
    EXPECT_FALSE(created.code.isEmpty());
    // The first three assignable ids are granted, and the count must then be 3 both in the role's
    // permission list and in the role's own permissionCount.
    testing::await(repo->setRolePermissions(store.id, created.id, assignable.mid(0, 3)));
    EXPECT_EQ(testing::await(repo->getStoreRolePermissions(store.id, created.id)).size(), 3);
    EXPECT_EQ(testing::await(repo->getStoreRole(store.id, created.id)).permissionCount, 3);
    // roles[0] is the provisioned admin role checked above, and it cannot be deleted. The role
    // created here can, and reading it afterwards throws.
    EXPECT_THROW(testing::await(repo->deleteStoreRole(store.id, roles.roles[0].id)), AppException);
    testing::await(repo->deleteStoreRole(store.id, created.id));
    EXPECT_THROW(testing::await(repo->getStoreRole(store.id, created.id)), AppException);
}

TEST_F(StoreAdminStandInTest, AssignmentsAndStaffChangeAndNoPasswordComesBack)
{
    signIn("admin");
    const AdminStore store = storeNamed(QStringLiteral("ហាងសុខា"));
    const StoreUsersPage before = testing::await(repo->getStoreUsers(store.id));
    EXPECT_EQ(before.users.size(), 20);
    EXPECT_GT(before.total, 20);
    const PlatformUsersPage accounts = testing::await(repo->searchUsers(std::nullopt));
    EXPECT_EQ(accounts.total, 30);
    const PlatformUsersPage found = testing::await(repo->searchUsers(QStringLiteral("សុវណ្ណ")));
    ASSERT_EQ(found.users.size(), 1);
    const QList<AdminStoreRole> roles = testing::await(repo->getStoreRoles(store.id)).roles;
    // Takes the account's id from the search. roles[1] is used because the first role of this
    // store is the provisioned admin.
    testing::await(repo->assignUser(store.id, found.users[0].id, QStringLiteral("manager"), roles[1].id));
    const StoreUsersPage after = testing::await(repo->getStoreUsers(store.id));
    EXPECT_EQ(after.total, before.total + 1);
    // The new assignment is expected at the head of the list, so index 0 is the row just made.
    EXPECT_EQ(after.users[0].accessLevel, u"manager");
    EXPECT_EQ(after.users[0].roleId, roles[1].id);
    // Removal takes the id of the listed assignment row, not the id of the account that was
    // assigned above.
    testing::await(repo->removeUserStore(after.users[0].id));
    EXPECT_EQ(testing::await(repo->getStoreUsers(store.id)).total, before.total);

    const StoreStaffUser made = testing::await(repo->createStoreStaffUser(
        store.id, {QStringLiteral("vanna@zv.local"), QStringLiteral("វណ្ណា"), QStringLiteral("Lim"), QStringLiteral("Secret-Pass-1"),
                   std::nullopt, roles[1].id, QStringLiteral("vanna")}));
    EXPECT_EQ(made.roleId, roles[1].id);
    const StoreStaffPage staff = testing::await(repo->getStoreStaffUsers(store.id));
    EXPECT_EQ(staff.users[0].name, u"វណ្ណា Lim");
    testing::await(repo->changeStaffUserRole(store.id, made.id, roles[0].id));
    EXPECT_EQ(testing::await(repo->getStoreStaffUsers(store.id)).users[0].roleId, roles[0].id);
    // What went out held the password; nothing that came back does.
    const auto listed = testing::await(client->get(QStringLiteral("super-admin/stores/") + store.id + QStringLiteral("/staff-users")));
    const QByteArray text = QJsonDocument(listed.data->toArray()).toJson();
    // Finding the new address shows that the text really holds the new user, which gives the two
    // absence checks below their meaning.
    EXPECT_TRUE(text.contains("vanna@zv.local"));
    EXPECT_FALSE(text.contains("Secret-Pass-1"));
    EXPECT_FALSE(text.contains("\"password\""));
}

} // namespace
} // namespace zv::store_admin
