#pragma once

#include "core/utils/money.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace zv {

// The store page's own tier colours and icons (the administrators' badges have theirs).
QColor subscriptionTierColor(const QString &tier);
QString subscriptionTierIcon(const QString &tier);

// "$" and the dollars with two decimals, never grouped: "$29.00", "$1200.00".
QString subscriptionMoney(money::Cents cents);

// The instant in `zone` (the machine's by default) by the pattern, in the default locale's
// month names: a time the service sends in UTC shows the local day.
QString subscriptionDate(const QDateTime &when, const QString &pattern, const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace zv
