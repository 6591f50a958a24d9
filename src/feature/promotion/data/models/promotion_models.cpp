/*
 * Reads coupons, flash sales and flash sale analytics from JSON into models and maps those to
 * entities. The helpers settle the shapes a field may take: an id can be plain text or sit in an
 * embedded object, and a date can stay absent or be replaced by the clock's time. The flash sale
 * readers look for the embedded product first, since the product id is taken from it where
 * possible. A status is kept as received in the model and becomes an enum in toEntity().
 */
#include "feature/promotion/data/models/promotion_models.h"

#include "core/utils/api_date_time.h"
#include "core/utils/json_read.h"

#include <QJsonValue>

#include <exception>

namespace zv {

namespace {

// A date text that is present must be text; one that does not parse is simply absent.
std::optional<QDateTime> promoPlainDate(const QJsonObject &json, const char *key)
{
    const std::optional<QString> text = json::strictString(json, key);
    return text ? json::parseIsoAsWritten(*text) : std::nullopt;
}

// Serves the start and end of a sale, which are plain QDateTime fields and so need some value. The
// clock is asked once for each unusable date, so with the system clock two missing dates may
// differ slightly.
QDateTime promoApiDate(const QJsonObject &json, const char *key, const PromotionClock &now)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (const std::optional<QDateTime> parsed = parseApiDateTime(value))
        return *parsed;
    // Calling an empty std::function would throw, so a caller that passes no clock gets the system
    // time.
    return now ? now() : QDateTime::currentDateTime();
}

// An identifier given as text, or as an embedded object's "_id" (else "id"); anything else is "".
QString promoIdFrom(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isObject()) {
        const QJsonValue id = json::pick(value.toObject(), {"_id", "id"});
        return id.isString() ? id.toString() : QString();
    }
    return QString();
}

// An embedded product the product reader accepts; a partial one is no product at all.
std::optional<ProductModel> promoProductFrom(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    try {
        return ProductModel::fromJson(value.toObject());
    } catch (const std::exception &) {
        // The product's error stops here, so the sale around it can still be read; a wrongly typed
        // field of the sale itself does throw.
        return std::nullopt;
    }
}

// The product may be embedded under "product" or in place of the id under "product_id". The second
// is also tried when the first is present but cannot be read.
std::optional<ProductModel> promoEmbeddedProduct(const QJsonObject &json)
{
    if (auto product = promoProductFrom(json.value(QLatin1String("product"))))
        return product;
    return promoProductFrom(json.value(QLatin1String("product_id")));
}

// The id of a readable product wins. Otherwise "product_id" is used, as text or as an object: an
// object holding just "_id": "p1" may be refused as a product, yet its id "p1" is still found
// here.
QString promoProductId(const QJsonObject &json, const std::optional<ProductModel> &product)
{
    if (product && !product->id.isEmpty())
        return product->id;
    return promoIdFrom(json.value(QLatin1String("product_id")));
}

} // namespace

PromotionClock systemPromotionClock()
{
    // The lambda reads the time at each call, not when the clock is made.
    return [] { return QDateTime::currentDateTime(); };
}

FlashSaleStatus parseFlashSaleStatus(const QString &text)
{
    // Letter case is dropped here, so "Ended" counts as ended, whereas CouponModel::toEntity()
    // compares its status as received.
    const QString status = text.toLower();
    if (status == u"active")
        return FlashSaleStatus::active;
    if (status == u"ended")
        return FlashSaleStatus::ended;
    if (status == u"cancelled")
        return FlashSaleStatus::cancelled;
    return FlashSaleStatus::scheduled;
}

CouponModel CouponModel::fromJson(const QJsonObject &json)
{
    CouponModel m;
    m.id = json::strictString(json, {"_id", "id"}).value_or(QString());
    m.name = json::strictString(json, "name").value_or(QString());
    m.code = json::strictString(json, "code").value_or(QString());
    m.discountType = json::strictString(json, "discount_type").value_or(QStringLiteral("fixed"));
    m.amount = json::strictDouble(json, "amount").value_or(0.0);
    m.startAt = promoPlainDate(json, "start_at");
    m.endAt = promoPlainDate(json, "end_at");
    // The limits and the used count stay optional, so an absent value can be told from a received
    // 0.
    m.usageLimit = json::strictInt(json, "usage_limit");
    m.usedCount = json::strictInt(json, "used_count");
    m.perUserLimit = json::strictInt(json, "per_user_limit");
    m.minOrderTotal = json::strictDouble(json, "min_order_total");
    m.storeId = json::strictString(json, "store_id");
    m.status = json::strictString(json, "status").value_or(QStringLiteral("active"));
    m.createdAt = promoPlainDate(json, "created_at");
    m.updatedAt = promoPlainDate(json, "updated_at");
    return m;
}

