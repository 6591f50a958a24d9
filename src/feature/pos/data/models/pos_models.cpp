/*
 * Reads the JSON records of the point-of-sale service into model structs and turns those into
 * domain entities. Each fromJson takes one object and pulls its fields through the json helpers,
 * giving numbers 0 and texts a fallback when they are missing; lists pass through readRecords,
 * which calls the element type's fromJson for its rows. The matching toEntity copies the fields
 * over, and only there do the raw texts for shift status, promotion type and payment method become
 * enum values. The product reader is the one with real logic: it derives stock from inventory rows
 * and hands that stock on to its variants, so its steps depend on their order.
 */
#include "feature/pos/data/models/pos_models.h"

#include "core/network/list_answer.h"
#include "core/utils/api_date_time.h"
#include "core/utils/json_number.h"
#include "core/utils/json_read.h"
#include "core/utils/money.h"

#include <QHash>

#include <cmath>

namespace zv {

namespace {

using json::Keys;

// The fallback applies only when strictString returns no value at all; an empty text it returns is
// kept as it is.
QString posModelsText(const QJsonObject &o, const Keys &keys, const QString &fallback = QString())
{
    return json::strictString(o, keys).value_or(fallback);
}
std::optional<QString> posModelsOptText(const QJsonObject &o, const Keys &keys)
{
    return json::strictString(o, keys);
}
// Without an id under either key the result is empty text, not an error, so a caller that depends
// on an id has to test for it, as getActiveShift does.
QString identifier(const QJsonObject &o)
{
    return posModelsText(o, {"_id", "id"});
}
// Looks up one exact key with no alternative spelling. The caller decides what an empty result
// means: opened_at of a shift and created_at of a sale fall back to the current time, the other
// times stay empty.
std::optional<QDateTime> time(const QJsonObject &o, const char *key)
{
    return parseApiDateTime(o.value(QLatin1String(key)));
}

// A price in whole cents; `unreadable` when one is given that is no amount of cents (not finite,
// or beyond what cents can count), which then reads as 0 and must not be sold.
money::Cents readPriceCents(const QJsonObject &o, const Keys &keys, bool &unreadable)
{
    // The flag is assigned on both paths below, so whatever the caller's variable held before is
    // overwritten.
    const std::optional<double> price = json::toDecimal(json::pick(o, keys));
    if (!price) {
        unreadable = false;
        return 0;
    }
    // Example: 0.004 rounds to 0 cents and stays readable, because it is below half a cent. 1e300
    // also comes back as 0, but being at least 0.005 it can only be an uncountable amount and is
    // flagged.
    const money::Cents cents = money::centsFromDollars(*price);
    // The cent rounding gives 0 for what it cannot count; a real price of 0 stays sellable.
    unreadable = !std::isfinite(*price) || (cents == 0 && std::abs(*price) >= 0.005);
    return unreadable ? 0 : cents;
}

// Any value as text, null as "null" (how the service's maps and lists are shown).
QString textForm(const QJsonValue &v)
{
    return json::valueText(v).value_or(QStringLiteral("null"));
}

// Anything but an array, an absent key included, gives an empty list, which makes nested lists
// such as a product's variants optional.
template <class M> QList<M> readRecords(const QJsonValue &v)
{
    if (!v.isArray())
        return {};
    return readListRows(v.toArray(), [](const QJsonObject &o) { return M::fromJson(o); }, "point-of-sale record");
}

// E cannot be deduced from the argument, so callers name it and let M follow from the list, as in
// entities<PosVariantEntity>(variants).
template <class E, class M> QList<E> entities(const QList<M> &models)
{
    QList<E> out;
    out.reserve(models.size());
    for (const M &m : models)
        out.append(m.toEntity());
    return out;
}

// Case does not matter, and any text other than "open" counts as closed, so an unknown status does
// not pass for an open shift. A missing status is different: fromJson has already replaced it with
// "OPEN".
PosShiftStatus parseShiftStatus(const QString &raw)
{
    return raw.toUpper() == QLatin1String("OPEN") ? PosShiftStatus::open : PosShiftStatus::closed;
}

// Compares without regard to case. An unknown type ends up as fixed, the same result as a missing
// type, for which fromJson fills in "fixed".
PosPromotionType parsePromotionType(const QString &raw)
{
    const QString lower = raw.toLower();
    if (lower == QLatin1String("percentage"))
        return PosPromotionType::percentage;
    if (lower == QLatin1String("buy_x_get_y") || lower == QLatin1String("bxgy"))
        return PosPromotionType::buyXGetY;
    return PosPromotionType::fixed;
}

// Text that matches none of the three names, empty text included, is taken as cash.
PosPaymentMethod parsePaymentMethod(const QString &raw)
{
    const QString lower = raw.toLower();
    if (lower == QLatin1String("card"))
        return PosPaymentMethod::card;
    if (lower == QLatin1String("qr"))
        return PosPaymentMethod::qr;
    if (lower == QLatin1String("split"))
        return PosPaymentMethod::split;
    return PosPaymentMethod::cash;
}

} // namespace

PosShiftModel PosShiftModel::fromJson(const QJsonObject &o)
{
    PosShiftModel m;
    m.id = identifier(o);
    m.terminalId = posModelsText(o, "terminal_id");
    m.cashierId = posModelsText(o, "cashier_id");
    m.openingFloat = json::readDecimalOrZero(o, "opening_float");
    // closingCash stays empty while the key is absent or null, which keeps "not counted yet" apart
    // from a counted 0. A value that is present but is no number still sets it, to 0.
    const QJsonValue closing = o.value(QLatin1String("closing_cash"));
    if (!closing.isUndefined() && !closing.isNull())
        m.closingCash = json::decimalOrZero(closing);
    m.rawStatus = posModelsText(o, "status", QStringLiteral("OPEN"));
    // A shift without a readable opening time gets the moment of reading, so two reads of the same
    // answer can then compare unequal.
    m.openedAt = time(o, "opened_at").value_or(QDateTime::currentDateTime());
    m.closedAt = time(o, "closed_at");
    m.notes = posModelsOptText(o, "notes");
    return m;
}

// The braces fill the entity by position. Neighbouring fields share a type, so two swapped
// arguments would still compile; keep this order in step with the entity's fields. The same goes
// for the other toEntity methods.
PosShiftEntity PosShiftModel::toEntity() const
{
    return PosShiftEntity{id, terminalId, cashierId, openingFloat, closingCash, parseShiftStatus(rawStatus),
                          openedAt, closedAt, notes};
}

PosTerminalModel PosTerminalModel::fromJson(const QJsonObject &o)
{
    PosTerminalModel m;
    m.id = identifier(o);
    m.name = posModelsText(o, "name");
    m.code = posModelsOptText(o, "code");
    m.warehouseId = posModelsOptText(o, "warehouse_id");
    // Converted while reading, unlike a shift's status, so the raw text is not kept. An absent
    // status is handed on as an empty optional, and posTerminalStatusFromString settles what it
    // means.
    m.status = posTerminalStatusFromString(posModelsOptText(o, "status"));
    m.lastSeenAt = time(o, "last_seen_at");
    m.createdAt = time(o, "created_at");
    m.updatedAt = time(o, "updated_at");
    return m;
}

QList<PosTerminalModel> PosTerminalModel::fromJsonList(const QJsonArray &list)
{
    return readRecords<PosTerminalModel>(list);
}

PosTerminalEntity PosTerminalModel::toEntity() const
{
    return PosTerminalEntity{id, name, code, warehouseId, status, lastSeenAt, createdAt, updatedAt};
}

PosVariantModel PosVariantModel::fromJson(const QJsonObject &o)
{
    PosVariantModel m;
    m.id = identifier(o);
    m.sku = posModelsOptText(o, "sku");
    // Sets two fields at once: the price through the return value and priceUnreadable through the
    // reference.
    m.priceCents = readPriceCents(o, "price", m.priceUnreadable);
    m.stockQty = json::readWholeNumberOrZero(o, {"stock_qty", "stockQty", "stock"});
    const QJsonValue attributes = json::pick(o, {"attributes", "options"});
    // Only an object is taken; a list under either key leaves the attributes empty. QJsonObject
    // iterates in key order, so the attributes come out sorted by key and not in the order the
    // service wrote them.
    if (attributes.isObject()) {
        const QJsonObject map = attributes.toObject();
        for (auto it = map.begin(); it != map.end(); ++it)
            m.attributes.append({it.key(), textForm(it.value())});
    }
    m.name = posModelsText(o, "name").trimmed();
    // A variant without a name is labelled by its attributes: {"size": "M", "color": "Red"}
    // becomes "color: Red • size: M". With no attributes the sku is used, and without that the
    // name stays empty.
    if (m.name.isEmpty()) {
        QStringList parts;
        for (const auto &[key, value] : m.attributes)
            parts << key + QStringLiteral(": ") + value;
        m.name = !parts.isEmpty() ? parts.join(QStringLiteral(" \u2022 ")) : m.sku.value_or(QString()).trimmed();
    }
    return m;
}

PosVariantEntity PosVariantModel::toEntity() const
{
    return PosVariantEntity{id, name, sku, priceCents, stockQty, attributes, priceUnreadable};
}

// The order of the steps matters. Inventory sums come first because they replace the variants'
// stock, the product's stock then adds up the replaced values, and the scanned variant may borrow
// that final figure.
PosProductModel PosProductModel::fromJson(const QJsonObject &o)
{
    PosProductModel m;
    // 1. Inventory sums, per variant and in total.
    const QJsonValue inventories = o.value(QLatin1String("inventories"));
    // Example: rows of 3 and 2 for variant v1, 4 for v2 and 5 without a variant give
    // inventoryTotal 14, baseStock 5 and perVariant v1 = 5, v2 = 4.
    qint64 inventoryTotal = 0;
    qint64 baseStock = 0;
    QHash<QString, qint64> perVariant;
    if (inventories.isArray()) {
        for (const QJsonValue &element : inventories.toArray()) {
            if (!element.isObject())
                continue;
            const QJsonObject row = element.toObject();
            const qint64 quantity = json::wholeNumberOrZero(row.value(QLatin1String("quantity")));
            inventoryTotal += quantity;
            // A row without variant_id is stock of the product itself. One whose variant_id is
            // empty text belongs to neither group and counts in inventoryTotal alone.
            const std::optional<QString> variantId = posModelsOptText(row, "variant_id");
            if (!variantId)
                baseStock += quantity;
            else if (!variantId->isEmpty())
                perVariant[*variantId] += quantity;
        }
    }
    // 2. Variants, their stock replaced by the inventory sums.
    m.variants = readRecords<PosVariantModel>(o.value(QLatin1String("variants")));
    // A variant with no inventory row keeps the stock from its own record.
    for (PosVariantModel &variant : m.variants)
        if (const auto it = perVariant.constFind(variant.id); it != perVariant.constEnd())
            variant.stockQty = *it;
    // 3.
    m.hasVariants = json::strictBool(o, "has_variants").value_or(!m.variants.isEmpty());
    // 4. Stock.
    if (inventories.isArray()) {
        // With variants the sum runs over the listed variants and not over the rows. In the
        // example above, if v2 were missing from the variants list, the result would be 5 + 5 = 10
        // and not 14. Conversely, a listed variant without rows adds its own stock.
        if (m.hasVariants) {
            qint64 sum = baseStock;
            for (const PosVariantModel &variant : m.variants)
                sum += variant.stockQty;
            m.stockQty = sum;
        } else {
            m.stockQty = inventoryTotal;
        }
    } else {
        m.stockQty = json::readWholeNumberOrZero(o, {"stock", "stock_qty", "stockQty"});
    }
    // 5. The variant a barcode lookup matched.
    const QJsonValue scanned = o.value(QLatin1String("variant"));
    // Works on a copy so that the stock can be filled in before the ordinary variant reader runs.
    // An inventory sum is written to stock_qty, the key that reader names first. Failing that, a
    // variant that carries none of the three stock keys takes the product's total.
    if (scanned.isObject()) {
        QJsonObject copy = scanned.toObject();
        const QJsonValue idValue = json::pick(copy, {"_id", "id"});
        const QString id = idValue.isUndefined() ? QString() : textForm(idValue);
        if (!id.isEmpty() && perVariant.contains(id))
            copy.insert(QStringLiteral("stock_qty"), double(perVariant.value(id)));
        else if (!copy.contains(QLatin1String("stock_qty")) && !copy.contains(QLatin1String("stockQty"))
                 && !copy.contains(QLatin1String("stock")))
            copy.insert(QStringLiteral("stockQty"), double(m.stockQty));
        m.scannedVariant = PosVariantModel::fromJson(copy);
    }
    // 6. Image.
    m.imageUrl = posModelsOptText(o, {"thumbnail_url", "thumbnailUrl", "image_url"});
    const QJsonValue images = o.value(QLatin1String("images"));
    // The images list is consulted only when none of the direct keys gave a value; an empty text
    // there still counts as one.
    if (!m.imageUrl && images.isArray()) {
        for (const QJsonValue &element : images.toArray()) {
            if (!element.isObject())
                continue;
            // Each object in the list overwrites the previous result, and the loop stops at the
            // first non-empty one. If there is none, the result of the last object stays, which
            // may be empty text.
            m.imageUrl = posModelsOptText(element.toObject(), {"thumbnail_url", "thumbnailUrl", "url"});
            if (m.imageUrl && !m.imageUrl->isEmpty())
                break;
        }
    }
    // 7.
    m.id = identifier(o);
    m.name = posModelsText(o, "name");
    m.barcode = posModelsOptText(o, "barcode");
    m.sku = posModelsOptText(o, "sku");
    m.priceCents = readPriceCents(o, {"selling_price", "price"}, m.priceUnreadable);
    m.categoryId = posModelsOptText(o, {"primary_category_id", "category_id"});
    return m;
}

QList<PosProductModel> PosProductModel::fromJsonList(const QJsonArray &list)
{
    return readRecords<PosProductModel>(list);
}

PosProductEntity PosProductModel::toEntity() const
{
    std::optional<PosVariantEntity> scanned;
    if (scannedVariant)
        scanned = scannedVariant->toEntity();
    return PosProductEntity{id,         name,     barcode,     sku,
                            priceCents, stockQty, categoryId,  imageUrl,
                            hasVariants, entities<PosVariantEntity>(variants), scanned, priceUnreadable};
}

PosPromotionModel PosPromotionModel::fromJson(const QJsonObject &o)
{
    PosPromotionModel m;
    m.id = identifier(o);
    m.name = posModelsText(o, "name");
    m.rawType = posModelsText(o, "type", QStringLiteral("fixed"));
    m.value = json::readDecimalOrZero(o, "value");
    m.minPurchase = json::readDecimalOrZero(o, "min_purchase");
    const QJsonValue ids = o.value(QLatin1String("applicable_product_ids"));
    // The ids go through textForm and not the strict reader, so an id sent as a number is kept as
    // text and does not make the whole promotion unreadable.
    if (ids.isArray())
        for (const QJsonValue &id : ids.toArray())
            m.applicableProductIds.append(textForm(id));
    return m;
}

PosPromotionEntity PosPromotionModel::toEntity() const
{
    return PosPromotionEntity{id, name, parsePromotionType(rawType), value, minPurchase, applicableProductIds};
}

PosCustomerModel PosCustomerModel::fromJson(const QJsonObject &o)
{
    PosCustomerModel m;
    m.id = identifier(o);
    m.name = posModelsText(o, "name");
    m.phone = posModelsOptText(o, "phone");
    m.email = posModelsOptText(o, "email");
    m.tier = posModelsOptText(o, "tier");
    m.loyaltyPoints = json::readWholeNumberOrZero(o, "loyalty_points");
    m.pointsValue = json::readDecimalOrZero(o, "points_value");
    return m;
}

QList<PosCustomerModel> PosCustomerModel::fromJsonList(const QJsonArray &list)
{
    return readRecords<PosCustomerModel>(list);
}

PosCustomerEntity PosCustomerModel::toEntity() const
{
    return PosCustomerEntity{id, name, phone, email, tier, loyaltyPoints, pointsValue};
}

PosSaleModel PosSaleModel::fromJson(const QJsonObject &o)
{
    PosSaleModel m;
    m.id = identifier(o);
    // With "_id" a and "sale_id" S1, id is a and saleId is S1. With "_id" alone both are a; with
    // only "id", saleId stays empty.
    m.saleId = posModelsText(o, {"sale_id", "_id"});
    m.receiptNumber = posModelsText(o, "receipt_number");
    m.total = json::readDecimalOrZero(o, "total");
    const QJsonValue payment = o.value(QLatin1String("payment"));
    // The method inside the payment object wins over the flat payment_method; "cash" is used when
    // neither is given. Empty text inside payment counts as given, so the flat key is not tried,
    // and parsePaymentMethod later reads it as cash.
    std::optional<QString> method;
    if (payment.isObject())
        method = posModelsOptText(payment.toObject(), "method");
    if (!method)
        method = posModelsOptText(o, "payment_method");
    m.rawPaymentMethod = method.value_or(QStringLiteral("cash"));
    m.payment = PosSalePaymentEntity::tryParse(payment);
    m.coinsEarned = json::readWholeNumberOrZero(o, "coins_earned");
    m.createdAt = time(o, "created_at").value_or(QDateTime::currentDateTime());
    return m;
}

QList<PosSaleModel> PosSaleModel::fromJsonList(const QJsonArray &list)
{
    return readRecords<PosSaleModel>(list);
}

PosSaleEntity PosSaleModel::toEntity() const
{
    return PosSaleEntity{id, saleId, receiptNumber, total, parsePaymentMethod(rawPaymentMethod), payment, coinsEarned,
                         createdAt};
}

// Filled by position in the order the struct declares its fields, with camel case and underscore
// spellings both accepted.
PosTopProductModel PosTopProductModel::fromJson(const QJsonObject &o)
{
    return PosTopProductModel{posModelsText(o, {"productId", "product_id"}), posModelsText(o, {"productName", "product_name"}),
                              json::readWholeNumberOrZero(o, {"qtySold", "qty_sold"}), json::readDecimalOrZero(o, "revenue")};
}

PosTopProductEntity PosTopProductModel::toEntity() const
{
    return PosTopProductEntity{productId, productName, qtySold, revenue};
}

PosHourlySaleModel PosHourlySaleModel::fromJson(const QJsonObject &o)
{
    return PosHourlySaleModel{json::readWholeNumberOrZero(o, "hour"), json::readWholeNumberOrZero(o, "count"), json::readDecimalOrZero(o, "revenue")};
}

PosHourlySaleEntity PosHourlySaleModel::toEntity() const
{
    return PosHourlySaleEntity{hour, count, revenue};
}

// A figure missing from the answer reads as 0, so the report cannot tell it from a real zero. Both
// spellings of each key are accepted.
PosZReportModel PosZReportModel::fromJson(const QJsonObject &o)
{
    PosZReportModel m;
    m.totalSalesCount = json::readWholeNumberOrZero(o, {"totalSalesCount", "total_sales_count"});
    m.totalRevenue = json::readDecimalOrZero(o, {"totalRevenue", "total_revenue"});
    m.cashSales = json::readDecimalOrZero(o, {"cashSales", "cash_sales"});
    m.cardSales = json::readDecimalOrZero(o, {"cardSales", "card_sales"});
    m.qrSales = json::readDecimalOrZero(o, {"qrSales", "qr_sales"});
    m.totalDiscountsGiven = json::readDecimalOrZero(o, {"totalDiscountsGiven", "total_discounts_given"});
    m.totalTaxCollected = json::readDecimalOrZero(o, {"totalTaxCollected", "total_tax_collected"});
    m.openingFloat = json::readDecimalOrZero(o, {"openingFloat", "opening_float"});
    m.closingCash = json::readDecimalOrZero(o, {"closingCash", "closing_cash"});
    m.cashVariance = json::readDecimalOrZero(o, {"cashVariance", "cash_variance"});
    // When neither key is there, pick yields no array and readRecords turns that into an empty
    // list.
    m.topProducts = readRecords<PosTopProductModel>(json::pick(o, {"topProducts", "top_products"}));
    m.hourlySales = readRecords<PosHourlySaleModel>(json::pick(o, {"hourlySales", "hourly_sales"}));
    return m;
}

// Nine doubles follow one another here, so the compiler would not notice two of them changing
// places.
PosZReportEntity PosZReportModel::toEntity() const
{
    return PosZReportEntity{totalSalesCount,
                            totalRevenue,
                            cashSales,
                            cardSales,
                            qrSales,
                            totalDiscountsGiven,
                            totalTaxCollected,
                            openingFloat,
                            closingCash,
                            cashVariance,
                            entities<PosTopProductEntity>(topProducts),
                            entities<PosHourlySaleEntity>(hourlySales)};
}

} // namespace zv
