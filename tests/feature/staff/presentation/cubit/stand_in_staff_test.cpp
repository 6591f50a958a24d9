#include "../../staff_fixture.h"

#include "core/errors/app_exception.h"
#include "feature/staff/presentation/cubit/store_user_detail_cubit.h"
#include "stand_in_routes.h"

#include <QSet>

namespace zv {
namespace {

// The stand-in's seeded staff, read and changed through the real repository.
class StandInStaffTest : public testing::StaffServiceFixture {
protected:
    void SetUp() override
    {
        // The base builds `users` over the client; the routes must be in place before a test body
        // sends its first request.
        StaffServiceFixture::SetUp();
        standin::installRoutes(service);
    }
    QList<StoreUser> everyone(std::optional<QString> status = std::nullopt)
    {
        QList<StoreUser> out;
        // Pages count from 1 and a short page ends the reading, so a full last page costs one more
        // read. The bound stops the loop after nine pages even if the service keeps filling them.
        for (int page = 1; page < 10; ++page) {
            const QList<StoreUser> rows = testing::await(users->getStoreUsers(page, std::nullopt, status));
            out.append(rows);
            if (rows.size() < StoreUsersRepository::pageSize)
                break;
        }
        return out;
    }
};

TEST_F(StandInStaffTest, TheSeedHasEveryStatusKhmerAndLatinNamesPicturesAndRoles)
{
    const QList<StoreUser> staff = everyone();
    EXPECT_EQ(staff.size(), 45);
    QSet<int> statuses;
    int khmer = 0, pictures = 0, mustChange = 0, withRole = 0;
    for (const StoreUser &u : staff) {
        statuses.insert(int(u.status));
        // The empty check comes first because at(0) needs a character. U+1780 to U+17FF is the
        // Khmer block, and the bool adds 1 or 0.
        khmer += !u.firstName.isEmpty() && u.firstName.at(0).unicode() >= 0x1780 && u.firstName.at(0).unicode() <= 0x17FF;
        pictures += u.avatarUrl.has_value();
        mustChange += u.mustChangePassword.value_or(false) && u.status == StoreUserStatus::active;
        withRole += u.role.has_value();
    }
    EXPECT_EQ(statuses.size(), 4);
    EXPECT_GT(khmer, 10);
    EXPECT_GT(pictures, 3);
    EXPECT_GE(mustChange, 1);
    EXPECT_GT(withRole, 30);
    // The service's filter is held against a count over the unfiltered list, so no fixed number of
    // suspended accounts is needed.
    EXPECT_EQ(everyone(QStringLiteral("suspended")).size(),
              std::count_if(staff.cbegin(), staff.cend(), [](const StoreUser &u) { return u.status == StoreUserStatus::suspended; }));
    // The signed-in user's own roles keep their route.
    EXPECT_FALSE(testing::await(users->getRolePermissionCatalog()).roles.isEmpty());
}

TEST_F(StandInStaffTest, EveryWriteShowsOnTheNextRead)
{
    const StoreUser first = everyone().first();
    auto roles = std::make_shared<RolesRepositoryImpl>(client);
    StoreUserDetailCubit cubit(users, roles);
    testing::await(cubit.load(first.id));
    ASSERT_TRUE(cubit.data());
    ASSERT_FALSE(cubit.data()->availableRoles.isEmpty());
    const QString role = cubit.data()->availableRoles.last().id;
    testing::await(cubit.grantRoles(first.id, {role}));
    testing::await(cubit.updateUser(first.id, QStringLiteral("ស្រីនាង"), QStringLiteral("Kim"), QStringLiteral("012 999 111")));
    testing::await(cubit.changeStatus(first.id, QStringLiteral("suspended"), QStringLiteral("Holiday")));
    // This looks at the state after the last write; the grant and the new name are checked by the
    // reads below.
    ASSERT_TRUE(std::holds_alternative<StoreUserDetailActionSuccess>(cubit.current()));

    const StoreUserDetail again = testing::await(users->getStoreUserDetail(first.id));
    EXPECT_EQ(again.user.fullName(), QStringLiteral("ស្រីនាង Kim"));
    EXPECT_EQ(again.user.phoneNumber, QStringLiteral("012 999 111"));
    EXPECT_EQ(again.user.status, StoreUserStatus::suspended);
    bool holds = false;
    for (const StoreUserRole &r : testing::await(users->getStoreUserRoles(first.id)))
        holds = holds || r.id == role;
    EXPECT_TRUE(holds);

    testing::await(cubit.deleteUser(first.id));
    EXPECT_THROW(testing::await(users->getStoreUserDetail(first.id)), NotFoundException);
    // One deletion from the 45 seeded accounts leaves 44.
    EXPECT_EQ(everyone().size(), 44);
}

} // namespace
} // namespace zv
