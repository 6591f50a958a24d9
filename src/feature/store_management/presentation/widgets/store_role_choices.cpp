/*
 * Fills a role drop-down and reads the choice back, with the role id stored as each entry's data.
 */
#include "feature/store_management/presentation/widgets/store_role_choices.h"

#include "core/services/translator.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace zv::store_admin {

void fillRoleChoices(QComboBox *box, const QList<AdminStoreRole> &roles, bool withNone, const std::optional<QString> &roleId)
{
    const QSignalBlocker quiet(box);
    box->clear();
    if (withNone)
        box->addItem(t("common.optional"), QString());
    for (const AdminStoreRole &role : roles)
        box->addItem(role.name, role.id);
    // With "common.optional" and roles "a" and "b", no id gives 0, "b" gives 2 and an unknown id
    // -1. The search skips entry 0 there, so an empty id cannot match it.
    int index = withNone && !roleId ? 0 : -1;
    if (roleId)
        for (int i = withNone ? 1 : 0; i < box->count(); ++i)
            if (box->itemData(i).toString() == *roleId)
                index = i;
    box->setCurrentIndex(index);
}

std::optional<QString> chosenRoleId(const QComboBox *box)
{
    const QString id = box->currentIndex() < 0 ? QString() : box->currentData().toString();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

} // namespace zv::store_admin
