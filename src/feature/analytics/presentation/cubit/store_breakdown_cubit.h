#pragma once

#include "core/utils/job.h"
#include "feature/analytics/presentation/cubit/store_breakdown_state.h"
#include "shared/bloc/cubit.h"

#include <memory>

namespace zv {

class StoreAnalyticsRepository;

// The revenue of a period split by payment method, order type and source. A reload shows the
// breakdown it had (loaded, refreshing) or, without one, loading; only the newest load publishes.
class StoreBreakdownCubit final : public Cubit<StoreBreakdownState> {
    Q_OBJECT
public:
    explicit StoreBreakdownCubit(std::shared_ptr<StoreAnalyticsRepository> repository, QObject *parent = nullptr);

    Job<> load(QString period = QStringLiteral("today"), SalesQueryType queryType = SalesQueryType::all,
               bool forceRefresh = false);
    SalesQueryType queryType() const { return m_queryType; }

private:
    std::shared_ptr<StoreAnalyticsRepository> m_repository;
    SalesQueryType m_queryType = SalesQueryType::all;
    Newest m_loads;
};

} // namespace zv
