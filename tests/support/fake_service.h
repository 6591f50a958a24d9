#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QWebSocket;

namespace zv::testing {

struct FakePart {
    QString name;
    QString fileName;
    QByteArray contentType;
    QByteArray data;
};

// One request as it arrived. `path` is relative to "/api/v1/" ("auth/login"); a request
// outside that prefix keeps its full path with a leading "/".
struct FakeRequest {
    QString method;
    QString path;
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QJsonValue json;            // the body read as JSON, undefined when it is not JSON
    QList<FakePart> parts;      // the parts of a multipart body

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QString queryValue(const QString &key) const { return query.queryItemValue(key, QUrl::FullyDecoded); }
    QJsonObject jsonObject() const;
};

// One piece of a streamed answer, sent `afterMs` after the piece before it (or after the
// headers), exactly as these bytes: a test chooses where one piece ends and the next begins.
struct FakeChunk {
    int afterMs = 0;
    QByteArray bytes;
};

struct FakeResponse {
    int status = 200;
    QJsonValue json;             // written as the body when set
    QByteArray raw;              // written as the body when json is undefined
    QByteArray contentType = "application/json";
    int delayMs = 0;             // answer later; a long delay stalls the caller
    bool dropConnection = false; // close the connection without an answer
    // A streamed answer: the headers, then `chunks` (chunked transfer), then the end of the
    // body, or a dropped connection when `dropAfterChunks` is set.
    bool streamed = false;
    QList<FakeChunk> chunks;
    bool dropAfterChunks = false;

    static FakeResponse ok(const QJsonValue &data);         // {"success":true,"data":data}
    static FakeResponse body(int status, const QJsonValue &json);
    static FakeResponse failure(int status, const QString &message);
    static FakeResponse stream(const QList<FakeChunk> &chunks, bool dropAfterChunks = false,
                               const QByteArray &contentType = "text/event-stream");
};

using FakeHandler = std::function<FakeResponse(const FakeRequest &)>;

// A scriptable stand-in of the REST service on 127.0.0.1, serving under "/api/v1/", with a
// WebSocket endpoint on the same port. Unscripted requests get 404 with a failure envelope.
// Routes are matched on method and path; a path may use "*" for one segment and end in
// "**" for any rest ("products/*", "files/**"). Later scripts for the same route win.
// The path of the tests' request fence: answered, never logged.
inline constexpr char kFencePath[] = "/__fence";

class FakeService final : public QObject {
    Q_OBJECT
public:
    explicit FakeService(QObject *parent = nullptr);
    ~FakeService() override;

    // Listens on a loopback port (0 picks a free one). Returns false when it cannot.
    bool start(quint16 port = 0);
    quint16 port() const { return m_port; }
    QString origin() const;      // "http://127.0.0.1:<port>"
    QString baseUrl() const;     // "http://127.0.0.1:<port>/api/v1/"

    void on(const QString &method, const QString &path, const FakeResponse &response);
    // One answer per request, in order; the last one repeats.
    void onSequence(const QString &method, const QString &path, const QList<FakeResponse> &responses);
    void onHandler(const QString &method, const QString &path, FakeHandler handler);
    void clearRoutes();
    // Rewrites the JSON body of every scripted answer as it leaves.
    void setAnswerFilter(std::function<QJsonValue(const QJsonValue &)> filter) { m_answerFilter = std::move(filter); }
    // Adds the milliseconds it names to each answer's own delay (a slow service, for walks).
    void setExtraDelay(std::function<int(const FakeRequest &)> delay) { m_extraDelay = std::move(delay); }
    // Asked before the routes: an answer it gives is sent in place of the route's (a refusal).
    void setRequestGate(std::function<std::optional<FakeResponse>(const FakeRequest &)> gate) { m_gate = std::move(gate); }

    // Answers to `method` `path` wait until the test lets each go, in whatever order it
    // chooses: `heldCount()` counts those held since, `releaseHeld(i)` sends the i-th.
    void holdAnswersTo(const QString &method, const QString &path);
    void stopHolding() { m_heldRoute.reset(); }
    int heldCount() const { return int(m_held.size()); }
    void releaseHeld(int index);

    QList<FakeRequest> requests() const { return m_requests; }
    QList<FakeRequest> requestsTo(const QString &method, const QString &path) const;
    int countOf(const QString &method, const QString &path) const { return int(requestsTo(method, path).size()); }
    void clearRequests() { m_requests.clear(); }

    // WebSocket side.
    QStringList socketMessages() const { return m_socketMessages; }
    QList<QUrl> socketUrls() const { return m_socketUrls; }
    int openSocketCount() const;
    void sendToSockets(const QString &text);
    void dropSockets();
    void clearSocketMessages() { m_socketMessages.clear(); }

    static bool pathMatches(const QString &pattern, const QString &path);

Q_SIGNALS:
    void requestReceived(const zv::testing::FakeRequest &request);
    // As the answer leaves (status 0 for a dropped connection), with the time since the request came.
    void requestAnswered(const zv::testing::FakeRequest &request, int status, qint64 elapsedMs);
    void socketMessageReceived(const QString &text);
    void socketConnected();

private:
    class Server;
    struct Route {
        QString method;
        QString path;
        FakeHandler handler;
    };
    FakeResponse answer(const FakeRequest &request);
    bool holds(const FakeRequest &request) const;
    void acceptSockets();

    std::unique_ptr<Server> m_server;
    quint16 m_port = 0;
    QList<Route> m_routes;
    std::function<QJsonValue(const QJsonValue &)> m_answerFilter;
    std::function<int(const FakeRequest &)> m_extraDelay;
    std::function<std::optional<FakeResponse>(const FakeRequest &)> m_gate;
    QList<FakeRequest> m_requests;
    std::optional<std::pair<QString, QString>> m_heldRoute;
    QList<std::function<void()>> m_held; // emptied as each is sent
    QStringList m_socketMessages;
    QList<QUrl> m_socketUrls;
    QList<QWebSocket *> m_sockets;
};

FakeRequest parseRequest(const QString &method, const QUrl &url,
                         const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body);
QList<FakePart> parseMultipart(const QByteArray &contentType, const QByteArray &body);

} // namespace zv::testing
