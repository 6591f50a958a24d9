/*
 * Converts product records from and to JSON, works out a few derived values and hashes the
 * records. Payload bodies are read with small helpers that yield optionals and written with
 * Writer, which skips empty ones, so a key that was absent on reading stays absent on writing.
 * ProductCoinConfig differs: it fills missing keys with defaults and writes every key. The hashes
 * fold the fields one by one through product_hash::fields. A new payload field has to be added to
 * fromJson, toJson and qHash alike.
 */
#include "feature/product/domain/entities/product.h"

#include "core/utils/json_read.h"
#include "feature/product/domain/entities/field_hash.h"

#include <QJsonDocument>

#include <algorithm>
#include <vector>

namespace zv {

namespace {

// Only the first character changes and the rest keeps its case: " screen SIZE " becomes "Screen
// SIZE". Blank text comes back empty.
QString capitalize(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    return trimmed.left(1).toUpper() + trimmed.mid(1);
}

// The text a value shows inside a variant's name.
QString valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return json::toText(value).value_or(QString());
    case QJsonValue::Array:
        // Lists and objects have no plain text form, so they appear as JSON on one line, such as
        // ["a","b"].
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    // Reached by null and undefined through the break above; the variant's name then shows the
    // word null.
    return QStringLiteral("null");
}

// Never returns, so callers go on after it as if the kind were right. The message reads like:
// field "cash_price" must be a number.
[[noreturn]] void wrongKind(const char *key, const char *expected)
{
    throw json::JsonReadError(QStringLiteral("field \"%1\" must be %2")
                                  .arg(QLatin1String(key), QLatin1String(expected))
                                  .toStdString());
}

// Missing and null both mean the fallback, but a value of another kind throws: "true" as text is
// an error here, not a flag.
bool coinFlag(const QJsonObject &o, const char *key, bool fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isBool())
        wrongKind(key, "a boolean");
    return v.toBool();
}

// Stricter than number() below: a price sent as the text "12.5" throws here, while number() would
// accept it.
double coinNumber(const QJsonObject &o, const char *key, double fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isDouble())
        wrongKind(key, "a number");
    return v.toDouble();
}

// Body reading: text and flag keys are strict, the rest lenient.
std::optional<QString> text(const QJsonObject &o, const char *key)
{
    return json::strictString(o, key);
}

std::optional<bool> flag(const QJsonObject &o, const char *key)
{
    return json::strictBool(o, key);
}

// Never fails the whole body: text that is not a number, or a value of another kind, counts as no
// value.
std::optional<double> number(const QJsonObject &o, const char *key)
{
    return toDoubleOrNull(o.value(QLatin1String(key)));
}

std::optional<QStringList> texts(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isArray())
        return std::nullopt;
    QStringList out;
    // Elements that are not text are dropped without an error: ["a", 3, null] gives just "a". An
    // empty array gives a present, empty list, which is not the same as a missing key.
    for (const QJsonValue &element : v.toArray())
        if (element.isString())
            out << element.toString();
    return out;
}

// A value that is not an object, null included, counts as missing.
std::optional<QJsonObject> map(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

std::optional<QJsonArray> array(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isArray())
        return std::nullopt;
    return v.toArray();
}

// A null "any value" is no value: the body never holds JSON null.
std::optional<QJsonValue> anyValue(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // Only null and a missing key are left out; false, 0 and an empty text are values and are
    // kept.
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return v;
}

// Lenient about the outer kind only: a value that is not an object is no record, but T::fromJson
// may still throw for a bad field inside.
template <class T> std::optional<T> record(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isObject())
        return std::nullopt;
    return T::fromJson(v.toObject());
}

template <class T> std::optional<QList<T>> records(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isArray())
        return std::nullopt;
    QList<T> out;
    // Elements that are not objects are skipped, so the list can be shorter than the array. An
    // exception from one element's fromJson ends the reading of the whole body.
    for (const QJsonValue &element : v.toArray())
        if (element.isObject())
            out.append(T::fromJson(element.toObject()));
    return out;
}

