/*
 * Posts two real requests to a fake service and checks the log lines built from its
 * requestAnswered signal, one for a success and one for a refusal. The lines are collected by a
 * slot connected before the first post, and the checks start once both have come.
 */
#include "request_log.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

namespace zv::testing {
namespace {

// The stand-in's log gets one line for every request that reaches it, as the answer leaves.
TEST(StandInRequestLog, EveryAnsweredRequestIsOneMaskedLine)
{
    FakeService service;
    ASSERT_TRUE(service.start());
    service.on(QStringLiteral("POST"), QStringLiteral("auth/login"), FakeResponse::ok(QJsonObject{}));
    service.on(QStringLiteral("POST"), QStringLiteral("notes"), FakeResponse::failure(422, QStringLiteral("too long")));
    QStringList lines;
    // The time is fixed so that the start of a line can be compared exactly. The elapsed
    // milliseconds differ from run to run, so the checks below step around them.
    QObject::connect(&service, &FakeService::requestAnswered, &service,
                     [&](const FakeRequest &request, int status, qint64 elapsedMs) {
                         lines.append(standin::requestLogLine(request, status, elapsedMs,
                                                              QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7, 120))));
                     });
    QNetworkAccessManager network;
    auto post = [&](const QString &path, const QByteArray &body, const QByteArray &token) {
        QNetworkRequest request(QUrl(service.baseUrl() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
        QNetworkReply *reply = network.post(request, body);
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        reply->deleteLater();
    };
    post(QStringLiteral("auth/login?device=till-1"),
         QJsonDocument(QJsonObject{{QStringLiteral("email"), QStringLiteral("demo@zv.local")},
                                   {QStringLiteral("password"), QStringLiteral("Demo1234!")}})
             .toJson(QJsonDocument::Compact),
         {});
    // The text alone is longer than the 2048 bytes the log keeps. QJsonObject writes its keys
    // sorted, so "echo" comes before "text" and the token falls in the part that is kept, where
    // only the mask can remove it.
    post(QStringLiteral("notes"),
         QJsonDocument(QJsonObject{{QStringLiteral("text"), QString(3000, u'x')},
                                   {QStringLiteral("echo"), QStringLiteral("session-token-7788")}})
             .toJson(QJsonDocument::Compact),
         "session-token-7788");
    // A finished reply does not show by itself that the slot has run, so the lines get their own
    // wait. The assertion also guards the two index reads below.
    ASSERT_TRUE(waitUntil([&] { return lines.size() == 2; })) << lines.join(u'\n').toStdString();

    const QString login = lines[0];
    EXPECT_TRUE(login.startsWith(QStringLiteral("09:05:07.120 POST /api/v1/auth/login?device=till-1 200 ")))
        << login.toStdString();
    EXPECT_TRUE(login.contains(QStringLiteral(" ms {")));
    EXPECT_TRUE(login.contains(QStringLiteral("demo@zv.local")));
    EXPECT_FALSE(login.contains(QStringLiteral("Demo1234!"))) << "the password is blanked";

    const QString note = lines[1];
    EXPECT_TRUE(note.contains(QStringLiteral(" POST /api/v1/notes 422 ")));
    EXPECT_FALSE(note.contains(QStringLiteral("session-token-7788"))) << "the bearer token is blanked wherever it is";
    // The margin over 2048 leaves room for the time, method, path, status and duration in front of
    // the body.
    EXPECT_LT(note.size(), 2300) << "the body is cut at 2 KB";
    EXPECT_TRUE(note.endsWith(QStringLiteral("…")));
}

} // namespace
} // namespace zv::testing
