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

class ChangeFollower;
struct RecordChange;

struct AdminCoinState;

// The fields a copy changes; an empty one keeps the current value, so the error and the band
// filter are emptied only through their flags.
struct AdminCoinChanges {
    std::optional<bool> loading;
    std::optional<QString> error;
    std::optional<CoinEconomyStats> economy;
    std::optional<CoinConfig> config;
    std::optional<QList<CoinCashout>> cashouts;
    std::optional<bool> fraudLoading;
    std::optional<CoinFraudDashboard> dashboard;
    std::optional<QList<CoinRiskEvent>> riskEvents;
    std::optional<QString> riskBandFilter;
    bool clearError = false;
    bool clearBandFilter = false;
};

// What the administrators' coin console shows. No value equality: every emission is a change
// (the serial tells them apart).
struct AdminCoinState {
    bool loading = false;
    std::optional<QString> error;
    std::optional<CoinEconomyStats> economy;
    std::optional<CoinConfig> config;
    QList<CoinCashout> cashouts;
    bool fraudLoading = false;
    std::optional<CoinFraudDashboard> dashboard;
    QList<CoinRiskEvent> riskEvents;
    std::optional<QString> riskBandFilter;
    quint64 serial = 0;

    AdminCoinState copyWith(const AdminCoinChanges &changes) const;
    bool operator==(const AdminCoinState &other) const { return serial == other.serial; }
};

// Loads turn failures into `error` and never throw; writes throw their failure to the caller
// and change nothing. Each answer lands on the state current when it arrives.
class AdminCoinCubit final : public Cubit<AdminCoinState> {
    Q_OBJECT
public:
    explicit AdminCoinCubit(std::shared_ptr<CoinRepository> repository, QObject *parent = nullptr);

    Job<> loadAll();
    Job<> updateConfig(json::OrderedObject body);
    Job<QJsonObject> issueCoins(QString userId, qint64 coins, QString reason);
    Job<QJsonObject> burnCoins(QString userId, qint64 coins, QString reason);
    Job<> refreshCashouts();
    Job<> processCashout(QString id, QString action, QString reason = {});
    Job<> loadFraud(std::optional<QString> band = std::nullopt);
    Job<> resolveRiskEvent(QString id, QString decision, std::optional<QString> note, bool reverse);

    // Whether a change made elsewhere is still being taken (tests wait on it).
    bool followingChange() const;

private:
    Job<> takeChanges(QList<RecordChange> changes);
    Job<> reloadEconomy();
    void apply(const AdminCoinChanges &changes);

    std::shared_ptr<CoinRepository> m_repository;
    ChangeFollower *m_changes = nullptr;
};

} // namespace zv
