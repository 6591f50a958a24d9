#pragma once

#include "shared/bloc/cubit.h"
#include "core/utils/job.h"

namespace zv {

// A state holder driven by event objects (usually a std::variant of event structs).
// Each event starts its own handler at once; handlers run concurrently, each bound to the
// holder (see Job), and a failure that escapes one is logged, never thrown into the event loop.
template <class Event, class State> class Bloc : public Cubit<State> {
public:
    using Cubit<State>::Cubit;

    void add(Event event)
    {
        if (this->isClosed())
            return;
        (void)onEvent(std::move(event));
    }

protected:
    virtual Job<> onEvent(Event event) = 0;
};

} // namespace zv
