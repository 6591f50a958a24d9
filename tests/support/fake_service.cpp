/*
 * Runs an HTTP and WebSocket server on loopback whose answers come from a list of scripted routes.
 * Each HTTP request is parsed into a plain record, logged, offered to the gate and then to the
 * routes; the answer is then dropped, streamed, held, delayed or sent at once. Whatever waits on a
 * timer or in the held list keeps its own copy of request and answer, and checks that the socket
 * still exists before writing. WebSocket upgrades skip all this and end up in a list of open
 * sockets that tests can write to or drop. Routes may be scripted before or after start(), but the
 * URLs need the port it obtains.
 */
#include "support/fake_service.h"

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>

namespace zv::testing {

namespace {
const QString kPrefix = QStringLiteral("/api/v1/");

// Routes and holds are compared with these upper-case names, which is why the methods taking a
// method name convert it with toUpper().
QString methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    default: return QStringLiteral("OTHER");
    }
}
} // namespace

QJsonObject FakeRequest::jsonObject() const
{
    return json.toObject();
}

FakeResponse FakeResponse::ok(const QJsonValue &data)
{
    FakeResponse r;
    r.json = QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), data}};
    return r;
}

FakeResponse FakeResponse::body(int status, const QJsonValue &json)
{
    FakeResponse r;
    r.status = status;
    r.json = json;
    return r;
}

FakeResponse FakeResponse::failure(int status, const QString &message)
{
    return body(status, QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("message"), message}});
}

FakeResponse FakeResponse::stream(const QList<FakeChunk> &chunks, bool dropAfterChunks, const QByteArray &contentType)
{
    FakeResponse r;
    r.streamed = true;
    r.chunks = chunks;
    r.dropAfterChunks = dropAfterChunks;
    r.contentType = contentType;
    return r;
}

namespace {

// Writes a streamed answer straight to the socket: headers, each chunk at its moment, then
// the closing chunk or an abort. The connection closes after it, so nothing follows.
void sendStream(QObject *context, QPointer<QTcpSocket> socket, const FakeResponse &response, qsizetype index)
{
    // The client may have gone while a timer was waiting for this piece.
    if (!socket)
        return;
    // Past the last piece: the zero-length chunk tells the client that the body is complete, while
    // an abort leaves it without that end.
    if (index >= response.chunks.size()) {
        if (response.dropAfterChunks) {
            socket->abort();
        } else {
            socket->write("0\r\n\r\n");
            socket->disconnectFromHost();
        }
        return;
    }
    const FakeChunk &chunk = response.chunks[index];
    // Copies the whole response, since the caller's reference may be gone by the time a timer runs
    // this.
    auto write = [context, socket, response, index] {
        if (!socket)
            return;
        const QByteArray &bytes = response.chunks[index].bytes;
        // The size goes out in hexadecimal, so 26 bytes are announced as "1a". An empty piece
        // writes nothing, because a chunk of size 0 would end the body; it can still serve as a
        // pause.
        if (!bytes.isEmpty())
            socket->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
        // Pushes this piece out now, so that it does not wait in the buffer and leave together
        // with the next one.
        socket->flush();
        sendStream(context, socket, response, index + 1);
    };
    // Pieces without a delay go out within the same call, one nested in the other; only a delay
    // returns to the event loop.
    if (chunk.afterMs > 0)
        QTimer::singleShot(chunk.afterMs, context, write);
    else
        write();
}

void startStream(QObject *context, QTcpSocket *socket, const FakeResponse &response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Streamed\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    head += "Cache-Control: no-cache\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    socket->write(head);
    socket->flush();
    sendStream(context, QPointer<QTcpSocket>(socket), response, 0);
}

} // namespace

