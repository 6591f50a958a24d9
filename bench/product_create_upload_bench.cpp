// A 100 MiB video and five 5 MiB photos given to the product creation holder at once, each
// sent in chunks to a loopback service on its own thread, then the product created: peak
// resident growth under four chunks per upload, and the interface thread's time per state
// emission under 2 ms (the thread's own CPU time, which a busy machine does not stretch;
// the wall-clock figure is printed beside it).

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/product/data/repositories/product_repository_impl.h"
#include "feature/product/data/services/chunked_upload.h"
#include "feature/product/presentation/bloc/product_create/product_create_bloc.h"
#include "shared/widgets/image_picker.h"
#include "bench_process_memory.h"
#include "bench_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

namespace zv {
namespace {

// Runs the real bloc, repository and API client against a small HTTP service that lives on a
// second thread of the same process. A warm-up upload comes first; then a video and five photos
// are uploaded together and the product is created, while the application object times every event
// in which the bloc emitted a state. Memory is read for the whole process, so the service drops
// chunk bodies to stay out of the figure. The results go into two globals, which main reads after
// the run to judge growth per upload and the worst CPU time per emission.
constexpr qint64 kCreateBenchVideoBytes = 100LL * 1024 * 1024;
constexpr qint64 kCreateBenchPhotoBytes = 5LL * 1024 * 1024;
constexpr int kCreateBenchPhotos = 5;
// Five photos and the video make six; main divides the memory growth by this number.
constexpr int kCreateBenchUploads = kCreateBenchPhotos + 1;
constexpr double kCreateBenchEmissionLimitMs = 2.0;

// Counts only the calling thread, so two readings can be compared only when both come from the
// same thread.
qint64 createBenchThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The service's draft, upload and create routes over HTTP/1.1 on its own thread. Chunk
// bodies are read and dropped; a photo's completion answers the draft's photos so far, a
// video's its URL.
class CreateBenchSink final : public QTcpServer {
public:
    // With the server itself as context, the handler runs on the thread the server has been moved
    // to. The loop empties the queue, because nextPendingConnection gives null once no connection
    // is waiting.
    CreateBenchSink()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                serve(socket);
        });
    }

