/*
 * Binds the create and update events to one LocationFormState and shares ownership of the
 * repository, which so lives at least as long as the bloc. The form page adds events and listens
 * for state changes.
 */
#pragma once

#include "feature/location/domain/repositories/location_repository.h"
#include "feature/location/presentation/bloc/form/location_form_event.h"
#include "feature/location/presentation/bloc/form/location_form_state.h"
#include "shared/bloc/bloc.h"

#include <memory>

namespace zv {

// Saves one business location, new or changed.
class LocationFormBloc final : public Bloc<LocationFormEvent, LocationFormState> {
    Q_OBJECT
public:
    explicit LocationFormBloc(std::shared_ptr<LocationRepository> repository, QObject *parent = nullptr);

protected:
    Job<> onEvent(LocationFormEvent event) override;

private:
    std::shared_ptr<LocationRepository> m_repository;
};

} // namespace zv
