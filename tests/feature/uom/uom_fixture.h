/*
 * Gives unit tests a real repository and API client talking to a local fake service, with
 * preferences in a temporary folder and secure storage in memory. The service must be running
 * before its address is copied into the settings the client is built from. Preferences and secure
 * storage are process-wide, so tear-down takes them away again after the repository.
 */
#pragma once

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/uom/data/repositories/uom_repository_impl.h"
#include "support/fake_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace zv::testing {

inline QJsonObject unitJson(const QString &id, const QString &name, const QString &code, const QString &symbol,
                            bool global = false, int productCount = 0)
{
    return QJsonObject{{QStringLiteral("_id"), id},           {QStringLiteral("name"), name},
                       {QStringLiteral("code"), code},        {QStringLiteral("symbol"), symbol},
                       {QStringLiteral("is_global"), global}, {QStringLiteral("product_count"), productCount}};
}

class UomServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        repo = std::make_shared<UomRepositoryImpl>(std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings));
    }
    void TearDown() override
    {
        // Drops this fixture's hold on the repository first, while the shared stores are still
        // set. Clearing them keeps values from leaking into the next test.
        repo.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    QTemporaryDir dir;
    FakeService service;
    std::shared_ptr<UomRepositoryImpl> repo;
};

} // namespace zv::testing
