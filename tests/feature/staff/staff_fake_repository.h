/*
 * Stands in for the staff and role services with data held in memory, so code above the
 * repositories can be tested without a client. A staff call goes through step(), which records it,
 * may wait on a gate and may throw, before the call builds its answer or changes the stored roles.
 * A test sets the public fields first, starts the call, and then lets held calls go with release()
 * or releaseList(). The role fake cuts pages out of a plain total and can fail one of them.
 */
#pragma once

#include "feature/permission/domain/repositories/roles_repository.h"
#include "feature/staff/domain/repositories/store_users_repository.h"

#include <QCoro/QCoroSignal>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

namespace zv::testing {

// Names follow from the number: 101 gives id u101, first name Staff101 and user name staff101. An
// empty `first` takes the numbered name, while an empty `last` stays empty.
inline StoreUser fakeStaffUser(int n, const QString &first = {}, const QString &last = {})
{
    StoreUser u;
    u.id = QStringLiteral("u%1").arg(n);
    u.firstName = first.isEmpty() ? QStringLiteral("Staff%1").arg(n) : first;
    u.lastName = last;
    u.userName = QStringLiteral("staff%1").arg(n);
    u.status = StoreUserStatus::active;
    u.createdAt = QDateTime(QDate(2025, 3, 5), QTime(10, 0));
    return u;
}

// Staff in memory. Every call is written down as "name:arg|arg"; an operation named in
// `failing` throws; with `hold` set, an operation named there waits until release(). `passed`
// counts the calls that got past the hold.
class FakeStaffRepository final : public StoreUsersRepository {
public:
    QStringList calls;
    QSet<QString> failing;
    QSet<QString> hold;
    QList<int> pageRows{20};     // rows of each list answer in turn; the last repeats
    std::function<void(StoreUser &)> shapeListed; // changes each listed account, when set
    StoreUserDetail detail;      // what a read of the account answers
    QList<StoreUserPermission> direct;
    QList<StoreUserRole> roles;
    QList<StoreRoleWithPermissions> catalogRoles;
    std::shared_ptr<QObject> gate = std::make_shared<QObject>();
    int passed = 0;
    // With `holdEachList` set, each list call waits for releaseList(its index among the list
    // calls), and its accounts are numbered by that index (index * 100 + row).
    bool holdEachList = false;
    QList<std::shared_ptr<QObject>> listGates;

    // Qt emits objectNameChanged only when the name differs, so the name grows by one character at
    // each release: x, then xx. Every call waiting on the gate at that moment goes on.
    void release() { gate->setObjectName(gate->objectName() + u'x'); }
    // The name is fixed, so a gate opens once. The index must belong to a call that has already
    // reached its gate, since at() needs an existing entry.
    void releaseList(int index) { listGates.at(index)->setObjectName(QStringLiteral("go")); }
    // Compares the whole part before the first colon, so counting "roles" leaves out "grantRoles"
    // and "revokeRoles".
    int count(const QString &name) const
    {
        int n = 0;
        for (const QString &c : calls)
            if (c.section(u':', 0, 0) == name)
                ++n;
        return n;
    }

