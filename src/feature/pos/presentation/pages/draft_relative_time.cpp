#include "feature/pos/presentation/pages/draft_relative_time.h"

#include "core/services/translator.h"

#include <QLocale>

namespace zv {

namespace {

bool monthFirst(const QLocale &locale)
{
    return locale.language() == QLocale::English;
}

} // namespace

QString draftRelativeTime(const QDateTime &updatedAt, const QDateTime &now)
{
    const qint64 seconds = updatedAt.secsTo(now);
    if (seconds < 60)
        return t("pos.time.just_now");
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return tPlural(QStringLiteral("pos.time.minutes_ago"), minutes);
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return tPlural(QStringLiteral("pos.time.hours_ago"), hours);
    const QLocale locale(Translator::instance().language());
    return locale.toString(updatedAt.toLocalTime().date(),
                           monthFirst(locale) ? QStringLiteral("MMM d") : QStringLiteral("d MMM"));
}

QString draftCreatedText(const QDateTime &createdAt)
{
    const QLocale locale(Translator::instance().language());
    const QDateTime local = createdAt.toLocalTime();
    const QString date = locale.toString(local.date(), monthFirst(locale) ? QStringLiteral("MMM d, yyyy")
                                                                           : QStringLiteral("d MMM yyyy"));
    return date + u' ' + locale.toString(local.time(), QStringLiteral("HH:mm"));
}

} // namespace zv