// Cuts the body at each delimiter and reads the text between two of them as one part. Without a
// boundary in the content type the result is empty, and a last part with no delimiter after it is
// left out.
QList<FakePart> parseMultipart(const QByteArray &contentType, const QByteArray &body)
{
    QList<FakePart> parts;
    const QRegularExpression re(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const auto m = re.match(QString::fromLatin1(contentType));
    if (!m.hasMatch())
        return parts;
    const QByteArray delimiter = "--" + m.captured(1).toLatin1();
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        qsizetype start = pos + delimiter.size();
        // Two dashes right after the delimiter mark the end of the whole body.
        if (body.mid(start, 2) == "--")
            break;
        start += 2; // CRLF after the delimiter
        const qsizetype next = body.indexOf(delimiter, start);
        if (next < 0)
            break;
        QByteArray chunk = body.mid(start, next - start);
        // The line break before a delimiter belongs to the delimiter, not to the part's data.
        if (chunk.endsWith("\r\n"))
            chunk.chop(2);
        const qsizetype split = chunk.indexOf("\r\n\r\n");
        FakePart part;
        const QByteArray head = split >= 0 ? chunk.left(split) : QByteArray();
        // The 4 skips the blank line between headers and data. A part without one has no headers
        // and is taken as data entirely.
        part.data = split >= 0 ? chunk.mid(split + 4) : chunk;
        for (const QByteArray &line : head.split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-type:"))
                part.contentType = l.mid(13).trimmed();
            if (l.toLower().startsWith("content-disposition:")) {
                const QString d = QString::fromUtf8(l);
                // The \b keeps this from matching inside filename="...", where "name" follows a
                // letter.
                const auto name = QRegularExpression(QStringLiteral("\\bname=\"([^\"]*)\"")).match(d);
                const auto file = QRegularExpression(QStringLiteral("filename=\"([^\"]*)\"")).match(d);
                if (name.hasMatch())
                    part.name = name.captured(1);
                if (file.hasMatch())
                    part.fileName = file.captured(1);
            }
        }
        parts.append(part);
        pos = next;
    }
    return parts;
}

FakeRequest parseRequest(const QString &method, const QUrl &url,
                         const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body)
{
    FakeRequest r;
    r.method = method;
    const QString path = url.path(QUrl::FullyEncoded);
    // "/api/v1/auth/login" becomes "auth/login", the form in which routes are written.
    r.path = path.startsWith(kPrefix) ? path.mid(kPrefix.size()) : path;
    r.query = QUrlQuery(url);
    // Lower-case keys make header() independent of case; when a name comes twice, the later value
    // stays.
    for (const auto &[name, value] : headers)
        r.headers.insert(name.toLower(), value);
    r.body = body;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError && !body.isEmpty())
        r.json = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    else
        r.json = QJsonValue(QJsonValue::Undefined);
    const QByteArray type = r.header("content-type");
    if (type.toLower().startsWith("multipart/"))
        r.parts = parseMultipart(type, body);
    return r;
}

