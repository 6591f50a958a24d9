#include "core/utils/money.h"

#include <cmath>
#include <limits>

namespace zv::money {

qint64 roundHalfUp(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Up to eight decimals absorb the binary error of a typed decimal without moving any real
    // half; fewer for large values, so that the scaled value stays exact in a double.
    double scale = 1e8;
    while (scale > 1.0 && std::fabs(value) * scale > 4e15)
        scale /= 10.0;
    const double settled = std::nearbyint(value * scale) / scale;
    const double rounded = std::round(settled);
    constexpr double kLimit = 9.2e18;
    if (rounded > kLimit || rounded < -kLimit)
        return 0;
    return qint64(rounded);
}

Cents centsFromDollars(double dollars)
{
    return roundHalfUp(dollars * 100.0);
}

double dollarsFromCents(Cents cents)
{
    return double(cents) / 100.0;
}

QString decimalText(Cents cents)
{
    // Through an unsigned magnitude so the smallest 64-bit value does not overflow.
    const quint64 magnitude = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
    const QString text = QString::number(magnitude / 100) + u'.' + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return cents < 0 ? QString(u'-' + text) : text;
}

Cents percentOf(Cents amount, double percent)
{
    return roundHalfUp(double(amount) * percent / 100.0);
}

qint64 rielFromCents(Cents cents, double usdToKhrRate)
{
    return roundHalfUp(double(cents) * usdToKhrRate / 100.0);
}

Cents centsFromRiel(qint64 riel, double usdToKhrRate)
{
    if (!(usdToKhrRate > 0.0))
        return 0;
    return roundHalfUp(double(riel) * 100.0 / usdToKhrRate);
}

} // namespace zv::money
