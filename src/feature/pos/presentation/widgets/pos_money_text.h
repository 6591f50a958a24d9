#pragma once

#include "core/utils/money.h"

#include <QString>

namespace zv {

// Money texts of the cart column. They use Latin digits, "," between thousands and "." as the
// decimal point in every interface language, so that whatever the amount field writes reads
// back under its own rule (only "," and spaces are removed).

// "1,234" (no decimals), "-1,234".
QString groupedInteger(qint64 value);
// "$1,234.50"; a negative amount "-$6.00".
QString formatUsdCents(money::Cents cents);
// The same for dollars, first rounded to whole cents (half up).
QString formatUsd(double amount);

} // namespace zv
