/*
 * Turns a product's numbers and states into the texts, colours and layout figures that product
 * cards show. The functions keep no state, so a card can call them again at each binding.
 * Fractions of coins and stock are cut off, while prices go through whole cents. The key functions
 * return translation keys and leave the lookup to the caller, whereas stockBadgeLook returns
 * finished texts.
 */
#include "feature/product/presentation/widgets/product_card_format.h"

#include "core/services/translator.h"
#include "feature/product/domain/entities/product.h"
#include "shared/widgets/custom_upload_widget.h"
#include "core/utils/display_format.h"
#include "core/utils/money.h"

#include <algorithm>
#include <cmath>

namespace zv {

QString productCardMoney(double amount)
{
    return fmt::usd(money::centsFromDollars(amount));
}

QString productCardPriceText(const Product &product)
{
    // A variant range wins over the product's own selling price, which is then not shown.
    if (const std::optional<PriceRange> range = product.variantPriceRange()) {
        if (range->min == range->max)
            return productCardMoney(range->min);
        return productCardMoney(range->min) + QStringLiteral(" - ") + productCardMoney(range->max);
    }
    return productCardMoney(product.sellingPrice);
}

// A compare-at price of 8 and a selling price of 7 save 12.5 percent, and floor(12.5 + 0.5) gives
// 13. The guards also keep the division away from 0. A saving below half a percent gives 0, not
// none.
std::optional<int> productCardDiscountPercent(const Product &product)
{
    if (product.variantPriceRange() || !product.compareAtPrice || *product.compareAtPrice <= 0
        || product.sellingPrice >= *product.compareAtPrice)
        return std::nullopt;
    const double saving = (*product.compareAtPrice - product.sellingPrice) / *product.compareAtPrice * 100.0;
    return int(std::floor(saving + 0.5));
}

std::optional<qint64> productCardCoinPrice(const Product &product)
{
    // Written as "not above 0" so that a NaN price gives none as well.
    if (!product.coinConfig || !product.coinConfig->coinEnabled || !(product.coinConfig->coinPrice > 0))
        return std::nullopt;
    return qint64(std::trunc(product.coinConfig->coinPrice));
}

// Two entries of 0.6 give 1.2 and so 1 here, while the same two as reserves give 0 in
// productCardReservedTotal. A product without inventories gives 0.
qint64 productCardStockTotal(const Product &product)
{
    double total = 0;
    for (const InventoryEmbed &entry : product.inventories.value_or(QList<InventoryEmbed>{}))
        total += entry.quantity;
    return qint64(std::trunc(total));
}

qint64 productCardReservedTotal(const Product &product)
{
    qint64 total = 0;
    for (const InventoryEmbed &entry : product.inventories.value_or(QList<InventoryEmbed>{}))
        total += qint64(std::trunc(entry.quantityReserved.value_or(0)));
    return total;
}

QString productCardRatingText(const Product &product)
{
    return QString::number(product.ratingAvg.value_or(0), 'f', 1) + QStringLiteral(" (")
           + QString::number(qint64(std::trunc(product.ratingCount.value_or(0)))) + QStringLiteral(")");
}

QString productCardStatusKey(ProductStatus status)
{
    return QStringLiteral("product.status.") + identifierOf(status);
}

QString productCardStatusKeyFor(const QString &tab)
{
    return QStringLiteral("product.status.") + tab;
}

QColor productCardStatusColor(ProductStatus status)
{
    switch (status) {
    case ProductStatus::active:
        return QColor(0xFF2E7D32);
    case ProductStatus::draft:
        return QColor(0xFFE65100);
    case ProductStatus::pendingReview:
        return QColor(0xFF1565C0);
    case ProductStatus::rejected:
        return QColor(0xFFC62828);
    default:
        return QColor(0xFF616161);
    }
}

// Built from the wire spelling, unlike productCardStatusKey, which uses the identifier.
QString productCardEcommerceKey(EcommerceStatus status)
{
    return QStringLiteral("product.marketplace.status.") + toWire(status);
}

QColor productCardEcommerceColor(EcommerceStatus status)
{
    // There is no default case, so a compiler can warn when a new status is not handled; the
    // return below serves values outside the enumerators.
    switch (status) {
    case EcommerceStatus::pending:
    case EcommerceStatus::requested:
        return QColor(0xFFF57C00);
    case EcommerceStatus::public_:
        return QColor(0xFF388E3C);
    case EcommerceStatus::rejected:
        return QColor(0xFFD32F2F);
    case EcommerceStatus::suspended:
        return QColor(0xFFE64A19);
    }
    return QColor(0xFF616161);
}

// A stock of 10 with 7 reserved leaves 3: "in stock" with 3, orange, emphasised, and a reserved
// run of 7. A stock of 4 with 6 reserved leaves 0: "all reserved" with 6, blue and emphasised. The
// texts give the reserve as passed in, not the capped one.
StockBadgeLook stockBadgeLook(qint64 stock, qint64 reserved)
{
    // The reserve is capped to the stock so that available cannot fall below 0 while there is
    // stock. The test for stock comes first because std::clamp needs its lower bound not to exceed
    // the upper.
    const qint64 counted = stock <= 0 ? 0 : std::clamp<qint64>(reserved, 0, stock);
    const qint64 available = stock - counted;
    const bool low = available >= 1 && available <= 5;
    StockBadgeLook look;
    if (stock < 1)
        look.mainText = t("product.stock_badge.out_of_stock");
    else if (available < 1 && reserved > 0)
        look.mainText = t("product.stock_badge.all_reserved", {{"qty", QString::number(reserved)}});
    else
        look.mainText = t("product.stock_badge.in_stock", {{"qty", QString::number(available)}});
    // Red means there is no stock at all; blue means there is some, but it is all reserved.
    if (available < 1)
        look.color = (stock < 1 || reserved < 1) ? QColor(0xFFC62828) : QColor(0xFF1565C0);
    else if (low)
        look.color = QColor(0xFFE65100);
    look.emphasised = low || (available < 1 && stock > 0);
    if (reserved > 0 && available >= 1)
        look.reservedText = t("product.stock_badge.reserved", {{"qty", QString::number(reserved)}});
    return look;
}

int productGridColumnsFor(int windowWidth)
{
    switch (screenClassForWidth(windowWidth)) {
    case ScreenClass::desktop:
        return 6;
    case ScreenClass::tablet:
        return 4;
    default:
        return 2;
    }
}

int productListSideMargin(int windowWidth)
{
    switch (screenClassForWidth(windowWidth)) {
    case ScreenClass::desktop:
        return 24;
    case ScreenClass::tablet:
        return 16;
    default:
        return 8;
    }
}

} // namespace zv
