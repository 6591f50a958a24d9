#include "feature/analytics/presentation/widgets/overview_money.h"

#include "core/utils/money.h"

namespace zv {

QLocale overviewNumberLocale(const QLocale &locale)
{
    return money::amountLocale(locale);
}

QString formatOverviewIncome(double income, const QLocale &locale)
{
    return QStringLiteral("$") + overviewNumberLocale(locale).toString(income, 'f', 2);
}

} // namespace zv