// Body writing: a key only for a field with a value.
class Writer {
public:
    void text(const char *key, const std::optional<QString> &v)
    {
        if (v)
            m_out.insert(QLatin1String(key), *v);
    }
    void flag(const char *key, const std::optional<bool> &v)
    {
        // Tests whether there is a flag, not what it says: a present false is written.
        if (v)
            m_out.insert(QLatin1String(key), *v);
    }
    void number(const char *key, const std::optional<double> &v)
    {
        // Numbers take the decimal insert, as in ProductCoinConfig::toJson(), while the other
        // kinds use the plain one.
        if (v)
            m_out.insertDecimal(QLatin1String(key), *v);
    }
    void texts(const char *key, const std::optional<QStringList> &v)
    {
        if (v)
            m_out.insert(QLatin1String(key), QJsonArray::fromStringList(*v));
    }
    void value(const char *key, const std::optional<QJsonValue> &v)
    {
        if (v)
            m_out.insert(QLatin1String(key), *v);
    }
    void value(const char *key, const std::optional<QJsonObject> &v)
    {
        if (v)
            m_out.insert(QLatin1String(key), *v);
    }
    void value(const char *key, const std::optional<QJsonArray> &v)
    {
        if (v)
            m_out.insert(QLatin1String(key), *v);
    }
    template <class E> void status(const char *key, const std::optional<E> &v)
    {
        // The enum goes out as its wire text. toWire is found by the type of the enum, so E needs
        // such a function beside it.
        if (v)
            m_out.insert(QLatin1String(key), toWire(*v));
    }
    template <class T> void record(const char *key, const std::optional<T> &v)
    {
        if (v)
            m_out.insert(QLatin1String(key), v->toJson());
    }
    template <class T> void records(const char *key, const std::optional<QList<T>> &v)
    {
        // Only a missing list is left out. A present empty list still writes its key, so "no
        // entries" and "not given" stay distinct in the body.
        if (!v)
            return;
        std::vector<json::OrderedObject> objects;
        objects.reserve(std::size_t(v->size()));
        for (const T &element : *v)
            objects.push_back(element.toJson());
        m_out.insert(QLatin1String(key), objects);
    }
    // Gives access to the object being built, for a key that fits no method above. It is a
    // reference, so a toJson() that returns it hands back a copy.
    json::OrderedObject &out() { return m_out; }

private:
    json::OrderedObject m_out;
};

} // namespace

// ---- derived values

QString ProductVariant::name() const
{
    // A variant without options is known by its sku. Otherwise each option adds a part: color
    // "red" and size "M" give "Color: red, Size: M".
    if (!options || options->isEmpty())
        return sku;
    QStringList parts;
    for (auto it = options->constBegin(); it != options->constEnd(); ++it)
        parts << capitalize(it.key()) + QStringLiteral(": ") + valueText(it.value());
    return parts.join(QStringLiteral(", "));
}

bool Product::canRequestMarketplaceListing() const
{
    // A listing can be asked for when the product is active and either has no marketplace status
    // yet or was rejected; any other status blocks a new request.
    return status == ProductStatus::active && (!ecommerceStatus || *ecommerceStatus == EcommerceStatus::rejected);
}

QString Product::imageUrl() const
{
    // The first field that is present wins, even if its text is empty: the thumbnail, then the
    // main image, then the first entry of the image list.
    if (thumbnail)
        return *thumbnail;
    if (image)
        return *image;
    if (images.isEmpty())
        return QString();
    return images.first().url;
}

std::optional<PriceRange> Product::variantPriceRange() const
{
    // The hasVariants flag decides first: variants still in the list are ignored unless it is
    // true.
    if (hasVariants != true || !variants || variants->isEmpty())
        return std::nullopt;
    std::vector<double> prices;
    for (const ProductVariant &v : *variants)
        if (v.price > 0) // also drops NaN
            prices.push_back(v.price);
    // Needed before the dereference below, since minmax_element on an empty vector returns the end
    // iterator.
    if (prices.empty())
        return std::nullopt;
    // Prices of 0, 12.5 and 30 give 12.5 to 30, as the 0 was dropped above. A single usable price
    // gives a range with equal ends.
    const auto [low, high] = std::minmax_element(prices.begin(), prices.end());
    return PriceRange{*low, *high};
}

// ---- coin configuration

ProductCoinConfig ProductCoinConfig::fromJson(const QJsonObject &json)
{
    // An empty object is valid and gives cash on, coins off, both prices 0 and an earn rate of 10
    // with coins earned on cash purchases only. A key of the wrong kind throws.
    ProductCoinConfig c;
    c.cashEnabled = coinFlag(json, "cash_enabled", true);
    c.coinEnabled = coinFlag(json, "coin_enabled", false);
    c.cashPrice = coinNumber(json, "cash_price", 0.0);
    c.coinPrice = coinNumber(json, "coin_price", 0.0);
    c.earnCoinsOnCash = coinFlag(json, "earn_coins_on_cash", true);
    c.earnRate = coinNumber(json, "earn_rate", 10.0);
    c.earnCoinsOnCoin = coinFlag(json, "earn_coins_on_coin", false);
    return c;
}

