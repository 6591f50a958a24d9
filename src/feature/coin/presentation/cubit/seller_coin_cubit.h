#pragma once

#include "core/utils/job.h"
#include "core/utils/ordered_json.h"
#include "feature/coin/data/models/coin_models.h"
#include "feature/coin/domain/repositories/coin_repository.h"
#include "shared/bloc/cubit.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

// The fields a copy replaces; the balance and the lists can be replaced, never emptied to none.
struct SellerCoinChanges {
    std::optional<CoinBalance> balance;
    bool clearError = false;
    std::optional<QString> error;
    std::optional<bool> loading;
    std::optional<QList<CoinPromotion>> promotions;
    std::optional<QList<CoinReward>> rewards;
};

// What the seller coin page shows. No value equality: every emission is a change.
struct SellerCoinState {
    bool loading = false;
    std::optional<QString> error;
    std::optional<CoinBalance> balance;
    QList<CoinPromotion> promotions;
    QList<CoinReward> rewards;
    quint64 serial = 0;

    SellerCoinState copyWith(const SellerCoinChanges &changes) const;
    bool operator==(const SellerCoinState &other) const { return serial == other.serial; }
};

// Reads record their failure in `error` and never throw; writes throw their own failure and
// change nothing, and the refresh after a write records its own. Only loadAll reads the balance.
class SellerCoinCubit final : public Cubit<SellerCoinState> {
    Q_OBJECT
public:
    explicit SellerCoinCubit(std::shared_ptr<CoinRepository> repository, QObject *parent = nullptr);

    Job<> loadAll();
    Job<> refreshPromotions();
    Job<> createPromotion(json::OrderedObject body);
    Job<> updatePromotion(QString id, json::OrderedObject body);
    // Sends the opposite of the flag as shown, not as the service last had it.
    Job<> toggleActive(CoinPromotion promotion);
    Job<> deletePromotion(QString id);
    Job<> refreshRewards();
    Job<QJsonObject> awardReward(qint64 coins, QString customerId, QString reason);

private:
    void apply(const SellerCoinChanges &changes);

    std::shared_ptr<CoinRepository> m_repository;
};

} // namespace zv
