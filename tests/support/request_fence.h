#pragma once

#include "core/network/api_client.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QJsonValue>

namespace zv::testing {

// Sends one request through the console's own client (its connections, in order after every
// request queued before it) and waits for its answer. A request the console queued before it
// has then reached the service, so a check that nothing was sent reads the service's log after
// this rather than after a guessed sleep.
inline bool fenceRequests(ApiClient &client, int timeoutMs = 30000)
{
    // Zero-delay timers and posted work of what the test just did run first.
    QCoreApplication::processEvents();
    bool done = false;
    auto send = [&]() -> QCoro::Task<> {
        try {
            co_await client.get<QJsonValue>(QString::fromLatin1(kFencePath + 1));
        } catch (...) {
            // An empty answer may not read as an envelope; only its arrival matters.
        }
        done = true;
    };
    auto running = send();
    const bool answered = waitUntil([&] { return done; }, timeoutMs);
    QCoreApplication::processEvents();
    return answered;
}

} // namespace zv::testing
