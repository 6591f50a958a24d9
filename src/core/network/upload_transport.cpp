/*
 * Sends an HTTP request with a large body over libcurl on one pool thread. A call to send moves
 * the request into a pool task, where perform sets up a reused easy handle, adds it to a multi
 * handle and alternates between driving the transfer and polling until it ends, is stopped or
 * idles too long. The curl callbacks and that loop share a Transfer on perform's stack: read
 * position, collected answer and time of last activity. Shutdown must set the stop flag, wake the
 * poll and drain the pool before the handles are freed.
 */
#include "core/network/upload_transport.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QLibrary>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <type_traits>

namespace zv {

namespace {

using Clock = std::chrono::steady_clock;

// libcurl and what it links (two TLS libraries, Kerberos, LDAP) are loaded on the first bulk
// upload, not with the console: a console that uploads nothing never maps them.
struct CurlLibrary {
    // True only once each function below was found and curl_global_init succeeded; the pointers
    // may be called only then.
    bool loaded = false;
    CURLcode (*global_init)(long) = nullptr;
    CURLM *(*multi_init)() = nullptr;
    CURL *(*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL *) = nullptr;
    CURLMcode (*multi_cleanup)(CURLM *) = nullptr;
    CURLMcode (*multi_wakeup)(CURLM *) = nullptr;
    curl_slist *(*slist_append)(curl_slist *, const char *) = nullptr;
    void (*slist_free_all)(curl_slist *) = nullptr;
    void (*easy_reset)(CURL *) = nullptr;
    CURLcode (*easy_setopt)(CURL *, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL *, CURLINFO, ...) = nullptr;
    CURLMcode (*multi_add_handle)(CURLM *, CURL *) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM *, CURL *) = nullptr;
    CURLMcode (*multi_perform)(CURLM *, int *) = nullptr;
    CURLMcode (*multi_poll)(CURLM *, curl_waitfd[], unsigned int, int, int *) = nullptr;
    CURLMsg *(*multi_info_read)(CURLM *, int *) = nullptr;
};

const CurlLibrary &uploadCurl()
{
    // Built once, on the first call. A failed load is kept too, so later transfers fail at once
    // instead of trying again.
    static const CurlLibrary curl = [] {
        CurlLibrary c;
        static QLibrary library(QStringLiteral("curl"), 4);
        if (!library.load()) {
            qWarning().noquote() << "[Upload] libcurl could not be loaded:" << library.errorString();
            return c;
        }
        bool all = true;
        // The cast takes its type from the slot, so one lambda binds each signature. A missing
        // symbol leaves null and clears the flag, but the remaining lookups still run.
        const auto bind = [&all](auto &slot, const char *name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(library.resolve(name));
            all = all && slot != nullptr;
        };
        bind(c.global_init, "curl_global_init");
        bind(c.multi_init, "curl_multi_init");
        bind(c.easy_init, "curl_easy_init");
        bind(c.easy_cleanup, "curl_easy_cleanup");
        bind(c.multi_cleanup, "curl_multi_cleanup");
        bind(c.multi_wakeup, "curl_multi_wakeup");
        bind(c.slist_append, "curl_slist_append");
        bind(c.slist_free_all, "curl_slist_free_all");
        bind(c.easy_reset, "curl_easy_reset");
        bind(c.easy_setopt, "curl_easy_setopt");
        bind(c.easy_getinfo, "curl_easy_getinfo");
        bind(c.multi_add_handle, "curl_multi_add_handle");
        bind(c.multi_remove_handle, "curl_multi_remove_handle");
        bind(c.multi_perform, "curl_multi_perform");
        bind(c.multi_poll, "curl_multi_poll");
        bind(c.multi_info_read, "curl_multi_info_read");
        if (!all) {
            qWarning().noquote() << "[Upload] libcurl lacks a function the upload needs";
            // An empty table instead of a half-filled one.
            return CurlLibrary{};
        }
        c.loaded = c.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        return c;
    }();
    return curl;
}

// A header line as curl takes it; a name or value with a line break would start another
// header, so such a header is not sent.
bool headerLine(const QByteArray &name, const QByteArray &value, QByteArray &line)
{
    auto breaks = [](const QByteArray &s) { return s.contains('\r') || s.contains('\n'); };
    // A colon in the name would shift where the value begins. On refusal the output line is left
    // untouched.
    if (name.isEmpty() || breaks(name) || breaks(value) || name.contains(':'))
        return false;
    line = name + ": " + value;
    return true;
}

// What the read and write callbacks of one transfer work on.
struct Transfer {
    const QList<QByteArray> *body = nullptr;
    qsizetype block = 0;
    // Position inside the current block; it returns to 0 whenever the block index advances.
    qsizetype offset = 0;
    QByteArray answer;
    // Starts at construction, so time spent connecting counts towards the idle limit.
    Clock::time_point lastActivity = Clock::now();

