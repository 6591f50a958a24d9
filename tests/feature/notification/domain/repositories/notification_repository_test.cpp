/*
 * Drives the real repository and API client over HTTP against a local fake service, to check both
 * the requests sent and how the answers are read. A test registers answers for its routes, awaits
 * repository calls, then inspects the recorded requests or the returned values. The fixture swaps
 * in process-wide preference and secure stores for the length of one test, so they have to be in
 * place before the client is built and cleared again afterwards.
 */
#include "core/errors/app_exception.h"
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/notification/data/repositories/notification_repository_impl.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::FakeResponse;

class NotificationRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        // Both shared stores are replaced before AuthService is constructed, so whatever it reads
        // through them belongs to this test. The preferences file sits in a temporary directory
        // that is removed together with the fixture.
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        repo = std::make_unique<NotificationRepositoryImpl>(
            std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings));
    }
    void TearDown() override
    {
        // The repository goes first, so the client it holds is released while the shared stores
        // are still set. This also runs when SetUp stopped early, where reset() on an empty
        // pointer does nothing.
        repo.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    QTemporaryDir dir;
    testing::FakeService service;
    std::unique_ptr<NotificationRepositoryImpl> repo;
};

TEST_F(NotificationRepositoryTest, ListSendsPageLimitAndTheReadFilterOnlyWhenGiven)
{
    service.on(QStringLiteral("GET"), QStringLiteral("notifications"), FakeResponse::ok(QJsonArray{}));
    // The arguments are the read filter, the limit and the page. An empty filter must leave
    // is_read out of the query, whereas false is a real filter and must be sent as "false";
    // treating the two alike would hide read entries from the full list.
    testing::await(repo->list(std::nullopt, 20, 2));
    testing::await(repo->list(false, 20, 1));
    const auto requests = service.requestsTo(QStringLiteral("GET"), QStringLiteral("notifications"));
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].queryValue(QStringLiteral("page")), QStringLiteral("2"));
    EXPECT_EQ(requests[0].queryValue(QStringLiteral("limit")), QStringLiteral("20"));
    EXPECT_FALSE(requests[0].query.hasQueryItem(QStringLiteral("is_read")));
    EXPECT_EQ(requests[1].queryValue(QStringLiteral("is_read")), QStringLiteral("false"));
}

TEST_F(NotificationRepositoryTest, ListReadsTheEnvelopePagingAndTheObjectForm)
{
    // The success field marks this as an envelope: the client unwraps data and hands meta over
    // separately. Meta carries just a total, so the three pages are worked out from 45 entries at
    // 20 a page.
    QJsonObject envelope{{QStringLiteral("success"), true},
                         {QStringLiteral("data"), QJsonArray{QJsonObject{{QStringLiteral("_id"), QStringLiteral("a")}}}},
                         {QStringLiteral("meta"), QJsonObject{{QStringLiteral("total"), 45}}}};
    service.on(QStringLiteral("GET"), QStringLiteral("notifications"), FakeResponse::body(200, envelope));
    NotificationPageResult page = testing::await(repo->list(std::nullopt, 20, 1));
    EXPECT_EQ(page.items.size(), 1);
    EXPECT_EQ(page.total, 45);
    EXPECT_EQ(page.totalPages, 3);
    EXPECT_EQ(page.unreadCount, 0);

    // Without the envelope the whole answer is the object form.
    service.on(QStringLiteral("GET"), QStringLiteral("notifications"),
               FakeResponse::body(200, QJsonObject{{QStringLiteral("data"), QJsonArray{}},
                                                   {QStringLiteral("meta"), QJsonObject{{QStringLiteral("total"), 41.9}}},
                                                   {QStringLiteral("unread_count"), 4}}));
    // The route was registered a second time, and this call must get the new answer. 41.9 is cut
    // to 41, which still needs a third page after two full ones of 20.
    page = testing::await(repo->list(std::nullopt, 20, 1));
    EXPECT_EQ(page.total, 41);
    EXPECT_EQ(page.totalPages, 3);
    EXPECT_EQ(page.unreadCount, 4);
}

TEST_F(NotificationRepositoryTest, UnreadCountAndMarksUseTheirRoutes)
{
    // The counters sit in a data object inside the answer's own data, and the reader has to step
    // into it to find them.
    service.on(QStringLiteral("GET"), QStringLiteral("notifications/unread-count"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("total"), QStringLiteral("7")},
                                                                                 {QStringLiteral("order"), 2.6}}}}));
    // The two PUT patterns cannot catch each other's calls, since one has three path segments and
    // the other two. Both answer with null data, which the marking calls must accept as success.
    service.on(QStringLiteral("PUT"), QStringLiteral("notifications/*/read"), FakeResponse::ok(QJsonValue()));
    service.on(QStringLiteral("PUT"), QStringLiteral("notifications/read-all"), FakeResponse::ok(QJsonValue()));

    EXPECT_EQ(testing::await(repo->getUnreadCount()), (UnreadCount{7, 2, 0, 0}));
    EXPECT_TRUE(service.requestsTo(QStringLiteral("GET"), QStringLiteral("notifications/unread-count"))[0].query.isEmpty());
    // The id contains a space and a slash, so it shows whether the id is percent-encoded before it
    // goes into the path.
    testing::await(repo->markAsRead(QStringLiteral("a b/c")));
    testing::await(repo->markAllAsRead());

    const auto marks = service.requestsTo(QStringLiteral("PUT"), QStringLiteral("notifications/*/read"));
    ASSERT_EQ(marks.size(), 1);
    // The id stays one segment: a slash in it cannot reach another resource.
    EXPECT_EQ(marks[0].path, QStringLiteral("notifications/a%20b%2Fc/read"));
    EXPECT_TRUE(marks[0].body.isEmpty());
    EXPECT_EQ(service.countOf(QStringLiteral("PUT"), QStringLiteral("notifications/read-all")), 1);
}

TEST_F(NotificationRepositoryTest, AnEmptyIdFailsWithoutARequest)
{
    // An empty id would leave a hole in the path, and "." and ".." are segments that URL
    // resolution removes or climbs over, so encoding alone would not help. All three must be
    // rejected before anything is sent, which the empty request list confirms.
    for (const QString &id : {QString(), QStringLiteral(".."), QStringLiteral(".")})
        EXPECT_THROW(testing::await(repo->markAsRead(id)), ValidationException) << id.toStdString();
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(NotificationRepositoryTest, FailuresReachTheCallerUnchanged)
{
    service.on(QStringLiteral("GET"), QStringLiteral("notifications/unread-count"),
               FakeResponse::failure(500, QStringLiteral("Down")));
    service.on(QStringLiteral("PUT"), QStringLiteral("notifications/read-all"),
               FakeResponse::failure(403, QStringLiteral("No")));
    // EXPECT_THROW also accepts derived types, so this requires some AppException for each status
    // without fixing which subclass it is.
    EXPECT_THROW(testing::await(repo->getUnreadCount()), AppException);
    EXPECT_THROW(testing::await(repo->markAllAsRead()), AppException);
}

} // namespace
} // namespace zv
