#pragma once

#include "feature/permission/domain/entities/role_entities.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <optional>

namespace zv {

// Only the fields given are sent; an empty text is sent as it is.
struct RoleUpdateInput {
    std::optional<QString> name;
    std::optional<QString> code;
    std::optional<QString> description;
    std::optional<QString> status;
};

// One role and its permission set, wherever the role is kept: the role detail page and its
// holder read and change a role only through this.
class RoleSource {
public:
    virtual ~RoleSource() = default;
    virtual QCoro::Task<Role> getRole(QString id) = 0;
    virtual QCoro::Task<QList<Permission>> getRolePermissions(QString id) = 0;
    virtual QCoro::Task<Role> updateRole(QString id, RoleUpdateInput input) = 0;
    virtual QCoro::Task<> deleteRole(QString id) = 0;
    // Replaces the role's whole set; answers the set after the change, or nothing where the
    // service does not answer with it (the holder then reads it, so a closed holder asks no more).
    virtual QCoro::Task<std::optional<QList<Permission>>> assignRolePermissions(QString id, QStringList permissionIds) = 0;
    // The names of the staff who hold the role, so its deletion can say whom it affects; nothing
    // where the source cannot tell.
    virtual QCoro::Task<std::optional<QStringList>> getRoleHolders(QString id)
    {
        Q_UNUSED(id);
        co_return std::nullopt;
    }
};

} // namespace zv
