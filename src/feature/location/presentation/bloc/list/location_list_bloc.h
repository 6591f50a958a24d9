#pragma once

#include "core/utils/job.h"
#include "feature/location/domain/repositories/location_repository.h"
#include "feature/location/presentation/bloc/list/location_list_event.h"
#include "feature/location/presentation/bloc/list/location_list_state.h"
#include "shared/bloc/bloc.h"
#include "shared/bloc/paged_loader.h"

#include <memory>

namespace zv {

// The store's locations, twenty a page. Page 1 starts the list anew under its search (the newest
// wins); a further page continues that search, and is dropped when page 1 is asked again before it
// answers. Deletes run beside the loads.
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

    struct ListAccess;

    std::shared_ptr<LocationRepository> m_repository;
    PagedLoader<LocationModel, LocationListQuery> m_pages{pageSize, "[LocationListBloc]"};
};

} // namespace zv
