#pragma once

#include "core/enums/ecommerce_status.h"
#include "core/enums/product_status.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>

namespace zv {

struct CurrencySettingsEntity;
struct Product;
struct ProductCoinConfig;
struct ProductVariant;

// The figures the detail page's sections show, kept apart from the widgets so that tables of
// cases can check them.
namespace product_detail {

// "$" and exactly two decimals, no grouping: 1234.5 reads "$1234.50", -2 reads "$-2.00".
QString dollarText(double amount);
// Shortest exact form that keeps ".0" on whole numbers: 2 reads "2.0", 12.25 reads "12.25".
QString shortReal(double value);

struct PriceLines {
    QString large;
    std::optional<QString> small;
    std::optional<QString> rate;
};
PriceLines priceLines(double sellingPrice, const CurrencySettingsEntity &settings);

// Whole per cent off the compare-at price, halves away from zero; none unless discounted.
std::optional<int> discountPercent(double sellingPrice, std::optional<double> compareAtPrice);
// Margin per cent over the selling price; none without a cost above 0 or at a selling price
// of 0 or less (no finite margin to show).
std::optional<double> marginPercent(double sellingPrice, std::optional<double> costPrice);
QColor marginColor(double percent);

// Coins for a price under a configuration: by its coin-to-cash ratio when both are above 0,
// else 100 a dollar. Halves away from zero.
qint64 coinForPrice(const ProductCoinConfig *config, double price);
// The product's coin chip value when the configuration enables coins at a price above 0.
bool showsCoinPrice(const Product &product);
// The variant row's coin chip, or none when the variant shows none.
std::optional<qint64> variantCoins(const Product &product, const ProductVariant &variant);

// Summed over the warehouses, then truncated; reserved stock is not subtracted.
qint64 inStockTotal(const Product &product);
QColor stockBadgeColor(qint64 quantity);

QString weightText(double weight, const std::optional<QString> &unit);
QString dimensionsText(std::optional<double> length, std::optional<double> width, std::optional<double> height,
                       const std::optional<QString> &unit);

// The description offers show more / less only past 200 UTF-16 code units.
bool descriptionNeedsToggle(const QString &description);
// Upload progress as a whole per cent, clamped to 0..100, halves upward.
int savingPercent(double progress);

// The loading view's light band: one sweep every 1400 ms, from its start again (never
// backwards), eased in and out onto -1..2.
constexpr int shimmerPeriodMs = 1400;
double shimmerSweep(qint64 elapsedMs);
// The band's three gradient stops across a block: v - 0.3, v, v + 0.3, each within 0..1.
std::array<double, 3> shimmerStops(double sweep);

QColor statusColor(ProductStatus status);
QString statusLabelKey(ProductStatus status);
QString ecommerceLabelKey(EcommerceStatus status);
QColor ecommerceBaseColor(EcommerceStatus status);
QColor ecommerceShadeColor(EcommerceStatus status);

bool isListed(std::optional<EcommerceStatus> status);
QString marketplaceSubtitleKey(std::optional<EcommerceStatus> status);
QString marketplaceHelperKey(ProductStatus status, std::optional<EcommerceStatus> ecommerce);
// The listing section confirms a request once the status it last saw moved to requested or
// pending; a first sight confirms nothing.
bool confirmsListing(std::optional<EcommerceStatus> lastSeen, std::optional<EcommerceStatus> now);

} // namespace product_detail
} // namespace zv