json::OrderedObject ProductCoinConfig::toJson() const
{
    // Unlike the payloads, this writes all its keys, values equal to the defaults included, so a
    // reader need not know the defaults.
    json::OrderedObject o;
    o.insert(QStringLiteral("cash_enabled"), cashEnabled);
    o.insert(QStringLiteral("coin_enabled"), coinEnabled);
    o.insertDecimal(QStringLiteral("cash_price"), cashPrice);
    o.insertDecimal(QStringLiteral("coin_price"), coinPrice);
    o.insert(QStringLiteral("earn_coins_on_cash"), earnCoinsOnCash);
    o.insertDecimal(QStringLiteral("earn_rate"), earnRate);
    o.insert(QStringLiteral("earn_coins_on_coin"), earnCoinsOnCoin);
    return o;
}

// ---- status readers and numbers

std::optional<ProductStatus> productStatusFromJson(const QJsonValue &value)
{
    // A status that is not text counts as no status and does not throw.
    if (!value.isString())
        return std::nullopt;
    return fromWire<ProductStatus>(value.toString());
}

// Lets a caller that already holds the enum use the same name as for JSON; the value passes
// through unchanged.
std::optional<ProductStatus> productStatusFromJson(ProductStatus value)
{
    return value;
}

std::optional<EcommerceStatus> ecommerceStatusFromJson(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return fromWire<EcommerceStatus>(value.toString());
}

std::optional<EcommerceStatus> ecommerceStatusFromJson(EcommerceStatus value)
{
    return value;
}

std::optional<double> toDoubleOrNull(const QJsonValue &value)
{
    // The shared tolerant number rule: numbers as they are, trimmed decimal text, finite only.
    return json::toNumber(value);
}

// ---- body

ProductWizardSeoPayload ProductWizardSeoPayload::fromJson(const QJsonObject &json)
{
    // The values are matched to the fields by position. Title and description have the same type,
    // so swapping their declarations would still compile and silently exchange them.
    return {text(json, "title"), text(json, "description"), texts(json, "keywords")};
}

json::OrderedObject ProductWizardSeoPayload::toJson() const
{
    Writer w;
    w.text("title", title);
    w.text("description", description);
    w.texts("keywords", keywords);
    return w.out();
}

ProductWizardDimensionsPayload ProductWizardDimensionsPayload::fromJson(const QJsonObject &json)
{
    // Also filled by position, with three numbers in a row: length, width, height. Each may come
    // as a number or as decimal text, so "12.50" reads as 12.5.
    return {number(json, "length"), number(json, "width"), number(json, "height"), text(json, "unit")};
}

json::OrderedObject ProductWizardDimensionsPayload::toJson() const
{
    Writer w;
    w.number("length", length);
    w.number("width", width);
    w.number("height", height);
    w.text("unit", unit);
    return w.out();
}

ProductWizardBrandOptionPayload ProductWizardBrandOptionPayload::fromJson(const QJsonObject &json)
{
    return {text(json, "brand_option_id"), text(json, "value")};
}

json::OrderedObject ProductWizardBrandOptionPayload::toJson() const
{
    Writer w;
    w.text("brand_option_id", brandOptionId);
    w.text("value", value);
    return w.out();
}

ProductWizardInitialStockPayload ProductWizardInitialStockPayload::fromJson(const QJsonObject &json)
{
    const QJsonValue warehouse = json.value(QLatin1String("warehouse_id"));
    // The one required key of this record: stock without a warehouse has no place to go, so a
    // missing or non-text id throws, and reading the enclosing payload fails with it.
    if (!warehouse.isString())
        wrongKind("warehouse_id", "text");
    // A missing or unreadable quantity becomes 0.
    return {warehouse.toString(), number(json, "quantity").value_or(0.0)};
}

json::OrderedObject ProductWizardInitialStockPayload::toJson() const
{
    // Both fields are plain values and not optionals, so both keys are written every time and
    // Writer is not needed.
    json::OrderedObject o;
    o.insert(QStringLiteral("warehouse_id"), warehouseId);
    o.insertDecimal(QStringLiteral("quantity"), quantity);
    return o;
}

