/*
 * Exercises the scripted HTTP and WebSocket fake and the printer sink through Qt's own network
 * clients, so requests and answers cross real local sockets. The HTTP tests script a route first,
 * send a request through the fixture's access manager, let `run` wait for the finish, then compare
 * the reply with the script and with what the service recorded. The WebSocket and printer tests
 * register their signal handlers before connecting and wait for a condition after each step,
 * because the network work is asynchronous. A wait that later lines depend on is an ASSERT, which
 * ends the test there.
 */
#include "support/fake_service.h"
#include "support/printer_sink.h"
#include "support/wait.h"

#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>

#include <gtest/gtest.h>

namespace zv::testing {
namespace {

// Outcome of a finished request, copied out so that it stays usable after the QNetworkReply is
// gone.
struct Reply {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// Takes over `reply` and schedules its deletion, so callers must not use the pointer afterwards. A
// timeout is recorded as a failure but does not stop the test. Without an HTTP response the status
// attribute is invalid and becomes 0. `body` holds only what nobody has read yet.
Reply run(QNetworkReply *reply)
{
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    Reply r{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), reply->error()};
    reply->deleteLater();
    return r;
}

class FakeServiceTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs against a service that
    // did not start.
    void SetUp() override { ASSERT_TRUE(service.start()); }
    QNetworkRequest request(const QString &path) const
    {
        // The path is appended as it is, with no separator added, so callers pass it without a
        // leading slash.
        return QNetworkRequest(QUrl(service.baseUrl() + path));
    }
    // Declared before `nam` so that it is destroyed after it: the service outlives the client's
    // connections. gtest builds a new fixture for each test, so recorded requests start empty.
    FakeService service;
    QNetworkAccessManager nam;
};

TEST_F(FakeServiceTest, RecordsMethodPathQueryHeadersAndJsonBodyOfEachRequest)
{
    service.on(QStringLiteral("POST"), QStringLiteral("auth/login"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("token"), QStringLiteral("t")}}));
    // The space travels as %20, so the later check for "s 1" shows that queryValue decodes, while
    // the recorded path must come without the query.
    QNetworkRequest req = request(QStringLiteral("auth/login?store=s%201&x=2"));
    req.setRawHeader("Authorization", "Bearer abc");
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    const Reply reply = run(nam.post(req, QByteArray(R"({"identifier":"dara"})")));

    EXPECT_EQ(reply.status, 200);
    // The scripted object is expected under a "data" key, the envelope that FakeResponse::ok puts
    // around its payload.
    EXPECT_EQ(QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("data"))[QStringLiteral("token")].toString(),
              QStringLiteral("t"));
    ASSERT_EQ(service.requests().size(), 1);
    const FakeRequest got = service.requests().first();
    EXPECT_EQ(got.method, QStringLiteral("POST"));
    EXPECT_EQ(got.path, QStringLiteral("auth/login"));
    EXPECT_EQ(got.queryValue(QStringLiteral("store")), QStringLiteral("s 1"));
    // Set as "Authorization" but looked up in lower case.
    EXPECT_EQ(got.header("authorization"), QByteArray("Bearer abc"));
    EXPECT_EQ(got.jsonObject().value(QStringLiteral("identifier")).toString(), QStringLiteral("dara"));
}

TEST_F(FakeServiceTest, UnscriptedRoutesAreNotFoundAndWildcardsAndSequencesAnswerInOrder)
{
    // The two answers are used in order and the last one stays: three matching requests get 401,
    // 200, 200.
    service.onSequence(QStringLiteral("GET"), QStringLiteral("products/*"),
                       {FakeResponse::failure(401, QStringLiteral("Token expired")), FakeResponse::ok(1)});
    EXPECT_EQ(run(nam.get(request(QStringLiteral("nothing/here")))).status, 404);
    EXPECT_EQ(run(nam.get(request(QStringLiteral("products/abc")))).status, 401);
    EXPECT_EQ(run(nam.get(request(QStringLiteral("products/abc")))).status, 200);
    EXPECT_EQ(run(nam.get(request(QStringLiteral("products/abc")))).status, 200);
    // The wildcard stands for one path segment, so the extra "/variants" is not matched. It is not
    // counted either, which leaves 3 below.
    EXPECT_EQ(run(nam.get(request(QStringLiteral("products/abc/variants")))).status, 404);
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("products/*")), 3);
}

TEST_F(FakeServiceTest, MultipartBodiesAreSplitIntoNamedParts)
{
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart field;
    field.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"folder\""));
    field.setBody("products");
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"file\"; filename=\"a.png\""));
    file.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("image/png"));
    // The 24 visible and escaped bytes plus the literal's terminating zero make 25. The explicit
    // length keeps that zero, and the line breaks and leading dashes inside the data must not be
    // taken for the end of the part.
    file.setBody(QByteArray("\x89PNG\r\n\x1a\n--not-a-boundary", 25));
    multi->append(field);
    multi->append(file);
    QNetworkReply *reply = nam.post(request(QStringLiteral("upload/single")), multi);
    // The multipart must live until the upload is done; as a child of the reply it is deleted
    // together with it.
    multi->setParent(reply);
    // The route is not scripted and the result is ignored, as the request is recorded whatever the
    // answer is.
    run(reply);

    const auto parts = service.requests().first().parts;
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].name, QStringLiteral("folder"));
    EXPECT_EQ(parts[0].data, QByteArray("products"));
    EXPECT_EQ(parts[1].fileName, QStringLiteral("a.png"));
    EXPECT_EQ(parts[1].contentType, QByteArray("image/png"));
    EXPECT_EQ(parts[1].data.size(), 25);
}

