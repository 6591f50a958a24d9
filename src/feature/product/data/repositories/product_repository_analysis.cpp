/*
 * Runs a photo analysis and reports it as a stream of progress events. runAnalysis uploads the
 * image, takes a job id from the answer, reports the queued stage and follows the job's event
 * stream; if that ends without a terminal stage, pollJob asks for the job state at intervals. Both
 * routes build their events with parseJobState. All steps share one sink and stop early once it is
 * no longer open. The coroutines take their arguments by value because they go on after the call
 * that started them has returned.
 */
#include "feature/product/data/repositories/product_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/api_client.h"
#include "feature/product/data/repositories/product_answer_reading.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QJsonDocument>

#include <chrono>
#include <cmath>

namespace zv {

namespace {

using namespace product_repo;

using Sink = StreamSink<AnalysisProgress>;

// A map in the form {key: value, ...}, for the message of a start answer without a job id.
QString describe(const QJsonValue &v)
{
    if (v.isObject()) {
        QStringList parts;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            parts << it.key() + QStringLiteral(": ") + describe(it.value());
        return u'{' + parts.join(QStringLiteral(", ")) + u'}';
    }
    if (v.isArray()) {
        QStringList parts;
        for (const QJsonValue &element : v.toArray())
            parts << describe(element);
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    // Null and absent values both print as null, and text prints without quotes.
    return textOf(v).value_or(QStringLiteral("null"));
}

QString messageOf(const std::exception &e)
{
    // An AppException carries its own message; for other exceptions what() is read as UTF-8.
    if (const auto *app = dynamic_cast<const AppException *>(&e))
        return app->message();
    return QString::fromUtf8(e.what());
}

// Opens once, later, from the event loop: the coroutine that waits on it then never resumes
// inside the signal of the stream it lets go.
class Latch final : public QObject {
    Q_OBJECT
public:
    void openLater()
    {
        // However often this is called, one signal is posted. Being queued, it also cannot fire
        // before the waiting coroutine has reached its co_await.
        if (!m_requested) {
            m_requested = true;
            QMetaObject::invokeMethod(this, &Latch::opened, Qt::QueuedConnection);
        }
    }
    // Lets the chunk handler ignore data that arrives between the request and the queued signal.
    bool requested() const { return m_requested; }
Q_SIGNALS:
    void opened();

private:
    bool m_requested = false;
};

// Follows the job's event stream; true when a completed or failed event was forwarded.
QCoro::Task<bool> consumeSseStream(std::shared_ptr<ApiClient> client, QString jobPath, std::shared_ptr<Sink> sink)
{
    // Stays false when the stream cannot be opened, breaks off or ends early; the caller takes
    // false as the cue to poll.
    bool terminal = false;
    try {
        const QString streamPath = jobPath + QStringLiteral("/stream");
        std::unique_ptr<ByteStream> stream = co_await client->getStream(streamPath);
        ByteStream *bytes = stream.get();
        // On the heap and released with deleteLater, because the coroutine resumes inside this
        // object's own signal and must not destroy it there.
        auto *done = new Latch;
        SseFrameSplitter splitter;
        // The handler uses the coroutine's locals by reference. They stay alive because the
        // coroutine is suspended until the latch opens, and the connection is cut before they go.
        QObject::connect(bytes, &ByteStream::chunk, done, [&, done](const QByteArray &chunk) {
            if (done->requested())
                return;
            // An exception must not leave a slot and pass through Qt's signal delivery, so it is
            // caught here and ends the stream instead.
            try {
                if (!sink->isOpen()) {
                    done->openLater();
                    return;
                }
                // One chunk may complete several frames or none. A frame that does not parse is
                // skipped and the stream goes on.
                for (const QString &frame : splitter.feed(chunk)) {
                    const std::optional<AnalysisProgress> event = ProductRepositoryImpl::parseSseFrame(frame);
                    if (!event)
                        continue;
                    sink->add(*event);
                    if (isTerminal(event->stage))
                        terminal = true;
                    // Checked after each event, as the listener may have left meanwhile. After a
                    // terminal event the remaining frames of the chunk are dropped.
                    if (terminal || !sink->isOpen()) {
                        done->openLater();
                        return;
                    }
                }
            } catch (const std::exception &e) {
                qWarning() << "[ProductRepository] event stream unreadable:" << e.what();
                done->openLater();
            }
        });
        // The end of the stream opens the latch too; without this a stream that closes before a
        // terminal event would leave the coroutine waiting.
        QObject::connect(bytes, &ByteStream::finished, done, &Latch::openLater);
        co_await qCoro(done, &Latch::opened);
        // Has to come before the function ends: a later chunk would otherwise reach a splitter and
        // a flag that no longer exist.
        QObject::disconnect(bytes, nullptr, done, nullptr);
        done->deleteLater();
    } catch (const std::exception &e) {
        qInfo() << "[ProductRepository] event stream unavailable, polling:" << e.what();
    }
    co_return terminal;
}

QCoro::Task<> pollJob(std::shared_ptr<ApiClient> client, QString jobPath, int intervalMs, std::shared_ptr<Sink> sink)
{
    for (int round = 0; round < ProductRepositoryImpl::pollRounds; ++round) {
        // The wait comes first, so the first request goes out after one interval. The sink is
        // tested after the wait because the listener may leave during it.
        co_await QCoro::sleepFor(std::chrono::milliseconds(intervalMs));
        if (!sink->isOpen())
            co_return;
        try {
            const ApiResponse<QJsonValue> response = co_await client->get<QJsonValue>(jobPath);
            const AnalysisProgress event = ProductRepositoryImpl::parseJobState(innerObject(response.data));
            sink->add(event);
            if (isTerminal(event.stage))
                co_return;
        } catch (const std::exception &e) {
            // A failed request uses up its round but does not end the polling.
            qInfo() << "[ProductRepository] analysis poll failed:" << e.what();
        }
    }
    // Reached only when no round brought a terminal stage. The timeout is sent as an ordinary
    // failed event, not through sink->fail.
    AnalysisProgress timedOut;
    timedOut.stage = AnalysisStage::failed;
    timedOut.error = QStringLiteral("Analysis job timed out (polling cap reached)");
    sink->add(timedOut);
}

QCoro::Task<> runAnalysis(std::shared_ptr<ApiClient> client, PickedFile image, int intervalMs, std::shared_ptr<Sink> sink)
{
    try {
        QString jobPath;
        // Covers everything up to the job path: an unreadable picked file or a failed upload ends
        // the sink with its message, before any event was sent.
        try {
            MultipartForm form;
            form.files = {{QStringLiteral("image"), image.name, contentTypeFor(image.name), readWhole(image)}};
            const QString path = QStringLiteral("products/analyze");
            const QVariantMap query{{QStringLiteral("async"), QStringLiteral("true")}};
            const FromJson<QJsonValue> asIs;
            const RequestOptions options;
            const ApiResponse<QJsonValue> response = co_await client->post<QJsonValue>(path, form, asIs, options, query);
            // announces nothing: a photo analysis changes no record
            const QJsonObject started = innerObject(response.data);
            const QString jobId = textOr(started, "job_id");
            // A missing, null or empty job_id all end here, while a numeric one such as 42 is
            // accepted as "42".
            if (jobId.isEmpty()) {
                sink->fail(QStringLiteral("analyze: backend did not return job_id (got: ") + describe(started) + u')');
                co_return;
            }
            jobPath = QStringLiteral("products/analyze/jobs/") + ApiClient::segment(jobId);
        } catch (const std::exception &e) {
            sink->fail(messageOf(e));
            co_return;
        }
        AnalysisProgress queued;
        queued.stage = AnalysisStage::queued;
        // Sent before the event stream is opened, so the listener has a stage to show while the
        // connection is made.
        sink->add(queued);
        if (!sink->isOpen())
            co_return;
        const bool ended = co_await consumeSseStream(client, jobPath, sink);
        // Polling is the fallback only: it is skipped once a terminal event was forwarded or the
        // sink has closed.
        if (!ended && sink->isOpen())
            co_await pollJob(client, jobPath, intervalMs, sink);
        sink->close();
    } catch (const std::exception &e) {
        qWarning() << "[ProductRepository] analysis stopped:" << e.what();
        sink->fail(messageOf(e));
    } catch (...) {
        // The caller does not await this task, so every failure has to end in the sink; an
        // exception that escaped would not reach the listener.
        sink->fail(QStringLiteral("Analysis stopped"));
    }
}

} // namespace

// ---- event stream frames ----------------------------------------------------------------------

QStringList SseFrameSplitter::feed(const QByteArray &chunk)
{
    m_buffer += m_decoder.decode(chunk);
    QStringList frames;
    // A blank line ends a frame, and an unfinished rest waits in the buffer. The chunk "data: {"
    // returns nothing; the next, "}\n\ndata", returns "data: {}" and keeps "data".
    for (qsizetype end = m_buffer.indexOf(QStringLiteral("\n\n")); end >= 0; end = m_buffer.indexOf(QStringLiteral("\n\n"))) {
        frames << m_buffer.left(end);
        m_buffer.remove(0, end + 2);
    }
    return frames;
}

std::optional<AnalysisProgress> ProductRepositoryImpl::parseSseFrame(const QString &frame)
{
    QStringList data;
    bool any = false;
    for (QString line : frame.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // In an event stream a line that starts with a colon is a comment and carries no data.
        if (line.startsWith(u':'))
            continue;
        if (line.startsWith(QStringLiteral("data:"))) {
            // 5 is the length of "data:". Leading spaces are dropped, and several data lines are
            // later joined with newlines into one JSON text.
            QString rest = line.mid(5);
            qsizetype i = 0;
            while (i < rest.size() && rest[i].isSpace())
                ++i;
            data << rest.mid(i);
            any = true;
        }
    }
    // A frame without a data line, such as one holding only comments, is no event.
    if (!any)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data.join(u'\n').toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return parseJobState(doc.object());
}

AnalysisProgress ProductRepositoryImpl::parseJobState(const QJsonObject &json)
{
    AnalysisProgress event;
    // A missing or null stage is looked up as "unknown".
    event.stage = analysisStageFromWire(textOf(json.value(QLatin1String("stage"))).value_or(QStringLiteral("unknown")));
    event.message = textOf(json.value(QLatin1String("message")));
    event.error = textOf(json.value(QLatin1String("error")));
    const QJsonValue progress = json.value(QLatin1String("progress"));
    // The bound lies below the largest int, 2147483647, so the cast cannot overflow. 45.9 becomes
    // 45, while the text "45" leaves progress unset.
    if (progress.isDouble() && std::isfinite(progress.toDouble()) && std::fabs(progress.toDouble()) < 2.0e9)
        event.progress = int(std::trunc(progress.toDouble()));
    const QJsonValue result = json.value(QLatin1String("result"));
    // A result is read only at the completed stage. Completed without a result object still passes
    // as completed, just with no result.
    if (event.stage == AnalysisStage::completed && result.isObject()) {
        try {
            event.result = ProductAnalysisResult::fromJson(result.toObject());
        } catch (const std::exception &) {
            // Starts from a fresh event, so the message and progress read above are not carried
            // into the failure.
            AnalysisProgress failed;
            failed.stage = AnalysisStage::failed;
            failed.error = QStringLiteral("Analysis completed but result parsing failed");
            return failed;
        }
    }
    return event;
}

// ---- analysis ---------------------------------------------------------------------------------------

Stream<AnalysisProgress> ProductRepositoryImpl::analyzeProductImageStream(PickedFile image)
{
    // The job holds the client, not the repository: a page may drop its repository first.
    return Stream<AnalysisProgress>([client = m_client, image, interval = m_pollIntervalMs](std::shared_ptr<Sink> sink) {
        // The returned task is dropped on purpose: a QCoro task starts at once and keeps running
        // without its handle.
        runAnalysis(client, image, interval, std::move(sink));
    });
}

} // namespace zv

#include "product_repository_analysis.moc"
