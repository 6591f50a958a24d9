#include "feature/analytics/presentation/widgets/overview_money.h"

#include "core/utils/display_format.h"
#include "core/utils/money.h"

namespace zv {

QLocale overviewNumberLocale(const QLocale &locale)
{
    return money::amountLocale(locale);
}

QString formatOverviewIncome(double income, const QLocale &)
{
    return fmt::usd(money::centsFromDollars(income));
}

} // namespace zv
