/*
 * Converts between dollars and riel, rounds riel to the configured step, formats them, and reads
 * and writes the settings as JSON. An unusable rate makes convertToUsd throw, while the KHR totals
 * come back empty. Those totals and the formatted amounts go through the same roundToStep, so a
 * total shown and a total computed follow one rounding rule.
 */
#include "feature/pos/domain/entities/currency_settings_entity.h"

#include <QLocale>

#include <cmath>

namespace zv {

namespace pj = printing_json;

QString currencyCode(SupportedCurrency currency)
{
    return currency == SupportedCurrency::khr ? QStringLiteral("KHR") : QStringLiteral("USD");
}

QString currencySymbol(SupportedCurrency currency)
{
    return currency == SupportedCurrency::khr ? QStringLiteral("\u17DB") : QStringLiteral("$");
}

int currencyDecimals(SupportedCurrency currency)
{
    return currency == SupportedCurrency::khr ? 0 : 2;
}

namespace {

// A rate as a decimal number, the way it appears in the error text ("0.0", "-5.0").
QString rateText(double rate)
{
    if (std::isnan(rate))
        return QStringLiteral("NaN");
    if (std::isinf(rate))
        return rate > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Takes the shortest text that reads back as the same double. A whole number such as 4100 then
    // gets ".0" added, while an exponent form such as 1e+20 stays as it is.
    QString text = QString::number(rate, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// Puts a comma wherever the digits left are a multiple of three: in 1234567 that is before the 2
// and the 5, giving 1,234,567. The input must be digits only, since a sign would be counted too
// and "-100" would become "-,100".
QString groupThousands(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

// A missing key and an unknown currency name both give the fallback; a value that is not text
// throws.
SupportedCurrency currencyField(const QJsonObject &o, const char *key, SupportedCurrency fallback)
{
    const QJsonValue v = json::pick(o, key);
    if (v.isUndefined())
        return fallback;
    if (!v.isString())
        throw json::JsonReadError(
            QStringLiteral("field \"%1\" must be text").arg(QLatin1String(key)).toStdString());
    return enumFromName<SupportedCurrency>(v.toString()).value_or(fallback);
}

const QString kCurrencySettingsEntityIsoLocal = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

} // namespace

// Changes that are not set keep the present value. Settings with no line here, such as khrEnabled
// or the THB rate, come over with the copy.
CurrencySettingsEntity CurrencySettingsEntity::copyWith(const CurrencySettingsChanges &c) const
{
    CurrencySettingsEntity out = *this;
    out.baseCurrency = c.baseCurrency.value_or(baseCurrency);
    out.usdToKhrRate = c.usdToKhrRate.value_or(usdToKhrRate);
    out.showDualCurrency = c.showDualCurrency.value_or(showDualCurrency);
    out.secondaryCurrency = c.secondaryCurrency.value_or(secondaryCurrency);
    out.khrRoundingStep = c.khrRoundingStep.value_or(khrRoundingStep);
    out.priceInputCurrency = c.priceInputCurrency.value_or(priceInputCurrency);
    return out;
}

// The finiteness test is needed because infinity would pass the comparison with zero.
bool CurrencySettingsEntity::hasValidUsdToKhrRate() const
{
    return std::isfinite(usdToKhrRate) && usdToKhrRate > 0;
}

double CurrencySettingsEntity::convertToUsd(double khrAmount) const
{
    if (!hasValidUsdToKhrRate())
        throw InvalidRateError(
            QString(QStringLiteral("Invalid USD\u2192KHR rate: ") + rateText(usdToKhrRate)).toStdString());
    return khrAmount / usdToKhrRate;
}

std::optional<double> CurrencySettingsEntity::khrTotalForUsd(double usdAmount) const
{
    if (!khrEnabled || !hasValidUsdToKhrRate())
        return std::nullopt;
    return roundToStep(usdAmount * usdToKhrRate, khrRoundingStep);
}

std::optional<qint64> CurrencySettingsEntity::khrTotalForCents(money::Cents cents) const
{
    if (!khrEnabled || !hasValidUsdToKhrRate())
        return std::nullopt;
    // Rounds in two stages, to riel and then to the step: at a rate of 4100, 150 cents are 6150
    // riel, which a step of 100 turns into 6200.
    return money::roundHalfUp(roundToStep(double(money::rielFromCents(cents, usdToKhrRate)), khrRoundingStep));
}

QString CurrencySettingsEntity::formatRielOfCents(money::Cents cents) const
{
    return formatAmount(double(money::rielFromCents(cents, usdToKhrRate)));
}

QString CurrencySettingsEntity::formatAmount(double khrAmount) const
{
    // Truncation matters only when the step is zero or less, as a rounded amount is whole already:
    // without a step, 1234.9 is shown as 1,234.
    const double whole = std::trunc(roundToStep(khrAmount, khrRoundingStep));
    // An amount of -0.4 truncates to negative zero, which is not below 0, so no minus sign
    // appears.
    const bool negative = whole < 0;
    // 'f' with no decimals writes every digit, also beyond the range of 64-bit integers.
    const QString digits = QString::number(std::fabs(whole), 'f', 0);
    return QStringLiteral("\u17DB") + (negative ? QStringLiteral("-") : QString()) + groupThousands(digits);
}

money::Entry CurrencySettingsEntity::moneyEntry(SupportedCurrency input) const
{
    return money::Entry{input == SupportedCurrency::khr, usdToKhrRate, qint64(khrRoundingStep)};
}

// Halves go away from zero: with a step of 100, 6150 becomes 6200 and -6150 becomes -6200. A step
// of zero or less turns rounding off, which also avoids dividing by zero.
double CurrencySettingsEntity::roundToStep(double amount, int step)
{
    if (step <= 0)
        return amount;
    return std::round(amount / step) * step;
}

pj::OrderedObject CurrencySettingsEntity::toJson() const
{
    pj::OrderedObject o;
    o.add(QStringLiteral("baseCurrency"), enumName(baseCurrency))
        .add(QStringLiteral("khrEnabled"), khrEnabled)
        .add(QStringLiteral("thbEnabled"), thbEnabled)
        .addDecimal(QStringLiteral("usdToKhrRate"), usdToKhrRate)
        .addDecimal(QStringLiteral("usdToThbRate"), usdToThbRate)
        .add(QStringLiteral("autoUpdateRates"), autoUpdateRates)
        .add(QStringLiteral("autoUpdateIntervalHours"), autoUpdateIntervalHours);
    // Written as local time without an offset; fromJson reads such a text as local time again.
    if (lastRateUpdateAt)
        o.add(QStringLiteral("lastRateUpdateAt"), lastRateUpdateAt->toLocalTime().toString(kCurrencySettingsEntityIsoLocal));
    o.add(QStringLiteral("showDualCurrency"), showDualCurrency)
        .add(QStringLiteral("secondaryCurrency"), enumName(secondaryCurrency))
        .add(QStringLiteral("khrRoundingStep"), khrRoundingStep)
        .add(QStringLiteral("priceInputCurrency"), enumName(priceInputCurrency));
    return o;
}

// Starts from the default settings and replaces what the object holds, so a missing key keeps its
// default. The rates are not range-checked here; hasValidUsdToKhrRate does that for the USD to KHR
// rate when it is used.
CurrencySettingsEntity CurrencySettingsEntity::fromJson(const QJsonObject &o)
{
    CurrencySettingsEntity s;
    s.baseCurrency = currencyField(o, "baseCurrency", SupportedCurrency::usd);
    s.khrEnabled = json::strictBool(o, "khrEnabled").value_or(s.khrEnabled);
    s.thbEnabled = json::strictBool(o, "thbEnabled").value_or(s.thbEnabled);
    s.usdToKhrRate = json::strictDouble(o, "usdToKhrRate").value_or(s.usdToKhrRate);
    s.usdToThbRate = json::strictDouble(o, "usdToThbRate").value_or(s.usdToThbRate);
    s.autoUpdateRates = json::strictBool(o, "autoUpdateRates").value_or(s.autoUpdateRates);
    s.autoUpdateIntervalHours = pj::strictInt(o, "autoUpdateIntervalHours").value_or(s.autoUpdateIntervalHours);
    if (const auto text = json::strictString(o, "lastRateUpdateAt")) {
        QDateTime at = QDateTime::fromString(*text, Qt::ISODateWithMs);
        // A date that cannot be parsed leaves the field unset and does not stop the rest from
        // loading.
        if (at.isValid())
            s.lastRateUpdateAt = at;
    }
    s.showDualCurrency = json::strictBool(o, "showDualCurrency").value_or(s.showDualCurrency);
    s.secondaryCurrency = currencyField(o, "secondaryCurrency", SupportedCurrency::khr);
    s.khrRoundingStep = pj::strictInt(o, "khrRoundingStep").value_or(s.khrRoundingStep);
    s.priceInputCurrency = currencyField(o, "priceInputCurrency", SupportedCurrency::usd);
    return s;
}

} // namespace zv