Coupon CouponModel::toEntity() const
{
    // Fields are matched by position. Neighbours such as startAt and endAt, or usageLimit,
    // usedCount and perUserLimit, share a type, so a swap would compile and mix up the values.
    return Coupon{id,
                  name,
                  code,
                  discountType,
                  amount,
                  startAt,
                  endAt,
                  usageLimit,
                  usedCount,
                  perUserLimit,
                  minOrderTotal,
                  storeId,
                  status == u"active" ? CouponStatus::active : CouponStatus::inactive,
                  createdAt,
                  updatedAt};
}

FlashSaleModel FlashSaleModel::fromJson(const QJsonObject &json, const PromotionClock &now)
{
    FlashSaleModel m;
    m.product = promoEmbeddedProduct(json);
    m.productId = promoProductId(json, m.product);
    m.id = json::strictString(json, {"_id", "id"}).value_or(QString());
    const QString store = promoIdFrom(json.value(QLatin1String("store_id")));
    // An id that is missing, empty or only spaces leaves storeId unset. The trimming is just for
    // this test: an id with spaces around it is stored as received.
    if (!store.trimmed().isEmpty())
        m.storeId = store;
    m.originalPrice = json::strictDouble(json, "original_price").value_or(0.0);
    m.salePrice = json::strictDouble(json, "sale_price").value_or(0.0);
    m.discountPercentage = json::strictDouble(json, "discount_percentage").value_or(0.0);
    m.startAt = promoApiDate(json, "start_at", now);
    m.endAt = promoApiDate(json, "end_at", now);
    m.status = json::strictString(json, "status").value_or(QStringLiteral("scheduled"));
    // Quantities default to 0, while the boost fields below stay unset when absent.
    m.quantityLimit = json::strictInt(json, "quantity_limit").value_or(0);
    m.quantitySold = json::strictInt(json, "quantity_sold").value_or(0);
    m.boostPriority = json::strictInt(json, "boost_priority");
    m.boostedUntil = promoPlainDate(json, "boosted_until");
    m.createdAt = promoPlainDate(json, "created_at");
    m.updatedAt = promoPlainDate(json, "updated_at");
    return m;
}

FlashSale FlashSaleModel::toEntity() const
{
    // Of the embedded product, the entity gets the id and the name; without a product the name is
    // empty.
    return FlashSale{id,
                     productId,
                     product ? product->name : QString(),
                     storeId,
                     originalPrice,
                     salePrice,
                     discountPercentage,
                     startAt,
                     endAt,
                     parseFlashSaleStatus(status),
                     quantityLimit,
                     quantitySold,
                     boostPriority,
                     boostedUntil,
                     createdAt,
                     updatedAt};
}

FlashSaleAnalyticsModel FlashSaleAnalyticsModel::fromJson(const QJsonObject &json, const PromotionClock &now)
{
    FlashSaleAnalyticsModel m;
    m.product = promoEmbeddedProduct(json);
    m.productId = promoProductId(json, m.product);
    m.flashSaleId = json::strictString(json, "flash_sale_id").value_or(QString());
    // The store id is a plain string in this model, so a missing one is empty text, not unset as
    // in FlashSaleModel.
    m.storeId = promoIdFrom(json.value(QLatin1String("store_id")));
    m.status = json::strictString(json, "status").value_or(QStringLiteral("scheduled"));
    m.startAt = promoApiDate(json, "start_at", now);
    m.endAt = promoApiDate(json, "end_at", now);
    m.originalPrice = json::strictDouble(json, "original_price").value_or(0.0);
    m.salePrice = json::strictDouble(json, "sale_price").value_or(0.0);
    m.quantityLimit = json::strictInt(json, "quantity_limit").value_or(0);
    m.quantitySold = json::strictInt(json, "quantity_sold").value_or(0);
    // The remainder is taken as sent and not worked out from limit and sold: with a limit of 10, 4
    // sold and no "remaining_qty", it is 0.
    m.remainingQty = json::strictInt(json, "remaining_qty").value_or(0);
    m.revenueEstimate = json::strictDouble(json, "revenue_estimate").value_or(0.0);
    m.boostPriority = json::strictInt(json, "boost_priority");
    m.boostedUntil = promoPlainDate(json, "boosted_until");
    return m;
}

FlashSaleAnalytics FlashSaleAnalyticsModel::toEntity() const
{
    // Also filled by position, but in another order than FlashSale: here the store id comes before
    // the product id. Both are text, so copying the order from the other function may go unnoticed
    // by the compiler.
    return FlashSaleAnalytics{flashSaleId,
                              storeId,
                              productId,
                              product ? product->name : QString(),
                              parseFlashSaleStatus(status),
                              startAt,
                              endAt,
                              originalPrice,
                              salePrice,
                              quantityLimit,
                              quantitySold,
                              remainingQty,
                              revenueEstimate,
                              boostPriority,
                              boostedUntil};
}

} // namespace zv
