/*
 * Turns the decoded JSON answers of the coin endpoints into plain value records. The helpers at
 * the top settle how a missing or ill-typed value is treated, and the fromJson functions are
 * little more than lists of keys read through them. Nested records are built through coinList, so
 * a throw from an inner element abandons the outer record as well. The seller policy view differs
 * from the rest: it keeps raw JSON and resolves a limit only when asked, so its accessors can
 * throw long after the parse succeeded.
 */
#include "feature/coin/data/models/coin_models.h"

#include "core/utils/json_read.h"

#include <QJsonArray>
#include <QJsonValue>

namespace zv {

namespace {

// Any value as its text form; null or absent is "".
QString coinS(const QJsonObject &json, const char *key)
{
    return json::valueText(json.value(QLatin1String(key))).value_or(QString());
}

// Keeps a missing value apart from empty text, which coinS merges. Used for fields whose absence
// the caller must be able to see, such as product_id.
std::optional<QString> coinOptS(const QJsonObject &json, const char *key)
{
    return json::valueText(json.value(QLatin1String(key)));
}

// A missing count and a real 0 come out the same. Where the two must differ, as with a promotion's
// limits, the reader calls json::strictInt directly and keeps the optional.
qint64 coinI(const QJsonObject &json, const char *key)
{
    return json::strictInt(json, key).value_or(0);
}

double coinD(const QJsonObject &json, const char *key)
{
    return json::strictDouble(json, key).value_or(0.0);
}

// Only the JSON literal true counts. The text "true" or the number 1 reads as false without an
// error, whereas coinBoolOf throws for them.
bool coinTrue(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    return v.isBool() && v.toBool();
}

// Reads through coinOptS, so a value that is not a string is first turned into its text and then
// has to parse as a date like any other text.
std::optional<QDateTime> coinDate(const QJsonObject &json, const char *key)
{
    const std::optional<QString> text = coinOptS(json, key);
    return text ? json::parseIsoAsWritten(*text) : std::nullopt;
}

// A nested object: absent or null is empty, anything else but an object fails the read.
QJsonObject coinObject(const QJsonObject &json, const char *key)
{
    // QJsonObject::value gives Undefined for a missing key, so a missing key and an explicit null
    // are tested separately.
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return {};
    // The message names the key alone, not its path: a bad "credited" inside "flow_30d" is
    // reported as field "credited".
    if (!v.isObject())
        throw json::JsonReadError(QStringLiteral("field \"%1\" must be an object").arg(QLatin1String(key)).toStdString());
    return v.toObject();
}

// A nested list: absent or null is empty; elements that are not objects are skipped.
template <class Record> QList<Record> coinList(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    QList<Record> out;
    if (v.isUndefined() || v.isNull())
        return out;
    if (!v.isArray())
        throw json::JsonReadError(QStringLiteral("field \"%1\" must be a list").arg(QLatin1String(key)).toStdString());
    // Skipping is by element kind only: [{...}, null, 5] gives one record. An element that is an
    // object but holds an ill-typed field makes Record::fromJson throw, and the whole list is lost
    // with it.
    for (const QJsonValue &element : v.toArray())
        if (element.isObject())
            out.append(Record::fromJson(element.toObject()));
    return out;
}

// The seller's own value when set, else the default when set, else nothing.
QJsonValue coinEffective(const CoinSellerPolicyView &view, const char *key)
{
    // An override that is null counts as not set. With a default of 500, an own value of null
    // gives 500, while an own value of 0 gives 0, because 0 is a value.
    if (view.policy) {
        const QJsonValue own = view.policy->value(QLatin1String(key));
        if (!own.isUndefined() && !own.isNull())
            return own;
    }
    const QJsonValue fallback = view.defaults.value(QLatin1String(key));
    if (!fallback.isUndefined() && !fallback.isNull())
        return fallback;
    // Undefined tells the callers that neither side has a value, so that each can apply its own
    // last resort: 0 for the limits, true for withdrawals.
    return QJsonValue(QJsonValue::Undefined);
}

qint64 coinEffectiveInt(const CoinSellerPolicyView &view, const char *key)
{
    const QJsonValue v = coinEffective(view, key);
    if (v.isUndefined())
        return 0;
    // strictInt reads from an object by key, so the chosen value is wrapped in a one-key object.
    // An override is thereby checked by the same rules as a count read straight from an answer.
    return json::strictInt(QJsonObject{{QLatin1String(key), v}}, key).value_or(0);
}

// The strict counterpart of coinTrue: the fallback covers only a missing or null value, and
// another kind throws. The key is passed just to name the field in the error.
bool coinBoolOf(const QJsonValue &v, const char *key, bool fallback)
{
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isBool())
        throw json::JsonReadError(QStringLiteral("field \"%1\" must be a boolean").arg(QLatin1String(key)).toStdString());
    return v.toBool();
}

} // namespace

