/*
 * Tests derived from this fixture exercise an OrderRepositoryImpl over a real ApiClient whose base
 * URL points at a FakeService started for that test. SetUp swaps the process-wide Preferences and
 * SecureStorage before it builds the client and repository, and TearDown undoes this in reverse.
 * orderJson builds single order objects for scripted answers.
 */
#pragma once

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/order/data/repositories/order_repository_impl.h"
#include "support/fake_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace zv::testing {

inline QJsonObject orderJson(const QString &id, const QString &number, const QString &status = QStringLiteral("POSTED"))
{
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("order_number"), number},
                       {QStringLiteral("sale_order_status"), status},
                       {QStringLiteral("total_amount"), 12.5}};
}

// An order repository over a real client talking to a scripted service.
class OrderServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // On failure ASSERT_TRUE leaves SetUp at once, so client and repo stay null; gtest then
        // skips the test body but still runs TearDown.
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        client = std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings);
        repo = std::make_shared<OrderRepositoryImpl>(client);
    }
    void TearDown() override
    {
        repo.reset();
        client.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    // Declared first and so destroyed last: the folder holding p.ini is removed after the other
    // members are gone.
    QTemporaryDir dir;
    FakeService service;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<OrderRepositoryImpl> repo;
};

} // namespace zv::testing
