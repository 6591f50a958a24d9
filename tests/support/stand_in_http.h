/*
 * Signs a demo seller and a demo administrator in over real HTTP to a seeded fake service, so that
 * tests built on the fixture can call its routes as either. SetUp installs the routes, starts the
 * service and keeps both tokens. fetch sends one request and waits for the whole answer, api
 * checks the status and unwraps the answer's "data", and signIn goes through api like any other
 * call.
 */
#pragma once

#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

namespace zv::testing {

struct Fetched {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// The seeded stand-in, installed before it listens (as the start command does), read over HTTP.
class StandInHttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin::installRoutes(service);
        ASSERT_TRUE(service.start());
        sellerToken = signIn(QJsonObject{{QStringLiteral("identifier"), QStringLiteral("demo@zv.local")},
                                         {QStringLiteral("password"), QStringLiteral("Demo1234!")},
                                         {QStringLiteral("store_id"), QStringLiteral("65a000000000000000000001")}});
        adminToken = signIn(QJsonObject{{QStringLiteral("identifier"), QStringLiteral("admin@zv.local")},
                                        {QStringLiteral("password"), QStringLiteral("Demo1234!")}});
        // A fatal failure in SetUp keeps the test body from running, so tests may rely on both
        // tokens being there.
        ASSERT_FALSE(sellerToken.isEmpty());
        ASSERT_FALSE(adminToken.isEmpty());
    }

    Fetched fetch(const QUrl &url, const QByteArray &token, const QByteArray &method = "GET", const QByteArray &body = {})
    {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // With an empty token the header is left out altogether, which is how signIn sends its own
        // request.
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
        QNetworkReply *reply = network.sendCustomRequest(request, method, body);
        // A timeout records a failure but does not stop here; the status then reads 0 if no answer
        // began, which api reports as well.
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); })) << url.toString().toStdString();
        Fetched out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                    reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
        reply->deleteLater();
        return out;
    }
    QJsonValue api(const QString &path, const QByteArray &token, const QByteArray &method = "GET",
                   const QJsonObject &body = {})
    {
        const Fetched f = fetch(QUrl(service.baseUrl() + path), token, method,
                                body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact));
        // Integer division keeps the hundreds only: 201 gives 2 and passes, 422 gives 4 and fails.
        EXPECT_EQ(f.status / 100, 2) << path.toStdString() << " " << f.body.left(300).toStdString();
        return QJsonDocument::fromJson(f.body).object().value(QLatin1String("data"));
    }
    QByteArray signIn(const QJsonObject &body)
    {
        return api(QStringLiteral("auth/login"), {}, "POST", body)
            .toObject()
            .value(QLatin1String("access_token"))
            .toString()
            .toUtf8();
    }

    FakeService service;
    QNetworkAccessManager network;
    QByteArray sellerToken;
    QByteArray adminToken;
};

inline QString firstId(const QJsonValue &list)
{
    // api has already taken off one "data", so the rows are either the value itself or a second
    // "data" inside it, as in a paged answer. No rows give an empty string.
    const QJsonArray rows = list.isArray() ? list.toArray() : list.toObject().value(QLatin1String("data")).toArray();
    return rows.isEmpty() ? QString() : rows.first().toObject().value(QLatin1String("_id")).toString();
}

} // namespace zv::testing
