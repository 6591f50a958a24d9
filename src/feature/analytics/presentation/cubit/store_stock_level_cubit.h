#pragma once

#include "feature/analytics/presentation/cubit/store_stock_level_state.h"
#include "shared/bloc/cubit.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace zv {

class StoreAnalyticsRepository;

// The store's stock levels, for no period and no channel. Every load shows the bare loading
// state; an error keeps only its message.
class StoreStockLevelCubit final : public Cubit<StoreStockLevelState> {
    Q_OBJECT
public:
    explicit StoreStockLevelCubit(std::shared_ptr<StoreAnalyticsRepository> repository, QObject *parent = nullptr);

    QCoro::Task<> load(bool forceRefresh = false);

private:
    std::shared_ptr<StoreAnalyticsRepository> m_repository;
    quint64 m_loads = 0;
};

} // namespace zv
