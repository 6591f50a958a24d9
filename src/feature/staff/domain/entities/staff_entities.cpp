/*
 * Builds the display texts of a staff account from its names and narrows a Role to the fields a
 * staff account's role choice needs.
 */
#include "feature/staff/domain/entities/staff_entities.h"

namespace zv {

QString StoreUser::fullName() const
{
    return QString(firstName + u' ' + lastName).trimmed();
}

QString StoreUser::initials() const
{
    QString out;
    if (!firstName.isEmpty())
        out += firstName.left(1).toUpper();
    if (!lastName.isEmpty())
        out += lastName.left(1).toUpper();
    return out;
}

StoreRoleWithPermissions storeRoleFromRole(const Role &role)
{
    return StoreRoleWithPermissions{role.id, role.name, role.code, role.description};
}

} // namespace zv
