#include "../../notification_fixture.h"

#include "core/errors/app_exception.h"
#include "feature/platform_notification/data/repositories/platform_notification_repository_impl.h"
#include "feature/platform_notification/presentation/cubit/history_cubit.h"
#include "feature/platform_notification/presentation/pages/compose_send_page.h"
#include "feature/platform_notification/presentation/pages/history_detail_page.h"
#include "feature/platform_notification/presentation/pages/notification_hub_page.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/snack_bar.h"
#include "stand_in_accounts.h"
#include "stand_in_routes.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

#include <algorithm>

namespace zv {
namespace {

// The stand-in's announcements, as the console's repository and pages see them.
class NotificationStandInTest : public testing::NotificationServiceFixture {
protected:
    // Routes are installed before the base SetUp starts the service; the repository comes last
    // because it needs the client that the base SetUp creates.
    void SetUp() override
    {
        standin::installRoutes(service);
        NotificationServiceFixture::SetUp();
        repo = std::make_shared<PlatformNotificationRepositoryImpl>(client);
    }
    // Signs in an account of the given type, building the token from it: "store" becomes
    // "store-notifications-token". This one-argument form hides the fixture's two-argument
    // signInAs, hence the qualified call at the end.
    void signInAs(const QString &type)
    {
        const QString token = type + QStringLiteral("-notifications-token");
        const QJsonObject user{{QStringLiteral("_id"), QStringLiteral("67b000000000000000000002")},
                               {QStringLiteral("user_name"), type},
                               {QStringLiteral("first_name"), QStringLiteral("Sophea")},
                               {QStringLiteral("last_name"), QStringLiteral("Chan")},
                               {QStringLiteral("user_type"), type}};
        standin::recordIssuedToken(token, type, user);
        NotificationServiceFixture::signInAs(token, user);
    }
    // Fills in just the target and filters and returns the total; the split by customer and seller
    // is dropped.
    qint64 estimate(PlatformNotificationTarget target, AudienceFilters filters = {})
    {
        SendNotificationRequest r;
        r.targetType = target;
        r.filters = filters;
        return testing::await(repo->previewAudience(r)).total;
    }

