#pragma once

#include "core/utils/job.h"
#include "feature/location/domain/repositories/location_repository.h"
#include "feature/location/presentation/bloc/list/location_list_event.h"
#include "feature/location/presentation/bloc/list/location_list_state.h"
#include "shared/bloc/bloc.h"

#include <memory>

namespace zv {

// The store's locations, twenty a page. Fetches and deletes run side by side; only a further
// page is refused while another one is on its way or the end was reached.
class LocationListBloc final : public Bloc<LocationListEvent, LocationListState> {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;

    explicit LocationListBloc(std::shared_ptr<LocationRepository> repository, QObject *parent = nullptr);

protected:
    Job<> onEvent(LocationListEvent event) override;

private:
    Job<> fetch(FetchLocations event);
    Job<> remove(DeleteLocation event);

    std::shared_ptr<LocationRepository> m_repository;
};

} // namespace zv
