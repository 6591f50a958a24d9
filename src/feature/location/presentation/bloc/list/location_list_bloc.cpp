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

Job<> LocationListBloc::fetch(FetchLocations event)
{
    LocationListState start = state();
    if (event.page <= 1) {
        start.status = LocationListStatus::loading;
        start.locations.clear();
        start.hasReachedMax = false;
        start.isFetchingMore = false;
        start.activeSearch = event.search;
    } else {
        if (start.hasReachedMax || start.isFetchingMore)
            co_return;
        start.isFetchingMore = true;
    }
    emit(start);

    LocationQuery query;
    query.page = event.page;
    query.limit = pageSize; // whatever the event asks
    query.search = event.search;
    std::optional<QList<LocationModel>> page;
    QString failure;
    try {
        page = co_await m_repository->getLocations(query);
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    LocationListState next = state();
    next.isFetchingMore = false;
    if (!page) {
        next.status = LocationListStatus::failure;
        next.errorMessage = failure;
        emit(next);
        co_return;
    }
    if (event.page <= 1)
        next.locations = *page;
    else
        next.locations.append(*page);
    next.hasReachedMax = next.locations.size() < qsizetype(event.page) * pageSize || page->isEmpty();
    next.status = LocationListStatus::success;
    next.currentPage = event.page;
    next.totalCount = int(next.locations.size());
    emit(next);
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
    LocationListState next = state();
    if (removed) {
        next.locations.removeIf([&](const LocationModel &l) { return l.id == event.id; });
    } else {
        next.status = LocationListStatus::failure;
        next.errorMessage = failure;
    }
    emit(next);
}

} // namespace zv
