#include "feature/pos/presentation/pages/shift_report_format.h"

#include "core/services/translator.h"
#include "feature/pos/domain/entities/pos_entities.h"

#include <QLocale>

#include <cmath>

namespace zv {

QString posMoneyText(double amount)
{
    return QLocale(Translator::instance().language()).toCurrencyString(amount, QStringLiteral("$"));
}

QString cashVarianceText(double variance)
{
    if (variance >= 0)
        return QStringLiteral("+") + posMoneyText(variance);
    return posMoneyText(std::fabs(variance));
}

bool cashVarianceIsAlarm(double variance)
{
    return std::fabs(variance) >= 1.0;
}

double hourlyChartTop(const QList<PosHourlySaleEntity> &hours)
{
    double largest = 0;
    for (const PosHourlySaleEntity &hour : hours)
        largest = std::max(largest, hour.revenue);
    return largest > 0 ? largest * 1.2 : 10.0;
}

} // namespace zv
