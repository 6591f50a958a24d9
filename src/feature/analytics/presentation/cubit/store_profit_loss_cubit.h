#pragma once

#include "core/utils/job.h"
#include "feature/analytics/presentation/cubit/store_profit_loss_state.h"
#include "shared/bloc/cubit.h"

#include <memory>

namespace zv {

class StoreAnalyticsRepository;

// The profit-and-loss statement of a period and its pie. A reload shows the
// profitAndLoss it had (loaded, refreshing) or, without one, loading; only the newest load publishes.
class StoreProfitLossCubit final : public Cubit<StoreProfitLossState> {
    Q_OBJECT
public:
    explicit StoreProfitLossCubit(std::shared_ptr<StoreAnalyticsRepository> repository, QObject *parent = nullptr);

    Job<> load(QString period = QStringLiteral("today"), SalesQueryType queryType = SalesQueryType::all,
               bool forceRefresh = false);
    SalesQueryType queryType() const { return m_queryType; }

private:
    std::shared_ptr<StoreAnalyticsRepository> m_repository;
    SalesQueryType m_queryType = SalesQueryType::all;
    Newest m_loads;
};

} // namespace zv
