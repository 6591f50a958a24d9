/*
 * Saves a warehouse, new or existing, and reports the outcome as form state. Both kinds of event
 * share one path: loading is emitted, the matching repository call is awaited, and a single
 * closing emit tells success or failure.
 */
#include "feature/warehouse/presentation/bloc/form/warehouse_form_bloc.h"

#include "core/errors/error_message.h"
#include "feature/warehouse/domain/repositories/warehouse_repository.h"

#include <QDebug>

#include <exception>

namespace zv {

WarehouseFormBloc::WarehouseFormBloc(std::shared_ptr<WarehouseRepository> repository, QObject *parent)
    : Bloc(WarehouseFormState{}, parent), m_repository(std::move(repository))
{
}

WarehouseFormBloc::~WarehouseFormBloc() = default;

Job<> WarehouseFormBloc::onEvent(WarehouseFormEvent event)
{
    WarehouseFormState start = state();
    start.status = WarehouseFormStatus::loading;
    emit(std::move(start));

    const auto repository = m_repository;
    // Stays empty unless the call returned a record, which is how the end of the method tells
    // success from failure.
    std::optional<Warehouse> saved;
    QString failure;
    try {
        if (auto *create = std::get_if<CreateWarehouse>(&event))
            saved = co_await repository->createWarehouse(create->payload);
        else {
            // With two alternatives, whatever is not a create is an update. A third one would make
            // std::get throw here, and the catch below would report it as a failed save.
            auto &update = std::get<UpdateWarehouse>(event);
            saved = co_await repository->updateWarehouse(update.id, update.payload);
        }
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("[WarehouseFormBloc] save failed:") << QString::fromUtf8(e.what());
        failure = errorMessage(e);
    }
    WarehouseFormState next = state();
    if (saved) {
        next.status = WarehouseFormStatus::success;
        // Holds the record after an update as well, in spite of the name.
        next.createdWarehouse = std::move(saved);
    } else {
        next.status = WarehouseFormStatus::failure;
        next.errorMessage = failure;
    }
    emit(std::move(next));
}

} // namespace zv
