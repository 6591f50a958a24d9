/*
 * Declares the CoinRepository that reaches the service through a shared ApiClient. Callers work
 * against the interface and await the returned tasks, which yield either typed coin models or the
 * raw QJsonObject answer. The object holds just the client and the source of the device id, so
 * calls share no results with one another and nothing is cached between them.
 */
#pragma once

#include "core/network/device_id_options.h"
#include "feature/coin/domain/repositories/coin_repository.h"

#include <memory>

namespace zv {

// A forward declaration is enough, because a shared_ptr member may point to an incomplete type;
// the full type is needed where the client is used.
class ApiClient;

// Every request carries "X-Device-Id" from the given source; without an id a call fails before
// anything is sent. Ids become one encoded path segment; an empty one fails before sending.
class CoinRepositoryImpl final : public CoinRepository {
public:
    // With the device id defaulted, one argument is enough to construct this class; explicit stops
    // a bare client pointer from converting silently into a repository.
    explicit CoinRepositoryImpl(std::shared_ptr<ApiClient> client, DeviceIdSource deviceId = processDeviceId());

    QCoro::Task<CoinConfig> getConfig() override;
    QCoro::Task<CoinConfig> updateConfig(json::OrderedObject body) override;
    QCoro::Task<CoinEconomyStats> getEconomy() override;
    QCoro::Task<QJsonObject> issueCoins(QString userId, qint64 coins, QString reason) override;
    QCoro::Task<QJsonObject> burnCoins(QString userId, qint64 coins, QString reason) override;
    QCoro::Task<QList<CoinCashout>> getCashouts(QString status) override;
    QCoro::Task<CoinCashout> processCashout(QString id, QString action, QString reason) override;
    QCoro::Task<CoinFraudDashboard> getFraudDashboard() override;
    QCoro::Task<QList<CoinRiskEvent>> getRiskEvents(std::optional<QString> band, int limit) override;
    QCoro::Task<void> resolveRiskEvent(QString id, QString decision, std::optional<QString> note, bool reverse) override;
    QCoro::Task<CoinSellerActivity> getSellerActivity(QString storeId) override;
    QCoro::Task<CoinSellerPolicyView> getSellerPolicy(QString storeId) override;
    QCoro::Task<void> setSellerPolicy(QString storeId, json::OrderedObject body) override;

    QCoro::Task<CoinBalance> getSellerBalance() override;
    QCoro::Task<QList<CoinPromotion>> getPromotions() override;
    QCoro::Task<CoinPromotion> createPromotion(json::OrderedObject body) override;
    QCoro::Task<CoinPromotion> updatePromotion(QString id, json::OrderedObject body) override;
    QCoro::Task<void> deletePromotion(QString id) override;
    QCoro::Task<QList<CoinReward>> getRewards() override;
    QCoro::Task<QJsonObject> awardReward(QString customerId, qint64 coins, QString reason) override;
    QCoro::Task<CustomerCoinView> viewCustomerCoins(QString customerId) override;

private:
    // Shared ownership: the client lives at least as long as this repository.
    std::shared_ptr<ApiClient> m_client;
    DeviceIdSource m_deviceId;
};

} // namespace zv
