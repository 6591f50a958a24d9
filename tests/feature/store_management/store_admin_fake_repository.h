/*
 * Stands in for the store management repository in tests, with no network behind it. Each override
 * writes its arguments to a shared log, passes a common gate, and then runs a function that the
 * test can replace, which gives the result or throws. Logging comes first, so a test can see a
 * call that has not been answered yet. The answer function is read after the gate, so replacing it
 * while a call waits still changes that call's outcome. The gate is shared by all methods, and two
 * of them can also be held back by their own conditions.
 */
#pragma once

#include "feature/store_management/domain/repositories/store_management_repository.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QStringList>

#include <chrono>
#include <coroutine>
#include <functional>
#include <vector>

namespace zv::testing {

// A repository whose answers the test sets; each call is logged as "name arg,arg" in order.
// An answer function may throw to fail the call. While `held`, every call waits before it
// answers until release(); `answers` counts the calls that got past that wait.
class FakeStoreManagementRepository : public store_admin::StoreManagementRepository {
public:
    using AdminStore = store_admin::AdminStore;
    using AdminStoreRole = store_admin::AdminStoreRole;
    using StorePermissionItem = store_admin::StorePermissionItem;

    // Grows for the whole life of the fake and is not cleared by it, so tests compare totals or
    // the last entry.
    QStringList calls;
    // While it says so, a store page waits before it answers (the test releases it).
    std::function<bool(int page)> holdStores = [](int) { return false; };
    std::function<store_admin::AdminStorePage(int, std::optional<QString>, std::optional<store_admin::StoreStatus>)> stores =
        [](int, std::optional<QString>, std::optional<store_admin::StoreStatus>) { return store_admin::AdminStorePage{}; };
    // For calls without a result, returning means success and throwing is the only other outcome.
    std::function<void()> statusChange = [] {};
    std::function<store_admin::StoreUsersPage()> storeUsers = [] { return store_admin::StoreUsersPage{}; };
    std::function<void()> assign = [] {};
    std::function<void()> updateAssignment = [] {};
    std::function<void()> removeAssignment = [] {};
    std::function<store_admin::PlatformUsersPage(std::optional<QString>)> platformUsers = [](std::optional<QString>) {
        return store_admin::PlatformUsersPage{};
    };
    // While it says so, an account search waits before it answers.
    std::function<bool(const std::optional<QString> &)> holdSearch = [](const std::optional<QString> &) { return false; };
    std::function<store_admin::StoreStaffPage()> staff = [] { return store_admin::StoreStaffPage{}; };
    std::function<store_admin::StoreStaffUser(const store_admin::StaffAccountInput &)> createStaff =
        [](const store_admin::StaffAccountInput &) { return store_admin::StoreStaffUser{}; };
    std::function<void()> staffRole = [] {};
    std::function<store_admin::StoreAccessMeta()> accessMeta = [] { return store_admin::StoreAccessMeta{}; };
    std::function<store_admin::AdminStoreRolePage()> roles = [] { return store_admin::AdminStoreRolePage{}; };
    std::function<AdminStoreRole()> role = [] { return AdminStoreRole{}; };
    // Returns the requested name, so a test sees its input come back without setting an answer.
    // The other fields keep their defaults.
    std::function<AdminStoreRole(const QString &)> createdRole = [](const QString &name) {
        AdminStoreRole r;
        r.name = name;
        return r;
    };
    // Copies back the name and status only; a test that needs the code or description in the
    // result has to set its own function.
    std::function<AdminStoreRole(const store_admin::StoreRoleUpdate &)> updatedRole = [](const store_admin::StoreRoleUpdate &u) {
        AdminStoreRole r;
        r.name = u.name;
        r.status = u.status;
        return r;
    };
    std::function<void()> roleDelete = [] {};
    std::function<QList<StorePermissionItem>()> rolePermissions = [] { return QList<StorePermissionItem>{}; };
    std::function<void(const QStringList &)> permissionsSet = [](const QStringList &) {};
    std::function<QList<StorePermissionItem>()> catalog = [] { return QList<StorePermissionItem>{}; };

