#include "feature/promotion/presentation/widgets/promotion_format.h"

#include "core/services/translator.h"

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
    return u'$' + promotionDecimals(amount);
}

QString promotionAmountPrefix(const QString &text)
{
    static const QRegularExpression amountPattern(QStringLiteral("^\\d+\\.?\\d{0,2}"));
    const QRegularExpressionMatch match = amountPattern.match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

QString promotionShortestReal(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

QString promotionDay(const QDateTime &when)
{
    return QLocale().toString(when.toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
}

QColor couponAccent(const Coupon &coupon)
{
    return coupon.discountType == u"percent" ? QColor(0xFF2563EB) : QColor(0xFF059669);
}

QString couponDiscountBadge(const Coupon &coupon)
{
    const QString off = t("promotion.coupon.card.off");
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
    usage.limited = coupon.usageLimit && *coupon.usageLimit >= 1;
    if (!usage.limited)
        return usage;
    usage.limit = *coupon.usageLimit;
    // Integers throughout, so that 9 of 10 is not taken for more than nine tenths.
    const qint64 used = std::max<qint64>(0, usage.used);
    const qint64 percent = (used * 200 + usage.limit) / (2 * usage.limit);
    usage.percent = int(std::clamp<qint64>(percent, 0, 100));
    usage.warning = 10 * used > 9 * usage.limit;
    return usage;
}

int couponGridColumns(int available, int windowWidth)
{
    if (promotionScreenFor(windowWidth) == PromotionScreen::phone)
        return 1;
    const bool wide = windowWidth >= 900;
    const int tile = wide ? 520 : 420;
    const int columns = (std::max(0, available) + 12) / (tile + 12);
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
    return {std::clamp((t - 0.15) / 0.65, 0.0, 1.0), std::clamp((t - 0.05) / 0.75, 0.0, 1.0)};
}

} // namespace zv