TEST_F(FakeServiceTest, DelayedAnswersArriveLaterAndDroppedConnectionsFail)
{
    FakeResponse slow = FakeResponse::ok(true);
    slow.delayMs = 150;
    service.on(QStringLiteral("GET"), QStringLiteral("slow"), slow);
    FakeResponse drop;
    drop.dropConnection = true;
    service.on(QStringLiteral("GET"), QStringLiteral("drop"), drop);

    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(run(nam.get(request(QStringLiteral("slow")))).status, 200);
    // 10 ms below the scripted 150, which leaves room for a timer that fires slightly early.
    EXPECT_GE(timer.elapsed(), 140);
    EXPECT_NE(run(nam.get(request(QStringLiteral("drop")))).error, QNetworkReply::NoError);
}

TEST_F(FakeServiceTest, StreamedAnswersArriveChunkByChunkThenEndOrDrop)
{
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "dropped" : "ended");
        // The second pass scripts the same route again and relies on the new answer replacing the
        // old one. The second event is cut inside its first word ("da", then "ta: b"), 50 ms
        // apart.
        service.on(QStringLiteral("GET"), QStringLiteral("events"),
                   FakeResponse::stream({{0, "data: a\n\n"}, {50, "da"}, {50, "ta: b\n\n"}}, drop));
        QNetworkReply *reply = nam.get(request(QStringLiteral("events")));
        QList<QByteArray> pieces;
        // Drains the reply as data comes in, so the text is checked by joining `pieces` and not
        // through `r.body`.
        QObject::connect(reply, &QNetworkReply::readyRead, [&] { pieces << reply->readAll(); });
        const Reply r = run(reply);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(pieces.join(), QByteArray("data: a\n\ndata: b\n\n"));
        // A drop after the last chunk still leaves status 200 and the whole text; only the error
        // tells the two endings apart.
        EXPECT_EQ(r.error == QNetworkReply::NoError, !drop);
    }
}

TEST_F(FakeServiceTest, WebSocketMessagesAreRecordedPushedAndTheConnectionCanBeDropped)
{
    QWebSocket client;
    QStringList received;
    bool disconnected = false;
    QObject::connect(&client, &QWebSocket::textMessageReceived, [&](const QString &m) { received << m; });
    QObject::connect(&client, &QWebSocket::disconnected, [&] { disconnected = true; });
    client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws/notifications?userId=u1").arg(service.port())));
    // Both ends must be ready: the client can report its connection at another moment than the
    // service counts the socket, and a push needs the latter.
    ASSERT_TRUE(waitUntil([&] { return service.openSocketCount() == 1 && client.state() == QAbstractSocket::ConnectedState; }));
    EXPECT_EQ(QUrlQuery(service.socketUrls().first()).queryItemValue(QStringLiteral("userId")), QStringLiteral("u1"));

    client.sendTextMessage(QStringLiteral(R"({"type":"join"})"));
    ASSERT_TRUE(waitUntil([&] { return service.socketMessages().size() == 1; }));
    EXPECT_EQ(service.socketMessages().first(), QStringLiteral(R"({"type":"join"})"));

    service.sendToSockets(QStringLiteral("hello"));
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received.first(), QStringLiteral("hello"));

    service.dropSockets();
    EXPECT_TRUE(waitUntil([&] { return disconnected; }));
}

TEST(PrinterSink, CapturesTheBytesOfEachConnectionAndCanDropAfterNBytes)
{
    PrinterSink sink;
    ASSERT_TRUE(sink.start());
    const QByteArray job("\x1b@hello\x1dV\x42\x00", 10);
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, sink.port());
        ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        socket.write(job);
        // Waits for the bytes to arrive before the socket is closed and destroyed at the end of
        // the block.
        ASSERT_TRUE(waitUntil([&] { return sink.allBytes().size() == job.size(); }));
        socket.disconnectFromHost();
    }
    EXPECT_EQ(sink.jobs(), QList<QByteArray>{job});

    sink.setMode(PrinterSink::Mode::DropAfterBytes, 4);
    QTcpSocket socket;
    bool closed = false;
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] { closed = true; });
    socket.connectToHost(QHostAddress::LocalHost, sink.port());
    ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    socket.write(job);
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    // The second connection is job 1, cut after four bytes: the escape byte, "@", "h" and "e".
    EXPECT_EQ(sink.jobs().at(1), job.left(4));
}

TEST(PrinterSink, TheRefusingPortRefusesConnections)
{
    QTcpSocket socket;
    bool failed = false;
    QObject::connect(&socket, &QTcpSocket::errorOccurred, [&](QAbstractSocket::SocketError e) {
        // Another kind of error leaves the flag false, so the wait runs out and the test fails.
        failed = e == QAbstractSocket::ConnectionRefusedError;
    });
    socket.connectToHost(QHostAddress::LocalHost, PrinterSink::refusingPort());
    EXPECT_TRUE(waitUntil([&] { return failed; }));
}

} // namespace
} // namespace zv::testing
