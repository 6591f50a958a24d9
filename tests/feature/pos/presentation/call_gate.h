#pragma once

#include <coroutine>
#include <utility>
#include <vector>

namespace zv::testing {

// Holds calls while closed; open() lets every waiting call go on, in the order they came.
struct CallGate {
    bool closed = false;
    std::vector<std::coroutine_handle<>> waiting;

    void open()
    {
        closed = false;
        for (std::coroutine_handle<> call : std::exchange(waiting, {}))
            call.resume();
    }

    struct Awaiter {
        CallGate &gate;
        bool await_ready() const noexcept { return !gate.closed; }
        void await_suspend(std::coroutine_handle<> call) { gate.waiting.push_back(call); }
        void await_resume() const noexcept {}
    };
    Awaiter wait() { return Awaiter{*this}; }
};

} // namespace zv::testing
