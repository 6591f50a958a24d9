// A banner created with a 25 MiB image against a loopback service: the peak resident memory
// may grow by less than three times the file, and the interface thread may not stall for
// more than 50 ms while the banner is read, sent and answered.

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/banner/data/repositories/banner_repository_impl.h"
#include "feature/banner/presentation/cubit/banner_cubit.h"
#include "bench_process_memory.h"
#include "bench_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>

namespace zv {
namespace {

// Writes a 25 MiB file of noise into a temporary directory, starts a small HTTP sink on its own
// thread and sends the file to it through the cubit, repository and client. A small warm-up banner
// goes first, then one timed upload records its duration, memory growth and longest timer gap in
// g_bannerResult. main reads that global once the benchmark has run and turns it into the printed
// line and the exit code, so a run that never fills it counts as failed.
constexpr qint64 kBannerFileSize = 25LL * 1024 * 1024;

// Reads each request's body in small pieces and drops it, then answers with one banner (the
// list after the save answers with none).
class BannerSinkServer final : public QTcpServer {
public:
    BannerSinkServer()
    {
        // One signal may stand for several waiting connections, hence the loop until none is
        // pending. With this as context the handler runs on the thread the server has been moved
        // to.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                serve(socket);
        });
    }

private:
    struct Connection {
        QByteArray head;
        // -1 while the header is still being read, above 0 for the body bytes left to drop, 0 once
        // the request is complete and its answer is due.
        qint64 remaining = -1;
        QByteArray method;
    };
    void serve(QTcpSocket *socket)
    {
        auto *state = new Connection;
        // This handler owns the state's release. The socket is emitting the signal at that moment,
        // so it may only be deleted later.
        connect(socket, &QTcpSocket::disconnected, socket, [socket, state] {
            delete state;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, socket, [socket, state] {
            while (socket->bytesAvailable() > 0 || state->remaining == 0) {
                if (state->remaining < 0) {
                    state->head += socket->read(4096);
                    const qsizetype end = state->head.indexOf("\r\n\r\n");
                    // An incomplete header stays in state->head, and the search runs again when
                    // more bytes have come.
                    if (end < 0)
                        continue;
                    const QByteArray head = state->head.left(end);
                    const QByteArray rest = state->head.mid(end + 4);
                    state->method = head.split(' ').value(0);
                    state->remaining = 0;
                    // Splitting at '\n' leaves a '\r' on the line, which trimmed() removes before
                    // the number is parsed; the prefix is 15 characters long. A request without
                    // this header keeps 0 and is answered straight away.
                    for (const QByteArray &line : head.split('\n'))
                        if (line.toLower().startsWith("content-length:"))
                            state->remaining = line.mid(15).trimmed().toLongLong();
                    // The read that completed the header may already hold the start of the body.
                    // With a length of 1000 and 300 bytes in rest, 700 remain to be dropped.
                    state->remaining -= rest.size();
                    state->head.clear();
                } else if (state->remaining > 0) {
                    // At most 64 KiB is held at a time. The server lives in the measured process,
                    // so a body collected here would count towards the peak.
                    state->remaining -= socket->read(std::min<qint64>(state->remaining, 1 << 16)).size();
                }
                if (state->remaining == 0) {
                    const QByteArray body = state->method == "POST"
                        ? QByteArray("{\"success\":true,\"data\":{\"_id\":\"b1\",\"title\":\"Khmer New Year\","
                                     "\"image_url\":\"http://127.0.0.1:9/b1.png\",\"link_type\":\"url\","
                                     "\"placement\":\"homepage_hero\"}}")
                        : QByteArray("{\"success\":true,\"data\":[]}");
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // Back to header reading, so that the same connection can carry the next
                    // request.
                    state->remaining = -1;
                }
            }
        });
    }
};

struct BannerBenchResult {
    double seconds = 0;
    // VmHWM after the upload minus VmRSS before it, in KiB.
    long growthKb = 0;
    qint64 longestStallMs = 0;
    bool ok = false;
};
BannerBenchResult g_bannerResult;

void CreateBannerWithA25MiBImage(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/khmer_new_year_hero.png");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the temporary file");
            return;
        }
        // The fixed seed gives the same bytes on each run. One 1 MiB block is written 25 times, so
        // making the file needs little memory.
        std::mt19937 random(7);
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (char &c : block)
            c = char(random());
        for (qint64 written = 0; written < kBannerFileSize; written += block.size())
            file.write(block);
    }

    QThread serverThread;
    auto *server = new BannerSinkServer;
    // Port 0 lets the system pick a free one. Listening before the move to the other thread means
    // the port can be read here directly.
    server->listen(QHostAddress::LocalHost, 0);
    const quint16 port = server->serverPort();
    server->moveToThread(&serverThread);
    QObject::connect(&serverThread, &QThread::finished, server, &QObject::deleteLater);
    serverThread.start();

    // Shared settings go to the temporary directory and secrets stay in memory, so the run leaves
    // the user's own untouched.
    Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
    SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
    AppSettings settings;
    settings.apiBaseUrl = QStringLiteral("http://127.0.0.1:%1/api/v1/").arg(port);
    settings.serviceToken = QStringLiteral("bench");
    auto client = std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings);
    auto cubit = std::make_unique<BannerCubit>(std::make_shared<BannerRepositoryImpl>(client));

    // One small banner first starts what every later request reuses (the network manager's
    // thread, the connection), so the figures below are what a large upload itself costs.
    {
        const QString small = dir.path() + QStringLiteral("/small.png");
        QFile file(small);
        if (file.open(QIODevice::WriteOnly))
            file.write("png");
        file.close();
        BannerCreateRequest warm;
        warm.image = small;
        warm.title = QStringLiteral("Warm-up");
        // Empty means still running, which keeps an unfinished save apart from one that ended with
        // false.
        std::optional<bool> done;
        // The coroutine reaches its captures through the lambda object, so run has to stay alive
        // until the coroutine has finished.
        auto run = [&]() -> QCoro::Task<> { done = co_await cubit->createBanner(warm); };
        auto task = run();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    for (auto _ : state) {
        BannerCreateRequest request;
        request.image = path;
        request.title = QStringLiteral("Khmer New Year · ចូលឆ្នាំខ្មែរ");
        // Must come before the upload: otherwise VmHWM could still report a higher peak from
        // earlier work.
        zv::bench::resetPeak();
        const long before = zv::bench::statusKb("VmRSS:");
        // A tick every 5 ms on the interface thread; the longest gap between two is the stall.
        QElapsedTimer sinceTick;
        sinceTick.start();
        qint64 longest = 0;
        QTimer ticker;
        ticker.setInterval(5);
        // restart() returns the milliseconds since the previous tick and begins the next gap. If
        // the loop is blocked and a tick comes after 40 ms, 40 is recorded, the normal 5 ms
        // interval included.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.restart());
        });
        ticker.start();
        QElapsedTimer clock;
        clock.start();
        std::optional<bool> saved;
        auto run = [&]() -> QCoro::Task<> { saved = co_await cubit->createBanner(request); };
        auto task = run();
        while (!saved)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        g_bannerResult.seconds = clock.nsecsElapsed() / 1e9;
        ticker.stop();
        // The last gap has no tick to close it, so a stall just before the save ended is counted
        // here.
        longest = std::max(longest, sinceTick.elapsed());
        g_bannerResult.growthKb = zv::bench::statusKb("VmHWM:") - before;
        g_bannerResult.longestStallMs = longest;
        g_bannerResult.ok = *saved;
        state.SetIterationTime(g_bannerResult.seconds);
    }
    // The cubit and this function's hold on the client go while the server still runs. The thread
    // must then have ended before serverThread leaves scope, since destroying a running QThread
    // aborts the program.
    cubit.reset();
    client.reset();
    serverThread.quit();
    serverThread.wait();
    Preferences::setShared(nullptr);
    SecureStorage::setShared(nullptr);
}

BENCHMARK(CreateBannerWithA25MiBImage)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zv

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    zv::bench::runRegistered(argc, argv);
    // 3 × 26,214,400 bytes / 1024 = 76,800 KiB, the unit in which growthKb is kept.
    const long limitKb = long(3 * zv::kBannerFileSize / 1024);
    std::printf("banner create: %s in %.2f s, peak resident growth %ld KiB (limit %ld KiB), longest stall %lld ms (limit 50)\n",
                zv::g_bannerResult.ok ? "saved" : "FAILED", zv::g_bannerResult.seconds, zv::g_bannerResult.growthKb, limitKb,
                static_cast<long long>(zv::g_bannerResult.longestStallMs));
    // Growth has to stay below its limit, while a stall of exactly 50 ms still passes.
    const bool pass = zv::g_bannerResult.ok && zv::g_bannerResult.growthKb < limitKb && zv::g_bannerResult.longestStallMs <= 50;
    return pass ? 0 : 1;
}
