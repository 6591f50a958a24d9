/*
 * Converts the spin-wheel answers from JSON into plain records, and the editable records back into
 * ordered request bodies. Small readers at the top settle what an absent, null or wrongly typed
 * value becomes, and the fromJson functions are built from them, so one unreadable number deep
 * inside an item fails the read of the game around it. Writing does not mirror reading: ids, the
 * live flag, category names and picture addresses are read but left out of the bodies. The game
 * record also works out each item's chance from the weights of the items it holds.
 */
#include "feature/spin/data/models/spin_admin_models.h"

#include "core/utils/api_date_time.h"
#include "core/utils/json_read.h"

#include <QJsonArray>
#include <QJsonValue>

#include <vector>

namespace zv {

namespace {

// A value that yields no text becomes an empty string, so the caller cannot tell it from a stored
// empty text; spinOptS keeps that difference.
QString spinS(const QJsonObject &json, const char *key)
{
    return json::valueText(json.value(QLatin1String(key))).value_or(QString());
}

// An empty text counts as missing: "color": "" gives the fallback just as an absent key does.
QString spinSOr(const QJsonObject &json, const char *key, const QString &fallback)
{
    const QString text = spinS(json, key);
    return text.isEmpty() ? fallback : text;
}

std::optional<QString> spinOptS(const QJsonObject &json, const char *key)
{
    return json::valueText(json.value(QLatin1String(key)));
}

qint64 spinI(const QJsonObject &json, const char *key)
{
    return json::strictInt(json, key).value_or(0);
}

// Zero counts as missing: "expiry_days": 0 reads as 7 and "max_spins_per_day": 0 as 10. A negative
// number is not replaced.
qint64 spinIOr(const QJsonObject &json, const char *key, qint64 fallback)
{
    const qint64 number = spinI(json, key);
    return number == 0 ? fallback : number;
}

double spinD(const QJsonObject &json, const char *key)
{
    return json::strictDouble(json, key).value_or(0);
}

// The fallback covers only an absent or null key. A value such as 1 or "true" reads as false, even
// where the fallback is true.
bool spinB(const QJsonObject &json, const char *key, bool fallback = false)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return fallback;
    return v.isBool() && v.toBool();
}

// A list or nothing; anything else fails the read.
QJsonArray spinList(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray())
        throw json::JsonReadError(QStringLiteral("field \"%1\" must be a list").arg(QLatin1String(key)).toStdString());
    return v.toArray();
}

std::optional<QDateTime> spinTime(const QJsonObject &json, const char *key)
{
    return parseApiDateTime(json.value(QLatin1String(key)));
}

} // namespace

const QStringList &spinRewardTypes()
{
    static const QStringList types{QStringLiteral("coins"),   QStringLiteral("coupon"),  QStringLiteral("discount"),
                                   QStringLiteral("free_shipping"), QStringLiteral("mystery"), QStringLiteral("product"),
                                   QStringLiteral("nothing")};
    return types;
}

// Shared by SpinItemData::toJson, which sends coupon keys only for these types, and
// validateSpinItem, which asks for a coupon only for them. The two must agree, or a required
// coupon would never be sent.
bool rewardNeedsCoupon(const QString &type)
{
    return type == QLatin1String("coupon") || type == QLatin1String("discount") || type == QLatin1String("free_shipping");
}

SpinCouponConfig::SpinCouponConfig(QString type, double value, qint64 days, std::optional<double> minimum,
                                   std::optional<double> maximum, std::optional<QString> prefix)
    : discountType(std::move(type)), discountValue(value), minOrderAmount(minimum), maxDiscount(maximum),
      expiryDays(days), codePrefix(std::move(prefix))
{
}

SpinCouponConfig SpinCouponConfig::fromJson(const QJsonObject &json)
{
    SpinCouponConfig c;
    c.discountType = spinSOr(json, "discount_type", QStringLiteral("percent"));
    c.discountValue = spinD(json, "discount_value");
    c.minOrderAmount = json::strictDouble(json, "min_order_amount");
    c.maxDiscount = json::strictDouble(json, "max_discount");
    c.expiryDays = spinIOr(json, "expiry_days", 7);
    for (const QJsonValue &element : spinList(json, "applicable_categories")) {
        // A category arrives either as an object or as a bare id. Only objects can add a name, so
        // the two lists may differ in length and must not be paired by index:
        // [{"_id":"a","name":"Shoes"},"b"] gives the ids a, b and the single name Shoes.
        if (element.isObject()) {
            const QJsonObject category = element.toObject();
            // "_id" wins as soon as the key is present, even when it holds null; "id" is looked at
            // only when "_id" is absent.
            const QJsonValue id = category.contains(QLatin1String("_id")) ? category.value(QLatin1String("_id"))
                                                                          : category.value(QLatin1String("id"));
            c.categoryIds.append(json::valueText(id).value_or(QString()));
            const QString name = spinS(category, "name");
            if (!name.isEmpty())
                c.categoryNames.append(name);
        } else {
            c.categoryIds.append(json::valueText(element).value_or(QString()));
        }
    }
    // Entries without a readable id were appended as empty texts above. Dropping them here keeps
    // blank ids out of the body that toJson builds.
    c.categoryIds.removeAll(QString());
    c.codePrefix = spinOptS(json, "code_prefix");
    return c;
}

