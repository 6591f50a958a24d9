#pragma once

#include "core/utils/job.h"
#include "feature/analytics/presentation/cubit/store_customers_state.h"
#include "shared/bloc/cubit.h"

#include <memory>

namespace zv {

class StoreAnalyticsRepository;

// The period's customer counts and its best customers, loaded together; the same sequence of
// states as StoreSummaryCubit. Customers carry no channel.
class StoreCustomersCubit final : public Cubit<StoreCustomersState> {
    Q_OBJECT
public:
    explicit StoreCustomersCubit(std::shared_ptr<StoreAnalyticsRepository> repository, QObject *parent = nullptr);

    Job<> load(QString period = QStringLiteral("today"), bool forceRefresh = false);

private:
    std::shared_ptr<StoreAnalyticsRepository> m_repository;
    Newest m_loads;
};

} // namespace zv