    QCoro::Task<QList<StoreUser>> getStoreUsers(int page, std::optional<QString> search, std::optional<QString> status) override
    {
        // Taken before step() adds this call, so the first list call gets 0. It also stays fixed
        // while the call waits and others come in.
        const int n = count(QStringLiteral("list"));
        co_await step(QStringLiteral("list"), {QString::number(page), search.value_or(QString()), status.value_or(QString())});
        if (holdEachList) {
            // The local pointer keeps this call's gate alive and in reach while later calls append
            // to listGates.
            std::shared_ptr<QObject> own = listGates.emplace_back(std::make_shared<QObject>());
            co_await qCoro(own.get(), &QObject::objectNameChanged);
        }
        // With pageRows {20, 5} the first call answers 20 rows and the later ones 5. last() is
        // evaluated on every call, so pageRows must not be empty.
        const int rows = pageRows.value(n, pageRows.last());
        QList<StoreUser> out;
        for (int i = 0; i < rows; ++i) {
            // Without holdEachList, page 2 gives u200, u201 and so on; with it, the second call
            // gives u100 onwards whatever page it asked for. Ids stay distinct between pages up to
            // 100 rows.
            out.append(fakeStaffUser((holdEachList ? n : page) * 100 + i));
            if (shapeListed)
                shapeListed(out.last());
        }
        co_return out;
    }
    QCoro::Task<StoreUser> createStoreUser(StoreUserCreateInput input) override
    {
        co_await step(QStringLiteral("create"), {input.email, input.firstName, input.lastName, input.password,
                                                 input.phone.value_or(QStringLiteral("<none>")), input.roleId, input.userName,
                                                 input.mustChangePassword ? QStringLiteral("1") : QStringLiteral("0")});
        co_return fakeStaffUser(9, input.firstName, input.lastName);
    }
    QCoro::Task<StoreUserDetail> getStoreUserDetail(QString id) override
    {
        co_await step(QStringLiteral("detail"), {id});
        auto copy = detail; // co_return of a member would move it out
        co_return copy;
    }
    QCoro::Task<StoreUser> updateStoreUser(QString id, StoreUserUpdateInput input) override
    {
        co_await step(QStringLiteral("update"), {id, input.firstName.value_or(QString()), input.lastName.value_or(QString()),
                                                 input.phone.value_or(QStringLiteral("<none>"))});
        // The answer is a changed copy; `detail` stays as the test set it, so a later read still
        // shows the earlier names.
        StoreUser u = detail.user;
        u.firstName = input.firstName.value_or(u.firstName);
        u.lastName = input.lastName.value_or(u.lastName);
        co_return u;
    }
    QCoro::Task<> deleteStoreUser(QString id) override { co_await step(QStringLiteral("delete"), {id}); }
    QCoro::Task<StoreUserDetail> changeStoreUserStatus(QString id, QString status, std::optional<QString> reason) override
    {
        co_await step(QStringLiteral("status"), {id, status, reason.value_or(QStringLiteral("<none>"))});
        StoreUserDetail d = detail;
        d.user.status = storeUserStatusFromString(status);
        co_return d;
    }
    QCoro::Task<> resetStoreUserPassword(QString id, QString password, bool mustChange) override
    {
        co_await step(QStringLiteral("reset"), {id, password, mustChange ? QStringLiteral("1") : QStringLiteral("0")});
    }
    QCoro::Task<QList<StoreUserRole>> getStoreUserRoles(QString id) override
    {
        co_await step(QStringLiteral("roles"), {id});
        auto copy = roles;
        co_return copy;
    }
    QCoro::Task<QList<StoreUserRole>> grantStoreUserRoles(QString id, QStringList ids) override
    {
        // The roles change after step(), so a refused call leaves them as they were. A granted id
        // fills all three fields of the new role, and later reads of the roles include it.
        co_await step(QStringLiteral("grantRoles"), QStringList{id} + ids);
        for (const QString &r : ids)
            roles.append(StoreUserRole{r, r, r});
        auto copy = roles;
        co_return copy;
    }
    QCoro::Task<QList<StoreUserRole>> revokeStoreUserRoles(QString id, QStringList ids) override
    {
        co_await step(QStringLiteral("revokeRoles"), QStringList{id} + ids);
        roles.removeIf([&](const StoreUserRole &r) { return ids.contains(r.id); });
        auto copy = roles;
        co_return copy;
    }
    QCoro::Task<QList<StoreUserRole>> revokeAllStoreUserRoles(QString id) override
    {
        co_await step(QStringLiteral("revokeAll"), {id});
        roles.clear();
        auto copy = roles;
        co_return copy;
    }
    QCoro::Task<QList<StoreUserPermission>> getStoreUserDirectPermissions(QString id) override
    {
        co_await step(QStringLiteral("direct"), {id});
        auto copy = direct;
        co_return copy;
    }
    QCoro::Task<StoreUserDetail> grantStoreUserPermissions(QString id, QStringList ids) override
    {
        co_return co_await permissionChange(QStringLiteral("grantPermissions"), id, ids);
    }
    QCoro::Task<StoreUserDetail> revokeStoreUserPermissions(QString id, QStringList ids) override
    {
        co_return co_await permissionChange(QStringLiteral("revokePermissions"), id, ids);
    }
    QCoro::Task<StoreUserDetail> assignStoreUserPermissions(QString id, QStringList ids) override
    {
        co_return co_await permissionChange(QStringLiteral("assignPermissions"), id, ids);
    }
    QCoro::Task<RolePermissionCatalog> getRolePermissionCatalog() override
    {
        co_await step(QStringLiteral("catalog"), {});
        const QList<StoreRoleWithPermissions> copy = catalogRoles;
        co_return RolePermissionCatalog{copy};
    }

private:
    // The call is recorded before the hold, so count() already sees one that is waiting. `passed`
    // goes up before the failure check, so a refused call counts too. The reference parameters
    // stay valid across the wait because callers await this in the same expression that builds the
    // arguments.
    QCoro::Task<> step(const QString &name, const QStringList &args)
    {
        calls.append(name + u':' + args.join(u'|'));
        if (hold.contains(name)) {
            std::shared_ptr<QObject> g = gate;
            co_await qCoro(g.get(), &QObject::objectNameChanged);
        }
        ++passed;
        if (failing.contains(name))
            throw std::runtime_error("refused");
    }
    // Two failures can be told apart: the operation's own name in `failing` refuses the change
    // inside step(), while "readAfter" lets the change through and fails the read that follows,
    // with the cause wrapped in the error.
    QCoro::Task<StoreUserDetail> permissionChange(const QString &name, const QString &id, const QStringList &ids)
    {
        co_await step(name, QStringList{id} + ids);
        if (failing.contains(QStringLiteral("readAfter")))
            throw StoreUserReadAfterChangeError(std::make_exception_ptr(std::runtime_error("read refused")));
        auto copy = detail;
        co_return copy;
    }
};

// Role pages in memory: `total` roles in all, pages of the asked limit; `failPage` fails.
class FakeStaffRoles final : public RolesRepository {
public:
    int total = 0;
    bool reportTotal = true;
    // Zero fails nothing as long as pages are counted from 1.
    int failPage = 0;
    QList<int> pagesAsked;

