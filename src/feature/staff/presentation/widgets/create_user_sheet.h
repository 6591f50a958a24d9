#pragma once

#include "core/utils/job.h"
#include "core/utils/staff_account_rules.h"
#include "feature/staff/domain/entities/staff_entities.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace zv {

class RolesRepository;
class StoreUsersRepository;

// The staff creation form: a dialog from 600 wide (at most 620 wide and 92 % of the window's
// height), a bottom sheet below. The roles to choose from are the caller's merged with every
// role of the store, gathered once the form shows.
class CreateUserSheet final {
public:
    static constexpr int dialogFrom = 600;

    // Ends when the form closes; `onCreated` runs after a creation, before it closes. With no
    // repositories the registry's are used.
    static Job<> show(QWidget *page, QList<StoreRoleWithPermissions> roles, std::function<void()> onCreated,
                      std::shared_ptr<StoreUsersRepository> repository = {},
                      std::shared_ptr<RolesRepository> rolesRepository = {});
};

} // namespace zv