    // Fills curl's buffer across block borders. With blocks of 10 and 5 bytes and room for 12, the
    // first call copies 10 and then 2, the next copies the last 3, and the one after returns 0,
    // which curl takes as the end of the body.
    size_t read(char *out, size_t room)
    {
        size_t written = 0;
        while (written < room && block < body->size()) {
            const QByteArray &piece = body->at(block);
            const size_t n = std::min(room - written, size_t(piece.size() - offset));
            std::memcpy(out + written, piece.constData() + offset, n);
            written += n;
            offset += qsizetype(n);
            // An empty block copies nothing and is stepped over here, so the loop still advances.
            if (offset >= piece.size()) {
                ++block;
                offset = 0;
            }
        }
        if (written > 0)
            lastActivity = Clock::now();
        return written;
    }
};

size_t readBody(char *out, size_t size, size_t count, void *transfer)
{
    return static_cast<Transfer *>(transfer)->read(out, size * count);
}

size_t writeAnswer(char *data, size_t size, size_t count, void *transfer)
{
    auto *t = static_cast<Transfer *>(transfer);
    t->answer.append(data, qsizetype(size * count));
    t->lastActivity = Clock::now();
    // Curl ends the transfer with a write error if any other count comes back.
    return size * count;
}

// Folds curl's result codes into the application's failure kinds. The idle limit in perform is not
// a curl option, so it reports receiveTimeout directly and does not pass through here.
TransportFailure failureOf(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return TransportFailure::connectionTimeout;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
        return TransportFailure::badCertificate;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    // A kept connection died under the request; the body is not sent a second time.
    case CURLE_SEND_FAIL_REWIND:
        return TransportFailure::connectionError;
    case CURLE_ABORTED_BY_CALLBACK:
        return TransportFailure::cancelled;
    default:
        return TransportFailure::unknown;
    }
}

} // namespace

// The one pool thread drives the handles; it loads libcurl on its first transfer.
struct UploadTransport::Worker {
    // One thread means queued transfers run in turn, and the easy handle needs no lock.
    QThreadPool pool;
    const CurlLibrary *library = nullptr;
    // Atomic because stop reads it from another thread while ready may be setting it.
    std::atomic<CURLM *> multi{nullptr};
    CURL *easy = nullptr; // kept, so its connection serves the next chunk
    std::atomic<bool> stopping{false};

    Worker() { pool.setMaxThreadCount(1); }
    // Runs after stop has drained the pool, so no task still uses the handles; perform has already
    // detached easy from multi.
    ~Worker()
    {
        if (easy)
            library->easy_cleanup(easy);
        if (CURLM *m = multi.load())
            library->multi_cleanup(m);
    }

    void stop()
    {
        // Set before the wake-up, so the woken loop sees it. Tasks still queued return cancelled
        // at perform's first check, which keeps the wait below short.
        stopping = true;
        if (CURLM *m = multi.load())
            library->multi_wakeup(m);
        pool.waitForDone();
    }

    // Runs on the pool thread.
    bool ready()
    {
        // Handles are created once; if either creation failed, later calls keep answering false.
        if (library)
            return easy && multi.load();
        const CurlLibrary &loaded = uploadCurl();
        if (!loaded.loaded)
            return false;
        // Stored before multi, so a stop that sees a non-null multi also sees the library.
        library = &loaded;
        easy = library->easy_init();
        multi = library->multi_init();
        return easy && multi.load();
    }

