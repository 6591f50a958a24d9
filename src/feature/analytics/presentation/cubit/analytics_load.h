#pragma once

#include "core/errors/app_exception.h"
#include "core/utils/job.h"
#include "shared/bloc/state_holder.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace zv {

// One request of a load, run to its end: its value or its failure, and when it finished
// among the load's requests (the first failure to occur is the one shown).
template <class T> struct Settled {
    std::optional<T> value;
    std::exception_ptr failure;
    int finishedAs = 0;
};

// Runs one request of `owner`'s load; `finished` counts the load's requests that ended, and
// is shared so that a request outliving an abandoned load counts into nothing freed.
template <class T>
Job<Settled<T>> settle([[maybe_unused]] const StateHolder *owner, QCoro::Task<T> task, std::shared_ptr<int> finished)
{
    Settled<T> out;
    try {
        auto value = co_await std::move(task);
        out.value = std::move(value);
    } catch (...) {
        out.failure = std::current_exception();
    }
    out.finishedAs = ++*finished;
    co_return out;
}

// Whether a load asks again for the figures the holder holds (same period, same channel): only
// then do they stay on screen while it runs. Another query starts from nothing, so that no
// section shows one query's figures under another's name.
template <class State> bool reloadsShownQuery(const State &state, const QString &period, bool sameChannel = true)
{
    return sameChannel && periodOf(state) == period;
}

// The text an analytics holder shows for a failure: an AppException's message as it is,
// otherwise the failure's text without its first "Exception: ", trimmed.
QString analyticsUserMessage(std::exception_ptr failure);

} // namespace zv
