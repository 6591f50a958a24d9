/*
 * Turns coupons, flash sales and window widths into the texts, colours, percentages and grid
 * shapes that the promotion widgets show. The functions hold no promotion data between calls, and
 * those that depend on the time are given it as `now`, so one instant can serve a whole refresh.
 * Dollar texts pass through whole cents, and ratios against a limit are worked out in integers
 * before they become a percent or a colour.
 */
#include "feature/promotion/presentation/widgets/promotion_format.h"

#include "core/utils/text_shortening.h"

#include "core/utils/money.h"
#include "core/services/translator.h"
#include "core/utils/display_format.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace zv {

PromotionScreen promotionScreenFor(int windowWidth)
{
    if (windowWidth >= 950)
        return PromotionScreen::desktop;
    if (windowWidth >= 600)
        return PromotionScreen::tablet;
    return PromotionScreen::phone;
}

QString promotionDecimals(double amount)
{
    return QString::number(amount, 'f', 2);
}

QString promotionMoney(double amount)
{
    return money::usdText(money::centsFromDollars(amount));
}

std::optional<double> promotionMoneyValue(const QString &text)
{
    const money::EntryRead read = money::readEntry(text, money::Entry{});
    if (!read.cents)
        return std::nullopt;
    return money::dollarsFromCents(*read.cents);
}

