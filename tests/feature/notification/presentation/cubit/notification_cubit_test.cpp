#include "../../fake_notification_repository.h"
#include "feature/notification/presentation/cubit/notification_badge_cubit.h"
#include "feature/notification/presentation/cubit/notification_list_cubit.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "core/session/auth_response.h"
#include "core/session/user.h"
#include "support/wait.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::entry;
using testing::FakeNotificationRepository;
using testing::ListCall;

NotificationPageResult pageOf(QList<NotificationItem> items, int page, int totalPages, int unread = 0)
{
    NotificationPageResult result;
    result.items = std::move(items);
    result.page = page;
    result.totalPages = totalPages;
    result.total = totalPages * 20;
    result.unreadCount = unread;
    return result;
}

class NotificationCubitTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeNotificationRepository> repo = std::make_shared<FakeNotificationRepository>();
    std::shared_ptr<NotificationBadgeCubit> badge = std::make_shared<NotificationBadgeCubit>(repo, nullptr);
    NotificationListCubit list{repo, badge};
};

TEST_F(NotificationCubitTest, OnlyTheUnreadTabSendsAReadFilter)
{
    testing::await(list.load());
    for (NotificationTab tab : {NotificationTab::unread, NotificationTab::order, NotificationTab::system})
        testing::await(list.setTab(tab));
    ASSERT_EQ(repo->listCalls.size(), 4);
    EXPECT_EQ(repo->listCalls[0].isRead, std::nullopt);
    EXPECT_EQ(repo->listCalls[1].isRead, std::optional<bool>(false));
    EXPECT_EQ(repo->listCalls[2].isRead, std::nullopt);
    EXPECT_EQ(repo->listCalls[3].isRead, std::nullopt);
    for (const ListCall &call : repo->listCalls) {
        EXPECT_EQ(call.limit, 20);
        EXPECT_EQ(call.page, 1);
    }
    // The selected tab again sends nothing.
    testing::await(list.setTab(NotificationTab::system));
    EXPECT_EQ(repo->listCalls.size(), 4);
}

TEST_F(NotificationCubitTest, TabsKeepTheirCategoriesFromEachPage)
{
    const QList<NotificationItem> mixed{entry(QStringLiteral("o"), QStringLiteral("new_order_seller")),
                                        entry(QStringLiteral("p"), QStringLiteral("promo")),
                                        entry(QStringLiteral("w"), QStringLiteral("wallet_credit")),
                                        entry(QStringLiteral("s"), QStringLiteral("general"))};
    repo->onList = [&](const ListCall &call) { return pageOf(mixed, call.page, 3); };
    const struct {
        NotificationTab tab;
        QStringList ids;
    } cases[] = {
        {NotificationTab::order, {QStringLiteral("o")}},
        {NotificationTab::system, {QStringLiteral("w"), QStringLiteral("s")}},
        {NotificationTab::all, {QStringLiteral("o"), QStringLiteral("p"), QStringLiteral("w"), QStringLiteral("s")}},
    };
    for (const auto &c : cases) {
        testing::await(list.setTab(c.tab));
        QStringList ids;
        for (const NotificationItem &item : list.state().items())
            ids << item.id;
        EXPECT_EQ(ids, c.ids) << int(c.tab);
    }
    // Further pages still load while pages are left, filtered the same way.
    testing::await(list.setTab(NotificationTab::order));
    testing::await(list.loadMore());
    EXPECT_EQ(list.state().items().size(), 2);
    EXPECT_EQ(list.state().page(), 2);
}

TEST_F(NotificationCubitTest, LoadFlagsAndErrors)
{
    EXPECT_TRUE(list.state().initialLoading());
    repo->onList = [](const ListCall &) -> NotificationPageResult { throw testing::refusal(); };
    testing::await(list.load());
    EXPECT_FALSE(list.state().initialLoading());
    ASSERT_TRUE(list.state().error);

    repo->onList = [](const ListCall &call) { return pageOf({entry(QStringLiteral("a"), QStringLiteral("general"))}, call.page, 2, 1); };
    testing::await(list.load(true));
    EXPECT_FALSE(list.state().refreshing());
    EXPECT_FALSE(list.state().error);
    EXPECT_EQ(list.state().unreadCount, 1);

    // A failed refresh keeps the rows; a later page still appends but the error stays.
    repo->onList = [](const ListCall &) -> NotificationPageResult { throw testing::refusal(); };
    testing::await(list.load(true));
    EXPECT_EQ(list.state().items().size(), 1);
    EXPECT_TRUE(list.state().error);
    repo->onList = [](const ListCall &call) { return pageOf({entry(QStringLiteral("b"), QStringLiteral("general"))}, call.page, 2); };
    testing::await(list.loadMore());
    EXPECT_EQ(list.state().items().size(), 2);
    EXPECT_TRUE(list.state().error);
    // No page left: nothing is asked.
    const auto calls = repo->listCalls.size();
    testing::await(list.loadMore());
    EXPECT_EQ(repo->listCalls.size(), calls);
}

