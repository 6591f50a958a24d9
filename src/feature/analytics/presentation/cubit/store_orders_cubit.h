#pragma once

#include "core/utils/job.h"
#include "feature/analytics/presentation/cubit/store_orders_state.h"
#include "shared/bloc/cubit.h"

#include <QDateTime>

#include <functional>
#include <memory>

class QTimer;

namespace zv {

class StoreAnalyticsRepository;

// The period's order counts, the ten newest orders and the orders waiting for the seller.
// A silent reload keeps the lists in view (loaded, refreshing); the auto refresh reloads
// silently and forced every interval until close. Only the newest load publishes.
class StoreOrdersCubit final : public Cubit<StoreOrdersState> {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    static constexpr int defaultRefreshIntervalMs = 30'000;
    static constexpr int recentOrdersLimit = 10;

    explicit StoreOrdersCubit(std::shared_ptr<StoreAnalyticsRepository> repository, Clock clock = {},
                              int refreshIntervalMs = defaultRefreshIntervalMs, QObject *parent = nullptr);

    Job<> load(QString period = QStringLiteral("today"), SalesQueryType queryType = SalesQueryType::all,
               bool forceRefresh = false, bool silent = false);
    // A silent, forced load of the period on the current channel.
    Job<> refresh(QString period);
    // (Re)starts the periodic refresh; the first tick comes one interval after the start.
    void startAutoRefresh();
    // Stops the periodic refresh until the next start.
    void stopAutoRefresh();
    bool isAutoRefreshing() const;
    SalesQueryType queryType() const { return m_queryType; }

private:
    void onClose() override;
    void tick();

    std::shared_ptr<StoreAnalyticsRepository> m_repository;
    Clock m_clock;
    int m_refreshIntervalMs;
    QTimer *m_timer = nullptr;
    SalesQueryType m_queryType = SalesQueryType::all;
    Newest m_loads;
};

} // namespace zv