// Only the kind of the three sections is checked here. Their contents stay raw JSON, so a wrong
// value inside one goes unnoticed until somebody reads it.
CoinConfig CoinConfig::fromJson(const QJsonObject &json)
{
    return CoinConfig{coinObject(json, "economy"), coinObject(json, "fraud"), coinObject(json, "seller")};
}

CoinEconomyStats CoinEconomyStats::fromJson(const QJsonObject &json)
{
    CoinEconomyStats s;
    s.inCirculation = coinI(json, "in_circulation");
    s.circulationUsdLiability = coinD(json, "circulation_usd_liability");
    s.reserved = coinI(json, "reserved");
    s.wallets = coinI(json, "wallets");
    s.lifetimeEarned = coinI(json, "lifetime_earned");
    s.lifetimeSpent = coinI(json, "lifetime_spent");
    // The 30-day totals sit two levels down. A missing level reads as an empty object, whose
    // children are empty in turn, so both totals end at 0 without further checks.
    const QJsonObject flow = coinObject(json, "flow_30d");
    s.credited30d = coinI(coinObject(flow, "credited"), "coins");
    s.debited30d = coinI(coinObject(flow, "debited"), "coins");
    return s;
}

CoinCashout CoinCashout::fromJson(const QJsonObject &json)
{
    CoinCashout c;
    c.id = coinS(json, "_id");
    c.coins = coinI(json, "coins");
    c.feeCoins = coinI(json, "fee_coins");
    c.cashAmount = coinD(json, "cash_amount");
    c.method = coinS(json, "method");
    c.status = coinS(json, "status");
    c.bakongAccount = coinOptS(json, "bakong_account");
    c.createdAt = coinDate(json, "created_at");
    return c;
}

CoinRiskSignal CoinRiskSignal::fromJson(const QJsonObject &json)
{
    return CoinRiskSignal{coinS(json, "code"), coinI(json, "weight")};
}

CoinRiskEvent CoinRiskEvent::fromJson(const QJsonObject &json)
{
    CoinRiskEvent e;
    e.id = coinS(json, "_id");
    e.action = coinS(json, "action");
    e.amount = coinI(json, "amount");
    e.score = coinI(json, "score");
    e.band = coinS(json, "band");
    e.status = coinS(json, "status");
    e.signals = coinList<CoinRiskSignal>(json, "signals");
    e.ipAddress = coinOptS(json, "ip_address");
    e.deviceId = coinOptS(json, "device_id");
    e.reversed = coinTrue(json, "reversed");
    e.createdAt = coinDate(json, "created_at");
    return e;
}

// Aggregate initialisation follows the member order in the header. events and maxScore have the
// same type, so swapping them there would still compile and silently exchange the two values.
TopRiskyUser TopRiskyUser::fromJson(const QJsonObject &json)
{
    return TopRiskyUser{coinS(json, "user_id"), coinI(json, "events"), coinI(json, "max_score")};
}

CoinFraudDashboard CoinFraudDashboard::fromJson(const QJsonObject &json)
{
    CoinFraudDashboard d;
    const QJsonObject bands = coinObject(json, "by_band");
    d.bandNormal = coinI(bands, "normal");
    d.bandReview = coinI(bands, "review");
    d.bandBlock = coinI(bands, "block");
    d.openReviewQueue = coinI(json, "open_review_queue");
    d.blocks24h = coinI(json, "blocks_24h");
    d.topRiskyUsers = coinList<TopRiskyUser>(json, "top_risky_users");
    return d;
}

