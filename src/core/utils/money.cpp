/*
 * Converts amounts between dollars, riel and whole cents, and between typed text and cents.
 * Conversions into whole units multiply or divide in double and end in one shared rounding step,
 * so a product should reach it unrounded. Typed text is first reduced to a plain number, then
 * checked against the entry's currency and rate, and comes out as cents, as a reason for refusal,
 * or as neither when blank. The way back to text works from the integer cents, without a double
 * for dollars.
 */
#include "core/utils/money.h"

#include <QLocale>
#include <QRegularExpression>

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
    // 222.49999999999997 keeps the full scale, settles to 222.5 and rounds to 223. For 1e9 the
    // scale falls to 1e6, which leaves six decimals.
    while (scale > 1.0 && std::fabs(value) * scale > 4e15)
        scale /= 10.0;
    const double settled = std::nearbyint(value * scale) / scale;
    const double rounded = std::round(settled);
    // Just under the largest qint64 (about 9.223e18), because converting a double beyond the range
    // to an integer is undefined.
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

QString groupedWhole(qint64 value)
{
    // Through an unsigned magnitude so the smallest 64-bit value does not overflow.
    const quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    QString digits = QString::number(magnitude);
    // Works from the right so that earlier positions stay valid: "1234567" becomes "1234,567",
    // then "1,234,567". Stopping at 0 keeps "123456" from getting a leading comma.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return value < 0 ? QString(u'-' + digits) : digits;
}

QString usdText(Cents cents)
{
    const quint64 magnitude = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
    const QString text = u'$' + groupedWhole(qint64(magnitude / 100)) + u'.'
                         + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return cents < 0 ? QString(u'-' + text) : text;
}

QLocale amountLocale(const QLocale &interfaceLocale)
{
    if (interfaceLocale.language() == QLocale::C || interfaceLocale.language() == QLocale::Khmer)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    // Changes a copy: clearing the omit flag turns grouping on even where the interface locale was
    // set to leave it out.
    QLocale out = interfaceLocale;
    out.setNumberOptions(out.numberOptions() & ~QLocale::OmitGroupSeparator);
    return out;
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
    // Written as a negated comparison so that a NaN rate is refused too, and zero never becomes a
    // divisor.
    if (!(usdToKhrRate > 0.0))
        return 0;
    return roundHalfUp(double(riel) * 100.0 / usdToKhrRate);
}

bool Entry::rateUsable() const
{
    return std::isfinite(usdToKhrRate) && usdToKhrRate > 0.0;
}

namespace {

// Below this many cents every amount and its riel stay exact in a double.
constexpr double kEntryLimitCents = 9.0e15;

} // namespace

std::optional<QString> typedNumberText(const QString &text)
{
    QString compact;
    compact.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            compact += c;
    // Blank text is returned as an empty value, not as none, which lets readEntry tell "nothing
    // typed" from "unreadable".
    if (compact.isEmpty())
        return compact;
    if (compact.contains(u',')) {
        // The first group has one to three digits and each later one exactly three, so "1,250.5"
        // passes while "1,5" and "1250,000" do not.
        static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
        if (!grouped.match(compact).hasMatch())
            return std::nullopt;
        compact.remove(u',');
    }
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!plain.match(compact).hasMatch())
        return std::nullopt;
    return compact;
}

std::optional<double> readTypedNumber(const QString &text)
{
    const std::optional<QString> compact = typedNumberText(text);
    if (!compact || compact->isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = compact->toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

EntryRead readEntry(const QString &text, const Entry &entry)
{
    const std::optional<QString> typed = typedNumberText(text);
    if (!typed)
        return {std::nullopt, EntryError::unreadable};
    const QString &compact = *typed;
    if (compact.isEmpty())
        return {};
    // Checked before the rate, so "1.5" in riel without a rate reports the decimal point. Even
    // "5." is refused.
    if (entry.riel && compact.contains(u'.'))
        return {std::nullopt, EntryError::rielDecimal};
    if (entry.riel && !entry.rateUsable())
        return {std::nullopt, EntryError::noRate};
    bool ok = false;
    const double number = compact.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return {std::nullopt, EntryError::unreadable};
    // Left unrounded until the limit has been checked: 5000 riel at 4100 is 121.95 cents, which
    // the return line makes 122.
    const double cents = entry.riel ? number * 100.0 / entry.usdToKhrRate : number * 100.0;
    if (!(std::fabs(cents) < kEntryLimitCents))
        return {std::nullopt, EntryError::tooLarge};
    return {roundHalfUp(cents), std::nullopt};
}

qint64 rielStepped(qint64 riel, qint64 step)
{
    if (step <= 0)
        return riel;
    // The count of steps is rounded, then multiplied back: 41050 with step 100 is 410.5 steps, so
    // 411 and 41100.
    return roundHalfUp(double(riel) / double(step)) * step;
}

QString entryText(Cents cents, const Entry &entry, bool grouped)
{
    if (!entry.riel) {
        const QString text = decimalText(cents);
        if (!grouped)
            return text;
        // Only the fraction is taken from the plain text; the whole part is grouped anew, so
        // 123450 cents gives "1,234" and ".50".
        const qsizetype point = text.indexOf(u'.');
        // The whole dollars of a negative amount round toward zero: "-0.50" keeps its sign.
        const QString sign = cents < 0 ? QStringLiteral("-") : QString();
        const quint64 magnitude = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
        return sign + groupedWhole(qint64(magnitude / 100)) + text.mid(point);
    }
    if (!entry.rateUsable())
        return {};
    // As the selling screen shows riel: whole riel of the cents, then the step.
    const qint64 riel = rielStepped(rielFromCents(cents, entry.usdToKhrRate), entry.rielStep);
    // The text carries stepped riel, not the exact cents: 1003 cents at 4100 is 41123 riel, shown
    // as 41100 with step 100, and that reads back as 1002 cents.
    if (!grouped)
        return QString::number(riel);
    return groupedWhole(riel);
}

std::optional<Cents> centsFromDollarsChecked(double dollars)
{
    // The range is tested first because roundHalfUp answers 0 for what it cannot hold, which a
    // caller could not tell from a real zero.
    if (!std::isfinite(dollars) || !(std::fabs(dollars * 100.0) < kEntryLimitCents))
        return std::nullopt;
    return centsFromDollars(dollars);
}

} // namespace zv::money
