#pragma once

#include "core/utils/job.h"
#include "feature/analytics/presentation/cubit/store_summary_state.h"
#include "shared/bloc/cubit.h"

#include <memory>

namespace zv {

class StoreAnalyticsRepository;

// The store's summary figures and their comparison with the previous period. A reload keeps
// showing the figures it had (loaded, refreshing); a failure keeps them in the error state.
// Only the newest load publishes its outcome.
class StoreSummaryCubit final : public Cubit<StoreSummaryState> {
    Q_OBJECT
public:
    explicit StoreSummaryCubit(std::shared_ptr<StoreAnalyticsRepository> repository, QObject *parent = nullptr);

    // Never throws; completes after the outcome is published.
    Job<> load(QString period = QStringLiteral("today"), SalesQueryType queryType = SalesQueryType::all,
               bool forceRefresh = false);
    SalesQueryType queryType() const { return m_queryType; }

private:
    std::shared_ptr<StoreAnalyticsRepository> m_repository;
    SalesQueryType m_queryType = SalesQueryType::all;
    Newest m_loads;
};

} // namespace zv
