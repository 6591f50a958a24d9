/*
 * Turns coin settings, statuses and typed amounts into what widgets show and what requests carry,
 * and back, without keeping state between calls. A config becomes a list of fields holding both
 * the text first shown and the text now typed, and the same list is later read back to build the
 * update body, so the two steps have to agree on keys and on the fee's percent form. The rest are
 * small lookups and input checks, where an empty optional means the typed text gave nothing
 * usable.
 */
#include "feature/coin/presentation/widgets/coin_admin_rules.h"

#include "shared/widgets/number_field_check.h"

#include "core/services/translator.h"
#include "feature/coin/presentation/widgets/coin_seller_rules.h"

#include <QJsonValue>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

const QRegularExpression &coinAdminDecimalPattern()
{
    // All parts are optional so that "5.", ".5" and "+5" match, but so do "", "-" and "."; callers
    // must therefore also refuse a match with no digits on either side of the point. Exponents and
    // group separators do not match.
    static const QRegularExpression pattern(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    return pattern;
}

// Moves the decimal point of a plain decimal text `places` to the right (negative: left).
std::optional<QString> coinAdminShiftPoint(const QString &text, int places)
{
    // Works on the digits as text, so no binary rounding creeps in: multiplying 0.07 by 100 as
    // doubles would give 7.000000000000001, while shifting "0.07" by 2 gives "7.0".
    const QRegularExpressionMatch m = coinAdminDecimalPattern().match(text.trimmed());
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    QString whole = m.captured(2);
    QString fraction = m.captured(3);
    if (places > 0) {
        // Padding first guarantees enough digits to move: "1.5" shifted by 2 becomes whole "150"
        // with an empty fraction, and ends as "150.0".
        while (fraction.size() < places)
            fraction.append(u'0');
        whole += fraction.left(places);
        fraction = fraction.mid(places);
    } else {
        const int left = -places;
        // The same padding on the other side: "2.5" shifted by -2 makes whole "02", so the
        // fraction becomes "025", the whole is chopped to nothing and the result is "0.025".
        while (whole.size() < left)
            whole.prepend(u'0');
        fraction = whole.right(left) + fraction;
        whole.chop(left);
    }
    // Stops at one digit so that a zero whole part survives.
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    const QString sign = m.captured(1) == u"-" ? QStringLiteral("-") : QString();
    return sign + whole + u'.' + (fraction.isEmpty() ? QStringLiteral("0") : fraction);
}

} // namespace

QString coinFeePercentText(double fraction)
{
    // The 'f' format keeps tiny values out of exponent form, which the pattern would refuse, and
    // the shortest precision avoids printing digits that are only binary noise.
    const QString shortest = QLocale::c().toString(fraction, 'f', QLocale::FloatingPointShortest);
    return coinAdminShiftPoint(shortest, 2).value_or(QStringLiteral("0.0"));
}