// A linear search with an exact, case-sensitive match. A status that was not listed gives 0, just
// like one listed with a count of 0.
qint64 CoinSellerActivity::cashouts(const QString &status) const
{
    for (const auto &[name, count] : cashoutsByStatus)
        if (name == status)
            return count;
    return 0;
}

CoinSellerActivity CoinSellerActivity::fromJson(const QJsonObject &json)
{
    CoinSellerActivity a;
    const QJsonObject today = coinObject(json, "rewards_today");
    const QJsonObject week = coinObject(json, "rewards_week");
    a.rewardsTodayCoins = coinI(today, "coins");
    a.rewardsTodayCount = coinI(today, "count");
    a.rewardsWeekCoins = coinI(week, "coins");
    a.rewardsWeekCount = coinI(week, "count");
    const QJsonObject byStatus = coinObject(json, "cashouts_by_status");
    // QJsonObject iterates its keys in sorted order, so the list is ordered by status name and not
    // by the order in which the server wrote it.
    for (auto it = byStatus.begin(); it != byStatus.end(); ++it) {
        const QJsonValue entry = it.value();
        // Checked here and not through coinObject so that the error carries the full path. A null
        // entry passes and stays in the list with a count of 0: {"paid": {"count": 3}, "pending":
        // null} gives (paid, 3) and (pending, 0).
        if (!entry.isNull() && !entry.isObject())
            throw json::JsonReadError(
                QStringLiteral("field \"cashouts_by_status.%1\" must be an object").arg(it.key()).toStdString());
        a.cashoutsByStatus.append({it.key(), coinI(entry.toObject(), "count")});
    }
    a.activePromotions = coinI(json, "active_promotions");
    a.flagged = coinTrue(json, "flagged");
    return a;
}

qint64 CoinSellerPolicyView::dailyRewardLimit() const
{
    return coinEffectiveInt(*this, "daily_reward_limit");
}

qint64 CoinSellerPolicyView::weeklyRewardLimit() const
{
    return coinEffectiveInt(*this, "weekly_reward_limit");
}

qint64 CoinSellerPolicyView::maxActivePromotions() const
{
    return coinEffectiveInt(*this, "max_active_promotions");
}

// Withdrawals are on when neither the override nor the defaults say otherwise. An own false wins
// over a default true, since false is a set value.
bool CoinSellerPolicyView::withdrawalEnabled() const
{
    return coinBoolOf(coinEffective(*this, "withdrawal_enabled"), "withdrawal_enabled", true);
}

// No policy means not flagged. A flag that is not a boolean throws here, unlike the one in
// CoinSellerActivity, which then reads as false.
bool CoinSellerPolicyView::flagged() const
{
    return policy ? coinBoolOf(policy->value(QStringLiteral("flagged")), "flagged", false) : false;
}

QString CoinSellerPolicyView::flagReason() const
{
    return policy ? coinS(*policy, "flag_reason") : QString();
}

CoinSellerPolicyView CoinSellerPolicyView::fromJson(const QJsonObject &json)
{
    CoinSellerPolicyView v;
    v.defaults = coinObject(json, "defaults");
    // Null must leave the optional empty, because coinObject would turn it into an empty policy.
    // The second read through coinObject is there for its kind check: a policy given as text or a
    // list throws.
    const QJsonValue policy = json.value(QStringLiteral("policy"));
    if (!policy.isUndefined() && !policy.isNull())
        v.policy = coinObject(json, "policy");
    return v;
}

CoinBalance CoinBalance::fromJson(const QJsonObject &json)
{
    CoinBalance b;
    b.reserved = coinI(json, "reserved");
    b.available = coinI(json, "available");
    b.status = coinS(json, "status");
    const qint64 rate = coinI(json, "redeem_rate");
    // The rate is never left at 0, whether the key was missing or held 0. Other values, negative
    // ones included, pass through unchanged.
    b.redeemRate = rate == 0 ? 100 : rate;
    b.coinValueUsd = coinD(json, "coin_value_usd");
    b.lifetimeEarned = coinI(json, "lifetime_earned");
    b.lifetimeSpent = coinI(json, "lifetime_spent");
    return b;
}

