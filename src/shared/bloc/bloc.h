#pragma once

#include "core/utils/async.h"
#include "shared/bloc/cubit.h"

#include <QCoro/QCoroTask>

namespace zv {

// A state holder driven by event objects (usually a std::variant of event structs).
// Each event starts its own handler at once; handlers run concurrently and a failure
// that escapes one is logged, never thrown into the event loop.
template <class Event, class State> class Bloc : public Cubit<State> {
public:
    using Cubit<State>::Cubit;

    void add(Event event)
    {
        if (this->isClosed())
            return;
        detach(onEvent(std::move(event)), QString::fromLatin1(this->metaObject()->className()));
    }

protected:
    virtual QCoro::Task<> onEvent(Event event) = 0;
};

} // namespace zv
