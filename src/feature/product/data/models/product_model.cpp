/*
 * Reads a whole product with its variants and embedded records from JSON, writes it back, and
 * turns it into the domain Product. ProductModel::fromJson is the entry point; it hands nested
 * records to their own models and reads the two status fields with local functions that replace
 * unknown values by a default. toEntityWithCoinConfig is the way out: it converts the nested
 * models and attaches a coin configuration, either the one passed in or one derived from the
 * product's coin fields. toString and qHash cover the same fields as the JSON, so a new field has
 * to be added to each of these methods.
 */
#include "feature/product/data/models/product_model.h"

#include "feature/product/data/models/product_model_json.h"
#include "feature/product/domain/entities/field_hash.h"

#include <algorithm>

namespace zv {

namespace {

using namespace product_json;
using product_hash::fields;

// This reader's own table: any value that is no wire name is a draft.
ProductStatus readProductStatus(const QJsonObject &o)
{
    // Missing and unreadable are told apart: a product without the key is reported as a failure,
    // while a number or an unknown name quietly gives a draft.
    const Slot s = find(o, "status");
    if (!s.found)
        fail("status", "is required");
    if (!s.value().isString())
        return ProductStatus::draft;
    return fromWire<ProductStatus>(s.value().toString()).value_or(ProductStatus::draft);
}

// Differs from readProductStatus in both outcomes: a missing key is allowed and gives no status,
// and a value that cannot be read counts as requested. A number or an unknown name thus yields
// requested, not nothing.
std::optional<EcommerceStatus> readEcommerceStatus(const QJsonObject &o)
{
    const Slot s = find(o, "ecommerce_status");
    if (!s.found)
        return std::nullopt;
    if (!s.value().isString())
        return EcommerceStatus::requested;
    return fromWire<EcommerceStatus>(s.value().toString()).value_or(EcommerceStatus::requested);
}

// Builds the configuration for a product that comes without an explicit one. An unset coinEligible
// gives a null pointer, meaning no configuration at all; false still gives one, with coin payment
// switched off. Code that uses the entity must therefore check the pointer before reading the
// flags.
std::shared_ptr<const ProductCoinConfig> derivedCoinConfig(const std::optional<bool> &coinEligible,
                                                           const std::optional<double> &coinDiscountRate)
{
    if (!coinEligible)
        return nullptr;
    ProductCoinConfig c;
    // Apart from coinEnabled the switches are fixed: cash is accepted and earns coins, and paying
    // in coins earns none.
    c.cashEnabled = true;
    c.coinEnabled = *coinEligible;
    c.earnCoinsOnCash = true;
    // The discount rate times ten, held between 1 and 100: 2.5 gives 25, 0.05 gives 0.5 and is
    // raised to 1, and 20 gives 200 and is cut to 100. Without a rate it is 10, the same as for a
    // rate of 1.
    c.earnRate = coinDiscountRate ? std::clamp(*coinDiscountRate * 10.0, 1.0, 100.0) : 10.0;
    c.earnCoinsOnCoin = false;
    // Shared as const, so copies of a product can point to one configuration without one of them
    // changing it for the others.
    return std::make_shared<const ProductCoinConfig>(c);
}

} // namespace

// ---- ProductVariantModel
ProductVariantModel ProductVariantModel::fromJson(const QJsonObject &json)
{
    // Id, sku and price are what a variant cannot do without. The rest is optional, including the
    // switches for coin and cash, so a missing switch can be told from one set to false.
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
    // Kept as the raw JSON object and not read into fields, so option names are not fixed by this
    // model.
    m.options = optRawObject(json, "options");
    m.imageIds = optTexts(json, "image_ids");
    m.stockQuantity = optNumber(json, "stock_quantity");
    m.isActive = optFlag(json, "is_active");
    // Read as an integer and written with the integer writer, unlike an image's sort order, which
    // is a plain number. The two calls have to stay a pair.
    m.sortOrder = optInt(json, "sort_order");
    return m;
}

json::OrderedObject ProductVariantModel::toJson() const
{
    // Uses the same keys as fromJson, so a variant written here can be read back by it.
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
    // Matched to the entity by position. The four prices and the neighbouring coin and cash flags
    // are the risky spots, because two exchanged values of one type still compile.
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
    // Covers the fields that fromJson fills. The options object is hashed as well, so variants
    // that differ in nothing but their options normally get different hashes.
    return fields(seed, v.id, v.sku, v.barcode, v.price, v.compareAtPrice, v.costPrice, v.coinPrice, v.coinEnabled, v.cashEnabled, v.hsCode, v.options, v.imageIds, v.stockQuantity, v.isActive, v.sortOrder);
}

// ---- ProductModel
ProductModel ProductModel::fromJson(const QJsonObject &json)
{
    // Required are the id, name, slug, sku, status, selling price and store id; they are spread
    // over the method, with the store id far down. Everything else may be missing. The order of
    // the reads decides which problem is met first when several fields are wrong.
    ProductModel m;
    m.id = reqText(json, "_id");
    m.name = reqText(json, "name");
    m.slug = reqText(json, "slug");
    m.sku = reqText(json, "sku");
    m.status = readProductStatus(json);
    m.productType = optText(json, "product_type");
    // Id and embedded record are two separate fields here, as they are for brand, unit and tax.
    // One may be there without the other, and neither is filled in from its partner.
    m.primaryCategoryId = optText(json, "primary_category_id");
    // Categories go through CategoryEmbedModel::fromJson, here and in the additional list, and so
    // get its slug fallback: a category without a slug does not spoil the product.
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
    // Stays a raw object, since its keys differ from product to product; toJson passes it on the
    // same way.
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
    // Accepts either key, but toJson writes "thumbnail_url" alone, so a product read with
    // "thumbnail" changes its key on the way back.
    m.thumbnail = optText(json, {"thumbnail_url", "thumbnail"});
    // Missing images become an empty list, so users of this field need no check. Variants and
    // inventories below stay optional, which keeps "not sent" apart from "sent but empty".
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
    // Needs its own reader because an unknown name has to become a status here, not an error or an
    // unset field.
    m.ecommerceStatus = readEcommerceStatus(json);
    m.ecommerceSubmissionAt = optDate(json, "ecommerce_submission_at");
    m.ecommerceApprovedAt = optDate(json, "ecommerce_approved_at");
    m.ecommerceRejectedAt = optDate(json, "ecommerce_rejected_at");
    m.ecommerceRejectionReason = optText(json, "ecommerce_rejection_reason");
    m.createdAt = optDate(json, "created_at");
    m.updatedAt = optDate(json, "updated_at");
    // A product that does not mention the flag counts as not deleted. This is the one flag of the
    // product with a default; the others stay unset when missing.
    m.isDeleted = optFlag(json, "is_deleted").value_or(false);
    return m;
}

json::OrderedObject ProductModel::toJson() const
{
    // Follows fromJson key by key. Values that were replaced while reading are written in their
    // replaced form: an unknown status goes out as the draft it was read as, and a filled-in
    // category slug goes out with its category.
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
    // The single spelling used for writing; fromJson lists it among the keys it accepts, so the
    // value survives a round trip.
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
    // Without a status the writer is handed a JSON null. Both branches are made a QJsonValue
    // because the two sides of the conditional need a common type.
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
    // Labels are the member names and follow the order of the JSON fields. Nested models are added
    // whole and bring their own text form.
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
    // The hash is built in three steps, and each result is the seed of the next. Without the
    // reassignment the fields of an earlier step would drop out of the final value. A new field
    // may go into any of the three calls.
    seed = fields(seed, v.id, v.name, v.slug, v.sku, v.status, v.productType, v.primaryCategoryId, v.primaryCategory, v.categoryIds, v.additionalCategories, v.brandId, v.brand, v.unitId, v.unit, v.taxId, v.tax, v.description, v.shortDescription, v.keyFeatures, v.specifications, v.tags, v.autoTags, v.seo);
    seed = fields(seed, v.sellingPrice, v.basePrice, v.costPrice, v.compareAtPrice, v.wholesalePrice, v.coinEligible, v.coinDiscountRate, v.image, v.thumbnail, v.images, v.videoUrl, v.arModelUrl, v.hasVariants, v.trackInventory, v.allowBackorder, v.lowStockThreshold, v.minOrderQuantity, v.maxOrderQuantity, v.variants, v.inventories, v.isPhysical, v.weight, v.weightUnit);
    return fields(seed, v.dimensions, v.isFragile, v.requiresSignature, v.restrictedRegions, v.countryOfOrigin, v.hsCode, v.soldCount, v.viewCount, v.ratingAvg, v.ratingCount, v.isFeatured, v.isBestseller, v.isNew, v.barcode, v.storeId, v.ecommerceStatus, v.ecommerceSubmissionAt, v.ecommerceApprovedAt, v.ecommerceRejectedAt, v.ecommerceRejectionReason, v.createdAt, v.updatedAt, v.isDeleted);
}

// Takes the coin configuration as a separate argument because the model itself does not hold one.
// Members are assigned by name, so their order is free, unlike in the toEntity methods with
// positional lists. In return a forgotten field gives no compile error: the entity would just keep
// its default.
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
    // Embedded records are models here and have to become entities; entityOf does this for a
    // single record and entitiesOf for a list. Plain values are copied.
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
    // Both coin fields are copied even when an explicit configuration is passed in, so the entity
    // may carry fields that do not match its coinConfig.
    p.coinEligible = coinEligible;
    p.coinDiscountRate = coinDiscountRate;
    // An explicit configuration replaces the derived one completely; the two are not merged. An
    // empty object counts as explicit and goes to ProductCoinConfig::fromJson, so only an absent
    // argument leads to the derivation. With no argument, coinEligible true and a rate of 2.5, the
    // product gets coins enabled and an earn rate of 25. With coinEligible unset as well,
    // coinConfig is null.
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
    // Variants and inventories are converted from optional lists, whereas images above is a plain
    // list that may be empty.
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
    // Handed over as read, so a missing status stays missing in the entity and is not turned into
    // requested.
    p.ecommerceStatus = ecommerceStatus;
    p.ecommerceSubmissionAt = ecommerceSubmissionAt;
    p.ecommerceApprovedAt = ecommerceApprovedAt;
    p.ecommerceRejectedAt = ecommerceRejectedAt;
    p.ecommerceRejectionReason = ecommerceRejectionReason;
    p.createdAt = createdAt;
    p.updatedAt = updatedAt;
    // Deleted products are converted like any other; leaving them out is up to the caller, who can
    // go by this flag.
    p.isDeleted = isDeleted;
    return p;
}

} // namespace zv