private:
    // What is known so far of the request being read on one socket. It outlives a single request,
    // since the connection stays open and carries one after another.
    struct Connection {
        QByteArray head;
        QByteArray path;
        QByteArray body; // kept only for the small requests
        qint64 remaining = -1; // body bytes still to read; -1 while reading the head
        bool keepBody = false;
    };

    // Wraps a draft in the success and data envelope. The extra fields go in after the defaults
    // and replace those of the same name: the create answer turns _id from d1 into p1 and status
    // from draft into active.
    static QByteArray draftJson(const QJsonObject &extra)
    {
        QJsonObject draft{{QStringLiteral("_id"), QStringLiteral("d1")}, {QStringLiteral("name"), QString()},
                          {QStringLiteral("slug"), QStringLiteral("d1")},  {QStringLiteral("sku"), QStringLiteral("D1")},
                          {QStringLiteral("status"), QStringLiteral("draft")}, {QStringLiteral("selling_price"), 0},
                          {QStringLiteral("store_id"), QStringLiteral("s1")}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            draft.insert(it.key(), it.value());
        return QJsonDocument(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), draft}})
            .toJson(QJsonDocument::Compact);
    }

    // Picks the answer by the end of the path, so the API prefix does not matter. Whatever matches
    // none of the endings is answered as the create call.
    QByteArray answer(const Connection &c)
    {
        // The counter gives each upload an id of its own: up-1, up-2 and so on.
        if (c.path.endsWith("/uploads/init"))
            return "{\"success\":true,\"data\":{\"uploadId\":\"up-" + QByteArray::number(++m_uploads) + "\"}}";
        if (c.path.endsWith("/uploads/chunk"))
            return "{\"success\":true,\"data\":{}}";
        if (c.path.endsWith("/uploads/complete")) {
            const QJsonObject request = QJsonDocument::fromJson(c.body).object();
            // The purpose stands in the JSON body, which is why the bodies of these small requests
            // are kept.
            if (request.value(QStringLiteral("purpose")).toString() == QLatin1String("video"))
                return draftJson({{QStringLiteral("video_url"), QStringLiteral("http://127.0.0.1/media/video.mp4")}});
            ++m_photos;
            QJsonArray images;
            // The answer lists all photos completed so far, not just the new one: the third
            // completion returns photo-1 to photo-3.
            for (int i = 1; i <= m_photos; ++i)
                images.append(QJsonObject{{QStringLiteral("url"), QStringLiteral("http://127.0.0.1/media/photo-%1.jpg").arg(i)},
                                          {QStringLiteral("type"), QStringLiteral("image")}});
            return draftJson({{QStringLiteral("images"), images}});
        }
        if (c.path.endsWith("/products/draft"))
            return draftJson({});
        // The create call.
        return draftJson({{QStringLiteral("_id"), QStringLiteral("p1")}, {QStringLiteral("status"), QStringLiteral("active")}});
    }

    // Reads requests from one socket as a two-state machine: remaining is -1 while the head is
    // collected and counts down the body afterwards. The Connection is a raw pointer shared by
    // both handlers and is freed when the socket disconnects.
    void serve(QTcpSocket *socket)
    {
        auto *state = new Connection;
        connect(socket, &QTcpSocket::disconnected, socket, [socket, state] {
            delete state;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, state] {
            // One readyRead may stand for a head, part of a body or both, so the loop goes on
            // until the waiting bytes are used up.
            while (socket->bytesAvailable() > 0 || state->remaining == 0) {
                if (state->remaining < 0) {
                    // A head may arrive in pieces. It is collected across signals until the blank
                    // line is found, and only then interpreted.
                    state->head += socket->read(4096);
                    const qsizetype end = state->head.indexOf("\r\n\r\n");
                    if (end < 0)
                        continue;
                    const QByteArray head = state->head.left(end);
                    // Bytes behind the blank line already belong to the body: with a length of
                    // 1000 and 300 of them here, 700 are left to read. This relies on the client
                    // sending its next request only after the answer to the last.
                    const QByteArray rest = state->head.mid(end + 4);
                    // The request line is method, path and version separated by spaces, so the
                    // second word is the path.
                    state->path = head.split(' ').value(1);
                    // The service shares the process whose memory is measured; keeping chunks
                    // would count the uploaded data as the uploader's growth.
                    state->keepBody = !state->path.endsWith("/uploads/chunk");
                    // A request without a Content-Length has no body and is answered straight
                    // after its head.
                    state->remaining = 0;
                    for (const QByteArray &line : head.split('\n'))
                        if (line.toLower().startsWith("content-length:"))
                            state->remaining = line.mid(15).trimmed().toLongLong();
                    state->remaining -= rest.size();
                    state->body = state->keepBody ? rest : QByteArray();
                    state->head.clear();
                } else if (state->remaining > 0) {
                    // Takes at most 64 KiB at a time and never more than the body still needs, so
                    // nothing of a following request is swallowed.
                    const QByteArray piece = socket->read(std::min<qint64>(state->remaining, 1 << 16));
                    state->remaining -= piece.size();
                    if (state->keepBody)
                        state->body += piece;
                }
                if (state->remaining == 0) {
                    const QByteArray body = answer(*state);
                    // The stated length tells the client where the answer ends, so the connection
                    // can stay open for the next request.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // Back to reading a head, ready for the next request on this connection.
                    state->remaining = -1;
                    state->body.clear();
                }
            }
        });
    }

    // Both counters are shared by all connections but touched only on the server's thread, so they
    // need no lock.
    int m_uploads = 0;
    int m_photos = 0;
};

// Hands back the bench's photos as if the user had chosen them.
class CreateBenchPicker final : public ImagePicker {
public:
    explicit CreateBenchPicker(QStringList paths) : m_paths(std::move(paths)) {}
    void pickFromGallery(QWidget *, Done done) override { done(m_paths.value(0)); }
    // Calls back before it returns, with no more than the limit: five paths and a limit of 3 give
    // the first three.
    void pickImages(QWidget *, int, int limit, DoneMany done) override { done(m_paths.mid(0, limit)); }

private:
    QStringList m_paths;
};

// The interface thread's time in each event it handles in which the holder emitted.
struct CreateBenchEmissions {
    // Raised by the stateChanged handler in the benchmark; notify reads it before and after an
    // event to learn how many states that event produced.
    quint64 emitted = 0;
    // One entry for each event that emitted, already divided by its number of emissions.
    std::vector<double> cpuMsPerEmission;
    std::vector<double> wallMsPerEmission;
    // On only from the first upload request until the create call has ended, which keeps the
    // warm-up and the draft out of the samples.
    bool recording = false;
};
CreateBenchEmissions g_createBenchEmissions;

