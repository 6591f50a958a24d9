/*
 * Turns whole numbers and cent amounts into grouped text, working on unsigned magnitudes and
 * adding the sign last.
 */
#include "feature/pos/presentation/widgets/pos_money_text.h"

namespace zv {

QString groupedInteger(qint64 value)
{
    const bool negative = value < 0;
    // Through an unsigned magnitude so the smallest 64-bit value does not overflow.
    quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    QString digits = QString::number(magnitude);
    // Working from the right keeps the remaining positions valid: 1234567 gets a comma at 4, then
    // at 1, giving 1,234,567.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return negative ? QString(u'-' + digits) : digits;
}

QString formatUsdCents(money::Cents cents)
{
    const quint64 magnitude = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
    // The remainder is padded to two digits, so 1205 cents end in ".05".
    const QString text = u'$' + groupedInteger(qint64(magnitude / 100)) + u'.'
                         + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return cents < 0 ? QString(u'-' + text) : text;
}

QString formatUsd(double amount)
{
    return formatUsdCents(money::centsFromDollars(amount));
}

} // namespace zv
