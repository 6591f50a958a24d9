#pragma once

#include "core/enums/ecommerce_status.h"
#include "core/enums/product_status.h"

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace zv {

struct Product;

// "$" and exactly two decimals, no grouping: 12.5 gives "$12.50".
QString productCardMoney(double amount);
// The variant range ("$5.00 - $12.00", or one price when both ends agree), else the selling price.
QString productCardPriceText(const Product &product);
// The saving against the compare-at price in whole percent, halves up; none without a
// discount (a variant range, no compare-at price, or a price not below it).
std::optional<int> productCardDiscountPercent(const Product &product);
// The coin price truncated to a whole number, when coins are on and the price is above 0.
std::optional<qint64> productCardCoinPrice(const Product &product);
// Inventory quantities added up, then truncated; reserved quantities each truncated, then added.
qint64 productCardStockTotal(const Product &product);
qint64 productCardReservedTotal(const Product &product);
// "4.5 (12)", "0.0 (0)" when the product has no ratings.
QString productCardRatingText(const Product &product);

QString productCardStatusKey(ProductStatus status);
// The same key for a status tab name ("active", "outOfStock", ...).
QString productCardStatusKeyFor(const QString &tab);
QColor productCardStatusColor(ProductStatus status);
QString productCardEcommerceKey(EcommerceStatus status);
QColor productCardEcommerceColor(EcommerceStatus status);

// What the stock badge of a list row says for a stock and a reserve.
struct StockBadgeLook {
    QString mainText;
    QColor color;        // invalid: the theme's default text colour
    bool emphasised = false;
    std::optional<QString> reservedText{}; // the blue " · reserved" run, when shown
    bool operator==(const StockBadgeLook &) const = default;
};
StockBadgeLook stockBadgeLook(qint64 stock, qint64 reserved);

// Grid columns by the window's width: 6 on a desktop, 4 on a tablet, 2 on a phone.
int productGridColumnsFor(int windowWidth);
// Side margin of the list and grid by the window's width.
int productListSideMargin(int windowWidth);

} // namespace zv