    // Runs one transfer to its end on the pool thread. An HTTP error status such as 404 is a
    // completed transfer: status is set and failure stays empty.
    UploadAnswer perform(const UploadRequest &request)
    {
        UploadAnswer result;
        if (stopping) {
            result.failure = TransportFailure::cancelled;
            return result;
        }
        if (!ready()) {
            result.failure = TransportFailure::unknown;
            return result;
        }
        const CurlLibrary &curl = *library;
        Transfer transfer;
        transfer.body = &request.body;
        curl_off_t size = 0;
        for (const QByteArray &piece : request.body)
            size += piece.size();

        curl_slist *headers = nullptr;
        for (const auto &[name, value] : request.headers) {
            QByteArray line;
            // The caller's Content-Length is dropped because curl writes its own from the summed
            // block sizes. The list copies each line, so a local buffer is enough.
            if (name.compare("Content-Length", Qt::CaseInsensitive) != 0 && headerLine(name, value, line))
                headers = curl.slist_append(headers, line.constData());
        }
        // No "100 Continue" round trip before each chunk.
        headers = curl.slist_append(headers, "Expect:");

        const QByteArray url = request.url.toEncoded();
        // Clears the previous transfer's options, including pointers to its finished Transfer and
        // freed headers, while open connections survive.
        curl.easy_reset(easy);
        curl.easy_setopt(easy, CURLOPT_URL, url.constData());
        curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Keeps curl from using signals, which are unsuitable in a process with several threads.
        curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl.easy_setopt(easy, CURLOPT_POST, 1L);
        // No post data pointer is set, so curl pulls the body through readBody and needs the
        // length beforehand.
        curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, size);
        // Changes only the method word; a PUT still sends its body the POST way.
        if (request.method != "POST")
            curl.easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.constData());
        curl.easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl.easy_setopt(easy, CURLOPT_READFUNCTION, readBody);
        curl.easy_setopt(easy, CURLOPT_READDATA, &transfer);
        curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeAnswer);
        curl.easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
        curl.easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, 256L * 1024);

        curl.multi_add_handle(multi, easy);
        // Zero or a negative limit becomes 1 ms.
        const auto limit = std::chrono::milliseconds(std::max(1, request.inactivityMs));
        std::optional<TransportFailure> ended;
        int running = 1;
        while (running) {
            curl.multi_perform(multi, &running);
            if (!running)
                break;
            // Checked after multi_perform, so a transfer that has just finished keeps its real
            // result.
            if (stopping) {
                ended = TransportFailure::cancelled;
                break;
            }
            const auto idle = Clock::now() - transfer.lastActivity;
            if (idle >= limit) {
                ended = TransportFailure::receiveTimeout;
                break;
            }
            // The added millisecond makes up for truncation: with 599.5 ms left, the cast gives
            // 599 and the wait is 600, so the poll does not wake just short of the limit. The cap
            // of 1000 below makes the loop look again at least once a second.
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(limit - idle).count() + 1;
            curl.multi_poll(multi, nullptr, 0, int(std::min<long long>(wait, 1000)), nullptr);
        }
        CURLcode code = CURLE_OK;
        if (!ended) {
            int left = 0;
            while (CURLMsg *message = curl.multi_info_read(multi, &left))
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                    code = message->data.result;
        }
        long status = 0;
        curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        // Detach first: until then curl may still use the header list and the Transfer. It also
        // frees the handle to be added again for the next request.
        curl.multi_remove_handle(multi, easy);
        curl.slist_free_all(headers);

        // Zero means no response code arrived, so status stays empty. A transfer cut short later
        // can carry both a status and a failure.
        if (status > 0)
            result.status = int(status);
        result.raw = std::move(transfer.answer);
        if (ended)
            result.failure = ended;
        else if (code != CURLE_OK)
            result.failure = failureOf(code);
        if (code == CURLE_PEER_FAILED_VERIFICATION)
            qWarning().noquote() << QStringLiteral("[ApiClient] Rejected SSL cert for %1:%2")
                                        .arg(request.url.host())
                                        .arg(request.url.port(443));
        return result;
    }
};

UploadTransport::UploadTransport() : m_worker(std::make_unique<Worker>()) {}

UploadTransport::~UploadTransport()
{
    // Must come before the Worker is destroyed, since its destructor frees the curl handles a
    // running task would be using.
    m_worker->stop();
}

QCoro::Task<UploadAnswer> UploadTransport::send(UploadRequest request)
{
    // The destructor waits for the pool, so the worker outlives every task it runs.
    Worker *worker = m_worker.get();
    // The task owns the request, so the body blocks stay alive while curl reads them.
    QFuture<UploadAnswer> future = QtConcurrent::run(&worker->pool, [worker, request = std::move(request)] {
        return worker->perform(request);
    });
    // Suspends without blocking the caller's thread; after resuming, only the local answer is
    // used, not this object.
    UploadAnswer answer = co_await future;
    co_return answer;
}

} // namespace zv
