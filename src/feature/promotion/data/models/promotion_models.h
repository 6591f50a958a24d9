#pragma once

#include "feature/product/data/models/product_model.h"
#include "feature/promotion/domain/entities/promotion.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace zv {

// The time a flash sale without dates is given; tests pass a clock of their own.
using PromotionClock = std::function<QDateTime()>;
PromotionClock systemPromotionClock();

// The wire records of promotions. fromJson is strict about kinds: text must be a JSON string,
// a number a JSON number, and null counts as absent; the first value of another kind throws
// json::JsonReadError. Malformed date text never fails.

struct CouponModel {
    QString id;
    QString name;
    QString code;
    QString discountType = QStringLiteral("fixed");
    double amount = 0;
    std::optional<QDateTime> startAt;
    std::optional<QDateTime> endAt;
    std::optional<qint64> usageLimit;
    std::optional<qint64> usedCount;
    std::optional<qint64> perUserLimit;
    std::optional<double> minOrderTotal;
    std::optional<QString> storeId;
    QString status = QStringLiteral("active"); // as received
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    static CouponModel fromJson(const QJsonObject &json);
    // Active only for exactly "active": letter case matters.
    Coupon toEntity() const;
};

struct FlashSaleModel {
    QString id;
    QString productId;
    std::optional<ProductModel> product;
    std::optional<QString> storeId;
    double originalPrice = 0;
    double salePrice = 0;
    double discountPercentage = 0;
    QDateTime startAt;
    QDateTime endAt;
    QString status = QStringLiteral("scheduled");
    qint64 quantityLimit = 0;
    qint64 quantitySold = 0;
    std::optional<qint64> boostPriority;
    std::optional<QDateTime> boostedUntil;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    // A missing or unusable start or end is the clock's time at reading.
    static FlashSaleModel fromJson(const QJsonObject &json, const PromotionClock &now = systemPromotionClock());
    FlashSale toEntity() const;
};

struct FlashSaleAnalyticsModel {
    QString flashSaleId;
    QString storeId;
    QString productId;
    std::optional<ProductModel> product;
    QString status = QStringLiteral("scheduled");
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

    static FlashSaleAnalyticsModel fromJson(const QJsonObject &json,
                                            const PromotionClock &now = systemPromotionClock());
    FlashSaleAnalytics toEntity() const;
};

// Lower case "active", "ended" and "cancelled"; every other text is scheduled.
FlashSaleStatus parseFlashSaleStatus(const QString &text);

} // namespace zv
