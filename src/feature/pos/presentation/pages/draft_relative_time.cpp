/*
 * Turns a draft's timestamps into the texts on its card and in its delete dialog, in local time.
 */
#include "feature/pos/presentation/pages/draft_relative_time.h"

#include "core/services/translator.h"
#include "core/utils/display_format.h"

#include <QDateTime>

namespace zv {

QString draftRelativeTime(const QDateTime &updatedAt, const QDateTime &now)
{
    // Whole units are cut, not rounded: 3599 seconds give 59 minutes and 3600 give 1 hour.
    const qint64 seconds = updatedAt.secsTo(now);
    if (seconds < 60)
        return t("pos.time.just_now");
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return tPlural(QStringLiteral("pos.time.minutes_ago"), minutes);
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return tPlural(QStringLiteral("pos.time.hours_ago"), hours);
    return fmt::shortDate(updatedAt.toLocalTime().date());
}

QString draftCreatedText(const QDateTime &createdAt)
{
    return fmt::shortDateTime(createdAt.toLocalTime());
}

} // namespace zv
