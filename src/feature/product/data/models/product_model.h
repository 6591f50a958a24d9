/*
 * Carries a catalogue product between its JSON form and the domain entity as plain value records.
 * fromJson builds a record from an answer, toJson writes one back and toEntity turns it into the
 * domain type, while ProductModel holds the smaller records by value. The shared templates in
 * product_model_json.h call these methods and toString by name, so a nested record has to keep all
 * four signatures. The smaller records stand before those that hold them, because std::optional
 * needs a complete type.
 */
#pragma once

#include "core/enums/ecommerce_status.h"
#include "core/enums/product_status.h"
#include "core/utils/ordered_json.h"
#include "feature/product/domain/entities/product.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// Wire records of a catalogue product. fromJson is strict: a missing required value or a value
// of another JSON kind throws json::JsonReadError and nothing is built; null counts as missing.
// toJson writes every field in declaration order, null for a field without a value.

struct CategoryEmbedModel {
    QString id{};
    QString name{};
    QString slug{};
    // An empty optional and an engaged empty text are different values: the first is written as
    // null, the second as "".
    std::optional<QString> parentId{};
    std::optional<QString> iconUrl{};

    // A blank or missing "slug" is taken from "_id", or "unknown" without one.
    static CategoryEmbedModel fromJson(const QJsonObject &json);
    json::OrderedObject toJson() const;
    CategoryEmbed toEntity() const;
    QString toString() const;
    // Compares member by member, so a field added to the record joins the comparison by itself.
    // The matching qHash has to stay in step: records that compare equal must hash alike.
    bool operator==(const CategoryEmbedModel &) const = default;
};

struct BrandEmbedModel {
    QString id{};
    QString name{};
    std::optional<QString> logo{};

    static BrandEmbedModel fromJson(const QJsonObject &json);
    json::OrderedObject toJson() const;
    BrandEmbed toEntity() const;
    QString toString() const;
    bool operator==(const BrandEmbedModel &) const = default;
};

struct UnitEmbedModel {
    QString id{};
    QString name{};
    std::optional<QString> symbol{};

    static UnitEmbedModel fromJson(const QJsonObject &json);
    json::OrderedObject toJson() const;
    UnitEmbed toEntity() const;
    QString toString() const;
    bool operator==(const UnitEmbedModel &) const = default;
};

struct TaxEmbedModel {
    QString id{};
    QString name{};
    // The initialiser matters for a record declared in code without fromJson, where a bare double
    // would hold an indeterminate value.
    double rate = 0.0;

    static TaxEmbedModel fromJson(const QJsonObject &json);
    json::OrderedObject toJson() const;
    TaxEmbed toEntity() const;
    QString toString() const;
    bool operator==(const TaxEmbedModel &) const = default;
};

struct ImageEmbedModel {
    std::optional<QString> type{};
    // "image_id", else "file_id", "_id" or "id"; written as "image_id".
    std::optional<QString> imageId{};
    QString url{};
    // A double, unlike the variant's sortOrder: 1.5 stays 1.5 here and becomes 1 there.
    std::optional<double> sortOrder{};
    // Three states: absent, false and true. Testing the optional itself only asks whether there is
    // a value, so an engaged false passes "if (isCover)".
    std::optional<bool> isCover{};
    // No list and an empty list are kept apart: the first is written as null, the second as [].
    std::optional<QStringList> variantIds{};

    static ImageEmbedModel fromJson(const QJsonObject &json);
    json::OrderedObject toJson() const;
    ImageEmbed toEntity() const;
    QString toString() const;
    bool operator==(const ImageEmbedModel &) const = default;
};

struct DimensionsEmbedModel {
    std::optional<double> length{};
    std::optional<double> width{};
    std::optional<double> height{};
    std::optional<QString> unit{};

    static DimensionsEmbedModel fromJson(const QJsonObject &json);
    json::OrderedObject toJson() const;
    DimensionsEmbed toEntity() const;
    QString toString() const;
    bool operator==(const DimensionsEmbedModel &) const = default;
};

