#pragma once

#include "feature/store_management/data/models/store_admin_models.h"

#include <QList>
#include <QString>

#include <optional>

class QComboBox;

namespace zv::store_admin {

// A role drop-down's entries: "common.optional" first when `withNone` (no role), then each
// role's name with its id. `roleId` selects its entry; an id not offered selects nothing.
void fillRoleChoices(QComboBox *box, const QList<AdminStoreRole> &roles, bool withNone, const std::optional<QString> &roleId);
// The chosen role id of such a drop-down: none for "common.optional" or no choice.
std::optional<QString> chosenRoleId(const QComboBox *box);

} // namespace zv::store_admin
