/*
 * Converts role and staff account statuses to and from their wire texts and picks a role's
 * initial. Reading ignores case and falls back to inactive, so unknown text never yields an active
 * state; "ACTIVE" reads as active and is written back as "active".
 */
#include "feature/permission/domain/entities/role_entities.h"

namespace zv {

RoleStatus roleStatusFromString(const QString &text)
{
    return text.toLower() == QLatin1String("active") ? RoleStatus::active : RoleStatus::inactive;
}

QString roleStatusWire(RoleStatus status)
{
    return status == RoleStatus::active ? QStringLiteral("active") : QStringLiteral("inactive");
}

QString Role::initial() const
{
    if (name.isEmpty())
        return QStringLiteral("R");
    return name.left(1).toUpper();
}

StoreUserStatus storeUserStatusFromString(const QString &text)
{
    const QString lower = text.toLower();
    if (lower == QLatin1String("active"))
        return StoreUserStatus::active;
    if (lower == QLatin1String("invited"))
        return StoreUserStatus::invited;
    if (lower == QLatin1String("suspended"))
        return StoreUserStatus::suspended;
    return StoreUserStatus::inactive;
}

QString storeUserStatusWire(StoreUserStatus status)
{
    switch (status) {
    case StoreUserStatus::active:
        return QStringLiteral("active");
    case StoreUserStatus::invited:
        return QStringLiteral("invited");
    case StoreUserStatus::suspended:
        return QStringLiteral("suspended");
    case StoreUserStatus::inactive:
        // Shares the final return, which also covers a value outside the enum. Without a default
        // label, compilers can warn when a new state is not handled.
        break;
    }
    return QStringLiteral("inactive");
}

} // namespace zv
