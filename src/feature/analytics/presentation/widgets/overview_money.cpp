#include "feature/analytics/presentation/widgets/overview_money.h"

namespace zv {

QLocale overviewNumberLocale(const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    QLocale out = locale;
    out.setNumberOptions(out.numberOptions() & ~QLocale::OmitGroupSeparator);
    return out;
}

QString formatOverviewIncome(double income, const QLocale &locale)
{
    return QStringLiteral("$") + overviewNumberLocale(locale).toString(income, 'f', 2);
}

} // namespace zv
