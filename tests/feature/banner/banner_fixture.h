/*
 * Builds the real API client and banner repository on top of a scripted local service. The service
 * starts first because its address goes into the client's settings. Preferences and secure storage
 * are shared by the whole process, so they are replaced for each test and cleared after it.
 */
#pragma once

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/banner/data/repositories/banner_repository_impl.h"
#include "support/fake_service.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace zv::testing {

// Pictures point at a closed loopback port: the tests reach nothing outside this machine.
inline QJsonObject bannerJson(const QString &id, const QString &title = QStringLiteral("Khmer New Year · ចូលឆ្នាំខ្មែរ"))
{
    // No platform is set, so a test that needs one inserts it. The id also names the picture: "b1"
    // gives banners/b1.png.
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("image_url"), QString(QStringLiteral("http://127.0.0.1:9/banners/") + id + QStringLiteral(".png"))},
                       {QStringLiteral("link_type"), QStringLiteral("url")},
                       {QStringLiteral("placement"), QStringLiteral("homepage_hero")}};
}

// A banner repository over a real client talking to a scripted service, and a folder for
// the files a form uploads.
class BannerServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here ends SetUp and keeps the test body from running; TearDown is still
        // called.
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        auth = std::make_shared<AuthService>();
        client = std::make_shared<ApiClient>(auth, settings);
        repo = std::make_shared<BannerRepositoryImpl>(client);
    }
    void TearDown() override
    {
        // Released in the reverse of the order they were built: the repository uses the client.
        repo.reset();
        client.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        // The file lands in the temporary folder and is removed with it; an existing file of that
        // name is overwritten.
        const QString path = dir.path() + u'/' + name;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }

    // Declared first and so destroyed last, after the objects that may use files in it.
    QTemporaryDir dir;
    FakeService service;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<BannerRepositoryImpl> repo;
};

} // namespace zv::testing
