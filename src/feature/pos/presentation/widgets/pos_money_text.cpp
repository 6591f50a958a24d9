#include "feature/pos/presentation/widgets/pos_money_text.h"

#include <cmath>

namespace zv {

QString groupedInteger(qint64 value)
{
    const bool negative = value < 0;
    // Through an unsigned magnitude so the smallest 64-bit value does not overflow.
    quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    QString digits = QString::number(magnitude);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return negative ? QString(u'-' + digits) : digits;
}

QString formatUsd(double amount)
{
    if (!std::isfinite(amount))
        amount = 0.0;
    const qint64 cents = std::llround(std::fabs(amount) * 100.0);
    const QString text = u'$' + groupedInteger(cents / 100) + u'.'
                         + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    return amount < 0 && cents > 0 ? QString(u'-' + text) : text;
}

} // namespace zv
