#pragma once

#include "core/enums/ecommerce_status.h"
#include "core/enums/product_status.h"
#include "core/utils/ordered_json.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zv {

// Catalogue records as every screen sees them. They are built whole and never edited; maps
// and lists of texts may share storage with the model that built them (Qt's implicit sharing).

struct CategoryEmbed {
    QString id{};
    QString name{};
    QString slug{};
    std::optional<QString> parentId{};
    std::optional<QString> iconUrl{};
    bool operator==(const CategoryEmbed &) const = default;
};

struct BrandEmbed {
    QString id{};
    QString name{};
    std::optional<QString> logo{};
    bool operator==(const BrandEmbed &) const = default;
};

struct UnitEmbed {
    QString id{};
    QString name{};
    std::optional<QString> symbol{};
    bool operator==(const UnitEmbed &) const = default;
};

struct TaxEmbed {
    QString id{};
    QString name{};
    double rate = 0.0;
    bool operator==(const TaxEmbed &) const = default;
};

struct ImageEmbed {
    std::optional<QString> imageId{};
    QString url{};
    std::optional<double> sortOrder{};
    std::optional<bool> isCover{};
    std::optional<QStringList> variantIds{};
    std::optional<QString> type{};
    bool operator==(const ImageEmbed &) const = default;
};

struct DimensionsEmbed {
    std::optional<double> length{};
    std::optional<double> width{};
    std::optional<double> height{};
    std::optional<QString> unit{};
    bool operator==(const DimensionsEmbed &) const = default;
};

struct SEOEmbed {
    std::optional<QString> title{};
    std::optional<QString> description{};
    std::optional<QStringList> keywords{};
    bool operator==(const SEOEmbed &) const = default;
};

struct WarehouseEmbed {
    QString id{};
    QString name{};
    bool operator==(const WarehouseEmbed &) const = default;
};

struct InventoryEmbed {
    QString id{};
    std::optional<WarehouseEmbed> warehouse{};
    double quantity = 0.0;
    std::optional<double> quantityReserved{};
    std::optional<double> price{};
    std::optional<double> reorderLevel{};
    // The variant the stock is of, for a product with variants.
    std::optional<QString> variantId{};
    bool operator==(const InventoryEmbed &) const = default;
};

struct ProductVariant {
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
    // Axis name to option value. QJsonObject keeps its keys sorted, so the axes come in key
    // order, not in the order of the service's object.
    std::optional<QJsonObject> options{};
    std::optional<QStringList> imageIds{};
    std::optional<double> stockQuantity{};
    std::optional<bool> isActive{};
    std::optional<qint64> sortOrder{};

    // "Colour: red, Size: XL" from the options, or the sku when there are none.
    QString name() const;

    bool operator==(const ProductVariant &) const = default;
};

// Loyalty-coin pricing of a product. A plain record: products compare it by identity.
struct ProductCoinConfig {
    bool cashEnabled = true;
    bool coinEnabled = false;
    double cashPrice = 0.0;
    double coinPrice = 0.0;
    bool earnCoinsOnCash = true;
    double earnRate = 10.0;
    bool earnCoinsOnCoin = false;

    // Missing or null keys take the defaults above; a flag that is not a boolean or a number
    // that is not a number throws json::JsonReadError.
    static ProductCoinConfig fromJson(const QJsonObject &json);
    // All seven keys, numbers as reals.
    json::OrderedObject toJson() const;
};

struct PriceRange {
    double min = 0.0;
    double max = 0.0;
    bool operator==(const PriceRange &) const = default;
};

