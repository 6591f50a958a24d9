#include "feature/analytics/presentation/cubit/store_stock_level_cubit.h"

#include "feature/analytics/domain/repositories/store_analytics_repository.h"
#include "feature/analytics/presentation/cubit/analytics_load.h"

#include <QPointer>

namespace zv {

QString toString(const StoreStockLevelState &state)
{
    return std::visit(
        [](const auto &s) -> QString {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, StoreStockLevelInitial>)
                return QStringLiteral("StoreStockLevelState.initial()");
            else if constexpr (std::is_same_v<S, StoreStockLevelLoading>)
                return QStringLiteral("StoreStockLevelState.loading()");
            else if constexpr (std::is_same_v<S, StoreStockLevelLoaded>)
                return s.level ? QStringLiteral("StoreStockLevelState.loaded(level: StockLevel(totalProducts: %1))")
                                     .arg(s.level->totalProducts)
                               : QStringLiteral("StoreStockLevelState.loaded(level: null)");
            else
                return QStringLiteral("StoreStockLevelState.error(message: %1)").arg(s.message);
        },
        state);
}

StoreStockLevelCubit::StoreStockLevelCubit(std::shared_ptr<StoreAnalyticsRepository> repository, QObject *parent)
    : Cubit(StoreStockLevelInitial{}, parent), m_repository(std::move(repository))
{
}

QCoro::Task<> StoreStockLevelCubit::load(bool forceRefresh)
{
    const quint64 load = ++m_loads;
    emit(StoreStockLevelLoading{});
    QPointer<StoreStockLevelCubit> self(this);
    const auto repository = m_repository;
    int finished = 0;
    const Settled<StockLevelPtr> level = co_await settle(repository->getInventoryStockLevel(forceRefresh), finished);
    if (!self || load != self->m_loads)
        co_return;
    if (level.value)
        self->emit(StoreStockLevelLoaded{*level.value});
    else
        self->emit(StoreStockLevelError{analyticsUserMessage(level.failure)});
}

} // namespace zv
