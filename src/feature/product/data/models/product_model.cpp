#include "feature/product/data/models/product_model.h"

#include "core/utils/api_date_time.h"
#include "core/utils/json_read.h"
#include "feature/product/domain/entities/field_hash.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zv {

namespace {

using json::JsonReadError;
using json::Keys;
using product_hash::fields;

[[noreturn]] void fail(const Keys &keys, const char *what)
{
    throw JsonReadError(QStringLiteral("field \"%1\" %2").arg(keys.describe(), QLatin1String(what)).toStdString());
}

// The first present, non-null value under the keys. Values are read through the object's
// iterators: a QJsonValue copy of each field would cost an allocation per text.
struct Slot {
    QJsonObject::const_iterator it;
    bool found = false;
    QJsonValueConstRef value() const { return it.value(); }
};

Slot find(const QJsonObject &o, const Keys &keys)
{
    for (const char *key : keys) {
        const auto it = o.constFind(QLatin1String(key));
        if (it != o.constEnd() && !it->isNull())
            return {it, true};
    }
    return {o.constEnd(), false};
}

std::optional<QString> optText(const QJsonObject &o, const Keys &keys)
{
    const Slot s = find(o, keys);
    if (!s.found)
        return std::nullopt;
    if (!s.value().isString())
        fail(keys, "must be text");
    return s.value().toString();
}

QString reqText(const QJsonObject &o, const Keys &keys)
{
    std::optional<QString> v = optText(o, keys);
    if (!v)
        fail(keys, "is required");
    return *std::move(v);
}

std::optional<double> optNumber(const QJsonObject &o, const Keys &keys)
{
    const Slot s = find(o, keys);
    if (!s.found)
        return std::nullopt;
    if (!s.value().isDouble())
        fail(keys, "must be a number");
    return s.value().toDouble();
}

double reqNumber(const QJsonObject &o, const Keys &keys)
{
    const std::optional<double> v = optNumber(o, keys);
    if (!v)
        fail(keys, "is required");
    return *v;
}

std::optional<qint64> optInt(const QJsonObject &o, const Keys &keys)
{
    const std::optional<double> d = optNumber(o, keys);
    if (!d)
        return std::nullopt;
    if (!(std::fabs(*d) < 9.2e18))
        fail(keys, "is out of range");
    return qint64(std::trunc(*d));
}

std::optional<bool> optFlag(const QJsonObject &o, const Keys &keys)
{
    const Slot s = find(o, keys);
    if (!s.found)
        return std::nullopt;
    if (!s.value().isBool())
        fail(keys, "must be a boolean");
    return s.value().toBool();
}

// "yyyy-MM-ddTHH:mm:ss[.fff]Z", the service's usual form, read without Qt's general parser.
std::optional<QDateTime> fastUtc(QStringView t)
{
    const auto digits = [&](qsizetype from, qsizetype count) {
        int n = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = t[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    if ((t.size() != 20 && t.size() != 24) || t[4] != u'-' || t[7] != u'-' || (t[10] != u'T' && t[10] != u' ')
        || t[13] != u':' || t[16] != u':' || t.back() != u'Z' || (t.size() == 24 && t[19] != u'.'))
        return std::nullopt;
    const int ms = t.size() == 24 ? digits(20, 3) : 0;
    const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
    const QTime time(digits(11, 2), digits(14, 2), digits(17, 2), ms);
    if (ms < 0 || !date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

// Text with "Z" or an offset is a UTC time; text without one is the machine's local time.
// Qt's ISO reader keeps that distinction, and unlike a conversion through local time it does
// not consult the zone database for every date of a page of products.
std::optional<QDateTime> optDate(const QJsonObject &o, const Keys &keys)
{
    const Slot s = find(o, keys);
    if (!s.found)
        return std::nullopt;
    if (!s.value().isString())
        fail(keys, "must be a date text");
    QString text = s.value().toString().trimmed();
    if (const std::optional<QDateTime> utc = fastUtc(text))
        return utc;
    if (text.size() > 10 && text.at(10) == u' ')
        text[10] = u'T';
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        fail(keys, "must be an ISO 8601 date");
    if (dt.timeSpec() == Qt::OffsetFromUTC)
        dt = dt.toUTC();
    return dt;
}

std::optional<QStringList> optTexts(const QJsonObject &o, const Keys &keys)
{
    const Slot s = find(o, keys);
    if (!s.found)
        return std::nullopt;
    if (!s.value().isArray())
        fail(keys, "must be a list of texts");
    const QJsonArray array = s.value().toArray();
    QStringList out;
    out.reserve(array.size());
    for (auto it = array.constBegin(); it != array.constEnd(); ++it) {
        if (!it->isString())
            fail(keys, "must hold only texts");
        out << it->toString();
    }
    return out;
}

std::optional<QJsonObject> optRawObject(const QJsonObject &o, const Keys &keys)
{
    const Slot s = find(o, keys);
    if (!s.found)
        return std::nullopt;
    if (!s.value().isObject())
        fail(keys, "must be an object");
    return s.value().toObject();
}

template <class T> std::optional<T> optRecord(const QJsonObject &o, const Keys &keys)
{
    const Slot s = find(o, keys);
    if (!s.found)
        return std::nullopt;
    if (!s.value().isObject())
        fail(keys, "must be an object");
    return T::fromJson(s.value().toObject());
}

template <class T> std::optional<QList<T>> optRecords(const QJsonObject &o, const Keys &keys)
{
    const Slot s = find(o, keys);
    if (!s.found)
        return std::nullopt;
    if (!s.value().isArray())
        fail(keys, "must be a list of objects");
    const QJsonArray array = s.value().toArray();
    QList<T> out;
    out.reserve(array.size());
    for (auto it = array.constBegin(); it != array.constEnd(); ++it) {
        if (!it->isObject())
            fail(keys, "must hold only objects");
        out.append(T::fromJson(it->toObject()));
    }
    return out;
}

// This reader's own table: any value that is no wire name is a draft.
ProductStatus readProductStatus(const QJsonObject &o)
{
    const Slot s = find(o, "status");
    if (!s.found)
        fail("status", "is required");
    if (!s.value().isString())
        return ProductStatus::draft;
    return fromWire<ProductStatus>(s.value().toString()).value_or(ProductStatus::draft);
}

std::optional<EcommerceStatus> readEcommerceStatus(const QJsonObject &o)
{
    const Slot s = find(o, "ecommerce_status");
    if (!s.found)
        return std::nullopt;
    if (!s.value().isString())
        return EcommerceStatus::requested;
    return fromWire<EcommerceStatus>(s.value().toString()).value_or(EcommerceStatus::requested);
}

// A category without a usable slug takes its id, or "unknown" when it has none either.
QJsonObject normalizeCategoryJson(const QJsonObject &json)
{
    const QJsonValue slug = json::pick(json, "slug");
    if (!json::toText(slug).value_or(QString()).trimmed().isEmpty())
        return json;
    QJsonObject copy = json;
    const QString id = json::toText(json::pick(json, "_id")).value_or(QString());
    copy.insert(QStringLiteral("slug"), id.trimmed().isEmpty() ? QStringLiteral("unknown") : id);
    return copy;
}

QString dateText(const QDateTime &dt)
{
    if (dt.timeSpec() == Qt::LocalTime)
        return dt.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    return toApiUtcString(dt);
}

// Every field is written, null for one without a value.
class ModelWriter {
public:
    void text(const char *key, const QString &v) { m_out.insert(QLatin1String(key), v); }
    void text(const char *key, const std::optional<QString> &v)
    {
        m_out.insert(QLatin1String(key), v ? QJsonValue(*v) : QJsonValue());
    }
    void number(const char *key, double v) { m_out.insertDecimal(QLatin1String(key), v); }
    void number(const char *key, const std::optional<double> &v)
    {
        if (v)
            m_out.insertDecimal(QLatin1String(key), *v);
        else
            m_out.insert(QLatin1String(key), QJsonValue());
    }
    void integer(const char *key, const std::optional<qint64> &v)
    {
        m_out.insert(QLatin1String(key), v ? QJsonValue(*v) : QJsonValue());
    }
    void flag(const char *key, bool v) { m_out.insert(QLatin1String(key), v); }
    void flag(const char *key, const std::optional<bool> &v)
    {
        m_out.insert(QLatin1String(key), v ? QJsonValue(*v) : QJsonValue());
    }
    void date(const char *key, const std::optional<QDateTime> &v)
    {
        m_out.insert(QLatin1String(key), v ? QJsonValue(dateText(*v)) : QJsonValue());
    }
    void texts(const char *key, const std::optional<QStringList> &v)
    {
        m_out.insert(QLatin1String(key), v ? QJsonValue(QJsonArray::fromStringList(*v)) : QJsonValue());
    }
    void raw(const char *key, const std::optional<QJsonObject> &v)
    {
        m_out.insert(QLatin1String(key), v ? QJsonValue(*v) : QJsonValue());
    }
    void value(const char *key, const QJsonValue &v) { m_out.insert(QLatin1String(key), v); }
    template <class T> void record(const char *key, const std::optional<T> &v)
    {
        if (v)
            m_out.insert(QLatin1String(key), v->toJson());
        else
            m_out.insert(QLatin1String(key), QJsonValue());
    }
    template <class T> void records(const char *key, const QList<T> &v)
    {
        std::vector<json::OrderedObject> objects;
        objects.reserve(std::size_t(v.size()));
        for (const T &element : v)
            objects.push_back(element.toJson());
        m_out.insert(QLatin1String(key), objects);
    }
    template <class T> void records(const char *key, const std::optional<QList<T>> &v)
    {
        if (v)
            records(key, *v);
        else
            m_out.insert(QLatin1String(key), QJsonValue());
    }
    json::OrderedObject &out() { return m_out; }

private:
    json::OrderedObject m_out;
};

// "Name(field: value, ...)", null for a field without a value.
class TextForm {
public:
    explicit TextForm(const char *type) : m_text(QLatin1String(type) + u'(') {}
    template <class T> void add(const char *name, const T &value)
    {
        if (!m_first)
            m_text += QStringLiteral(", ");
        m_first = false;
        m_text += QLatin1String(name) + QStringLiteral(": ") + show(value);
    }
    QString done() { return m_text + u')'; }

private:
    static QString show(const QString &v) { return v; }
    static QString show(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }
    static QString show(qint64 v) { return QString::number(v); }
    static QString show(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
    static QString show(const QDateTime &v) { return dateText(v); }
    static QString show(ProductStatus v) { return identifierOf(v); }
    static QString show(EcommerceStatus v) { return identifierOf(v); }
    static QString show(const QJsonObject &v)
    {
        return QString::fromUtf8(QJsonDocument(v).toJson(QJsonDocument::Compact));
    }
    static QString show(const QStringList &v) { return u'[' + v.join(QStringLiteral(", ")) + u']'; }
    template <class T> static QString show(const T &record) { return record.toString(); }
    template <class T> static QString show(const QList<T> &list)
    {
        QStringList parts;
        for (const T &element : list)
            parts << show(element);
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    template <class T> static QString show(const std::optional<T> &v)
    {
        return v ? show(*v) : QStringLiteral("null");
    }

    QString m_text;
    bool m_first = true;
};

template <class T> auto entityOf(const std::optional<T> &model) -> std::optional<decltype(model->toEntity())>
{
    if (!model)
        return std::nullopt;
    return model->toEntity();
}

template <class T> auto entitiesOf(const QList<T> &models) -> QList<decltype(models.first().toEntity())>
{
    QList<decltype(models.first().toEntity())> out;
    out.reserve(models.size());
    for (const T &model : models)
        out.append(model.toEntity());
    return out;
}

template <class T>
auto entitiesOf(const std::optional<QList<T>> &models) -> std::optional<decltype(entitiesOf(*models))>
{
    if (!models)
        return std::nullopt;
    return entitiesOf(*models);
}

std::shared_ptr<const ProductCoinConfig> derivedCoinConfig(const std::optional<bool> &coinEligible,
                                                           const std::optional<double> &coinDiscountRate)
{
    if (!coinEligible)
        return nullptr;
    ProductCoinConfig c;
    c.cashEnabled = true;
    c.coinEnabled = *coinEligible;
    c.earnCoinsOnCash = true;
    c.earnRate = coinDiscountRate ? std::clamp(*coinDiscountRate * 10.0, 1.0, 100.0) : 10.0;
    c.earnCoinsOnCoin = false;
    return std::make_shared<const ProductCoinConfig>(c);
}

} // namespace

// ---- CategoryEmbedModel
CategoryEmbedModel CategoryEmbedModel::fromJson(const QJsonObject &raw)
{
    const QJsonObject json = normalizeCategoryJson(raw);
    CategoryEmbedModel m;
    m.id = reqText(json, "_id");
    m.name = reqText(json, "name");
    m.slug = reqText(json, "slug");
    m.parentId = optText(json, "parent_id");
    m.iconUrl = optText(json, "icon_url");
    return m;
}

json::OrderedObject CategoryEmbedModel::toJson() const
{
    ModelWriter w;
    w.text("_id", id);
    w.text("name", name);
    w.text("slug", slug);
    w.text("parent_id", parentId);
    w.text("icon_url", iconUrl);
    return w.out();
}

CategoryEmbed CategoryEmbedModel::toEntity() const
{
    return CategoryEmbed{
        id,
        name,
        slug,
        parentId,
        iconUrl,
    };
}

QString CategoryEmbedModel::toString() const
{
    TextForm f("CategoryEmbedModel");
    f.add("id", id);
    f.add("name", name);
    f.add("slug", slug);
    f.add("parentId", parentId);
    f.add("iconUrl", iconUrl);
    return f.done();
}

size_t qHash(const CategoryEmbedModel &v, size_t seed)
{
    return fields(seed, v.id, v.name, v.slug, v.parentId, v.iconUrl);
}

// ---- BrandEmbedModel
BrandEmbedModel BrandEmbedModel::fromJson(const QJsonObject &json)
{
    BrandEmbedModel m;
    m.id = reqText(json, "_id");
    m.name = reqText(json, "name");
    m.logo = optText(json, "logo");
    return m;
}

json::OrderedObject BrandEmbedModel::toJson() const
{
    ModelWriter w;
    w.text("_id", id);
    w.text("name", name);
    w.text("logo", logo);
    return w.out();
}

BrandEmbed BrandEmbedModel::toEntity() const
{
    return BrandEmbed{
        id,
        name,
        logo,
    };
}

QString BrandEmbedModel::toString() const
{
    TextForm f("BrandEmbedModel");
    f.add("id", id);
    f.add("name", name);
    f.add("logo", logo);
    return f.done();
}

size_t qHash(const BrandEmbedModel &v, size_t seed)
{
    return fields(seed, v.id, v.name, v.logo);
}

// ---- UnitEmbedModel
UnitEmbedModel UnitEmbedModel::fromJson(const QJsonObject &json)
{
    UnitEmbedModel m;
    m.id = reqText(json, "_id");
    m.name = reqText(json, "name");
    m.symbol = optText(json, "symbol");
    return m;
}

json::OrderedObject UnitEmbedModel::toJson() const
{
    ModelWriter w;
    w.text("_id", id);
    w.text("name", name);
    w.text("symbol", symbol);
    return w.out();
}

UnitEmbed UnitEmbedModel::toEntity() const
{
    return UnitEmbed{
        id,
        name,
        symbol,
    };
}

QString UnitEmbedModel::toString() const
{
    TextForm f("UnitEmbedModel");
    f.add("id", id);
    f.add("name", name);
    f.add("symbol", symbol);
    return f.done();
}

size_t qHash(const UnitEmbedModel &v, size_t seed)
{
    return fields(seed, v.id, v.name, v.symbol);
}

// ---- TaxEmbedModel
TaxEmbedModel TaxEmbedModel::fromJson(const QJsonObject &json)
{
    TaxEmbedModel m;
    m.id = reqText(json, "_id");
    m.name = reqText(json, "name");
    m.rate = reqNumber(json, "rate");
    return m;
}

json::OrderedObject TaxEmbedModel::toJson() const
{
    ModelWriter w;
    w.text("_id", id);
    w.text("name", name);
    w.number("rate", rate);
    return w.out();
}

TaxEmbed TaxEmbedModel::toEntity() const
{
    return TaxEmbed{
        id,
        name,
        rate,
    };
}

QString TaxEmbedModel::toString() const
{
    TextForm f("TaxEmbedModel");
    f.add("id", id);
    f.add("name", name);
    f.add("rate", rate);
    return f.done();
}

size_t qHash(const TaxEmbedModel &v, size_t seed)
{
    return fields(seed, v.id, v.name, v.rate);
}

// ---- ImageEmbedModel
ImageEmbedModel ImageEmbedModel::fromJson(const QJsonObject &json)
{
    ImageEmbedModel m;
    m.type = optText(json, "type");
    m.imageId = optText(json, {"image_id", "file_id", "_id", "id"});
    m.url = reqText(json, "url");
    m.sortOrder = optNumber(json, "sort_order");
    m.isCover = optFlag(json, "is_cover");
    m.variantIds = optTexts(json, "variant_ids");
    return m;
}

json::OrderedObject ImageEmbedModel::toJson() const
{
    ModelWriter w;
    w.text("type", type);
    w.text("image_id", imageId);
    w.text("url", url);
    w.number("sort_order", sortOrder);
    w.flag("is_cover", isCover);
    w.texts("variant_ids", variantIds);
    return w.out();
}

ImageEmbed ImageEmbedModel::toEntity() const
{
    return ImageEmbed{
        imageId,
        url,
        sortOrder,
        isCover,
        variantIds,
        type,
    };
}

QString ImageEmbedModel::toString() const
{
    TextForm f("ImageEmbedModel");
    f.add("type", type);
    f.add("imageId", imageId);
    f.add("url", url);
    f.add("sortOrder", sortOrder);
    f.add("isCover", isCover);
    f.add("variantIds", variantIds);
    return f.done();
}

size_t qHash(const ImageEmbedModel &v, size_t seed)
{
    return fields(seed, v.type, v.imageId, v.url, v.sortOrder, v.isCover, v.variantIds);
}

// ---- DimensionsEmbedModel
DimensionsEmbedModel DimensionsEmbedModel::fromJson(const QJsonObject &json)
{
    DimensionsEmbedModel m;
    m.length = optNumber(json, "length");
    m.width = optNumber(json, "width");
    m.height = optNumber(json, "height");
    m.unit = optText(json, "unit");
    return m;
}

json::OrderedObject DimensionsEmbedModel::toJson() const
{
    ModelWriter w;
    w.number("length", length);
    w.number("width", width);
    w.number("height", height);
    w.text("unit", unit);
    return w.out();
}

DimensionsEmbed DimensionsEmbedModel::toEntity() const
{
    return DimensionsEmbed{
        length,
        width,
        height,
        unit,
    };
}

QString DimensionsEmbedModel::toString() const
{
    TextForm f("DimensionsEmbedModel");
    f.add("length", length);
    f.add("width", width);
    f.add("height", height);
    f.add("unit", unit);
    return f.done();
}

size_t qHash(const DimensionsEmbedModel &v, size_t seed)
{
    return fields(seed, v.length, v.width, v.height, v.unit);
}

// ---- SEOEmbedModel
SEOEmbedModel SEOEmbedModel::fromJson(const QJsonObject &json)
{
    SEOEmbedModel m;
    m.title = optText(json, "title");
    m.description = optText(json, "description");
    m.keywords = optTexts(json, "keywords");
    return m;
}

json::OrderedObject SEOEmbedModel::toJson() const
{
    ModelWriter w;
    w.text("title", title);
    w.text("description", description);
    w.texts("keywords", keywords);
    return w.out();
}

SEOEmbed SEOEmbedModel::toEntity() const
{
    return SEOEmbed{
        title,
        description,
        keywords,
    };
}

QString SEOEmbedModel::toString() const
{
    TextForm f("SEOEmbedModel");
    f.add("title", title);
    f.add("description", description);
    f.add("keywords", keywords);
    return f.done();
}

size_t qHash(const SEOEmbedModel &v, size_t seed)
{
    return fields(seed, v.title, v.description, v.keywords);
}

// ---- WarehouseEmbedModel
WarehouseEmbedModel WarehouseEmbedModel::fromJson(const QJsonObject &json)
{
    WarehouseEmbedModel m;
    m.id = reqText(json, "_id");
    m.name = reqText(json, "name");
    return m;
}

json::OrderedObject WarehouseEmbedModel::toJson() const
{
    ModelWriter w;
    w.text("_id", id);
    w.text("name", name);
    return w.out();
}

WarehouseEmbed WarehouseEmbedModel::toEntity() const
{
    return WarehouseEmbed{
        id,
        name,
    };
}

QString WarehouseEmbedModel::toString() const
{
    TextForm f("WarehouseEmbedModel");
    f.add("id", id);
    f.add("name", name);
    return f.done();
}

size_t qHash(const WarehouseEmbedModel &v, size_t seed)
{
    return fields(seed, v.id, v.name);
}

// ---- InventoryEmbedModel
InventoryEmbedModel InventoryEmbedModel::fromJson(const QJsonObject &json)
{
    InventoryEmbedModel m;
    m.id = reqText(json, "_id");
    m.warehouse = optRecord<WarehouseEmbedModel>(json, "warehouse");
    m.quantity = reqNumber(json, "quantity");
    m.quantityReserved = optNumber(json, "quantity_reserved");
    m.price = optNumber(json, "price");
    m.reorderLevel = optNumber(json, "reorder_level");
    return m;
}

json::OrderedObject InventoryEmbedModel::toJson() const
{
    ModelWriter w;
    w.text("_id", id);
    w.record("warehouse", warehouse);
    w.number("quantity", quantity);
    w.number("quantity_reserved", quantityReserved);
    w.number("price", price);
    w.number("reorder_level", reorderLevel);
    return w.out();
}

InventoryEmbed InventoryEmbedModel::toEntity() const
{
    return InventoryEmbed{
        id,
        entityOf(warehouse),
        quantity,
        quantityReserved,
        price,
        reorderLevel,
    };
}

QString InventoryEmbedModel::toString() const
{
    TextForm f("InventoryEmbedModel");
    f.add("id", id);
    f.add("warehouse", warehouse);
    f.add("quantity", quantity);
    f.add("quantityReserved", quantityReserved);
    f.add("price", price);
    f.add("reorderLevel", reorderLevel);
    return f.done();
}

size_t qHash(const InventoryEmbedModel &v, size_t seed)
{
    return fields(seed, v.id, v.warehouse, v.quantity, v.quantityReserved, v.price, v.reorderLevel);
}

// ---- ProductVariantModel
ProductVariantModel ProductVariantModel::fromJson(const QJsonObject &json)
{
    ProductVariantModel m;
    m.id = reqText(json, "_id");
    m.sku = reqText(json, "sku");
    m.barcode = optText(json, "barcode");
    m.price = reqNumber(json, "price");
    m.compareAtPrice = optNumber(json, "compare_at_price");
    m.costPrice = optNumber(json, "cost_price");
    m.coinPrice = optNumber(json, "coin_price");
    m.coinEnabled = optFlag(json, "coin_enabled");
    m.cashEnabled = optFlag(json, "cash_enabled");
    m.hsCode = optText(json, "hs_code");
    m.options = optRawObject(json, "options");
    m.imageIds = optTexts(json, "image_ids");
    m.stockQuantity = optNumber(json, "stock_quantity");
    m.isActive = optFlag(json, "is_active");
    m.sortOrder = optInt(json, "sort_order");
    return m;
}

json::OrderedObject ProductVariantModel::toJson() const
{
    ModelWriter w;
    w.text("_id", id);
    w.text("sku", sku);
    w.text("barcode", barcode);
    w.number("price", price);
    w.number("compare_at_price", compareAtPrice);
    w.number("cost_price", costPrice);
    w.number("coin_price", coinPrice);
    w.flag("coin_enabled", coinEnabled);
    w.flag("cash_enabled", cashEnabled);
    w.text("hs_code", hsCode);
    w.raw("options", options);
    w.texts("image_ids", imageIds);
    w.number("stock_quantity", stockQuantity);
    w.flag("is_active", isActive);
    w.integer("sort_order", sortOrder);
    return w.out();
}

ProductVariant ProductVariantModel::toEntity() const
{
    return ProductVariant{
        id,
        sku,
        barcode,
        price,
        compareAtPrice,
        costPrice,
        coinPrice,
        coinEnabled,
        cashEnabled,
        hsCode,
        options,
        imageIds,
        stockQuantity,
        isActive,
        sortOrder,
    };
}

QString ProductVariantModel::toString() const
{
    TextForm f("ProductVariantModel");
    f.add("id", id);
    f.add("sku", sku);
    f.add("barcode", barcode);
    f.add("price", price);
    f.add("compareAtPrice", compareAtPrice);
    f.add("costPrice", costPrice);
    f.add("coinPrice", coinPrice);
    f.add("coinEnabled", coinEnabled);
    f.add("cashEnabled", cashEnabled);
    f.add("hsCode", hsCode);
    f.add("options", options);
    f.add("imageIds", imageIds);
    f.add("stockQuantity", stockQuantity);
    f.add("isActive", isActive);
    f.add("sortOrder", sortOrder);
    return f.done();
}

size_t qHash(const ProductVariantModel &v, size_t seed)
{
    return fields(seed, v.id, v.sku, v.barcode, v.price, v.compareAtPrice, v.costPrice, v.coinPrice, v.coinEnabled, v.cashEnabled, v.hsCode, v.options, v.imageIds, v.stockQuantity, v.isActive, v.sortOrder);
}

// ---- ProductModel
ProductModel ProductModel::fromJson(const QJsonObject &json)
{
    ProductModel m;
    m.id = reqText(json, "_id");
    m.name = reqText(json, "name");
    m.slug = reqText(json, "slug");
    m.sku = reqText(json, "sku");
    m.status = readProductStatus(json);
    m.productType = optText(json, "product_type");
    m.primaryCategoryId = optText(json, "primary_category_id");
    m.primaryCategory = optRecord<CategoryEmbedModel>(json, "primary_category");
    m.categoryIds = optTexts(json, "category_ids");
    m.additionalCategories = optRecords<CategoryEmbedModel>(json, "additional_categories");
    m.brandId = optText(json, "brand_id");
    m.brand = optRecord<BrandEmbedModel>(json, "brand");
    m.unitId = optText(json, "unit_id");
    m.unit = optRecord<UnitEmbedModel>(json, "unit");
    m.taxId = optText(json, "tax_id");
    m.tax = optRecord<TaxEmbedModel>(json, "tax");
    m.description = optText(json, "description");
    m.shortDescription = optText(json, "short_description");
    m.keyFeatures = optTexts(json, "key_features");
    m.specifications = optRawObject(json, "specifications");
    m.tags = optTexts(json, "tags");
    m.autoTags = optTexts(json, "auto_tags");
    m.seo = optRecord<SEOEmbedModel>(json, "seo");
    m.sellingPrice = reqNumber(json, "selling_price");
    m.basePrice = optNumber(json, "base_price");
    m.costPrice = optNumber(json, "cost_price");
    m.compareAtPrice = optNumber(json, "compare_at_price");
    m.wholesalePrice = optNumber(json, "wholesale_price");
    m.coinEligible = optFlag(json, "coin_eligible");
    m.coinDiscountRate = optNumber(json, "coin_discount_rate");
    m.image = optText(json, "image");
    m.thumbnail = optText(json, {"thumbnail_url", "thumbnail"});
    m.images = optRecords<ImageEmbedModel>(json, "images").value_or(QList<ImageEmbedModel>());
    m.videoUrl = optText(json, "video_url");
    m.arModelUrl = optText(json, "ar_model_url");
    m.hasVariants = optFlag(json, "has_variants");
    m.trackInventory = optFlag(json, "track_inventory");
    m.allowBackorder = optFlag(json, "allow_backorder");
    m.lowStockThreshold = optNumber(json, "low_stock_threshold");
    m.minOrderQuantity = optNumber(json, "min_order_quantity");
    m.maxOrderQuantity = optNumber(json, "max_order_quantity");
    m.variants = optRecords<ProductVariantModel>(json, "variants");
    m.inventories = optRecords<InventoryEmbedModel>(json, "inventories");
    m.isPhysical = optFlag(json, "is_physical");
    m.weight = optNumber(json, "weight");
    m.weightUnit = optText(json, "weight_unit");
    m.dimensions = optRecord<DimensionsEmbedModel>(json, "dimensions");
    m.isFragile = optFlag(json, "is_fragile");
    m.requiresSignature = optFlag(json, "requires_signature");
    m.restrictedRegions = optTexts(json, "restricted_regions");
    m.countryOfOrigin = optText(json, "country_of_origin");
    m.hsCode = optText(json, "hs_code");
    m.soldCount = optNumber(json, "sold_count");
    m.viewCount = optNumber(json, "view_count");
    m.ratingAvg = optNumber(json, "rating_avg");
    m.ratingCount = optNumber(json, "rating_count");
    m.isFeatured = optFlag(json, "is_featured");
    m.isBestseller = optFlag(json, "is_bestseller");
    m.isNew = optFlag(json, "is_new");
    m.barcode = optText(json, "barcode");
    m.storeId = reqText(json, "store_id");
    m.ecommerceStatus = readEcommerceStatus(json);
    m.ecommerceSubmissionAt = optDate(json, "ecommerce_submission_at");
    m.ecommerceApprovedAt = optDate(json, "ecommerce_approved_at");
    m.ecommerceRejectedAt = optDate(json, "ecommerce_rejected_at");
    m.ecommerceRejectionReason = optText(json, "ecommerce_rejection_reason");
    m.createdAt = optDate(json, "created_at");
    m.updatedAt = optDate(json, "updated_at");
    m.isDeleted = optFlag(json, "is_deleted").value_or(false);
    return m;
}

json::OrderedObject ProductModel::toJson() const
{
    ModelWriter w;
    w.text("_id", id);
    w.text("name", name);
    w.text("slug", slug);
    w.text("sku", sku);
    w.value("status", toWire(status));
    w.text("product_type", productType);
    w.text("primary_category_id", primaryCategoryId);
    w.record("primary_category", primaryCategory);
    w.texts("category_ids", categoryIds);
    w.records("additional_categories", additionalCategories);
    w.text("brand_id", brandId);
    w.record("brand", brand);
    w.text("unit_id", unitId);
    w.record("unit", unit);
    w.text("tax_id", taxId);
    w.record("tax", tax);
    w.text("description", description);
    w.text("short_description", shortDescription);
    w.texts("key_features", keyFeatures);
    w.raw("specifications", specifications);
    w.texts("tags", tags);
    w.texts("auto_tags", autoTags);
    w.record("seo", seo);
    w.number("selling_price", sellingPrice);
    w.number("base_price", basePrice);
    w.number("cost_price", costPrice);
    w.number("compare_at_price", compareAtPrice);
    w.number("wholesale_price", wholesalePrice);
    w.flag("coin_eligible", coinEligible);
    w.number("coin_discount_rate", coinDiscountRate);
    w.text("image", image);
    w.text("thumbnail_url", thumbnail);
    w.records("images", images);
    w.text("video_url", videoUrl);
    w.text("ar_model_url", arModelUrl);
    w.flag("has_variants", hasVariants);
    w.flag("track_inventory", trackInventory);
    w.flag("allow_backorder", allowBackorder);
    w.number("low_stock_threshold", lowStockThreshold);
    w.number("min_order_quantity", minOrderQuantity);
    w.number("max_order_quantity", maxOrderQuantity);
    w.records("variants", variants);
    w.records("inventories", inventories);
    w.flag("is_physical", isPhysical);
    w.number("weight", weight);
    w.text("weight_unit", weightUnit);
    w.record("dimensions", dimensions);
    w.flag("is_fragile", isFragile);
    w.flag("requires_signature", requiresSignature);
    w.texts("restricted_regions", restrictedRegions);
    w.text("country_of_origin", countryOfOrigin);
    w.text("hs_code", hsCode);
    w.number("sold_count", soldCount);
    w.number("view_count", viewCount);
    w.number("rating_avg", ratingAvg);
    w.number("rating_count", ratingCount);
    w.flag("is_featured", isFeatured);
    w.flag("is_bestseller", isBestseller);
    w.flag("is_new", isNew);
    w.text("barcode", barcode);
    w.text("store_id", storeId);
    w.value("ecommerce_status", ecommerceStatus ? QJsonValue(toWire(*ecommerceStatus)) : QJsonValue());
    w.date("ecommerce_submission_at", ecommerceSubmissionAt);
    w.date("ecommerce_approved_at", ecommerceApprovedAt);
    w.date("ecommerce_rejected_at", ecommerceRejectedAt);
    w.text("ecommerce_rejection_reason", ecommerceRejectionReason);
    w.date("created_at", createdAt);
    w.date("updated_at", updatedAt);
    w.flag("is_deleted", isDeleted);
    return w.out();
}

QString ProductModel::toString() const
{
    TextForm f("ProductModel");
    f.add("id", id);
    f.add("name", name);
    f.add("slug", slug);
    f.add("sku", sku);
    f.add("status", status);
    f.add("productType", productType);
    f.add("primaryCategoryId", primaryCategoryId);
    f.add("primaryCategory", primaryCategory);
    f.add("categoryIds", categoryIds);
    f.add("additionalCategories", additionalCategories);
    f.add("brandId", brandId);
    f.add("brand", brand);
    f.add("unitId", unitId);
    f.add("unit", unit);
    f.add("taxId", taxId);
    f.add("tax", tax);
    f.add("description", description);
    f.add("shortDescription", shortDescription);
    f.add("keyFeatures", keyFeatures);
    f.add("specifications", specifications);
    f.add("tags", tags);
    f.add("autoTags", autoTags);
    f.add("seo", seo);
    f.add("sellingPrice", sellingPrice);
    f.add("basePrice", basePrice);
    f.add("costPrice", costPrice);
    f.add("compareAtPrice", compareAtPrice);
    f.add("wholesalePrice", wholesalePrice);
    f.add("coinEligible", coinEligible);
    f.add("coinDiscountRate", coinDiscountRate);
    f.add("image", image);
    f.add("thumbnail", thumbnail);
    f.add("images", images);
    f.add("videoUrl", videoUrl);
    f.add("arModelUrl", arModelUrl);
    f.add("hasVariants", hasVariants);
    f.add("trackInventory", trackInventory);
    f.add("allowBackorder", allowBackorder);
    f.add("lowStockThreshold", lowStockThreshold);
    f.add("minOrderQuantity", minOrderQuantity);
    f.add("maxOrderQuantity", maxOrderQuantity);
    f.add("variants", variants);
    f.add("inventories", inventories);
    f.add("isPhysical", isPhysical);
    f.add("weight", weight);
    f.add("weightUnit", weightUnit);
    f.add("dimensions", dimensions);
    f.add("isFragile", isFragile);
    f.add("requiresSignature", requiresSignature);
    f.add("restrictedRegions", restrictedRegions);
    f.add("countryOfOrigin", countryOfOrigin);
    f.add("hsCode", hsCode);
    f.add("soldCount", soldCount);
    f.add("viewCount", viewCount);
    f.add("ratingAvg", ratingAvg);
    f.add("ratingCount", ratingCount);
    f.add("isFeatured", isFeatured);
    f.add("isBestseller", isBestseller);
    f.add("isNew", isNew);
    f.add("barcode", barcode);
    f.add("storeId", storeId);
    f.add("ecommerceStatus", ecommerceStatus);
    f.add("ecommerceSubmissionAt", ecommerceSubmissionAt);
    f.add("ecommerceApprovedAt", ecommerceApprovedAt);
    f.add("ecommerceRejectedAt", ecommerceRejectedAt);
    f.add("ecommerceRejectionReason", ecommerceRejectionReason);
    f.add("createdAt", createdAt);
    f.add("updatedAt", updatedAt);
    f.add("isDeleted", isDeleted);
    return f.done();
}

size_t qHash(const ProductModel &v, size_t seed)
{
    seed = fields(seed, v.id, v.name, v.slug, v.sku, v.status, v.productType, v.primaryCategoryId, v.primaryCategory, v.categoryIds, v.additionalCategories, v.brandId, v.brand, v.unitId, v.unit, v.taxId, v.tax, v.description, v.shortDescription, v.keyFeatures, v.specifications, v.tags, v.autoTags, v.seo);
    seed = fields(seed, v.sellingPrice, v.basePrice, v.costPrice, v.compareAtPrice, v.wholesalePrice, v.coinEligible, v.coinDiscountRate, v.image, v.thumbnail, v.images, v.videoUrl, v.arModelUrl, v.hasVariants, v.trackInventory, v.allowBackorder, v.lowStockThreshold, v.minOrderQuantity, v.maxOrderQuantity, v.variants, v.inventories, v.isPhysical, v.weight, v.weightUnit);
    return fields(seed, v.dimensions, v.isFragile, v.requiresSignature, v.restrictedRegions, v.countryOfOrigin, v.hsCode, v.soldCount, v.viewCount, v.ratingAvg, v.ratingCount, v.isFeatured, v.isBestseller, v.isNew, v.barcode, v.storeId, v.ecommerceStatus, v.ecommerceSubmissionAt, v.ecommerceApprovedAt, v.ecommerceRejectedAt, v.ecommerceRejectionReason, v.createdAt, v.updatedAt, v.isDeleted);
}

Product ProductModel::toEntityWithCoinConfig(const std::optional<QJsonObject> &coinConfig) const
{
    Product p;
    p.id = id;
    p.name = name;
    p.slug = slug;
    p.sku = sku;
    p.status = status;
    p.productType = productType;
    p.primaryCategoryId = primaryCategoryId;
    p.primaryCategory = entityOf(primaryCategory);
    p.categoryIds = categoryIds;
    p.additionalCategories = entitiesOf(additionalCategories);
    p.brandId = brandId;
    p.brand = entityOf(brand);
    p.unitId = unitId;
    p.unit = entityOf(unit);
    p.taxId = taxId;
    p.tax = entityOf(tax);
    p.description = description;
    p.shortDescription = shortDescription;
    p.keyFeatures = keyFeatures;
    p.specifications = specifications;
    p.tags = tags;
    p.autoTags = autoTags;
    p.seo = entityOf(seo);
    p.sellingPrice = sellingPrice;
    p.basePrice = basePrice;
    p.costPrice = costPrice;
    p.compareAtPrice = compareAtPrice;
    p.wholesalePrice = wholesalePrice;
    p.coinEligible = coinEligible;
    p.coinDiscountRate = coinDiscountRate;
    p.coinConfig = coinConfig ? std::make_shared<const ProductCoinConfig>(ProductCoinConfig::fromJson(*coinConfig))
                              : derivedCoinConfig(coinEligible, coinDiscountRate);
    p.image = image;
    p.thumbnail = thumbnail;
    p.images = entitiesOf(images);
    p.videoUrl = videoUrl;
    p.arModelUrl = arModelUrl;
    p.hasVariants = hasVariants;
    p.trackInventory = trackInventory;
    p.allowBackorder = allowBackorder;
    p.lowStockThreshold = lowStockThreshold;
    p.minOrderQuantity = minOrderQuantity;
    p.maxOrderQuantity = maxOrderQuantity;
    p.variants = entitiesOf(variants);
    p.inventories = entitiesOf(inventories);
    p.isPhysical = isPhysical;
    p.weight = weight;
    p.weightUnit = weightUnit;
    p.dimensions = entityOf(dimensions);
    p.isFragile = isFragile;
    p.requiresSignature = requiresSignature;
    p.restrictedRegions = restrictedRegions;
    p.countryOfOrigin = countryOfOrigin;
    p.hsCode = hsCode;
    p.soldCount = soldCount;
    p.viewCount = viewCount;
    p.ratingAvg = ratingAvg;
    p.ratingCount = ratingCount;
    p.isFeatured = isFeatured;
    p.isBestseller = isBestseller;
    p.isNew = isNew;
    p.barcode = barcode;
    p.storeId = storeId;
    p.ecommerceStatus = ecommerceStatus;
    p.ecommerceSubmissionAt = ecommerceSubmissionAt;
    p.ecommerceApprovedAt = ecommerceApprovedAt;
    p.ecommerceRejectedAt = ecommerceRejectedAt;
    p.ecommerceRejectionReason = ecommerceRejectionReason;
    p.createdAt = createdAt;
    p.updatedAt = updatedAt;
    p.isDeleted = isDeleted;
    return p;
}

} // namespace zv
