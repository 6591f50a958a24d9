#pragma once

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/brand/data/repositories/brand_repository_impl.h"
#include "support/fake_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace zv::testing {

inline QJsonObject brandJson(const QString &id, const QString &name = QStringLiteral("Mekong Mills"),
                             const QString &status = QStringLiteral("active"))
{
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("store_id"), QStringLiteral("s1")},
                       {QStringLiteral("verification_status"), QStringLiteral("verified")},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("created_at"), QStringLiteral("2026-01-02T03:04:05Z")}};
}

// A page of `count` brands from `first`, with the paging total.
inline QJsonObject brandPageAnswer(int first, int count, int total)
{
    QJsonArray data;
    for (int i = first; i < first + count; ++i)
        data.append(brandJson(QStringLiteral("b%1").arg(i), QStringLiteral("Brand %1").arg(i)));
    return QJsonObject{{QStringLiteral("success"), true},
                       {QStringLiteral("data"), data},
                       {QStringLiteral("meta"), QJsonObject{{QStringLiteral("total"), total}}}};
}

// A brand repository over a real client talking to a scripted service.
class BrandServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        client = std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings);
        repo = std::make_shared<BrandRepositoryImpl>(client);
    }
    void TearDown() override
    {
        repo.reset();
        client.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    QTemporaryDir dir;
    FakeService service;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<BrandRepositoryImpl> repo;
};

} // namespace zv::testing
