/*
 * Turns one repository request into a run of states: load emits loading, awaits the stock level
 * and ends in loaded or error. It does not read the current state, so the outcome of one load has
 * no influence on what the next one shows.
 */
#include "feature/analytics/presentation/cubit/store_stock_level_cubit.h"

#include "feature/analytics/domain/repositories/store_analytics_repository.h"
#include "feature/analytics/presentation/cubit/analytics_load.h"

namespace zv {

QString toString(const StoreStockLevelState &state)
{
    return std::visit(
        [](const auto &s) -> QString {
            using S = std::decay_t<decltype(s)>;
            // A loaded state may hold a null level, so it is checked before totalProducts is read.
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

Job<> StoreStockLevelCubit::load(bool forceRefresh)
{
    // Emitted before the request is made, so the view drops the previous level at once.
    emit(StoreStockLevelLoading{});
    const auto repository = m_repository;
    const auto finished = std::make_shared<int>(0);
    const Settled<StockLevelPtr> level =
        co_await m_loads.start(settle(this, repository->getInventoryStockLevel(forceRefresh), finished));
    // Success is judged by the request's outcome; a null level that arrived without failure still
    // counts as loaded.
    if (level.value)
        emit(StoreStockLevelLoaded{*level.value});
    else
        emit(StoreStockLevelError{analyticsUserMessage(level.failure)});
}

} // namespace zv
