/*
 * Sends one stock receipt through the repository and publishes its course as states, ending with
 * the item answered or an error text.
 */
#include "feature/inventory/presentation/bloc/stock_in/stock_in_cubit.h"

#include "core/errors/error_message.h"
#include "feature/inventory/domain/repositories/inventory_repository.h"

#include <exception>

namespace zv {

StockInCubit::StockInCubit(std::shared_ptr<InventoryRepository> repository, QObject *parent)
    : Cubit(StockInInitial{}, parent), m_repository(std::move(repository))
{
}

StockInCubit::~StockInCubit() = default;

Job<> StockInCubit::submit(StockInRequest request)
{
    // The submitting state is itself the lock, so it is emitted before the first wait.
    if (isSubmitting() || isClosed())
        co_return;
    emit(StockInSubmitting{});
    auto repository = m_repository;
    try {
        InventoryItem item = co_await repository->stockIn(std::move(request));
        emit(StockInSuccess{std::move(item)});
    } catch (const std::exception &error) {
        emit(StockInFailure{errorMessage(error)});
    } catch (...) {
        // Without this branch another kind of exception would leave the state submitting and block
        // later submits.
        emit(StockInFailure{errorMessage(std::current_exception())});
    }
}

void StockInCubit::reset()
{
    emit(StockInInitial{});
}

} // namespace zv
