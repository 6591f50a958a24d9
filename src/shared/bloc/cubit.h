#pragma once

#include "shared/bloc/state_holder.h"

#include <utility>

namespace zv {

// A state holder driven by plain methods. `State` must be equality comparable
// (`operator==` defaulted): a state equal to the current one is not emitted again.
template <class State> class Cubit : public StateHolder {
public:
    explicit Cubit(State initial, QObject *parent = nullptr)
        : StateHolder(parent), m_state(std::move(initial))
    {
    }

    const State &state() const { return m_state; }

    // Replaces the state and tells the views, unless closed or unchanged.
    void emit(State next)
    {
        if (isClosed() || next == m_state)
            return;
        m_state = std::move(next);
        Q_EMIT stateChanged();
    }

    // Changes the state in place and tells the views, unless closed: for a change known to be
    // one (a page appended to a long list) that a copy and comparison of the state would make
    // cost everything it holds.
    template <class Change> void amend(Change &&change)
    {
        if (isClosed())
            return;
        std::forward<Change>(change)(m_state);
        Q_EMIT stateChanged();
    }

private:
    State m_state;
};

} // namespace zv
