#include "feature/inventory/presentation/bloc/stock_out/stock_out_cubit.h"

#include "core/errors/error_message.h"
#include "feature/inventory/domain/repositories/inventory_repository.h"

#include <QPointer>

#include <exception>

namespace zv {

StockOutCubit::StockOutCubit(std::shared_ptr<InventoryRepository> repository, QObject *parent)
    : Cubit(StockOutInitial{}, parent), m_repository(std::move(repository))
{
}

StockOutCubit::~StockOutCubit() = default;

QCoro::Task<void> StockOutCubit::submit(StockOutRequest request)
{
    if (isSubmitting() || isClosed())
        co_return;
    emit(StockOutSubmitting{});
    QPointer<StockOutCubit> self(this);
    auto repository = m_repository;
    try {
        co_await repository->stockOut(std::move(request));
        if (self)
            self->emit(StockOutSuccess{});
    } catch (const std::exception &error) {
        if (self)
            self->emit(StockOutFailure{errorMessage(error)});
    } catch (...) {
        if (self)
            self->emit(StockOutFailure{errorMessage(std::current_exception())});
    }
}

void StockOutCubit::reset()
{
    emit(StockOutInitial{});
}

} // namespace zv
