#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <optional>

namespace zv {

enum class CouponStatus { active, inactive };
enum class FlashSaleStatus { scheduled, active, ended, cancelled };

// "CouponStatus.active"; the wire form is the value's name alone.
QString toString(CouponStatus status);
QString couponStatusWire(CouponStatus status);
QString toString(FlashSaleStatus status);

// A code that gives a fixed or percentage discount within limits. Amounts are plain reals: no
// currency travels with a promotion.
struct Coupon {
    QString id;
    QString name;
    QString code;
    QString discountType = QStringLiteral("fixed"); // "fixed" or "percent"
    double amount = 0;
    std::optional<QDateTime> startAt;
    std::optional<QDateTime> endAt;
    std::optional<qint64> usageLimit;
    std::optional<qint64> usedCount;
    std::optional<qint64> perUserLimit;
    std::optional<double> minOrderTotal;
    std::optional<QString> storeId;
    CouponStatus status = CouponStatus::active;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    QString toString() const;
    bool operator==(const Coupon &) const = default;
};

// One product at a sale price for a limited time and quantity.
struct FlashSale {
    QString id;
    QString productId;
    QString productName;
    std::optional<QString> storeId;
    double originalPrice = 0;
    double salePrice = 0;
    double discountPercentage = 0;
    QDateTime startAt;
    QDateTime endAt;
    FlashSaleStatus status = FlashSaleStatus::scheduled;
    qint64 quantityLimit = 0;
    qint64 quantitySold = 0;
    std::optional<qint64> boostPriority;
    std::optional<QDateTime> boostedUntil;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    QString toString() const;
    bool operator==(const FlashSale &) const = default;
};

struct FlashSaleAnalytics {
    QString flashSaleId;
    QString storeId;
    QString productId;
    QString productName;
    FlashSaleStatus status = FlashSaleStatus::scheduled;
    QDateTime startAt;
    QDateTime endAt;
    double originalPrice = 0;
    double salePrice = 0;
    qint64 quantityLimit = 0;
    qint64 quantitySold = 0;
    qint64 remainingQty = 0;
    double revenueEstimate = 0;
    std::optional<qint64> boostPriority;
    std::optional<QDateTime> boostedUntil;

    QString toString() const;
    bool operator==(const FlashSaleAnalytics &) const = default;
};

size_t qHash(const Coupon &coupon, size_t seed = 0);
size_t qHash(const FlashSale &sale, size_t seed = 0);
size_t qHash(const FlashSaleAnalytics &analytics, size_t seed = 0);

namespace promotion_text {
// The text forms the records and states share: a real keeps a fraction ("10.0"), a missing
// value is "null", a date-time reads "2024-05-01 00:00:00.000" ("Z" after a UTC one).
QString real(double value);
QString date(const QDateTime &value);
QString optional(const std::optional<QDateTime> &value);
QString optional(const std::optional<qint64> &value);
QString optional(const std::optional<double> &value);
QString optional(const std::optional<QString> &value);
QString flag(bool value);
} // namespace promotion_text

} // namespace zv
