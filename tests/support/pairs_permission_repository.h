/*
 * Serves a role catalogue built in memory from public fields that a test sets, read anew on each
 * call.
 */
#pragma once

#include "core/services/permission_repository.h"

#include <QList>
#include <QPair>
#include <QString>

#include <stdexcept>

namespace zv::testing {

// A permission set of exactly the given pairs in one role, or a failing load.
class PairsPermissionRepository final : public PermissionRepository {
public:
    QList<QPair<QString, QString>> pairs;
    bool failing = false;
    QString roleName = QStringLiteral("role");

    QCoro::Task<RolePermissionCatalogEntity> getRolePermissionCatalog() override
    {
        // The function is a coroutine, so the exception is kept in the task and reaches the caller
        // at co_await, not at the call.
        if (failing)
            throw std::runtime_error("permissions are unavailable");
        RoleWithPermissionsEntity role;
        role.id = role.name = role.code = roleName;
        for (const auto &[resource, action] : pairs) {
            PermissionEntity permission;
            permission.resource = resource;
            permission.action = action;
            // Pair (orders, view) gives the key orders.view.
            permission.key = resource + u'.' + action;
            role.permissions.append(permission);
        }
        co_return RolePermissionCatalogEntity{{role}};
    }
};

} // namespace zv::testing