struct Product {
    QString id{};
    QString name{};
    QString slug{};
    QString sku{};
    ProductStatus status = ProductStatus::draft;
    std::optional<QString> productType{};
    std::optional<QString> primaryCategoryId{};
    std::optional<CategoryEmbed> primaryCategory{};
    std::optional<QStringList> categoryIds{};
    std::optional<QList<CategoryEmbed>> additionalCategories{};
    std::optional<QString> brandId{};
    std::optional<BrandEmbed> brand{};
    std::optional<QString> unitId{};
    std::optional<UnitEmbed> unit{};
    std::optional<QString> taxId{};
    std::optional<TaxEmbed> tax{};
    std::optional<QString> description{};
    std::optional<QString> shortDescription{};
    std::optional<QStringList> keyFeatures{};
    std::optional<QJsonObject> specifications{};
    std::optional<QStringList> tags{};
    std::optional<QStringList> autoTags{};
    std::optional<SEOEmbed> seo{};
    double sellingPrice = 0.0;
    std::optional<double> basePrice{};
    std::optional<double> costPrice{};
    std::optional<double> compareAtPrice{};
    std::optional<double> wholesalePrice{};
    std::optional<bool> coinEligible{};
    std::optional<double> coinDiscountRate{};
    // Compared by identity: two products read apart from one answer differ when both carry one.
    std::shared_ptr<const ProductCoinConfig> coinConfig{};
    std::optional<QString> image{};
    std::optional<QString> thumbnail{};
    QList<ImageEmbed> images{};
    std::optional<QString> videoUrl{};
    std::optional<QString> arModelUrl{};
    std::optional<bool> hasVariants{};
    std::optional<bool> trackInventory{};
    std::optional<bool> allowBackorder{};
    std::optional<double> lowStockThreshold{};
    std::optional<double> minOrderQuantity{};
    std::optional<double> maxOrderQuantity{};
    std::optional<QList<ProductVariant>> variants{};
    std::optional<QList<InventoryEmbed>> inventories{};
    std::optional<bool> isPhysical{};
    std::optional<double> weight{};
    std::optional<QString> weightUnit{};
    std::optional<DimensionsEmbed> dimensions{};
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
    std::optional<EcommerceStatus> ecommerceStatus{};
    std::optional<QDateTime> ecommerceSubmissionAt{};
    std::optional<QDateTime> ecommerceApprovedAt{};
    std::optional<QDateTime> ecommerceRejectedAt{};
    std::optional<QString> ecommerceRejectionReason{};
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};
    bool isDeleted = false;

    // Active, and never listed or listed and rejected.
    bool canRequestMarketplaceListing() const;
    // The thumbnail, else the image (either even when empty), else the first gallery url.
    QString imageUrl() const;
    // Lowest and highest positive variant price of a product sold in variants.
    std::optional<PriceRange> variantPriceRange() const;

    bool operator==(const Product &) const = default;
};

size_t qHash(const CategoryEmbed &v, size_t seed = 0);
size_t qHash(const BrandEmbed &v, size_t seed = 0);
size_t qHash(const UnitEmbed &v, size_t seed = 0);
size_t qHash(const TaxEmbed &v, size_t seed = 0);
size_t qHash(const ImageEmbed &v, size_t seed = 0);
size_t qHash(const DimensionsEmbed &v, size_t seed = 0);
size_t qHash(const SEOEmbed &v, size_t seed = 0);
size_t qHash(const WarehouseEmbed &v, size_t seed = 0);
size_t qHash(const InventoryEmbed &v, size_t seed = 0);
size_t qHash(const ProductVariant &v, size_t seed = 0);
size_t qHash(const Product &v, size_t seed = 0);

// Tolerant status readers: a wire name (exact, case-sensitive) or a member gives the member,
// anything else none.
std::optional<ProductStatus> productStatusFromJson(const QJsonValue &value);
std::optional<ProductStatus> productStatusFromJson(ProductStatus value);
std::optional<EcommerceStatus> ecommerceStatusFromJson(const QJsonValue &value);
std::optional<EcommerceStatus> ecommerceStatusFromJson(EcommerceStatus value);

// A number from a JSON number or from decimal text (blanks around it allowed); anything
// else, and text for a value JSON cannot carry ("NaN", "inf"), gives none.
std::optional<double> toDoubleOrNull(const QJsonValue &value);

// Create and update body of a product. toJson writes a key only for a field with a value.

struct ProductWizardSeoPayload {
    std::optional<QString> title{};
    std::optional<QString> description{};
    std::optional<QStringList> keywords{};

    static ProductWizardSeoPayload fromJson(const QJsonObject &json);
    json::OrderedObject toJson() const;
    bool operator==(const ProductWizardSeoPayload &) const = default;
};

struct ProductWizardDimensionsPayload {
    std::optional<double> length{};
    std::optional<double> width{};
    std::optional<double> height{};
    std::optional<QString> unit{};

    static ProductWizardDimensionsPayload fromJson(const QJsonObject &json);
    json::OrderedObject toJson() const;
    bool operator==(const ProductWizardDimensionsPayload &) const = default;
};

struct ProductWizardBrandOptionPayload {
    std::optional<QString> brandOptionId{};
    std::optional<QString> value{};

    static ProductWizardBrandOptionPayload fromJson(const QJsonObject &json);
    json::OrderedObject toJson() const;
    bool operator==(const ProductWizardBrandOptionPayload &) const = default;
};

