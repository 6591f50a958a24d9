#pragma once

#include "shared/bloc/bloc.h"

#include <memory>
#include <variant>

namespace zv {

class EasyRefreshController;

struct RefreshStarted {};
struct RefreshCompleted {
    bool resetFooterState = true;
};
struct RefreshFailed {};
struct LoadMoreCompleted {};
struct NoMoreData {};
struct LoadFailed {};
using RefreshEvent = std::variant<RefreshStarted, RefreshCompleted, RefreshFailed, LoadMoreCompleted, NoMoreData, LoadFailed>;

// The one controller of a RefreshBloc. Each event emits a new state (the revision moves)
// so that views built on it rebuild, though the controller stays the same.
struct RefreshState {
    std::shared_ptr<EasyRefreshController> controller;
    int revision = 0;
    bool operator==(const RefreshState &) const = default;
};

// Refresh and load-more outcomes as events, for lists whose state lives in a state holder.
class RefreshBloc final : public Bloc<RefreshEvent, RefreshState> {
    Q_OBJECT
public:
    explicit RefreshBloc(QObject *parent = nullptr);

    EasyRefreshController &controller() const { return *state().controller; }
    // Applies an event at once (add() runs the same step as a task).
    void apply(const RefreshEvent &event);

protected:
    Job<> onEvent(RefreshEvent event) override;
    void onClose() override;
};

} // namespace zv
