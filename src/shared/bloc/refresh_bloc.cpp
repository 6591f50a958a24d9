/*
 * Turns refresh and load-more outcomes into calls on one controller, created with the bloc and
 * shared through its state. Both add(), by way of onEvent(), and direct callers end in apply(),
 * which updates the controller and then emits. Closing the bloc disposes the controller.
 */
#include "shared/bloc/refresh_bloc.h"

#include "shared/widgets/easy_refresh_controller.h"

namespace zv {

namespace {
template <class... F> struct Overloaded : F... {
    using F::operator()...;
};
template <class... F> Overloaded(F...) -> Overloaded<F...>;
} // namespace

RefreshBloc::RefreshBloc(QObject *parent)
    : Bloc(RefreshState{std::make_shared<EasyRefreshController>(), 0}, parent)
{
}

void RefreshBloc::apply(const RefreshEvent &event)
{
    // onClose() has disposed the controller by then, so a late event must not reach it.
    if (isClosed())
        return;
    EasyRefreshController &c = controller();
    std::visit(Overloaded{
                   [](const RefreshStarted &) {},
                   // A fresh first page always clears an "All caught up" or failed footer.
                   [&c](const RefreshCompleted &) { c.refreshCompleted(true); },
                   [&c](const RefreshFailed &) { c.refreshFailed(); },
                   [&c](const LoadMoreCompleted &) { c.loadComplete(); },
                   [&c](const NoMoreData &) { c.loadNoData(); },
                   [&c](const LoadFailed &) { c.loadFailed(); },
               },
               event);
    // The controller pointer is unchanged, so only the higher revision makes this state differ
    // from the last, even for RefreshStarted.
    emit(RefreshState{state().controller, state().revision + 1});
}

Job<> RefreshBloc::onEvent(RefreshEvent event)
{
    apply(event);
    co_return;
}

void RefreshBloc::onClose()
{
    state().controller->dispose();
}

} // namespace zv
