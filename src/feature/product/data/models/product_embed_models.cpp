/*
 * Converts the small records that sit inside a product, such as its category, brand or stock
 * entries, between JSON, model and domain entity. Each model follows one pattern: fromJson reads
 * the wire keys, toJson writes them back, toEntity hands the values to the domain type, and
 * toString and qHash cover the same fields. ProductModel reads and converts these records as parts
 * of itself. A new field therefore has to be added in all five places of its model, or it gets
 * lost on one of the paths.
 */
#include "feature/product/data/models/product_model.h"

#include "feature/product/data/models/product_model_json.h"
#include "feature/product/domain/entities/field_hash.h"

namespace zv {

namespace {

using namespace product_json;
using product_hash::fields;

// A category without a usable slug takes its id, or "unknown" when it has none either.
QJsonObject normalizeCategoryJson(const QJsonObject &json)
{
    const QJsonValue slug = json::pick(json, "slug");
    if (!json::toText(slug).value_or(QString()).trimmed().isEmpty())
        return json;
    // Works on a copy, so the caller's object keeps its missing slug. A category with "_id" "c7"
    // and a blank slug goes on with the slug "c7".
    QJsonObject copy = json;
    const QString id = json::toText(json::pick(json, "_id")).value_or(QString());
    // Trimming serves the test alone; a usable id is inserted exactly as it was read.
    copy.insert(QStringLiteral("slug"), id.trimmed().isEmpty() ? QStringLiteral("unknown") : id);
    return copy;
}

} // namespace

// ---- CategoryEmbedModel
CategoryEmbedModel CategoryEmbedModel::fromJson(const QJsonObject &raw)
{
    // Has to come before the reads, because the slug is read as a required text below. From here
    // on the patched copy is used, not raw.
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
    // The slug written may be the fallback from normalizeCategoryJson, so a category that arrived
    // without one is written back with one.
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
    // The values are matched to the entity's members by position, not by name. Swapping two of the
    // same type, such as id and name, still compiles and silently mixes them up; the other
    // toEntity methods here share this rule.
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
    // The labels are the C++ member names, not the wire keys: parentId here, "parent_id" in the
    // JSON.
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
    // Values that compare equal must hash equal. Leaving a field out merely costs collisions, but
    // hashing one that the comparison ignores would break lookups in a QHash or QSet.
    return fields(seed, v.id, v.name, v.slug, v.parentId, v.iconUrl);
}

// ---- BrandEmbedModel
BrandEmbedModel BrandEmbedModel::fromJson(const QJsonObject &json)
{
    // Id and name are required and the logo is optional. There is no fallback as for a category's
    // slug, so the object is read as it comes.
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
    // Same split as for a brand: id and name must be there, the symbol may be missing.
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
    // The rate is required, since a tax without one could not be applied. It is neither scaled nor
    // range-checked in this model and reaches the entity as read.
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
    // The id may come under any of four keys, but toJson writes "image_id" alone. An image read
    // from "file_id" is therefore written back under the other key.
    m.imageId = optText(json, {"image_id", "file_id", "_id", "id"});
    // The one required field of an image; an entry without an id, a type or a position can still
    // be read.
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
    // The type goes last here, although it comes first in the reading, writing and hashing. The
    // order follows the entity's members, so it must not be aligned with the other methods.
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
    // Nothing is required, so a partial size is accepted: a length may come without a height or a
    // unit.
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
    // Three numbers in a row: exchanging width and height would compile without a warning and turn
    // the parcel around.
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
    // Keywords are a list in this record, whereas ProductAnalysisResult::toProductDataPatch joins
    // its own into one text under "seo_keywords".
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
    // Both fields are required whenever a warehouse is given; leaving out the whole record is a
    // matter for the inventory that holds it.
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
    // The warehouse is optional as a whole. When present it is read by WarehouseEmbedModel, whose
    // own required fields then apply.
    m.warehouse = optRecord<WarehouseEmbedModel>(json, "warehouse");
    // The stock count is the only required number; reserved amount, price and reorder level may be
    // absent.
    m.quantity = reqNumber(json, "quantity");
    m.quantityReserved = optNumber(json, "quantity_reserved");
    m.price = optNumber(json, "price");
    m.reorderLevel = optNumber(json, "reorder_level");
    m.variantId = optText(json, "variant_id");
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
    w.text("variant_id", variantId);
    return w.out();
}

InventoryEmbed InventoryEmbedModel::toEntity() const
{
    // The warehouse is the one member that needs converting, from its model to its entity; the
    // others are passed on as they are.
    return InventoryEmbed{
        id,
        entityOf(warehouse),
        quantity,
        quantityReserved,
        price,
        reorderLevel,
        variantId,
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
    f.add("variantId", variantId);
    return f.done();
}

size_t qHash(const InventoryEmbedModel &v, size_t seed)
{
    // The nested warehouse is part of the hash, so it needs a hash of its own, which is defined
    // above.
    return fields(seed, v.id, v.warehouse, v.quantity, v.quantityReserved, v.price, v.reorderLevel, v.variantId);
}

} // namespace zv
