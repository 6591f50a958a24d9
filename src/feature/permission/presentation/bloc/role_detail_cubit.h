#pragma once

#include "core/utils/job.h"
#include "feature/permission/domain/entities/role_entities.h"
#include "feature/permission/domain/repositories/role_source.h"
#include "shared/bloc/cubit.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <variant>

namespace zv {

struct RoleDetailInitial {
    bool operator==(const RoleDetailInitial &) const = default;
};
struct RoleDetailLoading {
    bool operator==(const RoleDetailLoading &) const = default;
};
// What every state that carries a role shows.
struct RoleDetailData {
    Role role;
    QList<Permission> permissions;
    QList<RolePermissionResourceGroup> groups;
    bool operator==(const RoleDetailData &) const = default;
};
struct RoleDetailLoaded {
    RoleDetailData data;
    bool operator==(const RoleDetailLoaded &) const = default;
};
struct RoleDetailError {
    QString message;
    bool operator==(const RoleDetailError &) const = default;
};
struct RoleDetailActionLoading {
    RoleDetailData data;
    bool operator==(const RoleDetailActionLoading &) const = default;
};
struct RoleDetailActionSuccess {
    RoleDetailData data;
    QString message; // a translation key
    bool operator==(const RoleDetailActionSuccess &) const = default;
};
struct RoleDetailActionError {
    RoleDetailData data;
    QString message;
    bool operator==(const RoleDetailActionError &) const = default;
};

using RoleDetailState = std::variant<RoleDetailInitial, RoleDetailLoading, RoleDetailLoaded, RoleDetailError,
                                     RoleDetailActionLoading, RoleDetailActionSuccess, RoleDetailActionError>;

// The data of a state that carries a role, or null.
const RoleDetailData *roleDetailDataOf(const RoleDetailState &state);

// One role with its permissions, read through its source (the store's roles, or a store's
// roles for the platform administrators); edits, permission sets and deletion run as actions
// that keep the data shown.
class RoleDetailCubit final : public Cubit<RoleDetailState> {
    Q_OBJECT
public:
    explicit RoleDetailCubit(std::shared_ptr<RoleSource> source, QObject *parent = nullptr);

    static QList<RolePermissionResourceGroup> buildPermissionGroups(const QList<Permission> &permissions);

    Job<> load(QString id);
    Job<> updateRole(QString id, RoleUpdateInput input);
    Job<> deleteRole(QString id);
    // Who holds the role, read when its deletion is asked; nothing when it cannot be told.
    Job<std::optional<QStringList>> holdersOf(QString id);
    // Sends only the trimmed ids of 24 hexadecimal digits.
    Job<> assignPermissions(QString id, QStringList ids);

private:
    // The data shown, with the action's loading state emitted; none when closed or nothing shown.
    std::optional<RoleDetailData> beginAction();
    // Runs `work` from the data shown; success shows what it returns.
    Job<> runAction(std::function<QCoro::Task<RoleDetailData>(RoleDetailData)> work, QString successKey);

    std::shared_ptr<RoleSource> m_repository;
};

} // namespace zv