QString promotionAmountPrefix(const QString &text)
{
    // Static, so the pattern is compiled once. It has no end anchor, so whatever follows the match
    // is dropped: "12.345" gives "12.34", while ".5" gives an empty text because a digit must come
    // first.
    static const QRegularExpression amountPattern(QStringLiteral("^\\d+\\.?\\d{0,2}"));
    const QRegularExpressionMatch match = amountPattern.match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

QString promotionShortestReal(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // The shortest form of a whole number has no point, so ".0" is put back. Exponent forms,
    // infinities and NaN are left alone, since the suffix would spoil them.
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

QString promotionDay(const QDateTime &when)
{
    return fmt::shortDate(when.toLocalTime().date());
}

QColor couponAccent(const Coupon &coupon)
{
    return coupon.discountType == u"percent" ? QColor(0xFF2563EB) : QColor(0xFF059669);
}

QString couponDiscountBadge(const Coupon &coupon)
{
    const QString off = t("promotion.coupon.card.off");
    // The percent is cut, not rounded: 12.9 shows as 12.
    if (coupon.discountType == u"percent")
        return QString::number(qint64(std::trunc(coupon.amount))) + QStringLiteral("% ") + off;
    return promotionMoney(coupon.amount) + u' ' + off;
}

QString couponValidityText(const Coupon &coupon)
{
    if (coupon.startAt && coupon.endAt)
        return promotionDay(*coupon.startAt) + QStringLiteral(" \u2013 ") + promotionDay(*coupon.endAt);
    if (coupon.endAt)
        return t("promotion.coupon.card.validity.until", {{"date", promotionDay(*coupon.endAt)}});
    if (coupon.startAt)
        return t("promotion.coupon.card.validity.starts", {{"date", promotionDay(*coupon.startAt)}});
    return t("promotion.coupon.card.validity.none");
}

CouponUsage couponUsage(const Coupon &coupon)
{
    CouponUsage usage;
    usage.used = coupon.usedCount.value_or(0);
    // A missing limit and one below 1 both mean unlimited, which also keeps zero out of the
    // division below.
    usage.limited = coupon.usageLimit && *coupon.usageLimit >= 1;
    if (!usage.limited)
        return usage;
    usage.limit = *coupon.usageLimit;
    // Integers throughout, so that 9 of 10 is not taken for more than nine tenths.
    const qint64 used = std::max<qint64>(0, usage.used);
    // Adding half the divisor rounds halves up: 1 of 8 gives (200 + 8) / 16 = 13 for 12.5 percent.
    const qint64 percent = (used * 200 + usage.limit) / (2 * usage.limit);
    usage.percent = int(std::clamp<qint64>(percent, 0, 100));
    // At 9 of 10 this compares 90 with 90 and stays off; 10 of 10 turns it on.
    usage.warning = 10 * used > 9 * usage.limit;
    return usage;
}

int couponGridColumns(int available, int windowWidth)
{
    if (promotionScreenFor(windowWidth) == PromotionScreen::phone)
        return 1;
    const bool wide = windowWidth >= 900;
    const int tile = wide ? 520 : 420;
    // A row of n tiles has n - 1 gaps, so one gap is added to the width before dividing: 1600 in a
    // wide window gives 1612 / 532 = 3.
    const int columns = (std::max(0, available) + 12) / (tile + 12);
    // The lower bound of 2 keeps the grid a grid above phone width, however narrow the list itself
    // is.
    return std::clamp(columns, 2, wide ? 3 : 2);
}

double couponTileRatio(int windowWidth)
{
    return windowWidth >= 900 ? 1.65 : 1.55;
}

QString couponSegmentText(qint64 count, double percentage)
{
    return QString::number(count) + QStringLiteral(" (") + promotionShortestReal(percentage) + QStringLiteral("%)");
}

PromotionCounts promotionCounts(const QList<Coupon> &coupons, const QList<FlashSale> &sales, const QDateTime &now)
{
    PromotionCounts counts;
    // Both window ends are strict, and a missing end leaves that side open. The upcoming count
    // looks only at the start, whatever the status.
    for (const Coupon &c : coupons) {
        if (c.status == CouponStatus::active && (!c.startAt || *c.startAt < now) && (!c.endAt || *c.endAt > now))
            ++counts.couponsActive;
        if (c.startAt && *c.startAt > now)
            ++counts.couponsUpcoming;
    }
    for (const FlashSale &s : sales) {
        if (s.status == FlashSaleStatus::active)
            ++counts.salesActive;
        else if (s.status == FlashSaleStatus::scheduled)
            ++counts.salesUpcoming;
    }
    return counts;
}

PromotionHeaderOpacity promotionHeaderOpacity(double t)
{
    // While closing, both parts begin to fade at 0.8; the title is gone at 0.15 and the statistics
    // at 0.05. At 0.475 the title is at 0.5.
    return {std::clamp((t - 0.15) / 0.65, 0.0, 1.0), std::clamp((t - 0.05) / 0.75, 0.0, 1.0)};
}

QString flashSaleTruncateId(const QString &text)
{
    return keepEnds(text, 16, 8, 6);
}

QString flashSaleDuration(qint64 seconds)
{
    seconds = std::max<qint64>(0, seconds);
    // These are totals, not parts, so the larger unit is taken off with a remainder: 190800
    // seconds are 2 days and 53 hours, shown as "2d 5h".
    const qint64 days = seconds / 86400, hours = seconds / 3600, minutes = seconds / 60;
    if (days >= 1)
        return QStringLiteral("%1d %2h").arg(days).arg(hours % 24);
    if (hours >= 1)
        return QStringLiteral("%1h %2m").arg(hours).arg(minutes % 60);
    return QStringLiteral("%1m %2s").arg(minutes).arg(seconds % 60);
}

FlashSaleProgress flashSaleProgress(qint64 sold, qint64 limit)
{
    FlashSaleProgress progress;
    progress.colour = QColor(0xFF43A047);
    // Without a usable limit the bar stays green and empty, and nothing is divided by zero.
    if (limit < 1)
        return progress;
    // The thresholds are cross-multiplied: 3 of 4 compares 12 with 12 and is red, 2 of 5 compares
    // 10 with 10 and is orange.
    sold = std::max<qint64>(0, sold);
    // Integers, so that a sale exactly at a threshold takes its colour.
    if (4 * sold >= 3 * limit)
        progress.colour = QColor(0xFFE53935);
    else if (5 * sold >= 2 * limit)
        progress.colour = QColor(0xFFFB8C00);
    progress.percent = int(std::clamp<qint64>((sold * 200 + limit) / (2 * limit), 0, 100));
    progress.fraction = std::clamp(double(sold) / double(limit), 0.0, 1.0);
    return progress;
}

FlashSaleTimeLine flashSaleTimeLine(const FlashSale &sale, const QDateTime &now)
{
    if (sale.status == FlashSaleStatus::active) {
        // Negative once the end has passed; exactly zero still counts as running. The colour turns
        // red when less than an hour is left.
        const qint64 remaining = now.secsTo(sale.endAt);
        if (remaining < 0)
            return {QStringLiteral("timer_off"), t("promotion.flash_sale.card.time.ended"), QColor(0xFF9E9E9E), false};
        return {QStringLiteral("timer"), t("promotion.flash_sale.card.time.ends_in", {{"duration", flashSaleDuration(remaining)}}),
                remaining >= 3600 ? QColor(0xFF388E3C) : QColor(0xFFE53935), true};
    }
    // A scheduled sale whose start has passed falls through to the plain date range, as ended and
    // cancelled ones do.
    if (sale.status == FlashSaleStatus::scheduled && sale.startAt >= now)
        return {QStringLiteral("schedule"),
                t("promotion.flash_sale.card.time.starts_in", {{"duration", flashSaleDuration(now.secsTo(sale.startAt))}}),
                QColor(0xFF1976D2), false};
    return {QStringLiteral("home_calendar_week"),
            fmt::shortDateTime(sale.startAt.toLocalTime()) + QStringLiteral(" \u2192 ") + fmt::shortDateTime(sale.endAt.toLocalTime()),
            QColor(), false};
}

FlashSaleColours flashSaleColours(FlashSaleStatus status)
{
    switch (status) {
    case FlashSaleStatus::scheduled:
        return {QColor(0xFF2563EB), QColor(0xFF60A5FA), QColor(0xFF1976D2)};
    case FlashSaleStatus::active:
        return {QColor(0xFF16A34A), QColor(0xFF22C55E), QColor(0xFF388E3C)};
    case FlashSaleStatus::ended:
        return {QColor(0xFF6B7280), QColor(0xFF9CA3AF), QColor(0xFF757575)};
    case FlashSaleStatus::cancelled:
        break;
    }
    // Cancelled leaves the switch to land here, so a value outside the enum gets the same reds.
    return {QColor(0xFFDC2626), QColor(0xFFF87171), QColor(0xFFD32F2F)};
}

int flashSaleGridColumns(int available, int windowWidth)
{
    const bool wide = windowWidth >= 900;
    // The wide sizes begin at 900, before the desktop screen type does at 950, so `wide` is tested
    // first; only phones are left for the single column.
    if (!wide && promotionScreenFor(windowWidth) != PromotionScreen::tablet)
        return 1;
    const int cell = wide ? 560 : 460;
    const int columns = (std::max(0, available) + 12) / (cell + 12);
    return std::clamp(columns, 2, wide ? 6 : 4);
}

double flashSaleTileRatio(int windowWidth)
{
    return windowWidth >= 900 ? 1.55 : 1.45;
}

} // namespace zv