TEST_F(NotificationCubitTest, OnlyOneLoadMoreRunsAtATime)
{
    repo->onList = [](const ListCall &call) { return pageOf({entry(QString::number(call.page), QStringLiteral("general"))}, call.page, 5); };
    testing::await(list.load());
    repo->gate.closed = true;
    auto first = list.loadMore();
    auto second = list.loadMore();
    EXPECT_TRUE(list.state().loadingMore());
    repo->gate.open();
    testing::await(std::move(first));
    testing::await(std::move(second));
    EXPECT_EQ(repo->listCalls.size(), 2);
    EXPECT_EQ(list.state().page(), 2);
}

// A pull refreshes the inbox while a further page is on its way: the further page answers last and
// is dropped, so the fresh first page is not followed by a page of the list it replaced.
TEST_F(NotificationCubitTest, AFurtherPageAnsweringAfterARefreshIsDropped)
{
    repo->onList = [](const ListCall &call) { return pageOf({entry(QString::number(call.page), QStringLiteral("general"))}, call.page, 5); };
    testing::await(list.load());
    repo->gate.closed = true;
    auto more = list.loadMore();
    auto pulled = list.load(true);
    repo->gate.releaseNewest();
    testing::await(std::move(pulled));
    repo->gate.open();
    testing::await(std::move(more));
    ASSERT_EQ(list.state().items().size(), 1);
    EXPECT_EQ(list.state().items()[0].id, QStringLiteral("1"));
    EXPECT_EQ(list.state().page(), 1);
    EXPECT_FALSE(list.state().loadingMore());
    EXPECT_TRUE(list.state().hasMorePages());
}

TEST_F(NotificationCubitTest, AnAnswerForATabNoLongerSelectedIsDropped)
{
    repo->onList = [](const ListCall &call) {
        // The unread tab's answer would hold "u"; the first one "a".
        return pageOf({entry(call.isRead ? QStringLiteral("u") : QStringLiteral("a"), QStringLiteral("promo"))}, 1, 1);
    };
    repo->gate.closed = true;
    auto firstLoad = list.load();
    auto switched = list.setTab(NotificationTab::unread);
    // The answer for the tab left behind arrives first and is dropped.
    repo->gate.releaseOne();
    EXPECT_TRUE(list.state().items().isEmpty());
    EXPECT_TRUE(list.state().initialLoading());
    repo->gate.open();
    testing::await(std::move(firstLoad));
    testing::await(std::move(switched));
    ASSERT_EQ(list.state().items().size(), 1);
    EXPECT_EQ(list.state().items()[0].id, QStringLiteral("u"));
    EXPECT_FALSE(list.state().initialLoading());
}

TEST_F(NotificationCubitTest, AMarkIsOptimisticAndARefusalTurnsTheRowBack)
{
    repo->onList = [](const ListCall &) {
        return pageOf({entry(QStringLiteral("a"), QStringLiteral("payment_received")),
                       entry(QStringLiteral("r"), QStringLiteral("general"), true)}, 1, 1, 3);
    };
    repo->onUnread = [] { return UnreadCount{3, 1, 1, 1}; };
    testing::await(badge->refresh());
    testing::await(list.load());

    repo->gate.closed = true;
    auto marking = list.markAsRead(list.state().items()[0]);
    EXPECT_TRUE(list.state().items()[0].isRead);
    EXPECT_TRUE(list.state().items()[0].readAt);
    EXPECT_EQ(list.state().unreadCount, 2);
    EXPECT_EQ(badge->state(), (UnreadCount{2, 1, 1, 0}));

    repo->onMark = [](const QString &) { throw testing::refusal(); };
    repo->onUnread = [] { return UnreadCount{5, 1, 1, 3}; };
    repo->gate.open();
    testing::await(std::move(marking));
    EXPECT_FALSE(list.state().items()[0].isRead);
    EXPECT_EQ(list.state().unreadCount, 2);
    EXPECT_FALSE(list.state().error);
    EXPECT_EQ(badge->state(), (UnreadCount{5, 1, 1, 3}));

    // A read entry sends nothing.
    testing::await(list.markAsRead(list.state().items()[1]));
    EXPECT_EQ(repo->marked, QStringList{QStringLiteral("a")});
}

