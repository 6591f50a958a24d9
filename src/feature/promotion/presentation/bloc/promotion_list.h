#pragma once

#include "shared/bloc/paged_list.h"

#include <QString>

#include <utility>

namespace zv {

// How a promotion holder shows the list it holds through its state union: a load shows
// `Loading` only while no rows are held (a reload of a shown list shows nothing until its
// answer), a page landing or on its way below the rows shows `Loaded`, and a failing further
// page shows the list again before the error, so it stays under the message. A further page
// without rows ends the list without counting as a page loaded.
template <class Loading, class Loaded, class Error, class List, class Emit>
void showPromotionList(List &held, List list, Emit &&emit)
{
    const bool wasLoadingMore = held.isLoadingMore();
    if (wasLoadingMore && list.phase == PagedPhase::loaded && list.rows.size() == held.rows.size())
        list.page = held.page;
    held = list;
    switch (list.phase) {
    case PagedPhase::idle:
        break;
    case PagedPhase::firstLoad:
    case PagedPhase::refreshing:
        if (list.rows.isEmpty())
            emit(Loading{});
        break;
    case PagedPhase::loadingMore:
    case PagedPhase::loaded:
        emit(Loaded{std::move(list)});
        break;
    case PagedPhase::failed: {
        const QString message = list.error.value_or(QString());
        if (wasLoadingMore) {
            list.phase = PagedPhase::loaded;
            list.error.reset();
            emit(Loaded{std::move(list)});
        }
        emit(Error{message});
        break;
    }
    }
}

} // namespace zv