// Unknown text is not kept. A type such as "other" becomes fixedCoinPrice, and
// coinPromotionTypeWire then writes it back as "fixed_coin_price".
CoinPromotionType coinPromotionTypeFromApi(const QString &wire)
{
    if (wire == u"bonus_coins")
        return CoinPromotionType::bonusCoins;
    if (wire == u"bogo_coins")
        return CoinPromotionType::bogoCoins;
    return CoinPromotionType::fixedCoinPrice;
}

// Must stay the inverse of coinPromotionTypeFromApi for the three known types. The last return
// also covers a value outside the enumerators.
QString coinPromotionTypeWire(CoinPromotionType type)
{
    switch (type) {
    case CoinPromotionType::bonusCoins:
        return QStringLiteral("bonus_coins");
    case CoinPromotionType::bogoCoins:
        return QStringLiteral("bogo_coins");
    case CoinPromotionType::fixedCoinPrice:
        break;
    }
    return QStringLiteral("fixed_coin_price");
}

// This text carries the enum's name and is not what the API reads; request bodies need
// coinPromotionTypeWire.
QString toString(CoinPromotionType type)
{
    switch (type) {
    case CoinPromotionType::bonusCoins:
        return QStringLiteral("CoinPromotionType.bonusCoins");
    case CoinPromotionType::bogoCoins:
        return QStringLiteral("CoinPromotionType.bogoCoins");
    case CoinPromotionType::fixedCoinPrice:
        break;
    }
    return QStringLiteral("CoinPromotionType.fixedCoinPrice");
}

CoinPromotion CoinPromotion::fromJson(const QJsonObject &json)
{
    CoinPromotion p;
    p.id = coinS(json, "_id");
    p.type = coinPromotionTypeFromApi(coinS(json, "type"));
    p.productId = coinOptS(json, "product_id");
    const QJsonObject title = coinObject(json, "title");
    p.titleEn = coinS(title, "en");
    p.titleKm = coinS(title, "km");
    // The prices, bonuses and limits stay optional so that a missing one is not mistaken for 0.
    // stock_used is a running count, for which 0 is a fair reading of a missing key.
    p.coinPrice = json::strictInt(json, "coin_price");
    p.bonusCoins = json::strictInt(json, "bonus_coins");
    p.bogoCoins = json::strictInt(json, "bogo_coins");
    p.startsAt = coinDate(json, "starts_at");
    p.endsAt = coinDate(json, "ends_at");
    p.stockLimit = json::strictInt(json, "stock_limit");
    p.stockUsed = coinI(json, "stock_used");
    p.perUserLimit = json::strictInt(json, "per_user_limit");
    p.isActive = coinTrue(json, "is_active");
    return p;
}

CoinReward CoinReward::fromJson(const QJsonObject &json)
{
    return CoinReward{coinI(json, "coins"), coinS(json, "reason"), coinDate(json, "created_at")};
}

// Positional, so the order must match the struct: type and note are both strings, and exchanging
// them would go unnoticed by the compiler.
CoinTransaction CoinTransaction::fromJson(const QJsonObject &json)
{
    return CoinTransaction{coinS(json, "type"), coinI(json, "amount"), coinS(json, "note"), coinDate(json, "created_at")};
}

// Flattens two nested objects into one record. If "customer" or "balance" is missing, its fields
// stay empty or 0 and the read still succeeds.
CustomerCoinView CustomerCoinView::fromJson(const QJsonObject &json)
{
    CustomerCoinView v;
    v.name = coinS(coinObject(json, "customer"), "name");
    const QJsonObject balance = coinObject(json, "balance");
    v.coins = coinI(balance, "coins");
    v.usd = coinD(balance, "usd");
    v.khr = coinI(balance, "khr");
    v.recent = coinList<CoinTransaction>(json, "recent");
    return v;
}

} // namespace zv
