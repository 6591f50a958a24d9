#pragma once

#include "feature/analytics/presentation/cubit/store_customers_state.h"
#include "shared/bloc/cubit.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace zv {

class StoreAnalyticsRepository;

// The period's customer counts and its best customers, loaded together; the same sequence of
// states as StoreSummaryCubit. Customers carry no channel.
class StoreCustomersCubit final : public Cubit<StoreCustomersState> {
    Q_OBJECT
public:
    explicit StoreCustomersCubit(std::shared_ptr<StoreAnalyticsRepository> repository, QObject *parent = nullptr);

    QCoro::Task<> load(QString period = QStringLiteral("today"), bool forceRefresh = false);

private:
    std::shared_ptr<StoreAnalyticsRepository> m_repository;
    quint64 m_loads = 0;
};

} // namespace zv
