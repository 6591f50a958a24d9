/*
 * Sends one stock issue through the repository and publishes its course as states, ending in plain
 * success or an error text.
 */
#include "feature/inventory/presentation/bloc/stock_out/stock_out_cubit.h"

#include "core/errors/error_message.h"
#include "feature/inventory/domain/repositories/inventory_repository.h"

#include <exception>

namespace zv {

StockOutCubit::StockOutCubit(std::shared_ptr<InventoryRepository> repository, QObject *parent)
    : Cubit(StockOutInitial{}, parent), m_repository(std::move(repository))
{
}

StockOutCubit::~StockOutCubit() = default;

Job<> StockOutCubit::submit(StockOutRequest request)
{
    if (isSubmitting() || isClosed())
        co_return;
    emit(StockOutSubmitting{});
    auto repository = m_repository;
    try {
        // The item answered is dropped, as the success state carries no data.
        co_await repository->stockOut(std::move(request));
        emit(StockOutSuccess{});
    } catch (const std::exception &error) {
        emit(StockOutFailure{errorMessage(error)});
    } catch (...) {
        // Catches what does not derive from std::exception, so the state cannot stay submitting
        // and block later submits.
        emit(StockOutFailure{errorMessage(std::current_exception())});
    }
}

void StockOutCubit::reset()
{
    emit(StockOutInitial{});
}

} // namespace zv