// Turns each HTTP request into a FakeRequest, asks the owner for the answer and carries out how
// and when it is sent. As a nested class it can reach the owner's private answer(), holds() and
// m_held.
class FakeService::Server final : public QAbstractHttpServer {
public:
    explicit Server(FakeService *owner) : m_owner(owner) {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        // An upgrade request is claimed without writing anything; the server then hands
        // the untouched socket to its WebSocket side.
        if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
            return true;
        // The lambdas below copy this clock with its starting point, so the reported time includes
        // any delay or hold.
        QElapsedTimer clock;
        clock.start();
        FakeRequest r = parseRequest(methodName(request.method()), request.url(), request.headers(), request.body());
        const FakeResponse response = m_owner->answer(r);
        // Checked first, so a dropped connection ignores streaming, holding and delays.
        if (response.dropConnection) {
            socket->abort();
            Q_EMIT m_owner->requestAnswered(r, 0, clock.elapsed());
            return true;
        }
        // Streams branch off before the hold check, so holdAnswersTo() has no effect on them;
        // their delay comes before the headers.
        if (response.streamed) {
            auto begin = [owner = m_owner, socket = QPointer<QTcpSocket>(socket), response, r, clock] {
                if (!socket)
                    return;
                startStream(owner, socket, response);
                Q_EMIT owner->requestAnswered(r, response.status, clock.elapsed());
            };
            // With the service as the timer's context, an answer still waiting is cancelled when
            // the service goes.
            if (response.delayMs > 0)
                QTimer::singleShot(response.delayMs, m_owner, begin);
            else
                begin();
            return true;
        }
        // The responder can only be moved, but a std::function in m_held needs a lambda that can
        // be copied, hence the shared pointer.
        auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
        auto send = [owner = m_owner, responder, response, socket = QPointer<QTcpSocket>(socket), r, clock]() {
            if (!socket)
                return;
            // Emits when the lambda ends, so listeners hear of the answer after it was written.
            const auto answered = qScopeGuard([&] { Q_EMIT owner->requestAnswered(r, response.status, clock.elapsed()); });
            QByteArray bytes = response.raw;
            if (!response.json.isUndefined()) {
                bytes = response.json.isArray() ? QJsonDocument(response.json.toArray()).toJson(QJsonDocument::Compact)
                                                : QJsonDocument(response.json.toObject()).toJson(QJsonDocument::Compact);
            }
            responder->write(bytes, response.contentType,
                             static_cast<QHttpServerResponder::StatusCode>(response.status));
        };
        // Holding comes before the delay: a held answer ignores delayMs and goes out as soon as it
        // is released.
        if (m_owner->holds(r))
            m_owner->m_held.append(send);
        else if (response.delayMs > 0)
            QTimer::singleShot(response.delayMs, m_owner, send);
        else
            send();
        return true;
    }
    // Stays empty because handleRequest() claims every request by returning true.
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    FakeService *m_owner;
};

FakeService::FakeService(QObject *parent) : QObject(parent), m_server(std::make_unique<Server>(this))
{
    connect(m_server.get(), &QAbstractHttpServer::newWebSocketConnection, this, &FakeService::acceptSockets);
}

FakeService::~FakeService()
{
    // Deleting a socket can emit disconnected, whose slot would take it out of m_sockets while
    // qDeleteAll walks that list.
    for (QWebSocket *s : std::as_const(m_sockets))
        s->disconnect(this);
    qDeleteAll(m_sockets);
}

bool FakeService::start(quint16 port)
{
    m_port = m_server->listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

QString FakeService::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString FakeService::baseUrl() const
{
    return origin() + kPrefix;
}

bool FakeService::pathMatches(const QString &pattern, const QString &path)
{
    const QStringList want = pattern.split(u'/');
    const QStringList got = path.split(u'/');
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i] == u"**")
            return i < got.size();
        if (i >= got.size())
            return false;
        if (want[i] != u"*" && want[i] != got[i])
            return false;
    }
    return want.size() == got.size();
}

void FakeService::on(const QString &method, const QString &path, const FakeResponse &response)
{
    onHandler(method, path, [response](const FakeRequest &) { return response; });
}

void FakeService::onSequence(const QString &method, const QString &path, const QList<FakeResponse> &responses)
{
    // Shared, so that copies of the handler go on counting together.
    auto index = std::make_shared<qsizetype>(0);
    onHandler(method, path, [responses, index](const FakeRequest &) {
        // Two responses give the indexes 0, 1, 1 and so on. An empty list gives -1, for which
        // value() returns a default response.
        const qsizetype i = std::min(*index, responses.size() - 1);
        ++*index;
        return responses.value(i);
    });
}

void FakeService::onHandler(const QString &method, const QString &path, FakeHandler handler)
{
    // The newest route comes first and the search stops at the first match, so script a broad
    // pattern before the exceptions to it.
    m_routes.prepend(Route{method.toUpper(), path, std::move(handler)});
}