// Inverse of coinFeePercentText: "2.5" gives 0.025. The sign is kept and no range is applied, so
// "-5" gives -0.05.
std::optional<double> coinFeeFraction(const QString &typed)
{
    const std::optional<QString> shifted = coinAdminShiftPoint(typed, -2);
    if (!shifted)
        return std::nullopt;
    bool ok = false;
    const double value = shifted->toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Keeps whole numbers as integers in the JSON and uses a double for text with a point, or for
// digits that parseCoinInteger does not accept.
std::optional<QJsonValue> coinPolicyNumber(const QString &typed)
{
    const QString text = typed.trimmed();
    const QRegularExpressionMatch m = coinAdminDecimalPattern().match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    if (!text.contains(u'.'))
        if (const std::optional<qint64> whole = parseCoinInteger(text))
            return QJsonValue(*whole);
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<QJsonValue>(QJsonValue(value)) : std::nullopt;
}

// The order of this list is the order of the returned fields. Each key must sit in the section
// named beside it, because that section picks both the map read here and the map written in
// coinPolicyBody.
QList<CoinPolicyField> coinPolicyFields(const CoinConfig &config)
{
    QList<CoinPolicyField> fields{{"economy", "earn_rate_per_dollar", {}, {}, false},
                                  {"economy", "redeem_rate", {}, {}, false},
                                  {"economy", "first_purchase_bonus", {}, {}, false},
                                  {"economy", "referral_bonus", {}, {}, false},
                                  {"fraud", "daily_earn_cap", {}, {}, false},
                                  {"seller", "withdrawal_fee_pct", {}, {}, false},
                                  {"economy", "min_order_value_to_earn", {}, {}, false},
                                  {"seller", "sale_earn_rate_per_dollar", {}, {}, false}};
    for (CoinPolicyField &f : fields) {
        const QJsonObject &map = QLatin1String(f.section) == u"economy" ? config.economy
            : QLatin1String(f.section) == u"fraud"                      ? config.fraud
                                                                         : config.seller;
        const QJsonValue value = map.value(QLatin1String(f.key));
        // Remembers whether the config really held the key, since a missing one is shown as zero
        // and would otherwise look the same as a stored zero.
        f.stored = !value.isUndefined() && !value.isNull();
        const bool fee = QLatin1String(f.key) == u"withdrawal_fee_pct";
        if (!value.isDouble())
            f.shown = fee ? QStringLiteral("0.0") : QStringLiteral("0");
        else if (fee)
            f.shown = coinFeePercentText(value.toDouble());
        else
            f.shown = QLocale::c().toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        // Text and shown start equal, and coinPolicyBody compares them to tell whether an unset
        // field was edited.
        f.text = f.shown;
    }
    return fields;
}

json::OrderedObject coinPolicyBody(const QList<CoinPolicyField> &fields)
{
    json::OrderedObject economy, fraud, seller;
    for (const CoinPolicyField &f : fields) {
        // An unset field left alone is skipped, so saving does not turn a displayed default into a
        // stored zero. A stored field is sent even when unchanged.
        if (!f.stored && f.text.trimmed() == f.shown)
            continue;
        json::OrderedObject &map = QLatin1String(f.section) == u"economy" ? economy
            : QLatin1String(f.section) == u"fraud"                         ? fraud
                                                                            : seller;
        if (QLatin1String(f.key) == u"withdrawal_fee_pct") {
            // The fee was shown as a percentage, so it is turned back into a fraction here. Text
            // that does not parse leaves its key out of the body, for this field and the others
            // alike.
            if (const std::optional<double> fraction = coinFeeFraction(f.text))
                map.insertDecimal(QLatin1String(f.key), *fraction);
        } else if (const std::optional<QJsonValue> number = coinPolicyNumber(f.text)) {
            map.insert(QLatin1String(f.key), *number);
        }
    }
    // All three sections are present in the body, even when one has no entries.
    json::OrderedObject body;
    body.insert(QStringLiteral("economy"), economy);
    body.insert(QStringLiteral("fraud"), fraud);
    body.insert(QStringLiteral("seller"), seller);
    return body;
}

std::pair<double, double> coinFlowFractions(qint64 credited, qint64 debited)
{
    // The shares of the figures shown: a total held below their sum would fill a bar past its
    // end and cut it at full, whatever the other one holds.
    const double in = double(std::max<qint64>(credited, 0));
    const double out = double(std::max<qint64>(debited, 0));
    // The floor of 1 prevents division by zero when both figures are zero, giving two empty
    // shares. Credited 300 and debited 100 give 0.75 and 0.25.
    const double total = std::max(1.0, in + out);
    return {in / total, out / total};
}

// A step function whose limits belong to the wider step: 200 gives 1.85, 199 gives 1.7 and 149
// gives 1.45.
double coinMetricRatio(double tileWidth)
{
    if (tileWidth >= 200)
        return 1.85;
    if (tileWidth >= 150)
        return 1.7;
    return 1.45;
}

// Returns a translation key, not translated text. An unknown or empty status reads as pending, and
// coinCashoutStatusColour falls back the same way, so label and colour stay matched.
const char *coinCashoutStatusKey(const QString &status)
{
    if (status == u"paid")
        return "coin.admin.status.paid";
    if (status == u"approved")
        return "coin.admin.status.approved";
    if (status == u"rejected")
        return "coin.admin.status.rejected";
    return "coin.admin.status.pending";
}

QColor coinCashoutStatusColour(const QString &status)
{
    if (status == u"paid")
        return QColor(0xFF4CAF50);
    if (status == u"approved")
        return QColor(0xFF2196F3);
    if (status == u"rejected")
        return QColor(0xFFF44336);
    return QColor(0xFFFF9800);
}

QString coinCashoutActionLabel(const QString &action)
{
    if (action == u"reject")
        return t("coin.admin.cashouts.reject");
    if (action == u"approve")
        return t("coin.admin.cashouts.approve");
    if (action == u"paid")
        return t("coin.admin.cashouts.mark_paid");
    // An unrecognised action shows its raw name rather than a blank label.
    return action;
}

// Checked from the top down, with inclusive lower limits: 70 is still "review" and 71 is "block",
// while 30 and below, negatives included, is "normal".
QString coinScoreBand(qint64 score)
{
    if (score >= 71)
        return QStringLiteral("block");
    if (score >= 31)
        return QStringLiteral("review");
    return QStringLiteral("normal");
}

// Takes the names coinScoreBand returns; any other text gets the "normal" colour.
QColor coinBandColour(const QString &band)
{
    if (band == u"block")
        return QColor(0xFFD64545);
    if (band == u"review")
        return QColor(0xFFE69900);
    return QColor(0xFF2E9E5B);
}

QString coinDeviceLine(const std::optional<QString> &deviceId, const std::optional<QString> &ipAddress)
{
    const QString dash = QStringLiteral("—");
    return deviceId.value_or(dash) + QStringLiteral("  ·  ") + ipAddress.value_or(dash);
}

std::optional<qint64> coinStoreLimit(const QString &typed)
{
    // Whole coins, never below 0 or past the coins' sane bound.
    const NumberReading reading = readNumber(typed, numberRule(NumberKind::coins));
    // A reading can be ok and still hold no value, so both are tested before the dereference.
    if (!reading.ok() || !reading.value)
        return std::nullopt;
    return qint64(*reading.value);
}

std::optional<CoinMintInput> coinMintInput(const QString &userId, const QString &coins, const QString &reason)
{
    const NumberReading count = readNumber(coins, numberRule(NumberKind::coins).atLeast(1));
    // A count without a value becomes 0, which the check below refuses. Id and reason are trimmed
    // first, so blanks alone do not pass as a reason and stray spaces do not spoil the id's length
    // of 24, the only thing tested about it.
    CoinMintInput input{userId.trimmed(), count.value ? qint64(*count.value) : 0, reason.trimmed()};
    if (input.userId.size() != 24 || input.coins < 1 || input.reason.isEmpty())
        return std::nullopt;
    return input;
}

} // namespace zv
