#pragma once

#include "feature/promotion/domain/entities/promotion.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace zv {

// Screen types by the window's width: desktop from 950, tablet from 600, phone below.
enum class PromotionScreen { phone, tablet, desktop };
PromotionScreen promotionScreenFor(int windowWidth);

// "$" and exactly two decimals, thousands grouped as all money is shown: 1234.5 gives "$1,234.50".
QString promotionMoney(double amount);
// A typed amount of money as the dollars of whole cents, read once by the money entry rule;
// none when the text is empty or cannot be read.
std::optional<double> promotionMoneyValue(const QString &text);
// Two decimals, no grouping and no sign: 20 gives "20.00".
QString promotionDecimals(double amount);
// The leading part of `text` that is digits, an optional point and at most two decimals.
QString promotionAmountPrefix(const QString &text);
// A whole real keeps ".0" (45 gives "45.0"), any other the shortest text that reads back.
QString promotionShortestReal(double value);
// "MMM d, yyyy" of the local day the instant falls on.
QString promotionDay(const QDateTime &when);

// What a coupon card shows of a coupon.
QColor couponAccent(const Coupon &coupon);
QString couponDiscountBadge(const Coupon &coupon);
QString couponValidityText(const Coupon &coupon);

struct CouponUsage {
    bool limited = false;
    qint64 used = 0;
    qint64 limit = 0;
    int percent = 0;      // used * 100 / limit, halves up, 0..100
    bool warning = false; // more than nine tenths used
    bool operator==(const CouponUsage &) const = default;
};
CouponUsage couponUsage(const Coupon &coupon);

// Grid columns of a coupon list `available` wide; 1 means a single-column list.
int couponGridColumns(int available, int windowWidth);
// Width over height of a grid tile.
double couponTileRatio(int windowWidth);

// "7 (45.0%)".
QString couponSegmentText(qint64 count, double percentage);

// The statistics badges of the promotions page.
struct PromotionCounts {
    int couponsActive = 0;
    int couponsUpcoming = 0;
    int salesActive = 0;
    int salesUpcoming = 0;
    bool operator==(const PromotionCounts &) const = default;
};
PromotionCounts promotionCounts(const QList<Coupon> &coupons, const QList<FlashSale> &sales, const QDateTime &now);

// Opacity of the header's title block and statistics row at expansion `t` (1 open, 0 closed).
struct PromotionHeaderOpacity {
    double title = 1;
    double stats = 1;
};
PromotionHeaderOpacity promotionHeaderOpacity(double t);

// A flash sale card's product line: 16 characters whole, a longer text as its first 8,
// "…" and its last 6, counted as a reader sees them (a Khmer cluster is one).
QString flashSaleTruncateId(const QString &text);
// "2d 5h", "3h 7m" or "0m 42s" of a span in seconds.
QString flashSaleDuration(qint64 seconds);

struct FlashSaleProgress {
    int percent = 0; // sold * 100 / limit, halves up, 0..100; 0 without a limit
    double fraction = 0;
    QColor colour;   // red from three quarters, orange from two fifths, else green
};
FlashSaleProgress flashSaleProgress(qint64 sold, qint64 limit);

// The card's time line at `now`.
struct FlashSaleTimeLine {
    QString icon;
    QString text;
    QColor colour; // invalid: the muted text colour
    bool highlight = false;
};
FlashSaleTimeLine flashSaleTimeLine(const FlashSale &sale, const QDateTime &now);

// The header's gradient ends and the sale price's colour by status.
struct FlashSaleColours {
    QColor from, to, price;
};
FlashSaleColours flashSaleColours(FlashSaleStatus status);

// Grid columns of a flash sale list `available` wide; 1 means a single-column list.
int flashSaleGridColumns(int available, int windowWidth);
double flashSaleTileRatio(int windowWidth);

} // namespace zv
