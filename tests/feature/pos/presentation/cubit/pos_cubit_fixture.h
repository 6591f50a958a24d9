/*
 * Gives tests a repository whose requests travel through a real ApiClient to a local fake service.
 * SetUp starts the service before reading its base URL, and derived fixtures must call it before
 * using client or repository, which are null until then.
 */
#pragma once

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/pos/data/repositories/pos_repository_impl.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv::testing {

// The real client and repository against the fake service on 127.0.0.1.
class PosServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here returns from this function alone, leaving client and repository null.
        ASSERT_TRUE(service.start());
        Translator::instance().load();
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        client = std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings);
        repository = std::make_shared<PosRepositoryImpl>(client);
    }
    void TearDown() override
    {
        // Runs before dir is destroyed, so the shared slot drops its ini-backed Preferences first.
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    QTemporaryDir dir;
    FakeService service;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<PosRepository> repository;
};

} // namespace zv::testing
