#pragma once

#include "core/utils/job.h"
#include "feature/analytics/presentation/cubit/store_revenue_state.h"
#include "shared/bloc/cubit.h"

#include <memory>

namespace zv {

class StoreAnalyticsRepository;

// The revenue series of a period and the channel's forecast, loaded together; the same
// sequence of states as StoreSummaryCubit.
class StoreRevenueCubit final : public Cubit<StoreRevenueState> {
    Q_OBJECT
public:
    explicit StoreRevenueCubit(std::shared_ptr<StoreAnalyticsRepository> repository, QObject *parent = nullptr);

    Job<> load(QString period = QStringLiteral("today"), SalesQueryType queryType = SalesQueryType::all,
               bool forceRefresh = false);
    SalesQueryType queryType() const { return m_queryType; }

private:
    std::shared_ptr<StoreAnalyticsRepository> m_repository;
    SalesQueryType m_queryType = SalesQueryType::all;
    Newest m_loads;
};

} // namespace zv
