/*
 * Keeps the list state in step with page loads and deletes. A fetch goes through the paged loader,
 * which reads and writes the state by ListAccess and asks the repository through a closure; a
 * delete calls the repository itself and edits the rows in place.
 */
#include "feature/location/presentation/bloc/list/location_list_bloc.h"

#include "core/errors/error_message.h"

#include <exception>

namespace zv {

LocationListBloc::LocationListBloc(std::shared_ptr<LocationRepository> repository, QObject *parent)
    : Bloc(LocationListState{}, parent), m_repository(std::move(repository))
{
}

Job<> LocationListBloc::onEvent(LocationListEvent event)
{
    if (auto *fetchEvent = std::get_if<FetchLocations>(&event))
        co_await fetch(std::move(*fetchEvent));
    else
        co_await remove(std::get<DeleteLocation>(std::move(event)));
}

// Holds a bare pointer to the bloc, so it must not outlive it.
struct LocationListBloc::ListAccess {
    LocationListBloc *bloc;
    const PagedList<LocationModel, LocationListQuery> &read() const { return bloc->state().list; }
    void write(PagedList<LocationModel, LocationListQuery> list) const
    {
        // Starts from the current state, so a phase that matches no branch below keeps the old
        // status, count and message.
        LocationListState next = bloc->state();
        if (list.isFirstLoad() || list.isRefreshing()) {
            next.status = LocationListStatus::loading;
        } else if (list.isFailed()) {
            next.status = LocationListStatus::failure;
            next.errorMessage = list.error;
        } else if (list.phase == PagedPhase::loaded) {
            next.status = LocationListStatus::success;
            next.totalCount = int(list.rows.size());
        }
        // Moved last, because the branches above still read the list.
        next.list = std::move(list);
        bloc->emit(std::move(next));
    }
};

Job<> LocationListBloc::fetch(FetchLocations event)
{
    const auto repository = m_repository;
    // Twenty a page, whatever the event asks.
    const auto pages = [repository](LocationListQuery asked, int number, int size) {
        LocationQuery query;
        query.page = number;
        query.limit = size;
        query.search = asked.search;
        return repository->getLocations(query);
    };
    // The page number only picks the branch: 7 continues the list just as 2 does, and 0 or a
    // negative number starts it anew.
    if (event.page > 1)
        co_await m_pages.more(this, ListAccess{this}, pages);
    else
        co_await m_pages.first(this, LocationListQuery{event.search}, ListAccess{this}, pages);
}

Job<> LocationListBloc::remove(DeleteLocation event)
{
    bool removed = false;
    QString failure;
    try {
        co_await m_repository->deleteLocation(event.id);
        removed = true;
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    // Read after the wait, not before it, so that rows a load brought in meanwhile are kept.
    LocationListState next = state();
    if (removed) {
        // An id no longer in the list removes nothing; the status stays as it was.
        next.list.rows.removeIf([&](const LocationModel &l) { return l.id == event.id; });
    } else {
        next.status = LocationListStatus::failure;
        next.errorMessage = failure;
    }
    emit(next);
}

} // namespace zv
