#pragma once

#include "core/errors/app_exception.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

namespace zv {

// A request whose body goes out as its blocks in order, never joined into one copy.
struct UploadRequest {
    QUrl url;
    QByteArray method;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QList<QByteArray> body;
    int inactivityMs = 30000; // no byte moving either way for this long ends the transfer
};

struct UploadAnswer {
    std::optional<int> status;                 // the answer's status, when one arrived
    QByteArray raw;                            // the answer's body
    std::optional<TransportFailure> failure{}; // the transfer did not complete
};

// Sends large request bodies (media chunks) over libcurl on a worker thread. Qt's network
// manager hands an upload body from the calling thread to its network thread 16 KiB at a
// time, two thread wake-ups per step, which holds a chunk upload far below what the line
// carries; here one thread reads the blocks and writes the socket. One transfer runs at a
// time; the connection stays open for the next. Nothing is sent twice: a dropped connection
// is a failure for the caller to handle.
class UploadTransport {
public:
    UploadTransport();
    ~UploadTransport(); // ends a transfer in flight (it reports cancelled) and waits for it
    UploadTransport(const UploadTransport &) = delete;
    UploadTransport &operator=(const UploadTransport &) = delete;

    QCoro::Task<UploadAnswer> send(UploadRequest request);

private:
    struct Worker;
    std::unique_ptr<Worker> m_worker;
};

} // namespace zv