struct ProductWizardInitialStockPayload {
    QString warehouseId{};
    double quantity = 0.0;

    // "warehouse_id" must be text; a "quantity" that gives no number is 0.
    static ProductWizardInitialStockPayload fromJson(const QJsonObject &json);
    json::OrderedObject toJson() const;
    bool operator==(const ProductWizardInitialStockPayload &) const = default;
};

struct ProductWizardVariantPayload {
    std::optional<QString> sku{};
    std::optional<QString> barcode{};
    std::optional<double> price{};
    std::optional<double> stock{};
    std::optional<QJsonObject> attributes{};
    std::optional<QJsonValue> image{};
    std::optional<QJsonArray> images{};
    std::optional<QString> hsCode{};
    // A variant already stored on the draft, by its id: the create keeps it instead of adding another.
    std::optional<QString> id{};

    static ProductWizardVariantPayload fromJson(const QJsonObject &json);
    json::OrderedObject toJson() const;
    bool operator==(const ProductWizardVariantPayload &) const = default;
};

struct ProductWizardPayload {
    std::optional<QString> name{};
    std::optional<QString> sku{};
    std::optional<QString> slug{};
    std::optional<ProductStatus> status{};
    std::optional<EcommerceStatus> ecommerceStatus{};
    std::optional<QString> primaryCategoryId{};
    std::optional<QStringList> categoryIds{};
    std::optional<QString> brandId{};
    std::optional<QString> unitId{};
    std::optional<QString> description{};
    std::optional<QString> shortDescription{};
    std::optional<double> basePrice{};
    std::optional<double> costPrice{};
    std::optional<double> sellingPrice{};
    std::optional<double> compareAtPrice{};
    std::optional<bool> coinEligible{};
    std::optional<double> coinDiscountRate{};
    // Compared by identity, like a product's.
    std::shared_ptr<const ProductCoinConfig> coinConfig{};
    std::optional<QString> barcode{};
    std::optional<bool> isPhysical{};
    std::optional<double> weight{};
    std::optional<QString> weightUnit{};
    std::optional<ProductWizardDimensionsPayload> dimensions{};
    std::optional<bool> isFragile{};
    std::optional<bool> requiresSignature{};
    std::optional<QStringList> restrictedRegions{};
    std::optional<QJsonValue> image{};
    std::optional<QJsonArray> images{};
    std::optional<QJsonValue> video{};
    std::optional<QString> videoUrl{};
    std::optional<QString> videoUploadId{};
    std::optional<bool> hasVariants{};
    std::optional<bool> trackInventory{};
    std::optional<bool> allowBackorder{};
    std::optional<double> lowStockThreshold{};
    std::optional<bool> isBatchTracked{};
    std::optional<bool> isSerialTracked{};
    std::optional<QString> hsCode{};
    std::optional<QList<ProductWizardVariantPayload>> variants{};
    std::optional<QList<ProductWizardInitialStockPayload>> initialStock{};
    std::optional<QList<ProductWizardBrandOptionPayload>> brandOptions{};
    std::optional<QStringList> keyFeatures{};
    std::optional<QJsonObject> specifications{};
    std::optional<QStringList> tags{};
    std::optional<ProductWizardSeoPayload> seo{};
    // Keys an update sends though empty: fields the user cleared on purpose.
    QStringList keepEmpty{};

    // Lenient about numbers, lists, objects and statuses; throws json::JsonReadError for a
    // text or flag key of another kind, an initial stock entry without a text "warehouse_id",
    // or a malformed "coin_config" object.
    static ProductWizardPayload fromJson(const QJsonObject &json);
    json::OrderedObject toJson() const;
    // The same body with another status; everything else shared.
    ProductWizardPayload copyWithStatus(std::optional<ProductStatus> newStatus) const;

    bool operator==(const ProductWizardPayload &) const = default;
};

size_t qHash(const ProductWizardSeoPayload &v, size_t seed = 0);
size_t qHash(const ProductWizardDimensionsPayload &v, size_t seed = 0);
size_t qHash(const ProductWizardBrandOptionPayload &v, size_t seed = 0);
size_t qHash(const ProductWizardInitialStockPayload &v, size_t seed = 0);
size_t qHash(const ProductWizardVariantPayload &v, size_t seed = 0);
size_t qHash(const ProductWizardPayload &v, size_t seed = 0);

} // namespace zv
