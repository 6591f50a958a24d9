/*
 * Sets the contract between the coin state holders and whatever fetches their data. The holders
 * keep an implementation in a shared_ptr and await its tasks, so the operations can overlap: a
 * page load starts several before it awaits the first. Arguments are taken by value so that an
 * implementation written as a coroutine owns them across its suspensions.
 */
#pragma once

#include "core/utils/ordered_json.h"
#include "feature/coin/data/models/coin_models.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// The coin endpoints of the administrators' console and of the seller side. Stateless; every
// failure reaches the caller.
class CoinRepository {
public:
    // Virtual, so that deleting an implementation through this interface runs its own destructor.
    virtual ~CoinRepository() = default;

    virtual QCoro::Task<CoinConfig> getConfig() = 0;
    virtual QCoro::Task<CoinConfig> updateConfig(json::OrderedObject body) = 0;
    virtual QCoro::Task<CoinEconomyStats> getEconomy() = 0;
    // The answer is the service's raw object, not new statistics; AdminCoinCubit reads the economy
    // again after it.
    virtual QCoro::Task<QJsonObject> issueCoins(QString userId, qint64 coins, QString reason) = 0;
    virtual QCoro::Task<QJsonObject> burnCoins(QString userId, qint64 coins, QString reason) = 0;
    virtual QCoro::Task<QList<CoinCashout>> getCashouts(QString status) = 0;
    // `reason` (empty for none) is kept beside the seller's own note, never over it.
    virtual QCoro::Task<CoinCashout> processCashout(QString id, QString action, QString reason) = 0;
    virtual QCoro::Task<CoinFraudDashboard> getFraudDashboard() = 0;
    // An empty `band` stands for no filter, as the console's "all" chip passes it.
    virtual QCoro::Task<QList<CoinRiskEvent>> getRiskEvents(std::optional<QString> band, int limit) = 0;
    virtual QCoro::Task<void> resolveRiskEvent(QString id, QString decision, std::optional<QString> note,
                                               bool reverse) = 0;
    virtual QCoro::Task<CoinSellerActivity> getSellerActivity(QString storeId) = 0;
    virtual QCoro::Task<CoinSellerPolicyView> getSellerPolicy(QString storeId) = 0;
    virtual QCoro::Task<void> setSellerPolicy(QString storeId, json::OrderedObject body) = 0;

    virtual QCoro::Task<CoinBalance> getSellerBalance() = 0;
    virtual QCoro::Task<QList<CoinPromotion>> getPromotions() = 0;
    virtual QCoro::Task<CoinPromotion> createPromotion(json::OrderedObject body) = 0;
    // The body may hold a single field: the seller's toggle sends nothing but `is_active`.
    virtual QCoro::Task<CoinPromotion> updatePromotion(QString id, json::OrderedObject body) = 0;
    virtual QCoro::Task<void> deletePromotion(QString id) = 0;
    virtual QCoro::Task<QList<CoinReward>> getRewards() = 0;
    // The customer comes before the amount here, while SellerCoinCubit::awardReward takes the
    // amount first.
    virtual QCoro::Task<QJsonObject> awardReward(QString customerId, qint64 coins, QString reason) = 0;
    virtual QCoro::Task<CustomerCoinView> viewCustomerCoins(QString customerId) = 0;
};

} // namespace zv