struct SEOEmbedModel {
    std::optional<QString> title{};
    std::optional<QString> description{};
    std::optional<QStringList> keywords{};

    static SEOEmbedModel fromJson(const QJsonObject &json);
    json::OrderedObject toJson() const;
    SEOEmbed toEntity() const;
    QString toString() const;
    bool operator==(const SEOEmbedModel &) const = default;
};

struct WarehouseEmbedModel {
    QString id{};
    QString name{};

    static WarehouseEmbedModel fromJson(const QJsonObject &json);
    json::OrderedObject toJson() const;
    WarehouseEmbed toEntity() const;
    QString toString() const;
    bool operator==(const WarehouseEmbedModel &) const = default;
};

struct InventoryEmbedModel {
    QString id{};
    // An inventory row can come without its warehouse, so test this before dereferencing it.
    std::optional<WarehouseEmbedModel> warehouse{};
    double quantity = 0.0;
    std::optional<double> quantityReserved{};
    std::optional<double> price{};
    std::optional<double> reorderLevel{};
    std::optional<QString> variantId{};

    static InventoryEmbedModel fromJson(const QJsonObject &json);
    json::OrderedObject toJson() const;
    InventoryEmbed toEntity() const;
    QString toString() const;
    bool operator==(const InventoryEmbedModel &) const = default;
};

struct ProductVariantModel {
    QString id{};
    QString sku{};
    std::optional<QString> barcode{};
    double price = 0.0;
    std::optional<double> compareAtPrice{};
    std::optional<double> costPrice{};
    std::optional<double> coinPrice{};
    std::optional<bool> coinEnabled{};
    std::optional<bool> cashEnabled{};
    std::optional<QString> hsCode{};
    // Kept as raw JSON, so the type promises nothing about the keys or the kinds of their values.
    // QJsonObject sorts its keys, and the order in which the options arrived is lost.
    std::optional<QJsonObject> options{};
    std::optional<QStringList> imageIds{};
    std::optional<double> stockQuantity{};
    std::optional<bool> isActive{};
    // Truncated toward zero.
    std::optional<qint64> sortOrder{};

    static ProductVariantModel fromJson(const QJsonObject &json);
    json::OrderedObject toJson() const;
    ProductVariant toEntity() const;
    QString toString() const;
    bool operator==(const ProductVariantModel &) const = default;
};