void FakeService::clearRoutes()
{
    m_routes.clear();
}

FakeResponse FakeService::answer(const FakeRequest &request)
{
    // The tests' own fence (request_fence.h) is no request of the console's.
    if (request.path == QLatin1String(kFencePath) || request.path == QLatin1String(kFencePath + 1))
        return FakeResponse{};
    // Logged before the gate and the routes, so refused and unmatched requests are counted too.
    m_requests.append(request);
    Q_EMIT requestReceived(request);
    // A refusal goes out as the gate made it, without the answer filter or the extra delay.
    if (m_gate) {
        if (std::optional<FakeResponse> refused = m_gate(request))
            return *refused;
    }
    for (const Route &route : std::as_const(m_routes)) {
        if (route.method == request.method && pathMatches(route.path, request.path)) {
            FakeResponse response = route.handler(request);
            if (m_answerFilter && !response.json.isUndefined())
                response.json = m_answerFilter(response.json);
            // Adds to the route's own delay, with negative values counting as zero: 50 with an
            // extra 200 gives 250, with -20 it stays 50.
            if (m_extraDelay)
                response.delayMs += std::max(0, m_extraDelay(request));
            return response;
        }
    }
    // Reached only when no route matched, so a scripted "health" takes precedence.
    if (request.method == u"GET" && request.path == u"health")
        return FakeResponse::ok(QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}});
    return FakeResponse::failure(404, QStringLiteral("Not found"));
}

// One route is held at a time. A new call replaces it and discards answers still held, so the
// indexes start again from 0.
void FakeService::holdAnswersTo(const QString &method, const QString &path)
{
    m_heldRoute = std::make_pair(method.toUpper(), path);
    m_held.clear();
}

bool FakeService::holds(const FakeRequest &request) const
{
    return m_heldRoute && m_heldRoute->first == request.method && pathMatches(m_heldRoute->second, request.path);
}

// The slot is emptied but not removed: later indexes keep their meaning, heldCount() does not
// fall, and a second release of the same index does nothing. The index must be below heldCount().
// It also works after stopHolding(), which only lets new answers through.
void FakeService::releaseHeld(int index)
{
    if (const std::function<void()> send = std::exchange(m_held[index], {}))
        send();
}

// The path may be a pattern as in a route, and the result keeps the order of arrival.
QList<FakeRequest> FakeService::requestsTo(const QString &method, const QString &path) const
{
    QList<FakeRequest> out;
    for (const FakeRequest &r : m_requests)
        if (r.method == method.toUpper() && pathMatches(path, r.path))
            out.append(r);
    return out;
}

void FakeService::acceptSockets()
{
    while (m_server->hasPendingWebSocketConnections()) {
        // release() hands ownership over to this service: the socket is deleted by the
        // disconnected slot below or by the destructor.
        QWebSocket *socket = m_server->nextPendingWebSocketConnection().release();
        m_sockets.append(socket);
        m_socketUrls.append(socket->requestUrl());
        connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
            m_socketMessages.append(text);
            Q_EMIT socketMessageReceived(text);
        });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            m_sockets.removeAll(socket);
            // Deletion has to wait, because the socket is still emitting the signal that led here.
            socket->deleteLater();
        });
        // Comes after the socket is listed and connected, so a listener can already count it or
        // send to it.
        Q_EMIT socketConnected();
    }
}

int FakeService::openSocketCount() const
{
    return int(m_sockets.size());
}

void FakeService::sendToSockets(const QString &text)
{
    for (QWebSocket *s : std::as_const(m_sockets))
        s->sendTextMessage(text);
}

void FakeService::dropSockets()
{
    // Walks a copy, since abort() can emit disconnected and so remove the socket from m_sockets
    // during the loop.
    const auto sockets = m_sockets;
    for (QWebSocket *s : sockets)
        s->abort();
}

} // namespace zv::testing