    // Tests set this directly before they make the calls they want to hold. Setting it back to
    // false by hand wakes nobody; release() does both.
    bool held = false;
    int answers = 0;
    void release()
    {
        // Cleared before anything is resumed, so that calls made by the resumed code go straight
        // through and do not queue up again.
        held = false;
        // The handles are moved to a local list because resume() runs the waiting code right here.
        // If that code holds a new call, m_waiting grows, which would break a loop running over
        // it.
        const std::vector<std::coroutine_handle<>> waiting = std::move(m_waiting);
        m_waiting.clear();
        // Calls are resumed in the order in which they began to wait, each running on until it
        // suspends again or ends.
        for (std::coroutine_handle<> call : waiting)
            call.resume();
    }

    // Compares the whole first word, so counting "getStoreRole" leaves out "getStoreRoles" and
    // "getStoreRolePermissions". An entry without arguments is its own first word.
    int countOf(const QString &name) const
    {
        int n = 0;
        for (const QString &call : calls)
            n += call.section(u' ', 0, 0) == name ? 1 : 0;
        return n;
    }

    QCoro::Task<store_admin::AdminStorePage> getStores(int page, std::optional<QString> search,
                                                       std::optional<store_admin::StoreStatus> status) override
    {
        // A missing value is logged as "-", while an empty search text leaves nothing between the
        // commas, so "getStores 1,-,-" and "getStores 1,,-" are different calls. Search and status
        // are filled in by one arg() call, so a "%3" typed as search text is not replaced.
        calls.append(QStringLiteral("getStores %1,%2,%3")
                         .arg(page)
                         .arg(search.value_or(QStringLiteral("-")),
                              status ? store_admin::storeStatusWire(*status) : QStringLiteral("-")));
        co_await answer();
        // The condition is asked again every 5 milliseconds, so a test releases the page by
        // changing what the function returns. The timer needs a running event loop. By now the
        // call has been counted in `answers`.
        while (holdStores(page))
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return stores(page, search, status);
    }
    QCoro::Task<> updateStoreStatus(QString storeId, store_admin::StoreStatus status, QString reason = QString()) override
    {
        // The reason is added only when there is one: "updateStoreStatus s1,suspended,Unpaid fees"
        // with it, "updateStoreStatus s2,active" without, and no comma at the end.
        calls.append(QStringLiteral("updateStoreStatus ") + storeId + u',' + store_admin::storeStatusWire(status)
                     + (reason.isEmpty() ? QString() : u',' + reason));
        co_await answer();
        // If this throws, the exception is kept in the task and comes out where the caller awaits
        // it.
        statusChange();
        co_return;
    }
    QCoro::Task<store_admin::StoreUsersPage> getStoreUsers(QString storeId) override
    {
        calls.append(QStringLiteral("getStoreUsers ") + storeId);
        co_await answer();
        co_return storeUsers();
    }
    QCoro::Task<> assignUser(QString storeId, QString userId, QString accessLevel, std::optional<QString> roleId) override
    {
        calls.append(QStringLiteral("assignUser %1,%2,%3,%4").arg(storeId, userId, accessLevel, roleId.value_or(QStringLiteral("-"))));
        co_await answer();
        assign();
        co_return;
    }
    QCoro::Task<> updateUserAssignment(QString assignmentId, QString accessLevel, std::optional<QString> roleId,
                                       QString status) override
    {
        calls.append(QStringLiteral("updateUserAssignment %1,%2,%3,%4")
                         .arg(assignmentId, accessLevel, roleId.value_or(QStringLiteral("-")), status));
        co_await answer();
        updateAssignment();
        co_return;
    }
    QCoro::Task<> removeUserStore(QString assignmentId) override
    {
        calls.append(QStringLiteral("removeUserStore ") + assignmentId);
        co_await answer();
        removeAssignment();
        co_return;
    }
    QCoro::Task<store_admin::PlatformUsersPage> searchUsers(std::optional<QString> search) override
    {
        calls.append(QStringLiteral("searchUsers ") + search.value_or(QStringLiteral("-")));
        co_await answer();
        // Held by search text, so a test can keep an older search waiting while a newer one is
        // answered and so have the answers arrive out of order.
        while (holdSearch(search))
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return platformUsers(search);
    }
    QCoro::Task<store_admin::StoreStaffPage> getStoreStaffUsers(QString storeId) override
    {
        calls.append(QStringLiteral("getStoreStaffUsers ") + storeId);
        co_await answer();
        co_return staff();
    }
    QCoro::Task<store_admin::StoreStaffUser> createStoreStaffUser(QString storeId, store_admin::StaffAccountInput input) override
    {
        // Only the store id is logged. To check the account details, a test replaces createStaff,
        // which receives the whole input.
        calls.append(QStringLiteral("createStoreStaffUser ") + storeId);
        co_await answer();
        co_return createStaff(input);
    }
    QCoro::Task<> changeStaffUserRole(QString storeId, QString staffId, QString roleId) override
    {
        calls.append(QStringLiteral("changeStaffUserRole %1,%2,%3").arg(storeId, staffId, roleId));
        co_await answer();
        staffRole();
        co_return;
    }
    QCoro::Task<store_admin::StoreAccessMeta> getStoreAccessMeta(QString storeId) override
    {
        calls.append(QStringLiteral("getStoreAccessMeta ") + storeId);
        co_await answer();
        co_return accessMeta();
    }
    QCoro::Task<store_admin::AdminStoreRolePage> getStoreRoles(QString storeId) override
    {
        calls.append(QStringLiteral("getStoreRoles ") + storeId);
        co_await answer();
        co_return roles();
    }
    QCoro::Task<AdminStoreRole> getStoreRole(QString storeId, QString roleId) override
    {
        calls.append(QStringLiteral("getStoreRole %1,%2").arg(storeId, roleId));
        co_await answer();
        co_return role();
    }
    QCoro::Task<AdminStoreRole> createStoreRole(QString storeId, QString name) override
    {
        calls.append(QStringLiteral("createStoreRole %1,%2").arg(storeId, name));
        co_await answer();
        co_return createdRole(name);
    }
    QCoro::Task<AdminStoreRole> updateStoreRole(QString storeId, QString roleId, store_admin::StoreRoleUpdate update) override
    {
        // The code and description are optional and show as "-" when they are not part of the
        // update; the name and status are written as given.
        calls.append(QStringLiteral("updateStoreRole %1,%2,%3,%4,%5,%6")
                         .arg(storeId, roleId, update.name, update.code.value_or(QStringLiteral("-")),
                              update.description.value_or(QStringLiteral("-")), update.status));
        co_await answer();
        co_return updatedRole(update);
    }
    QCoro::Task<> deleteStoreRole(QString storeId, QString roleId) override
    {
        calls.append(QStringLiteral("deleteStoreRole %1,%2").arg(storeId, roleId));
        co_await answer();
        roleDelete();
        co_return;
    }
    QCoro::Task<QList<StorePermissionItem>> getStoreRolePermissions(QString storeId, QString roleId) override
    {
        calls.append(QStringLiteral("getStoreRolePermissions %1,%2").arg(storeId, roleId));
        co_await answer();
        co_return rolePermissions();
    }
    QCoro::Task<> setRolePermissions(QString storeId, QString roleId, QStringList permissionIds) override
    {
        // The ids are joined with "|" to keep them apart from the commas between arguments, as in
        // "setRolePermissions s1,r1,p1|p2". An empty list leaves the entry ending in a comma.
        calls.append(QStringLiteral("setRolePermissions %1,%2,%3").arg(storeId, roleId, permissionIds.join(u'|')));
        co_await answer();
        permissionsSet(permissionIds);
        co_return;
    }
    QCoro::Task<QList<StorePermissionItem>> getPermissionCatalog() override
    {
        calls.append(QStringLiteral("getPermissionCatalog"));
        co_await answer();
        co_return catalog();
    }

private:
    // The awaitable behind the gate. When nothing is held, await_ready() is true and the call goes
    // on without suspending. Otherwise the handle is stored, and only release() resumes it.
    struct Hold {
        FakeStoreManagementRepository &fake;
        bool await_ready() const { return !fake.held; }
        void await_suspend(std::coroutine_handle<> call) { fake.m_waiting.push_back(call); }
        void await_resume() const {}
    };
    // Awaited by every override between logging and answering. The count goes up after the wait,
    // so a held call is in `calls` but not yet in `answers`.
    QCoro::Task<> answer()
    {
        co_await Hold{*this};
        ++answers;
    }

    // These handles do not own their coroutines, so the tasks behind them must still be alive when
    // release() resumes them.
    std::vector<std::coroutine_handle<>> m_waiting;
};

} // namespace zv::testing