ProductWizardVariantPayload ProductWizardVariantPayload::fromJson(const QJsonObject &json)
{
    ProductWizardVariantPayload p;
    p.sku = text(json, "sku");
    p.barcode = text(json, "barcode");
    // Price and stock are read leniently, while sku, barcode, hs_code and _id go through the
    // strict text reader.
    p.price = number(json, "price");
    p.stock = number(json, "stock");
    p.attributes = map(json, "attributes");
    // The attributes object is kept as raw JSON, so its keys and values pass through without a
    // check.
    p.image = anyValue(json, "image");
    p.images = array(json, "images");
    p.hsCode = text(json, "hs_code");
    p.id = text(json, "_id");
    return p;
}

json::OrderedObject ProductWizardVariantPayload::toJson() const
{
    Writer w;
    // The id has the wire name "_id" and is written only when set, so a variant without one goes
    // out with no such key.
    w.text("sku", sku);
    w.text("barcode", barcode);
    w.number("price", price);
    w.number("stock", stock);
    w.value("attributes", attributes);
    w.value("image", image);
    w.value("images", images);
    w.text("hs_code", hsCode);
    w.text("_id", id);
    return w.out();
}

ProductWizardPayload ProductWizardPayload::fromJson(const QJsonObject &json)
{
    // Each field is read on its own and stays empty when its key is missing. Lenient readers drop
    // a value of the wrong kind; the strict ones and the nested records can throw, and then no
    // payload is returned.
    ProductWizardPayload p;
    p.name = text(json, "name");
    p.sku = text(json, "sku");
    p.slug = text(json, "slug");
    p.status = productStatusFromJson(json.value(QLatin1String("status")));
    p.ecommerceStatus = ecommerceStatusFromJson(json.value(QLatin1String("ecommerce_status")));
    p.primaryCategoryId = text(json, "primary_category_id");
    p.categoryIds = texts(json, "category_ids");
    p.brandId = text(json, "brand_id");
    p.unitId = text(json, "unit_id");
    p.description = text(json, "description");
    p.shortDescription = text(json, "short_description");
    p.basePrice = number(json, "base_price");
    p.costPrice = number(json, "cost_price");
    p.sellingPrice = number(json, "selling_price");
    p.compareAtPrice = number(json, "compare_at_price");
    p.coinEligible = flag(json, "coin_eligible");
    p.coinDiscountRate = number(json, "coin_discount_rate");
    // A coin_config that is not an object leaves the pointer null. An object is read with the
    // strict coin readers, so one wrong kind inside it throws.
    if (const QJsonValue coin = json.value(QLatin1String("coin_config")); coin.isObject())
        p.coinConfig = std::make_shared<const ProductCoinConfig>(ProductCoinConfig::fromJson(coin.toObject()));
    p.barcode = text(json, "barcode");
    p.isPhysical = flag(json, "is_physical");
    p.weight = number(json, "weight");
    p.weightUnit = text(json, "weight_unit");
    p.dimensions = record<ProductWizardDimensionsPayload>(json, "dimensions");
    p.isFragile = flag(json, "is_fragile");
    p.requiresSignature = flag(json, "requires_signature");
    p.restrictedRegions = texts(json, "restricted_regions");
    // Image and video may be any JSON kind and are held as they came, whereas images must be an
    // array to be kept.
    p.image = anyValue(json, "image");
    p.images = array(json, "images");
    p.video = anyValue(json, "video");
    p.videoUrl = text(json, "video_url");
    p.videoUploadId = text(json, "video_upload_id");
    p.hasVariants = flag(json, "has_variants");
    p.trackInventory = flag(json, "track_inventory");
    p.allowBackorder = flag(json, "allow_backorder");
    p.lowStockThreshold = number(json, "low_stock_threshold");
    p.isBatchTracked = flag(json, "is_batch_tracked");
    p.isSerialTracked = flag(json, "is_serial_tracked");
    p.hsCode = text(json, "hs_code");
    // The three lists below differ in strictness: a variant may lack every key, but an
    // initial_stock entry without a warehouse_id throws.
    p.variants = records<ProductWizardVariantPayload>(json, "variants");
    p.initialStock = records<ProductWizardInitialStockPayload>(json, "initial_stock");
    p.brandOptions = records<ProductWizardBrandOptionPayload>(json, "brand_options");
    p.keyFeatures = texts(json, "key_features");
    p.specifications = map(json, "specifications");
    p.tags = texts(json, "tags");
    p.seo = record<ProductWizardSeoPayload>(json, "seo");
    return p;
}

