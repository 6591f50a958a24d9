/*
 * Holds the rules behind the seller's coin pages as free functions without state: reading typed
 * numbers, wording amounts and days, sizing grid cells, checking forms and building the
 * promotion's request body. Typed whole numbers go through parseCoinInteger(), and the checks put
 * their own bounds on top. coinPromotionBody() runs coinPromotionError() first and builds only
 * from input that passed. Refusals come back as message keys, which the caller has to translate.
 */
#include "feature/coin/presentation/widgets/coin_seller_rules.h"

#include "core/utils/api_date_time.h"
#include "core/utils/money.h"
#include "core/utils/display_format.h"
#include "shared/widgets/number_field_check.h"

#include <QJsonValue>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv {

std::optional<qint64> parseCoinInteger(const QString &text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    bool ok = false;
    // A bare "0x" is too short for this branch and fails below on its "x". The sign is looked for
    // only in the decimal branch, so "-0x10" is refused while "0x10" gives 16.
    if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) {
        const QStringView digits = QStringView(s).mid(2);
        for (const QChar c : digits)
            if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f'))
                return std::nullopt;
        const qint64 value = digits.toLongLong(&ok, 16);
        return ok ? std::optional<qint64>(value) : std::nullopt;
    }
    const qsizetype start = s[0] == u'+' || s[0] == u'-' ? 1 : 0;
    // A sign alone has no digits to read.
    if (start == s.size())
        return std::nullopt;
    // Compared with ASCII digits by hand, so blanks, group separators and digits of other scripts
    // inside the text are refused: "1,000" gives none.
    for (qsizetype i = start; i < s.size(); ++i)
        if (s[i] < u'0' || s[i] > u'9')
            return std::nullopt;
    // Base 10 on purpose: a leading zero is no octal prefix here.
    const qint64 value = s.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

qint64 coinPromotionAmount(const CoinPromotion &promotion)
{
    // A field counts as soon as it is set, even when it holds 0; the later ones are then not
    // looked at.
    if (promotion.coinPrice)
        return *promotion.coinPrice;
    if (promotion.bonusCoins)
        return *promotion.bonusCoins;
    if (promotion.bogoCoins)
        return *promotion.bogoCoins;
    return 0;
}

const char *coinPromotionTypeKey(CoinPromotionType type)
{
    // The switch has no default, so a compiler can warn when a new type is not handled. The fixed
    // price leaves the switch and shares the final return.
    switch (type) {
    case CoinPromotionType::bonusCoins:
        return "coin.promotion_type.bonus_coins";
    case CoinPromotionType::bogoCoins:
        return "coin.promotion_type.bogo_coins";
    case CoinPromotionType::fixedCoinPrice:
        break;
    }
    return "coin.promotion_type.fixed_coin_price";
}

QString coinGrouped(qint64 coins)
{
    return fmt::count(coins);
}

QString coinSignedAmount(qint64 amount)
{
    if (amount < 0) {
        // The magnitude of the lowest qint64 does not fit; it is never a real movement.
        const qint64 magnitude = amount == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -amount;
        return QString(QChar(0x2212)) + coinGrouped(magnitude);
    }
    // Zero takes this path too and reads "+0".
    return QStringLiteral("+") + coinGrouped(amount);
}

QString coinValueLine(double usd, qint64 khr)
{
    // The two currencies are separate inputs; nothing is converted between them here, so the
    // caller must pass figures that belong together.
    return QStringLiteral("≈ ") + fmt::usd(money::centsFromDollars(usd)) + QStringLiteral("  ·  ") + fmt::riel(khr);
}

QString coinMovementLabel(const CoinTransaction &movement)
{
    if (!movement.note.isEmpty())
        return movement.note;
    // Worked on a copy because replace() changes the string in place and the movement is const.
    QString type = movement.type;
    return type.replace(u'_', u' ');
}