// Times every event delivered on the interface thread, outermost ones only.
class CreateBenchApplication final : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;

    // Every event Qt delivers passes through here. Events sent from inside a handler run at a
    // depth above 0 and are not timed again, since the outer measurement already includes them.
    // Events of other threads and those outside the recording go straight through.
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0 || QThread::currentThread() != thread() || !g_createBenchEmissions.recording)
            return QCoreApplication::notify(receiver, event);
        ++m_depth;
        const quint64 before = g_createBenchEmissions.emitted;
        QElapsedTimer wall;
        wall.start();
        const qint64 cpu = createBenchThreadCpuNs();
        const bool handled = QCoreApplication::notify(receiver, event);
        const qint64 cpuNs = createBenchThreadCpuNs() - cpu;
        const qint64 wallNs = wall.nsecsElapsed();
        --m_depth;
        // Events that emitted nothing leave no sample. One that emitted three times and took 4.5
        // ms leaves a single sample of 1.5 ms.
        if (const quint64 count = g_createBenchEmissions.emitted - before) {
            g_createBenchEmissions.cpuMsPerEmission.push_back(double(cpuNs) / 1e6 / double(count));
            g_createBenchEmissions.wallMsPerEmission.push_back(double(wallNs) / 1e6 / double(count));
        }
        return handled;
    }

private:
    int m_depth = 0;
};

struct CreateBenchResult {
    double seconds = 0;
    long growthKb = 0;
    // Starts as false, so a benchmark that never ran is reported as failed and not as a pass with
    // zero figures.
    bool ok = false;
    QString error;
};
CreateBenchResult g_createBenchResult;

// Writes one 1 MiB block over and over and cuts the last one to what is left: a 300 KiB file is a
// single shortened write. Gives false when the file cannot be opened or a write fails.
bool createBenchWriteFile(const QString &path, qint64 size, char fill)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(1 << 20, fill);
    for (qint64 written = 0; written < size; written += block.size())
        if (file.write(block.constData(), std::min<qint64>(block.size(), size - written)) < 0)
            return false;
    return true;
}

// Spins the event loop, sleeping between events, until `done` holds; false after `limitMs`.
template <class F> bool createBenchWait(StateHolder &holder, F done, int limitMs)
{
    // Needed before the loop starts: if the condition already holds, there may be no further state
    // change to end the wait.
    if (done())
        return true;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The condition is tested again at each state change, so the wait costs no polling that would
    // add to the measured CPU time.
    const QMetaObject::Connection watch = QObject::connect(&holder, &StateHolder::stateChanged, &loop, [&] {
        if (done())
            loop.quit();
    });
    limit.start(limitMs);
    loop.exec();
    QObject::disconnect(watch);
    // Asked once more instead of remembering why the loop ended, so a condition that is met just
    // as the limit strikes still counts.
    return done();
}

// True once every path has finished without failure and the state holds links instead of files. A
// path missing from the maps counts as still uploading with no progress, so the answer is false
// until the bloc has taken up the requests.
bool createBenchAllUploaded(const ProductCreateState &s, const QStringList &paths)
{
    for (const QString &path : paths)
        if (s.mediaUploadingByPath.value(path, true) || s.mediaUploadFailedByPath.value(path, false)
            || s.mediaUploadProgressByPath.value(path, 0.0) < 1.0)
            return false;
    // Every photo has become its URL and the video its link.
    return s.images().isEmpty() && s.imagesRaw().size() == kCreateBenchPhotos
           && !s.productData.value(QStringLiteral("video_url")).toString().isEmpty();
}

// Lets the wait end at the first failed upload instead of running to its time limit.
bool createBenchFailed(const ProductCreateState &s)
{
    return std::any_of(s.mediaUploadFailedByPath.cbegin(), s.mediaUploadFailedByPath.cend(), [](bool f) { return f; });
}

