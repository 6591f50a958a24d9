#pragma once

#include "core/utils/job.h"
#include "feature/analytics/presentation/cubit/store_stock_level_state.h"
#include "shared/bloc/cubit.h"

#include <memory>

namespace zv {

class StoreAnalyticsRepository;

// The store's stock levels, for no period and no channel. Every load shows the bare loading
// state; an error keeps only its message.
class StoreStockLevelCubit final : public Cubit<StoreStockLevelState> {
    Q_OBJECT
public:
    explicit StoreStockLevelCubit(std::shared_ptr<StoreAnalyticsRepository> repository, QObject *parent = nullptr);

    Job<> load(bool forceRefresh = false);

private:
    std::shared_ptr<StoreAnalyticsRepository> m_repository;
    Newest m_loads;
};

} // namespace zv
