/*
 * Saves a location form: each event emits loading, waits for the repository to create or update,
 * then emits success with the saved record or failure with a message.
 */
#include "feature/location/presentation/bloc/form/location_form_bloc.h"

#include "core/errors/error_message.h"

#include <exception>

namespace zv {

LocationFormBloc::LocationFormBloc(std::shared_ptr<LocationRepository> repository, QObject *parent)
    : Bloc(LocationFormState{}, parent), m_repository(std::move(repository))
{
}

Job<> LocationFormBloc::onEvent(LocationFormEvent event)
{
    // Copied from the current state, so a location saved earlier stays in place while loading and
    // after a failure; only the old error is cleared.
    LocationFormState start = state();
    start.status = LocationFormStatus::loading;
    start.errorMessage.reset();
    emit(start);

    std::optional<LocationModel> saved;
    QString failure;
    try {
        if (auto *create = std::get_if<CreateLocation>(&event))
            saved = co_await m_repository->createLocation(create->payload);
        else {
            auto &update = std::get<UpdateLocation>(event);
            saved = co_await m_repository->updateLocation(update.id, update.payload);
        }
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    // Read again, since the state may have changed during the wait. An empty `saved` means an
    // exception was caught.
    LocationFormState next = state();
    if (saved) {
        next.status = LocationFormStatus::success;
        next.location = std::move(saved);
    } else {
        next.status = LocationFormStatus::failure;
        next.errorMessage = failure;
    }
    emit(next);
}

} // namespace zv
