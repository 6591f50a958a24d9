/*
 * Turns the figures of the shift report into display text, tones and a chart scale; the variance
 * text and tone both start from rounded cents, so they agree at the boundaries.
 */
#include "feature/pos/presentation/pages/shift_report_format.h"

#include "core/services/translator.h"
#include "core/utils/money.h"
#include "feature/pos/domain/entities/pos_entities.h"

#include <QLocale>

#include <algorithm>

namespace zv {

QString posMoneyText(double amount)
{
    return money::amountLocale(QLocale(Translator::instance().language())).toCurrencyString(amount, QStringLiteral("$"));
}

QString cashVarianceText(double variance)
{
    // Signed from the rounded cents, so that a fraction of a cent short reads as balanced.
    const money::Cents cents = money::centsFromDollars(variance);
    const QString size = posMoneyText(money::dollarsFromCents(cents < 0 ? -cents : cents));
    return (cents < 0 ? QStringLiteral("-") : QStringLiteral("+")) + size;
}

CashVarianceTone cashVarianceTone(double variance)
{
    // Counted in cents: -0.50 gives -50, a shortage; -1.00 gives -100, an alarm; +0.50 stays
    // balanced.
    const money::Cents cents = money::centsFromDollars(variance);
    if (cents <= -100 || cents >= 100)
        return CashVarianceTone::alarm;
    return cents < 0 ? CashVarianceTone::shortage : CashVarianceTone::balanced;
}

double hourlyChartTop(const QList<PosHourlySaleEntity> &hours)
{
    double largest = 0;
    for (const PosHourlySaleEntity &hour : hours)
        largest = std::max(largest, hour.revenue);
    // 50 gives 60; the fixed 10 leaves the chart some height for an empty list.
    return largest > 0 ? largest * 1.2 : 10.0;
}

} // namespace zv
