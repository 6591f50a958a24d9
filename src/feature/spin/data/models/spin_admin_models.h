#pragma once

#include "core/utils/ordered_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// The spin-wheel games' wire records. A number key holding anything but a JSON number (also a
// numeric text) fails the whole read with json::JsonReadError; flags are true only for JSON true.

// The reward types in the order the item editor offers them.
const QStringList &spinRewardTypes();
// "coupon", "discount" and "free_shipping" grant a coupon.
bool rewardNeedsCoupon(const QString &type);

inline const QString &spinDefaultColor()
{
    static const QString colour = QStringLiteral("#FFB300");
    return colour;
}

struct SpinCouponConfig {
    QString discountType = QStringLiteral("percent");
    double discountValue = 0;
    std::optional<double> minOrderAmount;
    std::optional<double> maxDiscount;
    qint64 expiryDays = 7;
    QStringList categoryIds;
    QStringList categoryNames;
    std::optional<QString> codePrefix;

    SpinCouponConfig() = default;
    SpinCouponConfig(QString type, double value, qint64 days, std::optional<double> minimum = std::nullopt,
                     std::optional<double> maximum = std::nullopt, std::optional<QString> prefix = std::nullopt);

    bool isPercent() const { return discountType == QLatin1String("percent"); }
    bool isFixed() const { return discountType == QLatin1String("fixed"); }
    bool isFreeShipping() const { return discountType == QLatin1String("free_shipping"); }

    static SpinCouponConfig fromJson(const QJsonObject &json);
    // What a new coupon reward starts with: free shipping for "free_shipping", else 10 percent.
    static SpinCouponConfig forRewardType(const QString &type);
    SpinCouponConfig clone() const { return *this; }
    json::OrderedObject toJson() const;
    bool operator==(const SpinCouponConfig &) const = default;
};

struct SpinItemData {
    std::optional<QString> id;
    QString labelEn;
    QString labelKm;
    QString type = QStringLiteral("coins");
    double value = 0;
    std::optional<QString> couponCode;
    std::optional<SpinCouponConfig> couponConfig;
    qint64 weight = 0;
    QString color = spinDefaultColor();
    bool isJackpot = false;
    bool isEnabled = true;
    qint64 order = 0;
    std::optional<QString> image;    // the stored reference sent back on save
    std::optional<QString> imageUrl; // where the picture is shown from

    static SpinItemData fromJson(const QJsonObject &json);
    static SpinItemData empty(qint64 order);
    SpinItemData clone() const { return *this; }
    // Coupon keys only for a reward that grants a coupon; never "_id" or the image address.
    json::OrderedObject toJson() const;
    bool operator==(const SpinItemData &) const = default;
};

struct SpinGameSummary {
    QString id;
    QString name = QStringLiteral("Lucky Wheel");
    bool isEnabled = true;
    bool isActive = false;
    qint64 costPerSpin = 0;
    qint64 itemCount = 0;
    qint64 enabledItemCount = 0;
    qint64 totalSpins = 0;
    double winRate = 0; // a fraction: 0.25 is 25 %
    QString themeColor = spinDefaultColor();

    static SpinGameSummary fromJson(const QJsonObject &json);
    bool operator==(const SpinGameSummary &) const = default;
};

struct SpinGameDetail {
    QString id;
    QString name = QStringLiteral("Lucky Wheel");
    QString descriptionEn;
    QString descriptionKm;
    bool isEnabled = true;
    bool isActive = false;
    qint64 priority = 0;
    qint64 costPerSpin = 0;
    qint64 freeSpinsPerDay = 0;
    qint64 maxSpinsPerDay = 10;
    QString themeColor = spinDefaultColor();
    std::optional<QDateTime> startsAt;
    std::optional<QDateTime> endsAt;
    QList<SpinItemData> items; // in the answer's order

    static SpinGameDetail fromJson(const QJsonObject &json);
    // Enabled items with a positive weight only.
    qint64 totalWeight() const;
    double probability(const SpinItemData &item) const;
    // The general-settings body: eleven keys, always all of them, never the live flag or items.
    json::OrderedObject generalJson() const;
    bool operator==(const SpinGameDetail &) const = default;
};

struct SpinRewardSlice {
    QString type;
    qint64 count = 0;
    bool operator==(const SpinRewardSlice &) const = default;
};

struct SpinStats {
    qint64 totalSpins = 0;
    qint64 coinsSpent = 0;
    qint64 netCoins = 0;
    qint64 spinsToday = 0;
    QList<SpinRewardSlice> rewardDistribution;

    static SpinStats fromJson(const QJsonObject &json);
    bool operator==(const SpinStats &) const = default;
};

// The stored reference and the address of an uploaded item picture.
struct SpinUploadedImage {
    QString key;
    QString url;
    bool operator==(const SpinUploadedImage &) const = default;
};

} // namespace zv