// Both starting configurations pass validateSpinItem as they are: free shipping needs no amount,
// and 10 percent lies within the allowed range.
SpinCouponConfig SpinCouponConfig::forRewardType(const QString &type)
{
    if (type == QLatin1String("free_shipping"))
        return SpinCouponConfig(QStringLiteral("free_shipping"), 0, 7);
    return SpinCouponConfig(QStringLiteral("percent"), 10, 7);
}

json::OrderedObject SpinCouponConfig::toJson() const
{
    json::OrderedObject o;
    o.insert(QStringLiteral("discount_type"), discountType);
    // Free shipping sends 0 whatever the field still holds, for instance an amount left from when
    // the coupon was a percentage.
    o.insertDecimal(QStringLiteral("discount_value"), isFreeShipping() ? 0.0 : discountValue);
    // No minimum is expressed by leaving the key out, so 0 and negative amounts are not sent.
    if (minOrderAmount && *minOrderAmount > 0)
        o.insertDecimal(QStringLiteral("min_order_amount"), *minOrderAmount);
    // The cap belongs to percentages only: a fixed discount with maxDiscount 5 sends no
    // "max_discount".
    if (isPercent() && maxDiscount && *maxDiscount > 0)
        o.insertDecimal(QStringLiteral("max_discount"), *maxDiscount);
    o.insert(QStringLiteral("expiry_days"), QJsonValue(expiryDays));
    if (!categoryIds.isEmpty())
        o.insert(QStringLiteral("applicable_categories"), QJsonArray::fromStringList(categoryIds));
    if (codePrefix && !codePrefix->isEmpty())
        o.insert(QStringLiteral("code_prefix"), *codePrefix);
    return o;
}

SpinItemData SpinItemData::fromJson(const QJsonObject &json)
{
    SpinItemData item;
    item.id = spinOptS(json, "_id");
    item.labelEn = spinS(json, "label_en");
    item.labelKm = spinS(json, "label_km");
    item.type = spinSOr(json, "type", QStringLiteral("coins"));
    item.value = spinD(json, "value");
    item.couponCode = spinOptS(json, "coupon_code");
    const QJsonValue config = json.value(QLatin1String("coupon_config"));
    // Anything but an object leaves the configuration unset, and validateSpinItem then requires a
    // coupon code for a coupon reward.
    if (config.isObject())
        item.couponConfig = SpinCouponConfig::fromJson(config.toObject());
    item.weight = spinI(json, "weight");
    item.color = spinSOr(json, "color", spinDefaultColor());
    item.isJackpot = spinB(json, "is_jackpot");
    item.isEnabled = spinB(json, "is_enabled", true);
    item.order = spinI(json, "order");
    item.image = spinOptS(json, "image");
    const std::optional<QString> address = spinOptS(json, "image_url");
    // Without an address of its own the picture is shown from the stored reference. The reference
    // itself stays untouched, because toJson sends it back.
    item.imageUrl = address ? address : item.image;
    return item;
}

// A starting point for the editor: a coins reward without an id, which upsertItem therefore adds
// rather than updates. Its English label is empty, so validateSpinItem refuses it until one is
// entered.
SpinItemData SpinItemData::empty(qint64 order)
{
    SpinItemData item;
    item.value = 10;
    item.weight = 10;
    item.order = order;
    return item;
}

json::OrderedObject SpinItemData::toJson() const
{
    json::OrderedObject o;
    o.insert(QStringLiteral("label_en"), labelEn);
    o.insert(QStringLiteral("label_km"), labelKm);
    o.insert(QStringLiteral("type"), type);
    o.insertDecimal(QStringLiteral("value"), value);
    // The type decides, not the presence of a coupon: an item switched from "coupon" to "coins"
    // may still hold its configuration, but it is not sent.
    if (rewardNeedsCoupon(type)) {
        if (couponConfig)
            o.insert(QStringLiteral("coupon_config"), couponConfig->toJson());
        if (couponCode && !couponCode->isEmpty())
            o.insert(QStringLiteral("coupon_code"), *couponCode);
    }
    o.insert(QStringLiteral("weight"), QJsonValue(weight));
    o.insert(QStringLiteral("color"), color);
    // The key is sent in both cases, with an explicit null for an item that has no picture.
    o.insert(QStringLiteral("image"), image ? QJsonValue(*image) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("is_jackpot"), isJackpot);
    o.insert(QStringLiteral("is_enabled"), isEnabled);
    o.insert(QStringLiteral("order"), QJsonValue(order));
    return o;
}