void CreateHolderUploadsVideoAndPhotos(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString videoPath = dir.path() + QStringLiteral("/video.mp4");
    QStringList photoPaths;
    for (int i = 1; i <= kCreateBenchPhotos; ++i)
        photoPaths.append(dir.path() + QStringLiteral("/photo-%1.jpg").arg(i));
    const QString warmPath = dir.path() + QStringLiteral("/warm.jpg");
    bool written = createBenchWriteFile(videoPath, kCreateBenchVideoBytes, 'v')
                   && createBenchWriteFile(warmPath, 300 * 1024, 'w');
    for (const QString &path : photoPaths)
        written = written && createBenchWriteFile(path, kCreateBenchPhotoBytes, 'p');
    if (!written) {
        state.SkipWithError("cannot write the temporary files");
        return;
    }

    QThread serverThread;
    auto *server = new CreateBenchSink;
    // Port 0 lets the system choose a free one. Listening before the move to the other thread
    // makes the port known here at once.
    server->listen(QHostAddress::LocalHost, 0);
    const quint16 port = server->serverPort();
    server->moveToThread(&serverThread);
    // The server has no parent, as moving it requires, so its deletion is tied to the end of its
    // thread.
    QObject::connect(&serverThread, &QThread::finished, server, &QObject::deleteLater);
    serverThread.start();

    // Temporary stores take the place of the shared ones before the client is built, so the run
    // works on its own settings and not on the user's.
    Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
    SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
    AppSettings settings;
    settings.apiBaseUrl = QStringLiteral("http://127.0.0.1:%1/api/v1/").arg(port);
    settings.serviceToken = QStringLiteral("bench");
    auto client = std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings);
    auto repo = std::make_shared<ProductRepositoryImpl>(client);

    // One small upload first starts what every later upload reuses (the transport's thread,
    // its library, the connection), so the figure below is what the uploads themselves cost.
    {
        ChunkedUpload warm(repo, PickedFile{warmPath, QStringLiteral("warm.jpg")}, "image/jpeg",
                           UploadTarget{QStringLiteral("d1"), {}, QStringLiteral("gallery")});
        bool done = false;
        QEventLoop loop;
        // The coroutine uses the lambda's captures after it has suspended, so the lambda has to be
        // a named object that lives until the loop ends.
        auto run = [&]() -> QCoro::Task<> {
            try {
                co_await warm.start();
            } catch (const std::exception &e) {
                // A stored error makes the whole run count as failed at the end, even if the
                // measured uploads then succeed.
                g_createBenchResult.error = QString::fromUtf8(e.what());
            }
            done = true;
            loop.quit();
        };
        auto task = run();
        // If the coroutine finished without suspending, quit came before exec, and entering the
        // loop now would wait for ever.
        if (!done)
            loop.exec();
    }

    for (auto _ : state) {
        ProductCreateServices services;
        services.picker = std::make_shared<CreateBenchPicker>(photoPaths);
        services.deviceId = [] { return QStringLiteral("bench-device"); };
        ProductCreateBloc bloc(repo, services);
        // The bloc is both sender and context, so the counter stops with it.
        QObject::connect(&bloc, &StateHolder::stateChanged, &bloc, [] { ++g_createBenchEmissions.emitted; });
        bloc.add(product_create::CheckDrafts{});
        // The draft has to exist before anything is uploaded; waiting for it here keeps its
        // request out of the time and memory figures.
        if (!createBenchWait(bloc, [&] { return bloc.state().draftId.has_value(); }, 30000)) {
            g_createBenchResult.error = QStringLiteral("no draft");
            break;
        }

        const PickedFile video{videoPath, QStringLiteral("video.mp4"), kCreateBenchVideoBytes};
        QStringList paths = photoPaths;
        paths.append(videoPath);
        // The peak normally covers the whole life of the process, warm-up included. Resetting it
        // makes the later reading belong to the uploads; both starting values are read in case the
        // reset is refused.
        const bool reset = zv::bench::resetPeak();
        const long before = zv::bench::statusKb("VmRSS:");
        const long peakBefore = zv::bench::statusKb("VmHWM:");
        // Starts again at 0, because the draft has already caused emissions.
        g_createBenchEmissions.emitted = 0;
        g_createBenchEmissions.recording = true;
        QElapsedTimer timer;
        timer.start();
        // At once: the video card's file and upload, and five photos from the picker.
        bloc.add(product_create::DataUpdated{OrderedVariantMap{{QStringLiteral("name"), QStringLiteral("Bench")},
                                                               {QStringLiteral("video_file"), QVariant::fromValue(video)}}});
        bloc.add(product_create::MediaChunkedUploadRequested{video, QStringLiteral("video"), std::nullopt, std::nullopt});
        bloc.add(product_create::MediaImagesPicked{PickSource::gallery});
        // Ends on success or on the first failure, and after ten minutes at the latest. The two
        // outcomes are told apart below.
        const bool uploaded = createBenchWait(
            bloc, [&] { return createBenchAllUploaded(bloc.state(), paths) || createBenchFailed(bloc.state()); },
            600000);
        if (!uploaded || createBenchFailed(bloc.state())) {
            g_createBenchResult.error = QStringLiteral("uploads did not finish: ")
                                        + bloc.state().mediaMessage.value_or(QStringLiteral("time-out"));
            g_createBenchEmissions.recording = false;
            break;
        }
        bloc.add(product_create::Submitted{});
        // Waits for either final status so that a refused create call is reported at once; only
        // success goes on to the figures.
        if (!createBenchWait(
                bloc, [&] { return bloc.state().status == ProductCreateStatus::success || bloc.state().status == ProductCreateStatus::failure; },
                60000)
            || bloc.state().status != ProductCreateStatus::success) {
            g_createBenchResult.error = QStringLiteral("create failed: ") + bloc.state().errorMessage.value_or(QString());
            g_createBenchEmissions.recording = false;
            break;
        }
        g_createBenchEmissions.recording = false;
        g_createBenchResult.seconds = double(timer.nsecsElapsed()) / 1e9;
        // After a reset the growth is the new peak less the resident size before: 88,000 less
        // 80,000 KiB gives 8,000. Without a reset only what rises above the old peak can be seen.
        g_createBenchResult.growthKb = zv::bench::statusKb("VmHWM:") - (reset ? before : peakBefore);
        state.SetIterationTime(g_createBenchResult.seconds);
        bloc.close();
    }
    // Each failure above leaves a message, so an empty one means that every step went through.
    g_createBenchResult.ok = g_createBenchResult.error.isEmpty();
    state.counters["peak_growth_KiB"] = double(g_createBenchResult.growthKb);
    state.counters["emissions"] = double(g_createBenchEmissions.emitted);

    // The client side is let go while the service still runs. Then quit ends the thread's event
    // loop and wait blocks until the thread is over, so it is not destroyed while running.
    client.reset();
    repo.reset();
    serverThread.quit();
    serverThread.wait();
    Preferences::setShared(nullptr);
    SecureStorage::setShared(nullptr);
}
BENCHMARK(CreateHolderUploadsVideoAndPhotos)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The empty case is handled apart, because max_element then returns the end, which must not be
// read.
double createBenchWorst(const std::vector<double> &samples)
{
    return samples.empty() ? 0.0 : *std::max_element(samples.begin(), samples.end());
}

