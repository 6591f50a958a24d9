#pragma once

#include <QDateTime>
#include <QString>

namespace zv {

// How long ago a draft was last touched: just now (also for a time ahead of `now`), whole
// minutes, whole hours, then the month and day alone.
QString draftRelativeTime(const QDateTime &updatedAt, const QDateTime &now);
// The creation time the delete dialog names: the medium date and the 24-hour time.
QString draftCreatedText(const QDateTime &createdAt);

} // namespace zv
