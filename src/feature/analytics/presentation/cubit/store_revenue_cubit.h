#pragma once

#include "feature/analytics/presentation/cubit/store_revenue_state.h"
#include "shared/bloc/cubit.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace zv {

class StoreAnalyticsRepository;

// The revenue series of a period and the channel's forecast, loaded together; the same
// sequence of states as StoreSummaryCubit.
class StoreRevenueCubit final : public Cubit<StoreRevenueState> {
    Q_OBJECT
public:
    explicit StoreRevenueCubit(std::shared_ptr<StoreAnalyticsRepository> repository, QObject *parent = nullptr);

    QCoro::Task<> load(QString period = QStringLiteral("today"), SalesQueryType queryType = SalesQueryType::all,
                       bool forceRefresh = false);
    SalesQueryType queryType() const { return m_queryType; }

private:
    std::shared_ptr<StoreAnalyticsRepository> m_repository;
    SalesQueryType m_queryType = SalesQueryType::all;
    quint64 m_loads = 0;
};

} // namespace zv
