/*
 * Gives category tests a real repository and client over a scripted service, plus builders for the
 * JSON it answers with. Set-up starts the service first, because the client's settings take its
 * address; requests then run through the real client and can be read back from the service.
 * Preferences and secure storage are shared beyond the fixture, so each test installs fresh ones
 * and clears them at the end.
 */
#pragma once

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/category/data/repositories/category_repository_impl.h"
#include "support/fake_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace zv::testing {

inline QJsonObject categoryJson(const QString &id, const QString &name = QStringLiteral("Beverages"),
                                const QString &type = QStringLiteral("store"))
{
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("category_type"), type},
                       {QStringLiteral("created_at"), QStringLiteral("2026-01-02T03:04:05Z")}};
}

// `count` categories with ids prefix0, prefix1, ...
inline QJsonArray categoryArray(const QString &prefix, int count, int first = 0)
{
    // first shifts the numbering: prefix c, count 2 and first 5 give c5 and c6, named Category 5
    // and Category 6.
    QJsonArray out;
    for (int i = first; i < first + count; ++i)
        out.append(categoryJson(prefix + QString::number(i), QStringLiteral("Category %1").arg(i)));
    return out;
}

// A category repository over a real client talking to a scripted service.
class CategoryServiceFixture : public ::testing::Test {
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
        repo = std::make_shared<CategoryRepositoryImpl>(client);
    }
    void TearDown() override
    {
        repo.reset();
        client.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    QStringList queryKeys(int index = 0) const
    {
        QStringList keys;
        const auto requests = service.requestsTo(QStringLiteral("GET"), QStringLiteral("categories"));
        // value() gives an empty request for an index out of range, so the result is then an empty
        // list. Keys come back in the order sent, repeats included.
        for (const auto &item : requests.value(index).query.queryItems())
            keys.append(item.first);
        return keys;
    }

    // Declared first and so destroyed last: the folder with p.ini outlives the members below.
    QTemporaryDir dir;
    FakeService service;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<CategoryRepositoryImpl> repo;
};

} // namespace zv::testing
