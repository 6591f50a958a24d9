/*
 * Gives platform category tests their JSON builders and a fixture that runs the real repository
 * and client against a scripted local service. A test scripts answers built with
 * platformCategoryAnswer, calls the repository, then reads the recorded requests through lists and
 * listQuery. SetUp signs in with fixed tokens by saving an auth answer directly, so no login
 * request is needed. Preferences and secure storage are shared by the whole process and are
 * therefore set and cleared around each test.
 */
#pragma once

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/category/data/repositories/platform_category_repository_impl.h"
#include "feature/category/presentation/bloc/platform_category_cubit.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace zv::testing {

// A platform category as the service sends it; `parent` empty for a root.
inline QJsonObject platformCategoryJson(const QString &id, const QString &name, const QString &parent = {},
                                        int sortOrder = 0, const QString &status = QStringLiteral("active"), int level = -1)
{
    // A negative level means derive it: 0 without a parent, 1 with one. A deeper category needs
    // its level passed in, for example 2, which then wins over the derived value.
    QJsonObject c{{QStringLiteral("_id"), id},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("category_type"), QStringLiteral("platform")},
                  {QStringLiteral("sort_order"), sortOrder},
                  {QStringLiteral("status"), status},
                  {QStringLiteral("level"), level >= 0 ? level : (parent.isEmpty() ? 0 : 1)},
                  {QStringLiteral("created_at"), QStringLiteral("2026-01-02T03:04:05Z")}};
    // A root has neither key. For others the ancestors list holds just the direct parent, even
    // when a deeper level was passed.
    if (!parent.isEmpty()) {
        c.insert(QStringLiteral("parent_category_id"), parent);
        c.insert(QStringLiteral("ancestors"), QJsonArray{parent});
    }
    return c;
}

// With prefix "p" and count 2 this gives the roots p0 and p1 with sort orders 0 and 1, so ids stay
// distinct between pages that use different prefixes.
inline QJsonArray platformCategoryPage(const QString &prefix, int count)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(platformCategoryJson(prefix + QString::number(i), QStringLiteral("Category %1").arg(i), {}, i));
    return out;
}

// {"success": true, "data": data} with a paging block of `total` and `limit` when total >= 0.
inline FakeResponse platformCategoryAnswer(const QJsonArray &data, int total = -1, int limit = 20)
{
    QJsonObject body{{QStringLiteral("success"), true}, {QStringLiteral("data"), data}};
    // A total of 0 still writes the block; only a negative total leaves it out, which lets a test
    // send an answer without paging data.
    if (total >= 0)
        body.insert(QStringLiteral("meta"), QJsonObject{{QStringLiteral("total"), total}, {QStringLiteral("limit"), limit}});
    return FakeResponse::body(200, body);
}

// The real repository over a real client, signed in, talking to a scripted service.
class PlatformCategoryFixture : public ::testing::Test {
protected:
    // The shared stores are in place before the auth service is created and saves its tokens. The
    // save is awaited, so the first request of a test already runs signed in.
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        auth = std::make_shared<AuthService>();
        await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("admin-token")},
                                                 {QStringLiteral("refresh_token"), QStringLiteral("r")}}));
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        client = std::make_shared<ApiClient>(auth, settings);
        repository = std::make_shared<PlatformCategoryRepositoryImpl>(client);
    }
    // The repository and client are released while the shared stores still exist.
    void TearDown() override
    {
        repository.reset();
        client.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    QList<FakeRequest> lists() const { return service.requestsTo(QStringLiteral("GET"), QStringLiteral("super-admin/categories")); }
    // The query of the n-th list request as "key=value" pairs in order.
    QStringList listQuery(int n) const
    {
        // An index past the last request yields an empty list through value(n), so a missing
        // request shows up as a failed comparison and not as a crash. Values are percent-decoded.
        QStringList out;
        for (const auto &item : lists().value(n).query.queryItems(QUrl::FullyDecoded))
            out.append(item.first + u'=' + item.second);
        return out;
    }
    // The file is flushed and closed when the local QFile goes out of scope at the return, so the
    // path can be read at once. Writing the same name again replaces the content.
    QString writeFile(const QString &name, const QByteArray &bytes = "IMG")
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    FakeService service;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<PlatformCategoryRepository> repository;
};

} // namespace zv::testing