SpinGameSummary SpinGameSummary::fromJson(const QJsonObject &json)
{
    SpinGameSummary g;
    g.id = spinS(json, "_id");
    g.name = spinSOr(json, "name", QStringLiteral("Lucky Wheel"));
    g.isEnabled = spinB(json, "is_enabled", true);
    g.isActive = spinB(json, "is_active");
    g.costPerSpin = spinI(json, "cost_per_spin");
    g.itemCount = spinI(json, "item_count");
    g.enabledItemCount = spinI(json, "enabled_item_count");
    g.totalSpins = spinI(json, "total_spins");
    g.winRate = spinD(json, "win_rate");
    g.themeColor = spinSOr(json, "theme_color", spinDefaultColor());
    // Read by the same rules and not kept: the list shows no schedule.
    spinI(json, "priority");
    spinTime(json, "starts_at");
    spinTime(json, "ends_at");
    return g;
}

SpinGameDetail SpinGameDetail::fromJson(const QJsonObject &json)
{
    SpinGameDetail g;
    g.id = spinS(json, "_id");
    g.name = spinSOr(json, "name", QStringLiteral("Lucky Wheel"));
    g.descriptionEn = spinS(json, "description_en");
    g.descriptionKm = spinS(json, "description_km");
    g.isEnabled = spinB(json, "is_enabled", true);
    g.isActive = spinB(json, "is_active");
    g.priority = spinI(json, "priority");
    g.costPerSpin = spinI(json, "cost_per_spin");
    g.freeSpinsPerDay = spinI(json, "free_spins_per_day");
    g.maxSpinsPerDay = spinIOr(json, "max_spins_per_day", 10);
    g.themeColor = spinSOr(json, "theme_color", spinDefaultColor());
    g.startsAt = spinTime(json, "starts_at");
    g.endsAt = spinTime(json, "ends_at");
    // Entries that are not objects are skipped silently, while an object with an unreadable number
    // throws and fails the whole game. The list is not sorted by the items' order field.
    for (const QJsonValue &element : spinList(json, "items"))
        if (element.isObject())
            g.items.append(SpinItemData::fromJson(element.toObject()));
    return g;
}

qint64 SpinGameDetail::totalWeight() const
{
    qint64 total = 0;
    for (const SpinItemData &item : items)
        if (item.isEnabled && item.weight > 0)
            total += item.weight;
    return total;
}

// The share of the total weight: with enabled weights 10 and 30 and a disabled 60, the total is 40
// and the first item gets 10 / 40 = 0.25. The total is summed anew on each call, so it follows
// edits to the items.
double SpinGameDetail::probability(const SpinItemData &item) const
{
    const qint64 total = totalWeight();
    // The check on the total also prevents a division by zero for an item that is not part of this
    // game's list.
    if (!item.isEnabled || total <= 0 || item.weight <= 0)
        return 0;
    return double(item.weight) / double(total);
}

// SpinGameEditorCubit also compares this object to detect unsaved edits. A key added here needs
// its field copied in keepUnsavedGeneral too, or an edit to it would be lost when another answer
// arrives.
json::OrderedObject SpinGameDetail::generalJson() const
{
    // An unset time is sent as null instead of being left out, so clearing a date reaches the
    // request.
    const auto time = [](const std::optional<QDateTime> &at) {
        return at ? QJsonValue(toApiUtcString(*at)) : QJsonValue(QJsonValue::Null);
    };
    json::OrderedObject o;
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("description_en"), descriptionEn);
    o.insert(QStringLiteral("description_km"), descriptionKm);
    o.insert(QStringLiteral("is_enabled"), isEnabled);
    o.insert(QStringLiteral("priority"), QJsonValue(priority));
    o.insert(QStringLiteral("cost_per_spin"), QJsonValue(costPerSpin));
    o.insert(QStringLiteral("free_spins_per_day"), QJsonValue(freeSpinsPerDay));
    o.insert(QStringLiteral("max_spins_per_day"), QJsonValue(maxSpinsPerDay));
    o.insert(QStringLiteral("theme_color"), themeColor);
    o.insert(QStringLiteral("starts_at"), time(startsAt));
    o.insert(QStringLiteral("ends_at"), time(endsAt));
    return o;
}

SpinStats SpinStats::fromJson(const QJsonObject &json)
{
    SpinStats s;
    s.totalSpins = spinI(json, "total_spins");
    s.coinsSpent = spinI(json, "coins_spent");
    s.netCoins = spinI(json, "net_coins");
    s.spinsToday = spinI(json, "spins_today");
    // These values are not kept. They are read only so that a non-number under one of them fails
    // the answer like any other number key.
    for (const char *key : {"coins_awarded", "free_spins", "paid_spins", "spins_7d"})
        spinI(json, key);
    for (const QJsonValue &element : spinList(json, "reward_distribution")) {
        if (!element.isObject())
            continue;
        const QJsonObject slice = element.toObject();
        // Checked for being a number and then dropped, like the unused totals above.
        spinI(slice, "coins");
        s.rewardDistribution.append(SpinRewardSlice{spinS(slice, "type"), spinI(slice, "count")});
    }
    return s;
}

} // namespace zv