json::OrderedObject ProductWizardPayload::toJson() const
{
    // The keys go in following the order of these calls and must match the names read in
    // fromJson(), or a value would be lost on a round trip.
    Writer w;
    w.text("name", name);
    w.text("sku", sku);
    w.text("slug", slug);
    w.status("status", status);
    w.status("ecommerce_status", ecommerceStatus);
    w.text("primary_category_id", primaryCategoryId);
    w.texts("category_ids", categoryIds);
    w.text("brand_id", brandId);
    w.text("unit_id", unitId);
    w.text("description", description);
    w.text("short_description", shortDescription);
    w.number("base_price", basePrice);
    w.number("cost_price", costPrice);
    w.number("selling_price", sellingPrice);
    w.number("compare_at_price", compareAtPrice);
    w.flag("coin_eligible", coinEligible);
    w.number("coin_discount_rate", coinDiscountRate);
    // The config sits behind a shared pointer and not in an optional, so Writer::record() does not
    // fit and the key is inserted directly. A null pointer writes nothing.
    if (coinConfig)
        w.out().insert(QStringLiteral("coin_config"), coinConfig->toJson());
    w.text("barcode", barcode);
    w.flag("is_physical", isPhysical);
    w.number("weight", weight);
    w.text("weight_unit", weightUnit);
    w.record("dimensions", dimensions);
    w.flag("is_fragile", isFragile);
    w.flag("requires_signature", requiresSignature);
    w.texts("restricted_regions", restrictedRegions);
    w.value("image", image);
    w.value("images", images);
    w.value("video", video);
    w.text("video_url", videoUrl);
    w.text("video_upload_id", videoUploadId);
    w.flag("has_variants", hasVariants);
    w.flag("track_inventory", trackInventory);
    w.flag("allow_backorder", allowBackorder);
    w.number("low_stock_threshold", lowStockThreshold);
    w.flag("is_batch_tracked", isBatchTracked);
    w.flag("is_serial_tracked", isSerialTracked);
    w.text("hs_code", hsCode);
    // Each entry is written by its own toJson(), so an entry of variants carries just the keys
    // that have a value.
    w.records("variants", variants);
    w.records("initial_stock", initialStock);
    w.records("brand_options", brandOptions);
    w.texts("key_features", keyFeatures);
    w.value("specifications", specifications);
    w.texts("tags", tags);
    w.record("seo", seo);
    return w.out();
}

// Passing no status clears it, and toJson() then leaves the key out; it does not keep the old one.
// The copy shares the coin config with the original, which is possible because the config is
// const.
ProductWizardPayload ProductWizardPayload::copyWithStatus(std::optional<ProductStatus> newStatus) const
{
    ProductWizardPayload copy = *this;
    copy.status = newStatus;
    return copy;
}

// ---- hashes

using product_hash::fields;

// Fields are mixed one after another, so their position counts: name "a" with slug "b" hashes
// apart from name "b" with slug "a". The same holds for every hash below.
size_t qHash(const CategoryEmbed &v, size_t seed)
{
    return fields(seed, v.id, v.name, v.slug, v.parentId, v.iconUrl);
}

size_t qHash(const BrandEmbed &v, size_t seed)
{
    return fields(seed, v.id, v.name, v.logo);
}

size_t qHash(const UnitEmbed &v, size_t seed)
{
    return fields(seed, v.id, v.name, v.symbol);
}

size_t qHash(const TaxEmbed &v, size_t seed)
{
    return fields(seed, v.id, v.name, v.rate);
}

size_t qHash(const ImageEmbed &v, size_t seed)
{
    return fields(seed, v.imageId, v.url, v.sortOrder, v.isCover, v.variantIds, v.type);
}

size_t qHash(const DimensionsEmbed &v, size_t seed)
{
    return fields(seed, v.length, v.width, v.height, v.unit);
}

size_t qHash(const SEOEmbed &v, size_t seed)
{
    return fields(seed, v.title, v.description, v.keywords);
}

size_t qHash(const WarehouseEmbed &v, size_t seed)
{
    return fields(seed, v.id, v.name);
}

size_t qHash(const InventoryEmbed &v, size_t seed)
{
    return fields(seed, v.id, v.warehouse, v.quantity, v.quantityReserved, v.price, v.reorderLevel, v.variantId);
}