struct ProductModel {
    QString id{};
    QString name{};
    QString slug{};
    QString sku{};
    // Any value that is no wire name reads as draft; a missing one fails the read.
    ProductStatus status = ProductStatus::draft;
    std::optional<QString> productType{};
    // The id and the embedded record are separate optionals, here as for brand, unit and tax. The
    // type does not tie them together: one can be present without the other, so code that needs
    // the name must test the record, not the id.
    std::optional<QString> primaryCategoryId{};
    std::optional<CategoryEmbedModel> primaryCategory{};
    std::optional<QStringList> categoryIds{};
    std::optional<QList<CategoryEmbedModel>> additionalCategories{};
    std::optional<QString> brandId{};
    std::optional<BrandEmbedModel> brand{};
    std::optional<QString> unitId{};
    std::optional<UnitEmbedModel> unit{};
    std::optional<QString> taxId{};
    std::optional<TaxEmbedModel> tax{};
    std::optional<QString> description{};
    std::optional<QString> shortDescription{};
    std::optional<QStringList> keyFeatures{};
    std::optional<QJsonObject> specifications{};
    std::optional<QStringList> tags{};
    std::optional<QStringList> autoTags{};
    std::optional<SEOEmbedModel> seo{};
    double sellingPrice = 0.0;
    std::optional<double> basePrice{};
    std::optional<double> costPrice{};
    std::optional<double> compareAtPrice{};
    std::optional<double> wholesalePrice{};
    std::optional<bool> coinEligible{};
    std::optional<double> coinDiscountRate{};
    std::optional<QString> image{};
    // "thumbnail_url", else "thumbnail"; written as "thumbnail_url".
    std::optional<QString> thumbnail{};
    // Not optional, so the record cannot tell a list that was never sent from an empty one. The
    // variants and inventories below can.
    QList<ImageEmbedModel> images{};
    std::optional<QString> videoUrl{};
    std::optional<QString> arModelUrl{};
    std::optional<bool> hasVariants{};
    std::optional<bool> trackInventory{};
    std::optional<bool> allowBackorder{};
    std::optional<double> lowStockThreshold{};
    std::optional<double> minOrderQuantity{};
    std::optional<double> maxOrderQuantity{};
    std::optional<QList<ProductVariantModel>> variants{};
    std::optional<QList<InventoryEmbedModel>> inventories{};
    std::optional<bool> isPhysical{};
    std::optional<double> weight{};
    std::optional<QString> weightUnit{};
    std::optional<DimensionsEmbedModel> dimensions{};
    std::optional<bool> isFragile{};
    std::optional<bool> requiresSignature{};
    std::optional<QStringList> restrictedRegions{};
    std::optional<QString> countryOfOrigin{};
    std::optional<QString> hsCode{};
    std::optional<double> soldCount{};
    std::optional<double> viewCount{};
    std::optional<double> ratingAvg{};
    std::optional<double> ratingCount{};
    std::optional<bool> isFeatured{};
    std::optional<bool> isBestseller{};
    std::optional<bool> isNew{};
    std::optional<QString> barcode{};
    QString storeId{};
    // Any value that is no wire name reads as requested.
    std::optional<EcommerceStatus> ecommerceStatus{};
    // Times read with "Z" or an offset are UTC, those without one are local, and both kinds can
    // stand in one product. Check timeSpec before using the calendar fields.
    std::optional<QDateTime> ecommerceSubmissionAt{};
    std::optional<QDateTime> ecommerceApprovedAt{};
    std::optional<QDateTime> ecommerceRejectedAt{};
    std::optional<QString> ecommerceRejectionReason{};
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};
    bool isDeleted = false;

    static ProductModel fromJson(const QJsonObject &json);
    // "coin_config" is not written: it travels beside the product.
    json::OrderedObject toJson() const;
    // The answer's "coin_config" object when there is one; without it a configuration is
    // derived from "coin_eligible" and "coin_discount_rate". A malformed object throws
    // json::JsonReadError.
    Product toEntityWithCoinConfig(const std::optional<QJsonObject> &coinConfig) const;
    // Takes the path without a "coin_config" object. A caller that holds the answer's object has
    // to pass it to toEntityWithCoinConfig, or it has no effect on the entity.
    Product toEntity() const { return toEntityWithCoinConfig(std::nullopt); }
    QString toString() const;
    // Dates compare by instant: a UTC time and the local time of the same moment are equal,
    // although dateText writes them differently.
    bool operator==(const ProductModel &) const = default;
};

// QHash and QSet find these overloads by argument-dependent lookup, so they must stay in namespace
// zv with the records.
size_t qHash(const CategoryEmbedModel &v, size_t seed = 0);
size_t qHash(const BrandEmbedModel &v, size_t seed = 0);
size_t qHash(const UnitEmbedModel &v, size_t seed = 0);
size_t qHash(const TaxEmbedModel &v, size_t seed = 0);
size_t qHash(const ImageEmbedModel &v, size_t seed = 0);
size_t qHash(const DimensionsEmbedModel &v, size_t seed = 0);
size_t qHash(const SEOEmbedModel &v, size_t seed = 0);
size_t qHash(const WarehouseEmbedModel &v, size_t seed = 0);
size_t qHash(const InventoryEmbedModel &v, size_t seed = 0);
size_t qHash(const ProductVariantModel &v, size_t seed = 0);
// Equal dates may differ in time spec, so a hash over their printed text would break the rule that
// equal products hash alike.
size_t qHash(const ProductModel &v, size_t seed = 0);

} // namespace zv