    QCoro::Task<RoleListPage> listRoles(RoleListQuery query) override
    {
        // Recorded before the failure check, so the page that fails is listed as well.
        pagesAsked.append(query.page);
        if (query.page == failPage)
            throw std::runtime_error("page refused");
        RoleListPage page;
        page.page = query.page;
        page.limit = query.limit;
        // With total 45 and limit 20, page 3 runs from 40 to 44, and page 4 would start at 60 and
        // stays empty.
        for (int i = (query.page - 1) * query.limit; i < std::min(total, query.page * query.limit); ++i)
            page.data.append(Role{QStringLiteral("g%1").arg(i), QStringLiteral("Role %1").arg(i), QStringLiteral("r%1").arg(i),
                                  std::nullopt, RoleStatus::active, std::nullopt});
        // With reportTotal off, the total is just this page's row count, so a caller cannot tell
        // from it that more pages exist.
        page.total = reportTotal ? total : int(page.data.size());
        co_return page;
    }
    QCoro::Task<Role> getRole(QString) override { co_return Role{}; }
    QCoro::Task<Role> createRole(RoleCreateInput) override { co_return Role{}; }
    QCoro::Task<Role> updateRole(QString, RoleUpdateInput) override { co_return Role{}; }
    QCoro::Task<> deleteRole(QString) override { co_return; }
    QCoro::Task<QList<Permission>> getRolePermissions(QString) override { co_return QList<Permission>{}; }
    QCoro::Task<std::optional<QList<Permission>>> assignRolePermissions(QString, QStringList) override { co_return QList<Permission>{}; }
};

} // namespace zv::testing