size_t qHash(const ProductVariant &v, size_t seed)
{
    return fields(seed, v.id, v.sku, v.barcode, v.price, v.compareAtPrice, v.costPrice, v.coinPrice, v.coinEnabled,
                  v.cashEnabled, v.hsCode, v.options, v.imageIds, v.stockQuantity, v.isActive, v.sortOrder);
}

size_t qHash(const Product &v, size_t seed)
{
    // The fields are spread over three calls, each seeded with the result of the one before. As
    // fields() folds from left to right, this gives the same value as one long call; dropping the
    // seed from a later call would lose the earlier fields.
    seed = fields(seed, v.id, v.name, v.slug, v.sku, v.status, v.productType, v.primaryCategoryId, v.primaryCategory,
                  v.categoryIds, v.additionalCategories, v.brandId, v.brand, v.unitId, v.unit, v.taxId, v.tax,
                  v.description, v.shortDescription, v.keyFeatures, v.specifications, v.tags, v.autoTags, v.seo);
    seed = fields(seed, v.sellingPrice, v.basePrice, v.costPrice, v.compareAtPrice, v.wholesalePrice, v.coinEligible,
                  v.coinDiscountRate, v.coinConfig, v.image, v.thumbnail, v.images, v.videoUrl, v.arModelUrl,
                  v.hasVariants, v.trackInventory, v.allowBackorder, v.lowStockThreshold, v.minOrderQuantity,
                  v.maxOrderQuantity, v.variants, v.inventories, v.isPhysical, v.weight);
    return fields(seed, v.weightUnit, v.dimensions, v.isFragile, v.requiresSignature, v.restrictedRegions,
                  v.countryOfOrigin, v.hsCode, v.soldCount, v.viewCount, v.ratingAvg, v.ratingCount, v.isFeatured,
                  v.isBestseller, v.isNew, v.barcode, v.storeId, v.ecommerceStatus, v.ecommerceSubmissionAt,
                  v.ecommerceApprovedAt, v.ecommerceRejectedAt, v.ecommerceRejectionReason, v.createdAt, v.updatedAt,
                  v.isDeleted);
}

size_t qHash(const ProductWizardSeoPayload &v, size_t seed)
{
    return fields(seed, v.title, v.description, v.keywords);
}

size_t qHash(const ProductWizardDimensionsPayload &v, size_t seed)
{
    // A missing length and a length of 0 are hashed with different seeds, as both can occur in a
    // payload.
    return fields(seed, v.length, v.width, v.height, v.unit);
}

size_t qHash(const ProductWizardBrandOptionPayload &v, size_t seed)
{
    return fields(seed, v.brandOptionId, v.value);
}

size_t qHash(const ProductWizardInitialStockPayload &v, size_t seed)
{
    return fields(seed, v.warehouseId, v.quantity);
}

size_t qHash(const ProductWizardVariantPayload &v, size_t seed)
{
    // The id takes no part, so payloads that differ only by it share a hash.
    return fields(seed, v.sku, v.barcode, v.price, v.stock, v.attributes, v.image, v.images, v.hsCode);
}

size_t qHash(const ProductWizardPayload &v, size_t seed)
{
    // The coin config is hashed by its address, not its content: a copy of a payload shares the
    // pointer and hashes alike, while two payloads read separately from one body with a
    // coin_config hold different objects.
    seed = fields(seed, v.name, v.sku, v.slug, v.status, v.ecommerceStatus, v.primaryCategoryId, v.categoryIds,
                  v.brandId, v.unitId, v.description, v.shortDescription, v.basePrice, v.costPrice, v.sellingPrice,
                  v.compareAtPrice, v.coinEligible, v.coinDiscountRate, v.coinConfig, v.barcode, v.isPhysical,
                  v.weight, v.weightUnit, v.dimensions);
    // Starts from the seed built above, so the fields of both calls count.
    return fields(seed, v.isFragile, v.requiresSignature, v.restrictedRegions, v.image, v.images, v.video, v.videoUrl,
                  v.videoUploadId, v.hasVariants, v.trackInventory, v.allowBackorder, v.lowStockThreshold,
                  v.isBatchTracked, v.isSerialTracked, v.hsCode, v.variants, v.initialStock, v.brandOptions,
                  v.keyFeatures, v.specifications, v.tags, v.seo);
}

} // namespace zv
