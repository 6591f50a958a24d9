#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace zv {

// The records of the coin endpoints. Each is made only by fromJson, which never fails on a
// missing key: counts are JSON numbers read exactly (a real truncated), reals JSON numbers,
// nested objects and lists must be of their kind when present. A value of another kind throws
// json::JsonReadError and nothing is built. Dates are lenient: text that does not parse is none.

struct CoinConfig {
    QJsonObject economy;
    QJsonObject fraud;
    QJsonObject seller;

    static CoinConfig fromJson(const QJsonObject &json);
};

struct CoinEconomyStats {
    qint64 inCirculation = 0;
    double circulationUsdLiability = 0;
    qint64 reserved = 0;
    qint64 wallets = 0;
    qint64 lifetimeEarned = 0;
    qint64 lifetimeSpent = 0;
    qint64 credited30d = 0;
    qint64 debited30d = 0;

    static CoinEconomyStats fromJson(const QJsonObject &json);
};

struct CoinCashout {
    QString id;
    qint64 coins = 0;
    qint64 feeCoins = 0;
    double cashAmount = 0;
    QString method;
    QString status;
    std::optional<QString> bakongAccount;
    std::optional<QDateTime> createdAt;

    static CoinCashout fromJson(const QJsonObject &json);
};

struct CoinRiskSignal {
    QString code;
    qint64 weight = 0;

    static CoinRiskSignal fromJson(const QJsonObject &json);
};

struct CoinRiskEvent {
    QString id;
    QString action;
    qint64 amount = 0;
    qint64 score = 0;
    QString band;
    QString status;
    QList<CoinRiskSignal> signals;
    std::optional<QString> ipAddress;
    std::optional<QString> deviceId;
    bool reversed = false; // only the JSON literal true
    std::optional<QDateTime> createdAt;

    bool isOpen() const { return status == u"open"; }
    static CoinRiskEvent fromJson(const QJsonObject &json);
};

struct TopRiskyUser {
    QString userId;
    qint64 events = 0;
    qint64 maxScore = 0;

    static TopRiskyUser fromJson(const QJsonObject &json);
};

struct CoinFraudDashboard {
    qint64 bandNormal = 0;
    qint64 bandReview = 0;
    qint64 bandBlock = 0;
    qint64 openReviewQueue = 0;
    qint64 blocks24h = 0;
    QList<TopRiskyUser> topRiskyUsers;

    static CoinFraudDashboard fromJson(const QJsonObject &json);
};

struct CoinSellerActivity {
    qint64 rewardsTodayCoins = 0;
    qint64 rewardsTodayCount = 0;
    qint64 rewardsWeekCoins = 0;
    qint64 rewardsWeekCount = 0;
    // Cash-out status and its count, in the order the decoded answer holds them.
    QList<std::pair<QString, qint64>> cashoutsByStatus;
    qint64 activePromotions = 0;
    bool flagged = false;

    qint64 cashouts(const QString &status) const;
    static CoinSellerActivity fromJson(const QJsonObject &json);
};

// A seller's limits: the platform defaults and the seller's own overrides. The effective
// values are worked out on every read, which throws json::JsonReadError for a value of the
// wrong kind.
struct CoinSellerPolicyView {
    QJsonObject defaults;
    std::optional<QJsonObject> policy;

    qint64 dailyRewardLimit() const;
    qint64 weeklyRewardLimit() const;
    qint64 maxActivePromotions() const;
    bool withdrawalEnabled() const;
    // The seller's own policy only, never the defaults.
    bool flagged() const;
    QString flagReason() const;

    static CoinSellerPolicyView fromJson(const QJsonObject &json);
};

struct CoinBalance {
    qint64 reserved = 0;
    qint64 available = 0;
    QString status;
    qint64 redeemRate = 100; // a 0 in the answer reads as 100
    double coinValueUsd = 0;
    qint64 lifetimeEarned = 0;
    qint64 lifetimeSpent = 0;

    static CoinBalance fromJson(const QJsonObject &json);
};

enum class CoinPromotionType { fixedCoinPrice, bonusCoins, bogoCoins };

// "bonus_coins" and "bogo_coins"; any other text is a fixed coin price.
CoinPromotionType coinPromotionTypeFromApi(const QString &wire);
QString coinPromotionTypeWire(CoinPromotionType type);
QString toString(CoinPromotionType type);

struct CoinPromotion {
    QString id;
    CoinPromotionType type = CoinPromotionType::fixedCoinPrice;
    std::optional<QString> productId;
    QString titleEn;
    QString titleKm;
    std::optional<qint64> coinPrice;
    std::optional<qint64> bonusCoins;
    std::optional<qint64> bogoCoins;
    std::optional<QDateTime> startsAt;
    std::optional<QDateTime> endsAt;
    std::optional<qint64> stockLimit;
    qint64 stockUsed = 0;
    std::optional<qint64> perUserLimit;
    bool isActive = false;

    static CoinPromotion fromJson(const QJsonObject &json);
};

struct CoinReward {
    qint64 coins = 0;
    QString reason;
    std::optional<QDateTime> createdAt;

    static CoinReward fromJson(const QJsonObject &json);
};

struct CoinTransaction {
    QString type;
    qint64 amount = 0;
    QString note;
    std::optional<QDateTime> createdAt;

    static CoinTransaction fromJson(const QJsonObject &json);
};

struct CustomerCoinView {
    QString name;
    qint64 coins = 0;
    double usd = 0;
    qint64 khr = 0;
    QList<CoinTransaction> recent;

    static CustomerCoinView fromJson(const QJsonObject &json);
};

} // namespace zv
