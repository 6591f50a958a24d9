#include "feature/inventory/presentation/bloc/stock_in/stock_in_cubit.h"

#include "core/errors/error_message.h"
#include "feature/inventory/domain/repositories/inventory_repository.h"

#include <QPointer>

#include <exception>

namespace zv {

StockInCubit::StockInCubit(std::shared_ptr<InventoryRepository> repository, QObject *parent)
    : Cubit(StockInInitial{}, parent), m_repository(std::move(repository))
{
}

StockInCubit::~StockInCubit() = default;

QCoro::Task<void> StockInCubit::submit(StockInRequest request)
{
    if (isSubmitting() || isClosed())
        co_return;
    emit(StockInSubmitting{});
    QPointer<StockInCubit> self(this);
    auto repository = m_repository;
    try {
        InventoryItem item = co_await repository->stockIn(std::move(request));
        if (self)
            self->emit(StockInSuccess{std::move(item)});
    } catch (const std::exception &error) {
        if (self)
            self->emit(StockInFailure{errorMessage(error)});
    } catch (...) {
        if (self)
            self->emit(StockInFailure{errorMessage(std::current_exception())});
    }
}

void StockInCubit::reset()
{
    emit(StockInInitial{});
}

} // namespace zv
