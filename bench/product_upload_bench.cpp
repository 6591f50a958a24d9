// A 500 MB video through ChunkedUpload to a loopback service: the upload must read one chunk
// at a time (peak resident memory growth under 4 chunks) and keep at least 100 MB/s.

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/product/data/repositories/product_repository_impl.h"
#include "feature/product/data/services/chunked_upload.h"
#include "bench_process_memory.h"
#include "bench_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <exception>

namespace zv {
namespace {

// Decimal megabytes, matching the division by 1e6 wherever the rate is worked out.
constexpr qint64 kFileSize = 500LL * 1000 * 1000;

// An HTTP/1.1 listener on its own thread that reads each request's body and drops it, then
// answers what the upload calls expect.
class SinkServer final : public QTcpServer {
public:
    SinkServer()
    {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        // With the server as context, the handler runs on the thread the server has been moved to.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                serve(socket);
        });
    }

private:
    // What must be remembered for one socket between readyRead signals, since a head or body can
    // arrive in many pieces.
    struct Connection {
        QByteArray head;
        qint64 remaining = -1; // body bytes still to read; -1 while reading the head
        QByteArray path;
    };
    // Each socket gets its own state, freed when it disconnects. The reader switches between
    // collecting a head and counting down a body, and answers when the count reaches zero, so one
    // connection can carry many requests in turn.
    void serve(QTcpSocket *socket)
    {
        auto *state = new Connection;
        connect(socket, &QTcpSocket::disconnected, socket, [socket, state] {
            delete state;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, socket, [socket, state] {
            while (socket->bytesAvailable() > 0) {
                if (state->remaining < 0) {
                    state->head += socket->read(4096);
                    const qsizetype end = state->head.indexOf("\r\n\r\n");
                    // The blank line that ends the head has not come yet; what was read stays in
                    // head for the next pass.
                    if (end < 0)
                        continue;
                    const QByteArray head = state->head.left(end);
                    const QByteArray rest = state->head.mid(end + 4);
                    // The second word of the request line, as in "POST /path HTTP/1.1". It is kept
                    // because head is cleared long before a large body ends.
                    state->path = head.split(' ').value(1);
                    state->remaining = 0;
                    // Header names are matched in lower case; the name with its colon is 15
                    // characters, and trimming drops the trailing carriage return. A request
                    // without this header keeps 0 and is answered at once.
                    for (const QByteArray &line : head.split('\n'))
                        if (line.toLower().startsWith("content-length:"))
                            state->remaining = line.mid(15).trimmed().toLongLong();
                    // The read that completed the head may already hold the start of the body.
                    // With a length of 5000 and 3892 bytes in rest, 1108 are still to come.
                    state->remaining -= rest.size();
                    state->head.clear();
                } else {
                    // At most 64 KiB is taken at a time and dropped, and never more than the body
                    // has left, so the next request's head is not swallowed.
                    state->remaining -= socket->read(std::min<qint64>(state->remaining, 1 << 16)).size();
                }
                if (state->remaining == 0) {
                    // Requests other than init and complete, such as the chunks, get an empty data
                    // object.
                    QByteArray body = "{\"success\":true,\"data\":{}}";
                    if (state->path.endsWith("/uploads/init"))
                        body = "{\"success\":true,\"data\":{\"uploadId\":\"bench-1\"}}";
                    else if (state->path.endsWith("/uploads/complete"))
                        body = "{\"success\":true,\"data\":{\"_id\":\"d1\",\"name\":\"Bench\",\"slug\":\"bench\",\"sku\":\"B\","
                               "\"status\":\"draft\",\"selling_price\":0,\"store_id\":\"s\"}}";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // Back to reading a head, for the next request on the same connection.
                    state->remaining = -1;
                }
            }
        });
    }
};

// Filled by the benchmark and read by main. ok starts false, so a run that stops early is reported
// as failed.
struct Result {
    double seconds = 0;
    long growthKb = 0;
    bool ok = false;
    QString error;
};
Result g_result;

void UploadFiveHundredMegabytes(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/video.mp4");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the temporary file");
            return;
        }
        QByteArray block(1 << 20, 'v');
        // Writing 1 MiB blocks keeps the whole file out of memory. The last block is cut short:
        // 476 full blocks leave 877,824 bytes.
        for (qint64 written = 0; written < kFileSize; written += block.size())
            file.write(block.constData(), std::min<qint64>(block.size(), kFileSize - written));
    }

    QThread serverThread;
    auto *server = new SinkServer;
    // Port 0 lets the system choose a free one. The port is read before the move, while the server
    // still belongs to this thread.
    server->listen(QHostAddress::LocalHost, 0);
    const quint16 port = server->serverPort();
    server->moveToThread(&serverThread);
    // Deletes the server on its own thread as that thread finishes.
    QObject::connect(&serverThread, &QThread::finished, server, &QObject::deleteLater);
    serverThread.start();

    // Settings and secrets for this run live in the temporary directory and in memory; both are
    // taken down again at the end.
    Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
    SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
    AppSettings settings;
    settings.apiBaseUrl = QStringLiteral("http://127.0.0.1:%1/api/v1/").arg(port);
    settings.serviceToken = QStringLiteral("bench");
    auto client = std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings);
    auto repo = std::make_shared<ProductRepositoryImpl>(client);

    // One small upload first starts what every later upload reuses (the transport's thread,
    // its TLS library, the connection), so the figure below is what an upload itself costs.
    const QString warmPath = dir.path() + QStringLiteral("/photo.jpg");
    {
        QFile file(warmPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(300 * 1024, 'p')) != 300 * 1024) {
            state.SkipWithError("cannot write the temporary file");
            return;
        }
    }
    {
        ChunkedUpload warm(repo, PickedFile{warmPath, QStringLiteral("photo.jpg")}, "image/jpeg",
                           UploadTarget{QStringLiteral("d1"), {}, QStringLiteral("image")});
        bool done = false;
        QEventLoop loop;
        auto run = [&]() -> QCoro::Task<> {
            try {
                co_await warm.start();
            } catch (const std::exception &e) {
                // The error is never cleared, so a failed first upload fails the whole run even if
                // the large one succeeds.
                g_result.error = QString::fromUtf8(e.what());
            }
            done = true;
            loop.quit();
        };
        auto task = run();
        // A quit before exec has no effect, so if the coroutine finished without suspending,
        // entering the loop would wait forever.
        if (!done)
            loop.exec();
    }

    for (auto _ : state) {
        ChunkedUpload upload(repo, PickedFile{path, QStringLiteral("video.mp4")}, "video/mp4",
                             UploadTarget{QStringLiteral("d1"), {}, QStringLiteral("video")});
        // Says whether the recorded peak could be brought down to the present size, which decides
        // the baseline for growthKb.
        const bool reset = zv::bench::resetPeak();
        const long before = zv::bench::statusKb("VmRSS:");
        const long peakBefore = zv::bench::statusKb("VmHWM:");
        bool done = false;
        QEventLoop loop;
        QElapsedTimer timer;
        timer.start();
        // Captures by reference, so the upload, the flag, the loop and this lambda itself must
        // outlive the coroutine. They do, because the iteration goes on only after done is set.
        auto run = [&]() -> QCoro::Task<> {
            try {
                co_await upload.start();
            } catch (const std::exception &e) {
                g_result.error = QString::fromUtf8(e.what());
            }
            done = true;
            loop.quit();
        };
        auto task = run();
        // An event loop that sleeps between events: a polling loop would take a core from the
        // network thread.
        if (!done)
            loop.exec();
        g_result.seconds = double(timer.nsecsElapsed()) / 1e9;
        // After a reset, growth is the new peak less the size before: 68,000 less 60,000 gives
        // 8,000 KiB. Without one, an older peak may already be higher, so only what rises above it
        // is counted.
        g_result.growthKb = zv::bench::statusKb("VmHWM:") - (reset ? before : peakBefore);
        state.SetIterationTime(g_result.seconds);
    }
    state.counters["MB_per_s"] = double(kFileSize) / 1e6 / g_result.seconds;
    state.counters["peak_growth_KiB"] = double(g_result.growthKb);
    g_result.ok = g_result.error.isEmpty();

    // The client side is let go while the server still runs. The thread is then stopped and waited
    // for, since a QThread must not be destroyed while running.
    client.reset();
    repo.reset();
    serverThread.quit();
    serverThread.wait();
    Preferences::setShared(nullptr);
    SecureStorage::setShared(nullptr);
    QFile::remove(path);
}
// One pass only, as main judges the single result left in g_result.
BENCHMARK(UploadFiveHundredMegabytes)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zv

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    zv::bench::runRegistered(argc, argv);
    using zv::g_result;
    if (!g_result.ok) {
        std::fprintf(stderr, "upload failed: %s\n", qPrintable(g_result.error));
        return 1;
    }
    const double mbps = double(zv::kFileSize) / 1e6 / g_result.seconds;
    // Bytes to KiB, the unit of growthKb: a chunk of 1 MiB would give 4096.
    const long limitKb = 4 * zv::ChunkedUpload::chunkSize / 1024;
    const bool ok = mbps >= 100 && g_result.growthKb < limitKb;
    std::printf("500 MB in %.2f s: %.0f MB/s (at least 100); peak resident growth %ld KiB (under %ld): %s\n",
                g_result.seconds, mbps, g_result.growthKb, limitKb, ok ? "ok" : "OVER");
    return ok ? 0 : 1;
}
