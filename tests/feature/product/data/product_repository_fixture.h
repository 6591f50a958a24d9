/*
 * Provides the base fixture and JSON helpers for product data tests. SetUp starts a fake HTTP
 * service, installs fresh shared stores, then builds a real client pointed at that service and a
 * repository over the client. A test calls the repository and inspects what arrived through the
 * service's recorded requests. TearDown lets go of these in the opposite direction, so a derived
 * fixture that overrides SetUp has to call this one first.
 */
#pragma once

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/product/data/repositories/product_repository_impl.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace zv::testing {

// Malformed text gives an empty object and no error, because fromJson then returns a null
// document.
inline QJsonObject obj(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The keys of a JSON object text in the order they were written.
inline QStringList keysInOrder(const QByteArray &raw)
{
    // QJsonObject hands its keys back sorted, so the written order is recovered from positions in
    // the raw text. For {"b":1,"a":2} keys() gives a, b; they are found at 7 and 1, so the result
    // is b, a. The colon must follow the name directly, and the first match counts, even one in a
    // nested object.
    QStringList keys = QJsonDocument::fromJson(raw).object().keys();
    std::sort(keys.begin(), keys.end(), [&](const QString &a, const QString &b) {
        return raw.indexOf(QByteArray('"' + a.toUtf8() + "\":")) < raw.indexOf(QByteArray('"' + b.toUtf8() + "\":"));
    });
    return keys;
}

// The smallest product answer the model reads.
inline QJsonObject productJson(const QString &id = QStringLiteral("65f1c0ffee00000000000001"))
{
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("name"), QStringLiteral("កាហ្វេទឹកដោះគោ Iced Latte")},
                       {QStringLiteral("slug"), QStringLiteral("iced-latte")},
                       {QStringLiteral("sku"), QStringLiteral("CF-001")},
                       {QStringLiteral("status"), QStringLiteral("active")},
                       {QStringLiteral("selling_price"), 2.5},
                       {QStringLiteral("store_id"), QStringLiteral("store-1")}};
}

// The real client against the fake service, with the repository over it.
class ProductRepositoryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        AppSettings settings;
        // The address is read after start(), once the service is listening.
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        client = std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings);
        repo = std::make_shared<ProductRepositoryImpl>(client, pollIntervalMs());
    }
    void TearDown() override
    {
        repo.reset();
        client.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    // Called from SetUp and not from a constructor, so an override in a derived fixture takes
    // effect.
    virtual int pollIntervalMs() const { return 5; }

    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = dir.path() + u'/' + name;
        QFile f(path);
        // EXPECT is used because ASSERT needs a function that returns void. The file is flushed
        // and closed when f leaves scope, before the caller uses the path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Needs at least one recorded request, since last() on an empty list is not allowed.
    FakeRequest last() const { return service.requests().last(); }

    QTemporaryDir dir;
    FakeService service;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<ProductRepositoryImpl> repo;
};

} // namespace zv::testing
