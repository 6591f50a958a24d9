/*
 * Collects the store's roles for a choice list by walking the pages of the roles repository, and
 * merges such a list with roles known from elsewhere. Both work without shared state and keep the
 * order in which roles first appear.
 */
#include "feature/staff/domain/staff_role_gathering.h"

#include "feature/permission/domain/repositories/roles_repository.h"

#include <QHash>

namespace zv {

namespace {
// Fifty full pages of 200 make 10,000 roles, the most one load asks for.
constexpr int kStaffRolePageLimit = 200;
constexpr int kStaffRoleMaxPages = 50;
} // namespace

QCoro::Task<QList<StoreRoleWithPermissions>> loadAllRolesForDropdown(std::shared_ptr<RolesRepository> repository)
{
    QList<Role> collected;
    for (int page = 1; page <= kStaffRoleMaxPages; ++page) {
        RoleListQuery query;
        query.page = page;
        query.limit = kStaffRolePageLimit;
        const RoleListPage answer = co_await repository->listRoles(query);
        collected.append(answer.data);
        // A total below 1 is not taken as an end. With a total of 450, pages of 200, 200 and 50
        // stop the loop after the third.
        if (answer.total >= 1 && collected.size() >= answer.total)
            break;
        if (answer.data.isEmpty())
            break;
    }
    QList<StoreRoleWithPermissions> out;
    out.reserve(collected.size());
    for (const Role &role : collected)
        out.append(storeRoleFromRole(role));
    co_return out;
}

QList<StoreRoleWithPermissions> mergeStaffRoles(const QList<StoreRoleWithPermissions> &gathered,
                                                const QList<StoreRoleWithPermissions> &given)
{
    QList<StoreRoleWithPermissions> out;
    // Maps a role id to its index in `out`, which only grows, so stored indexes stay right.
    // Gathered A, B with given B, C yields A, the given B, C.
    QHash<QString, qsizetype> at;
    auto put = [&](const StoreRoleWithPermissions &role) {
        const auto it = at.constFind(role.id);
        if (it != at.cend()) {
            out[*it] = role;
            return;
        }
        at.insert(role.id, out.size());
        out.append(role);
    };
    for (const StoreRoleWithPermissions &role : gathered)
        put(role);
    for (const StoreRoleWithPermissions &role : given)
        put(role);
    return out;
}

} // namespace zv
