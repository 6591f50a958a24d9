/*
 * Supplies the stateless text rules behind groupByResource and the role screens: ranking an
 * action, recognising an assignable id, comparing without case and titling a group.
 */
#include "feature/permission/domain/permission_grouping.h"

#include <QRegularExpression>

namespace zv::permission_groups {

int permissionOrder(const QString &action)
{
    // Only case is levelled: "DELETE" gives 3, while " delete" with its leading space matches no
    // list and gives 4.
    const QString a = action.toLower();
    for (const char *read : {"read", "view", "list", "get"})
        if (a == QLatin1String(read))
            return 0;
    for (const char *create : {"create", "add", "post"})
        if (a == QLatin1String(create))
            return 1;
    for (const char *update : {"update", "edit", "write", "put", "patch"})
        if (a == QLatin1String(update))
            return 2;
    for (const char *remove : {"delete", "remove", "destroy"})
        if (a == QLatin1String(remove))
            return 3;
    return 4;
}

bool isAssignableId(const QString &id)
{
    static const QRegularExpression hex(QStringLiteral("^[a-fA-F0-9]{24}$"));
    const QString trimmed = id.trimmed();
    return trimmed.size() == 24 && hex.match(trimmed).hasMatch();
}

int compareIgnoreCase(const QString &a, const QString &b)
{
    return a.toLower().compare(b.toLower(), Qt::CaseSensitive);
}

QString groupTitle(const QString &resource)
{
    if (resource.isEmpty())
        return resource;
    // The rest keeps its case, so "userRole" becomes "UserRole".
    return resource.left(1).toUpper() + resource.mid(1);
}

// Order and repeats are kept; a caller that needs distinct ids must remove duplicates itself.
QStringList assignableIds(const QStringList &ids)
{
    QStringList out;
    for (const QString &id : ids)
        if (isAssignableId(id))
            out.append(id.trimmed());
    return out;
}

} // namespace zv::permission_groups