    std::shared_ptr<PlatformNotificationRepositoryImpl> repo;
};

TEST_F(NotificationStandInTest, OnlyAdministratorsReachTheAnnouncements)
{
    // A recorded account of another type, so the refusals below are about its type and not about a
    // missing sign-in.
    signInAs(QStringLiteral("store"));
    EXPECT_THROW(testing::await(repo->getTemplates()), AppException);
    EXPECT_THROW(testing::await(repo->getHistory()), AppException);
}

TEST_F(NotificationStandInTest, TheSeedHoldsEveryCategoryAnInactiveTemplateAndAMonthOfSends)
{
    signInAs(QStringLiteral("admin"));
    const auto templates = testing::await(repo->getTemplates());
    // These counts are tied to the seed: adding or removing a seeded template or send means
    // changing them here, and the history count in the long test below too.
    EXPECT_EQ(templates.size(), 8);
    // Loops over the categories the code declares, so a newly added category fails here until the
    // seed has a template for it.
    for (PlatformNotificationCategory c : notification::allCategories())
        EXPECT_TRUE(std::any_of(templates.cbegin(), templates.cend(), [c](const NotificationTemplate &t) { return t.category == c; }));
    EXPECT_EQ(std::count_if(templates.cbegin(), templates.cend(), [](const NotificationTemplate &t) { return !t.isActive; }), 1);
    EXPECT_TRUE(std::all_of(templates.cbegin(), templates.cend(), [](const NotificationTemplate &t) { return !t.title.km.isEmpty(); }));
    const auto pictured = std::find_if(templates.cbegin(), templates.cend(), [](const NotificationTemplate &t) { return t.imageUrl.has_value(); });
    // One template with a picture is enough; the iterator is used for nothing else.
    ASSERT_NE(pictured, templates.cend());
    const auto history = testing::await(repo->getHistory());
    EXPECT_EQ(history.size(), 30);
    // A scheduled send must also carry its time; the status alone does not count.
    EXPECT_TRUE(std::any_of(history.cbegin(), history.cend(), [](const PlatformNotification &n) {
        return n.status == PlatformNotificationStatus::scheduled && n.scheduleAt;
    }));
}

// Compares audiences step by step: each filtered count is set against the wider one it was cut
// from, so apart from the unfiltered totals and the final zero no exact numbers are fixed.
TEST_F(NotificationStandInTest, TheEstimateNarrowsWithEveryFilter)
{
    signInAs(QStringLiteral("admin"));
    const qint64 customers = estimate(PlatformNotificationTarget::customer);
    const qint64 sellers = estimate(PlatformNotificationTarget::seller);
    EXPECT_EQ(customers, 250);
    EXPECT_EQ(sellers, 50);
    // The two groups are added without overlap: 250 + 50 = 300.
    EXPECT_EQ(estimate(PlatformNotificationTarget::both), customers + sellers);
    // The fields are filled by position: the province is in the first list, "gold" below in the
    // second and "active" in the fifth. Reordering the fields of AudienceFilters would silently
    // change what these cases test.
    const AudienceFilters phnomPenh{{QStringLiteral("Phnom Penh")}, {}, std::nullopt, std::nullopt, {}, {}};
    const qint64 capital = estimate(PlatformNotificationTarget::customer, phnomPenh);
    // Both bounds matter: zero would mean the province matched nobody, and 250 would mean the
    // filter was ignored.
    EXPECT_GT(capital, 0);
    EXPECT_LT(capital, customers);
    // Starts as a copy of the province filter and gathers conditions, so the filters are tested
    // combined and not one at a time.
    AudienceFilters narrow = phnomPenh;
    narrow.hasOrdered = false;
    EXPECT_LT(estimate(PlatformNotificationTarget::customer, narrow), capital);
    // Added on top of hasOrdered = false: customers without an order and with this much spent do
    // not exist, so the result is exactly 0.
    narrow.minTotalSpent = 100000;
    EXPECT_EQ(estimate(PlatformNotificationTarget::customer, narrow), 0);
    const AudienceFilters active{{}, {}, std::nullopt, std::nullopt, {QStringLiteral("active")}, {}};
    EXPECT_LT(estimate(PlatformNotificationTarget::seller, active), sellers);
    const AudienceFilters gold{{}, {QStringLiteral("gold")}, std::nullopt, std::nullopt, {}, {}};
    EXPECT_LT(estimate(PlatformNotificationTarget::customer, gold), customers);
}

// An administrator composes a Khmer announcement for the customers of two provinces, sends it
// as a test, schedules it, and cancels the scheduled send from the history.
TEST_F(NotificationStandInTest, AKhmerAnnouncementIsTestedScheduledAndCancelled)
{
    signInAs(QStringLiteral("admin"));
    testing::NotificationNavigatorHarness harness;
    auto timers = std::make_shared<testing::ManualEstimateTimer::Shared>();
    auto dates = std::make_shared<testing::FakeDatePicker>();
    auto times = std::make_shared<testing::FakeTimePicker>();
    NotificationPageServices services;
    services.repository = repo;
    services.datePicker = dates;
    services.timePicker = times;
    services.estimateTimer = [timers] { return std::make_unique<testing::ManualEstimateTimer>(timers); };
    auto *hub = new NotificationHubPage(services);
    harness.push(hub);
    hub->tabBar()->setCurrentIndex(1);
    // Waits for the seeded 30 before composing, so that the later 31 and 32 can come only from the
    // sends made here.
    ASSERT_TRUE(testing::waitUntil([&] { return hub->historyCubit() && hub->historyCubit()->state().items.size() == 30; }));

    // Fills in and sends one announcement, starting from the hub and ending on it. The flags
    // choose a test send or a scheduled one. A failing ASSERT inside leaves the lambda alone, and
    // the test carries on with the wait after the call.
    const auto compose = [&](bool test, bool schedule) {
        QTest::mouseClick(hub->actionButton(), Qt::LeftButton);
        ComposeSendPage *page = nullptr;
        // The condition also sets `page`, which stays null while another page is on top.
        // Visibility is awaited too, because the clicks that follow need a shown widget.
        ASSERT_TRUE(testing::waitUntil([&] {
            page = qobject_cast<ComposeSendPage *>(harness.navigator->currentPage());
            return page && page->isVisible();
        }));
        testing::typeText(page->findChild<QLineEdit *>(QStringLiteral("composeTitleKm")), QStringLiteral("បញ្ចុះតម្លៃ ៣០%"));
        page->findChild<QPlainTextEdit *>(QStringLiteral("composeMessageKm"))->setPlainText(QStringLiteral("សម្រាប់អតិថិជននៅកំពត និងតាកែវ"));
        QTest::mouseClick(page->findChild<QAbstractButton *>(QStringLiteral("composeFiltersToggle")), Qt::LeftButton);
        QTest::mouseClick(page->findChild<QAbstractButton *>(QStringLiteral("chip_Kampot")), Qt::LeftButton);
        QTest::mouseClick(page->findChild<QAbstractButton *>(QStringLiteral("chip_Takeo")), Qt::LeftButton);
        // Must come after the filter clicks, which are what put an estimate in the timer. False
        // here would mean that nothing was waiting to run.
        ASSERT_TRUE(testing::fireEstimate(*timers));
        auto *estimate = page->findChild<QLabel *>(QStringLiteral("composeEstimate"));
        // Waits for an answered, non-empty estimate: "≈ 12 recipients" passes, while "≈ 0
        // recipients" or a text without the sign keeps waiting.
        ASSERT_TRUE(testing::waitUntil([&] { return estimate->text().startsWith(QStringLiteral("≈ ")) && estimate->text() != u"≈ 0 recipients"; }));
        if (test) {
            QTest::mouseClick(page->findChild<QAbstractButton *>(QStringLiteral("composeTestMode")), Qt::LeftButton);
            // One user id, which is why the test send is later expected to have exactly one
            // recipient, whatever the province filters say.
            page->findChild<QPlainTextEdit *>(QStringLiteral("composeUserIds"))->setPlainText(QStringLiteral("65b000000000000000000101"));
        }
        if (schedule) {
            // The answers are set before the click because the fake pickers reply inside pick().
            // Two days ahead keeps the time in the future at whatever hour the test runs.
            dates->answer = QDate::currentDate().addDays(2);
            times->answer = QTime(9, 30);
            QTest::mouseClick(page->findChild<QAbstractButton *>(QStringLiteral("composeSchedule")), Qt::LeftButton);
        }
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("composeSendButton")), Qt::LeftButton);
        QDialog *dialog = nullptr;
        // The dialog is looked up again on each try, since it may not exist right after the click.
        ASSERT_TRUE(testing::waitUntil([&] {
            dialog = page->findChild<QDialog *>(QStringLiteral("composeConfirmDialog"));
            return dialog && dialog->isVisible();
        }));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirmAccept")), Qt::LeftButton);
        // Nothing here pops the page: compose has to close itself once the send is accepted.
        ASSERT_TRUE(testing::waitUntil([&] { return harness.navigator->currentPage() == hub; }));
    };