TEST_F(NotificationCubitTest, AnEntryWithoutIdTurnsUnreadAgain)
{
    // The real repository refuses an empty id before sending; the fake does as it would.
    repo->onList = [](const ListCall &) { return pageOf({entry(QString(), QStringLiteral("general"))}, 1, 1, 1); };
    repo->onMark = [](const QString &id) {
        if (id.isEmpty())
            throw ValidationException(ExceptionInfo{QStringLiteral("Invalid identifier"), {}, {}, {}, {}});
    };
    testing::await(list.load());
    testing::await(list.markAsRead(list.state().items()[0]));
    EXPECT_FALSE(list.state().items()[0].isRead);
}

TEST_F(NotificationCubitTest, MarkAllReportsWhetherTheServiceAccepted)
{
    repo->onList = [](const ListCall &) {
        return pageOf({entry(QStringLiteral("a"), QStringLiteral("general")), entry(QStringLiteral("b"), QStringLiteral("promo"))}, 1, 1, 2);
    };
    repo->onUnread = [] { return UnreadCount{2, 0, 1, 1}; };
    testing::await(badge->refresh());
    testing::await(list.load());

    repo->onMarkAll = [] { throw testing::refusal(); };
    EXPECT_FALSE(testing::await(list.markAllAsRead()));
    EXPECT_TRUE(list.state().error);
    EXPECT_EQ(list.state().unreadCount, 2);
    EXPECT_EQ(badge->state().total, 2);

    repo->onMarkAll = [] {};
    EXPECT_TRUE(testing::await(list.markAllAsRead()));
    EXPECT_EQ(list.state().unreadCount, 0);
    for (const NotificationItem &item : list.state().items())
        EXPECT_TRUE(item.isRead);
    EXPECT_EQ(badge->state(), UnreadCount{});
}

TEST_F(NotificationCubitTest, ARefusedMarkPutsTheBadgeRightEvenAfterTheInboxClosed)
{
    repo->onList = [](const ListCall &) { return pageOf({entry(QStringLiteral("a"), QStringLiteral("general"))}, 1, 1, 1); };
    repo->onUnread = [] { return UnreadCount{1, 0, 0, 1}; };
    testing::await(badge->refresh());
    testing::await(list.load());

    repo->gate.closed = true;
    (void)list.markAsRead(list.state().items()[0]);
    EXPECT_EQ(badge->state(), UnreadCount{});
    const NotificationListState before = list.state();
    QSignalSpy changes(&list, &StateHolder::stateChanged);
    list.close();
    repo->onMark = [](const QString &) { throw testing::refusal(); };
    repo->onUnread = [] { return UnreadCount{4, 0, 0, 4}; };
    repo->gate.open();
    EXPECT_EQ(badge->state(), (UnreadCount{4, 0, 0, 4}));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(list.state(), before);
}

// A holder closed or destroyed while its request waits: the late answer reaches nothing.
TEST(NotificationHolderEndTest, ALateAnswerChangesNoClosedOrDestroyedHolder)
{
    using Repo = std::shared_ptr<FakeNotificationRepository>;
    const struct {
        const char *name;
        std::function<std::shared_ptr<StateHolder>(const Repo &)> start;
    } cases[] = {
        {"first page",
         [](const Repo &repo) {
             auto list = std::make_shared<NotificationListCubit>(repo, nullptr);
             repo->gate.closed = true;
             (void)list->load();
             return list;
         }},
        {"next page",
         [](const Repo &repo) {
             auto list = std::make_shared<NotificationListCubit>(repo, nullptr);
             testing::await(list->load());
             repo->gate.closed = true;
             (void)list->loadMore();
             return list;
         }},
        {"mark all",
         [](const Repo &repo) {
             auto list = std::make_shared<NotificationListCubit>(repo, nullptr);
             testing::await(list->load());
             repo->gate.closed = true;
             (void)list->markAllAsRead();
             return list;
         }},
        {"unread counters",
         [](const Repo &repo) {
             auto badge = std::make_shared<NotificationBadgeCubit>(repo, nullptr);
             repo->gate.closed = true;
             (void)badge->refresh();
             return badge;
         }},
    };
    for (const auto &c : cases) {
        for (const bool destroy : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (destroy ? ", destroyed" : ", closed"));
            auto repo = std::make_shared<FakeNotificationRepository>();
            repo->onList = [](const ListCall &call) {
                return pageOf({entry(QString::number(call.page), QStringLiteral("general"))}, call.page, 3, 1);
            };
            repo->onUnread = [] { return UnreadCount{2, 1, 0, 1}; };
            std::shared_ptr<StateHolder> holder = c.start(repo);
            ASSERT_EQ(repo->gate.waiting.size(), 1u);
            QSignalSpy changes(holder.get(), &StateHolder::stateChanged);
            if (destroy)
                holder.reset();
            else
                holder->close();
            repo->gate.open();
            EXPECT_EQ(changes.count(), 0);
        }
    }
}