// An average over events, not over emissions: an event with many emissions weighs as much as one
// with a single emission.
double createBenchMean(const std::vector<double> &samples)
{
    double total = 0;
    for (double s : samples)
        total += s;
    return samples.empty() ? 0.0 : total / double(samples.size());
}

} // namespace
} // namespace zv

int main(int argc, char **argv)
{
    // Has to be this class and not a plain QCoreApplication, since its notify is what collects the
    // samples.
    zv::CreateBenchApplication app(argc, argv);
    zv::bench::runRegistered(argc, argv);
    using zv::g_createBenchEmissions;
    using zv::g_createBenchResult;
    if (!g_createBenchResult.ok) {
        std::fprintf(stderr, "uploads failed: %s\n", qPrintable(g_createBenchResult.error));
        return 1;
    }
    // Four chunks, turned from bytes into KiB to match the growth figure; a chunk of 1 MiB would
    // give 4096.
    const long limitKb = 4 * zv::ChunkedUpload::chunkSize / 1024;
    // Whole KiB, rounded down: a growth of 12,005 over six uploads gives 2,000.
    const long perUploadKb = g_createBenchResult.growthKb / zv::kCreateBenchUploads;
    const double worstCpu = zv::createBenchWorst(g_createBenchEmissions.cpuMsPerEmission);
    // The worst CPU sample decides, not the mean. The wall-clock figures are printed but have no
    // say in the result.
    const bool ok = perUploadKb < limitKb && worstCpu < zv::kCreateBenchEmissionLimitMs;
    std::printf("100 MiB video and five 5 MiB photos in %.2f s: peak resident growth %ld KiB, %ld KiB per upload "
                "(under %ld); %llu emissions, interface-thread CPU per emission worst %.3f ms (mean %.3f), "
                "wall worst %.3f ms (mean %.3f), limit %.0f ms: %s\n",
                g_createBenchResult.seconds, g_createBenchResult.growthKb, perUploadKb, limitKb,
                static_cast<unsigned long long>(g_createBenchEmissions.emitted), worstCpu,
                zv::createBenchMean(g_createBenchEmissions.cpuMsPerEmission),
                zv::createBenchWorst(g_createBenchEmissions.wallMsPerEmission),
                zv::createBenchMean(g_createBenchEmissions.wallMsPerEmission), zv::kCreateBenchEmissionLimitMs,
                ok ? "ok" : "OVER");
    return ok ? 0 : 1;
}