    compose(true, false);
    // 30 seeded sends plus this one. The hub has to refresh its history by itself for the count to
    // move.
    ASSERT_TRUE(testing::waitUntil([&] { return hub->historyCubit()->state().items.size() == 31; }));
    // Taken as a copy, because the second send replaces the list this item came from. The newest
    // send is expected at the front.
    const PlatformNotification tested = hub->historyCubit()->state().items.first();
    EXPECT_TRUE(tested.isTest);
    EXPECT_EQ(tested.status, PlatformNotificationStatus::sent);
    EXPECT_EQ(tested.totalRecipients, 1);
    EXPECT_EQ(tested.title.km, QStringLiteral("បញ្ចុះតម្លៃ ៣០%"));

    compose(false, true);
    ASSERT_TRUE(testing::waitUntil([&] { return hub->historyCubit()->state().items.size() == 32; }));
    const PlatformNotification scheduled = hub->historyCubit()->state().items.first();
    EXPECT_EQ(scheduled.status, PlatformNotificationStatus::scheduled);
    // Day and time come from two separate pickers, and the page must join them into one local date
    // and time.
    EXPECT_EQ(scheduled.scheduleAt, QDateTime(QDate::currentDate().addDays(2), QTime(9, 30)));
    EXPECT_FALSE(scheduled.isTest);

    // The cubit's state can change before the cards are drawn, so the widgets are awaited
    // separately.
    ASSERT_TRUE(testing::waitUntil([&] { return !hub->findChildren<QWidget *>(QStringLiteral("hubHistoryCard")).isEmpty(); }));
    QWidget *first = nullptr;
    // findChildren does not promise screen order, so the topmost visible card is found by
    // position: with y values of 120, 20 and 220 the second is taken. That card shows the newest
    // send, the one just scheduled.
    for (QWidget *card : hub->findChildren<QWidget *>(QStringLiteral("hubHistoryCard")))
        if (card->isVisibleTo(hub) && (!first || card->y() < first->y()))
            first = card;
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(first, Qt::LeftButton);
    HistoryDetailPage *detail = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
        detail = qobject_cast<HistoryDetailPage *>(harness.navigator->currentPage());
        return detail && detail->isVisible();
    }));
    // The page offers a cancel button for this send because it is still scheduled; a null pointer
    // here would break the click below.
    ASSERT_NE(detail->cancelButton(), nullptr);
    QTest::mouseClick(detail->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return harness.navigator->currentPage() == hub; }));
    // The cancelled send stays first in the list and changes status; it is not removed. An empty
    // list is allowed for while the history reloads.
    ASSERT_TRUE(testing::waitUntil([&] {
        const auto &items = hub->historyCubit()->state().items;
        return !items.isEmpty() && items.first().status == PlatformNotificationStatus::canceled;
    }));
}

} // namespace
} // namespace zv