TEST_F(NotificationCubitTest, BadgeLowersOneCounterPerCategory)
{
    const struct {
        NotificationCategory category;
        UnreadCount after;
    } cases[] = {
        {NotificationCategory::payment, {2, 1, 1, 0}},
        {NotificationCategory::order, {2, 0, 1, 1}},
        {NotificationCategory::promo, {2, 1, 0, 1}},
        {NotificationCategory::review, {2, 1, 1, 0}},
    };
    for (const auto &c : cases) {
        repo->onUnread = [] { return UnreadCount{3, 1, 1, 1}; };
        testing::await(badge->refresh());
        badge->onMarkRead(c.category);
        EXPECT_EQ(badge->state(), c.after) << int(c.category);
    }
    // Counters never go below zero, and at total 0 nothing changes.
    repo->onUnread = [] { return UnreadCount{1, 0, 0, 0}; };
    testing::await(badge->refresh());
    badge->onMarkRead(NotificationCategory::order);
    EXPECT_EQ(badge->state(), UnreadCount{});
    repo->onUnread = [] { return UnreadCount{0, 2, 0, 0}; };
    testing::await(badge->refresh());
    badge->onMarkRead(NotificationCategory::order);
    EXPECT_EQ(badge->state(), (UnreadCount{0, 2, 0, 0}));
}

TEST_F(NotificationCubitTest, BadgeSwallowsFailedReads)
{
    repo->onUnread = [] { return UnreadCount{4, 0, 0, 4}; };
    testing::await(badge->refresh());
    repo->onUnread = []() -> UnreadCount { throw testing::refusal(); };
    testing::await(badge->refresh());
    EXPECT_EQ(badge->state().total, 4);
}

TEST_F(NotificationCubitTest, PollingReadsAtOnceAndOnEveryTick)
{
    EXPECT_EQ(badge->pollIntervalMs(), 60 * 1000);
    auto fast = std::make_shared<NotificationBadgeCubit>(repo, nullptr, 20);
    repo->onUnread = [] { return UnreadCount{7, 7, 0, 0}; };
    fast->startPolling();
    EXPECT_EQ(repo->unreadCalls, 1);
    EXPECT_EQ(fast->state().total, 7);
    EXPECT_TRUE(fast->isPolling());
    EXPECT_TRUE(testing::waitUntil([&] { return repo->unreadCalls >= 3; }));
    // Starting again reads at once and keeps one timer.
    const int before = repo->unreadCalls;
    fast->startPolling();
    EXPECT_EQ(repo->unreadCalls, before + 1);
    fast->close();
    EXPECT_FALSE(fast->isPolling());
}

class BadgeSignOutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
    }
    void TearDown() override
    {
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    QTemporaryDir dir;
};

TEST_F(BadgeSignOutTest, SignOutStopsPollingAndClearsTheCounters)
{
    auto repo = std::make_shared<FakeNotificationRepository>();
    auto auth = std::make_shared<AuthService>();
    auto badge = std::make_shared<NotificationBadgeCubit>(repo, auth);
    repo->onUnread = [] { return UnreadCount{9, 3, 3, 3}; };
    badge->startPolling();
    EXPECT_EQ(badge->state().total, 9);

    // A read in flight at the sign-out belongs to the previous user.
    repo->gate.closed = true;
    auto late = badge->refresh();
    testing::await(auth->logout());
    ASSERT_TRUE(testing::waitUntil([&] { return !badge->isPolling(); }));
    EXPECT_EQ(badge->state(), UnreadCount{});
    repo->gate.open();
    testing::await(std::move(late));
    EXPECT_EQ(badge->state(), UnreadCount{});

    // The next start polls again.
    badge->startPolling();
    EXPECT_TRUE(badge->isPolling());
    EXPECT_EQ(badge->state().total, 9);
}

} // namespace
} // namespace zv
