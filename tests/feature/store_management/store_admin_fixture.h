/*
 * Builds a fresh stack for each test: the fake service is started, the shared preferences and
 * secure storage are replaced by throwaway ones, and auth, client and repository are chained by
 * shared pointers. Tests call the repository and read what reached the service through last(). A
 * derived fixture that overrides SetUp must call this one first, because repo is null until it has
 * run.
 */
#pragma once

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/store_management/data/repositories/store_management_repository_impl.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace zv::testing {

// The real client and repository over the fake service.
class StoreAdminServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Started first because its base URL goes into the settings the client is built with.
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        Translator::instance().load();
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        auth = std::make_shared<AuthService>();
        client = std::make_shared<ApiClient>(auth, settings);
        repo = std::make_shared<store_admin::StoreManagementRepositoryImpl>(client);
    }
    void TearDown() override
    {
        // Users go before what they use, and the shared stores are cleared last.
        repo.reset();
        client.reset();
        auth.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    void signInAs(const QString &token, const QJsonObject &user)
    {
        testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), token},
                                                           {QStringLiteral("refresh_token"), QStringLiteral("r")},
                                                           {QStringLiteral("user"), user}}));
    }
    // Needs at least one request to have arrived, since constLast() on an empty list is invalid.
    FakeRequest last() const { return service.requests().constLast(); }

    QTemporaryDir dir;
    FakeService service;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<store_admin::StoreManagementRepositoryImpl> repo;
};

} // namespace zv::testing