QString coinLocalDay(const QDateTime &when)
{
    // Converted before the date is taken, since the day can differ: 18:30 UTC is already the next
    // day at UTC+7.
    return when.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

double coinBalanceCellRatio(double cellWidth)
{
    if (cellWidth < 150)
        return 1.5;
    if (cellWidth < 200)
        return 1.85;
    return 2.1;
}

double coinCellWidth(int room, int columns, int gap)
{
    // At least one column, which keeps the division away from zero. With a room of 400, two
    // columns and a gap of 12, each cell is (400 - 12) / 2 = 194 wide, for which
    // coinBalanceCellRatio() gives 1.85.
    const int n = std::max(1, columns);
    return double(room - gap * (n - 1)) / n;
}

CoinPickerRange coinPickerRange(const QDateTime &now, const std::optional<QDateTime> &current)
{
    const QDate today = now.toLocalTime().date();
    CoinPickerRange range{today.addDays(-1), today, today.addDays(365)};
    if (current) {
        const QDate day = current->toLocalTime().date();
        // A start saved a month ago opens the calendar at yesterday, one two years ahead at the
        // last day offered. Only the range is worked out here; `current` itself is left alone.
        range.initial = std::clamp(day, range.first, range.last);
    }
    return range;
}

std::optional<qint64> coinPromotionAmountOf(const QString &text)
{
    const std::optional<qint64> value = parseCoinInteger(text);
    // Past the number rule's bound of coins no promotion can mean it.
    if (!value || *value < 1 || *value > qint64(numberRule(NumberKind::coins).maximum))
        return std::nullopt;
    return value;
}

namespace {

const char *coinPromotionAmountKey(CoinPromotionType type)
{
    switch (type) {
    case CoinPromotionType::bonusCoins:
        return "bonus_coins";
    case CoinPromotionType::bogoCoins:
        return "bogo_coins";
    case CoinPromotionType::fixedCoinPrice:
        break;
    }
    return "coin_price";
}

// A limit field: no key when blank, null when it is no whole number.
void coinPromotionLimit(json::OrderedObject &body, const char *key, const QString &text)
{
    // Bad text would be left out just like a blank, but coinPromotionBody() has already refused it
    // by then, so only a blank reaches this point without a value.
    if (const std::optional<qint64> value = parseCoinInteger(text))
        body.insert(QLatin1String(key), *value);
}

} // namespace

bool coinPromotionLimitValid(const QString &text)
{
    // Asked before parsing, because parseCoinInteger() gives none for blank text as well as for
    // bad text and could not tell them apart.
    if (text.trimmed().isEmpty())
        return true;
    const std::optional<qint64> value = parseCoinInteger(text);
    return value && *value >= 0 && *value <= qint64(numberRule(NumberKind::count).maximum);
}

std::optional<const char *> coinPromotionError(const CoinPromotionInput &input)
{
    // The order of the checks decides which message the seller sees when several fields are wrong:
    // amount, then limits, then dates.
    if (!coinPromotionAmountOf(input.amount))
        return "coin.promotion_form.amount_invalid";
    if (!coinPromotionLimitValid(input.stockLimit) || !coinPromotionLimitValid(input.perUserLimit))
        return "coin.promotion_form.limit_invalid";
    // Dates are compared only when both are set, and an end equal to the start passes.
    if (input.startsAt && input.endsAt && *input.endsAt < *input.startsAt)
        return "coin.promotion_form.dates_invalid";
    return std::nullopt;
}

std::optional<json::OrderedObject> coinPromotionBody(const CoinPromotionInput &input, bool edit)
{
    if (coinPromotionError(input))
        return std::nullopt;
    // Has a value here, since coinPromotionError() refuses an input whose amount does not parse;
    // the dereference below relies on that check staying first.
    const std::optional<qint64> amount = coinPromotionAmountOf(input.amount);
    json::OrderedObject title;
    // Both languages are sent even when blank, as empty strings.
    title.insert(QStringLiteral("en"), input.titleEn.trimmed());
    title.insert(QStringLiteral("km"), input.titleKm.trimmed());
    json::OrderedObject body;
    body.insert(QStringLiteral("title"), title);
    body.insert(QLatin1String(coinPromotionAmountKey(input.type)), *amount);
    coinPromotionLimit(body, "stock_limit", input.stockLimit);
    coinPromotionLimit(body, "per_user_limit", input.perUserLimit);
    if (input.startsAt)
        body.insert(QStringLiteral("starts_at"), toApiUtcString(*input.startsAt));
    if (input.endsAt)
        body.insert(QStringLiteral("ends_at"), toApiUtcString(*input.endsAt));
    if (!edit) {
        // The order of the inserts is the order of the keys in the body, so moving one changes
        // what is sent.
        body.insert(QStringLiteral("type"), coinPromotionTypeWire(input.type));
        const QString product = input.productId.trimmed();
        if (!product.isEmpty())
            body.insert(QStringLiteral("product_id"), product);
    } else {
        body.insert(QStringLiteral("is_active"), input.active);
    }
    return body;
}

std::optional<const char *> coinRewardCustomerError(const QString &text)
{
    if (text.trimmed().size() != 24)
        return "coin.seller.rewards.customer_id_invalid";
    return std::nullopt;
}

std::optional<const char *> coinRewardCoinsError(const QString &text)
{
    // Blank text, text that is no number and a value past 64 bits all end in the first message;
    // only a number that was read and exceeds the coin bound gets the second.
    const std::optional<qint64> coins = parseCoinInteger(text);
    if (!coins || *coins <= 0)
        return "coin.seller.rewards.coins_invalid";
    if (*coins > qint64(numberRule(NumberKind::coins).maximum))
        return "coin.seller.rewards.coins_too_many";
    return std::nullopt;
}

std::optional<const char *> coinRewardReasonError(const QString &text)
{
    if (text.trimmed().isEmpty())
        return "coin.seller.rewards.reason_required";
    return std::nullopt;
}

std::optional<qint64> coinAnswerFigure(const QJsonObject &answer, const QString &key)
{
    const QJsonValue value = answer.value(key);
    // isDouble() is false for an absent key, for null and for a number sent as text, so these all
    // give none.
    if (!value.isDouble())
        return std::nullopt;
    const double number = std::trunc(value.toDouble());
    // Checked before the cast because converting a double outside the range of qint64 is
    // undefined; 9.2e18 lies just under the limit of about 9.22e18. Truncation goes toward zero:
    // 12.9 gives 12 and -12.9 gives -12.
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
        return std::nullopt;
    return qint64(number);
}

QString coinAnswerText(const QJsonObject &answer, const QString &key)
{
    const std::optional<qint64> figure = coinAnswerFigure(answer, key);
    return figure ? QString::number(*figure) : QStringLiteral("-");
}

} // namespace zv
