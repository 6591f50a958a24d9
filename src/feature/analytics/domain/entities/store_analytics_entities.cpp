/*
 * Converts a sales channel to and from its text and compares revenue series by shared storage
 * instead of content.
 */
#include "feature/analytics/domain/entities/store_analytics_entities.h"

namespace zv {

QString salesQueryTypeText(SalesQueryType type)
{
    switch (type) {
    case SalesQueryType::online:
        return QStringLiteral("online");
    case SalesQueryType::pos:
        return QStringLiteral("pos");
    // Leaves the switch for the final return, which also answers for a value outside the enum.
    case SalesQueryType::all:
        break;
    }
    return QStringLiteral("all");
}

QString toString(SalesQueryType type)
{
    return QStringLiteral("SalesQueryType.") + salesQueryTypeText(type);
}

SalesQueryType salesQueryTypeFromText(const QString &text)
{
    // " POS " becomes "pos" and matches; an empty text matches neither name and means all.
    const QString normal = text.toLower().trimmed();
    if (normal == QLatin1String("online"))
        return SalesQueryType::online;
    if (normal == QLatin1String("pos"))
        return SalesQueryType::pos;
    return SalesQueryType::all;
}

bool samePoints(const RevenuePoints &a, const RevenuePoints &b)
{
    // Two empty lists are the same whatever their storage.
    return a.size() == b.size() && (a.isEmpty() || a.constData() == b.constData());
}

} // namespace zv
