/*
 * Supplies sample location records and a repository connected to a scripted service. Models are
 * made by parsing the sample JSON, so they pass through the same reader as real answers. SetUp
 * starts the service before anything asks for its address, installs the shared stores, and then
 * builds the client and the repository on top; TearDown lets go of them in the opposite direction.
 */
#pragma once

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/location/data/repositories/location_repository_impl.h"
#include "support/fake_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace zv::testing {

// Optional keys such as address_line2 and metadata are left out. The status is open text so that a
// test can pass a value the reader refuses.
inline QJsonObject locationJson(const QString &id, const QString &name = QStringLiteral("ហាងកណ្តាល Riverside"),
                                const QString &status = QStringLiteral("active"))
{
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("address_line1"), QStringLiteral("12 Preah Sisowath Quay")},
                       {QStringLiteral("city"), QStringLiteral("Phnom Penh")},
                       {QStringLiteral("state"), QStringLiteral("Phnom Penh")},
                       {QStringLiteral("country"), QStringLiteral("Cambodia")},
                       {QStringLiteral("postal_code"), QStringLiteral("12204")},
                       {QStringLiteral("latitude"), 11.5706},
                       {QStringLiteral("longitude"), 104.9301},
                       {QStringLiteral("status"), status}};
}

inline LocationModel locationModel(const QString &id, const QString &name = QStringLiteral("Riverside"))
{
    return LocationModel::fromJson(locationJson(id, name));
}

// A location repository over a real client talking to a scripted service.
class LocationServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed start ends SetUp and skips the test body. TearDown still runs, and resetting
        // the empty pointers there does no harm.
        ASSERT_TRUE(service.start());
        // The settings file lives in this test's own temporary folder, so values stored by one
        // test cannot reach the next.
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        client = std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings);
        repo = std::make_shared<LocationRepositoryImpl>(client);
    }
    void TearDown() override
    {
        // The repository was built with the client and is released before it. The shared stores
        // are process-wide and must be cleared, or the next test would find this one's.
        repo.reset();
        client.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    // Declared first and so destroyed last: the folder outlasts the service, the client and the
    // repository.
    QTemporaryDir dir;
    FakeService service;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<LocationRepositoryImpl> repo;
};

} // namespace zv::testing
