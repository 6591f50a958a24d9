#pragma once

#include "feature/platform_notification/data/models/platform_notification_models.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class QLabel;
class QWidget;

namespace zv {

class PillLabel;

namespace notification {

// "Mar 5, 2:30 PM", local time, English month names.
QString shortDateTime(const QDateTime &dateTime);
// "Mar 5, 2025 · 2:30 PM".
QString longDateTime(const QDateTime &dateTime);

// The destinations the deep-link menus offer, in menu order; those ending in "=" take an id.
QStringList deepLinkDestinations();
// A blank link, or one of the destinations (an id of letters, digits, "_" or "-" after "=").
bool isDeepLinkValid(const QString &link);
// The notice under a deep-link field that names no destination.
QString deepLinkProblemText();

// Text in `colour` on `colour` at `opacity`, with fully rounded ends.
PillLabel *pill(const QString &text, const QColor &colour, qreal opacity, int pixelSize, int weight, QWidget *parent);
// A round or rounded box tinted with the category colour, the category icon inside.
QLabel *categoryIconBox(PlatformNotificationCategory category, int side, int iconSize, int radius, QWidget *parent);

} // namespace notification

} // namespace zv

namespace zv::notification {

// "Customers · ≈250 · sent 240 · Mar 5, 2:30 PM": the recipients from 1 up, the date of the
// send, else of its schedule, else of its creation.
QString historySubtitle(const PlatformNotification &send);

} // namespace zv::notification
