/*
 * Gives coin tests a real repository and HTTP client that talk to a local fake service, with
 * preferences in a temporary folder and secure storage in memory.
 */
#pragma once

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/coin/data/repositories/coin_repository_impl.h"
#include "support/fake_service.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace zv::testing {

class CoinServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The service must be running first, because `baseUrl()` is read from it below.
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        // The callback reads `deviceId` at each call, so a test can change or clear it after
        // SetUp.
        repo = std::make_shared<CoinRepositoryImpl>(std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings),
                                                    [this] { return deviceId; });
    }
    void TearDown() override
    {
        // The repository goes before the shared stores its client may use.
        repo.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    QTemporaryDir dir;
    FakeService service;
    QString deviceId = QStringLiteral("0b7c2f4e-9a51-4d3e-8f6a-2c1d5e7b9a30");
    std::shared_ptr<CoinRepositoryImpl> repo;
};

} // namespace zv::testing
