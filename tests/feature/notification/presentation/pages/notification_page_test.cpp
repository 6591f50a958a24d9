#include "shared/widgets/custom_app_bar.h"
#include "core/services/translator.h"
#include "../../fake_notification_repository.h"
#include "core/routing/navigator.h"
#include "feature/notification/presentation/cubit/notification_badge_cubit.h"
#include "feature/notification/presentation/cubit/notification_list_cubit.h"
#include "feature/notification/presentation/pages/notification_page.h"
#include "feature/notification/presentation/widgets/notification_badge.h"
#include "feature/notification/presentation/widgets/notification_tile.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_message.h"
#include "support/plain_text_check.h"
#include "support/readability.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::entry;
using testing::FakeNotificationRepository;
using testing::ListCall;
using testing::waitUntil;

const QDateTime kNow(QDate(2026, 6, 1), QTime(12, 0));

NotificationItem withScreen(NotificationItem item, QJsonObject data)
{
    item.data = std::move(data);
    return item;
}

class NotificationPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(900, 700);
        navigator = std::make_unique<Navigator>(&host, [](const RouteSettings &) { return new QWidget; },
                                                QStringLiteral("/"));
        navigator->push(QStringLiteral("/"));
        repo->onList = [this](const ListCall &call) {
            NotificationPageResult page;
            page.items = rows;
            page.page = call.page;
            page.totalPages = 1;
            page.total = int(rows.size());
            page.unreadCount = unread;
            return page;
        };
    }
    void TearDown() override { repo->gate.open(); }

    NotificationPage *open()
    {
        auto *page = new NotificationPage(
            repo, badge, navigator.get(),
            [this](const QString &route, Navigator *, const QVariant &arguments) -> QWidget * {
                shellRequests.append({route, arguments});
                return nullptr;
            },
            nullptr, [] { return kNow; });
        navigator->pushPage(page, RouteSettings{QStringLiteral("/notifications"), {}});
        host.show();
        waitUntil([page] { return !page->cubit().state().initialLoading(); });
        return page;
    }
    template <class T> static T *find(QWidget *page, const QString &name)
    {
        return page->findChild<T *>(name);
    }
    // The row shown now; rows of an earlier state wait hidden for their deletion.
    static NotificationTile *tile(QWidget *page, const QString &id)
    {
        for (NotificationTile *row : page->findChildren<NotificationTile *>(QStringLiteral("notif-") + id)) {
            if (!row->isHidden())
                return row;
        }
        return nullptr;
    }
    QStringList toastTexts()
    {
        QStringList texts;
        for (QWidget *toast : AppMessageOverlay::of(AppMessage::anchorFor(&host))->toasts()) {
            if (auto *label = toast->findChild<QLabel *>(QStringLiteral("appMessageText")))
                texts << label->text();
        }
        return texts;
    }
    static void send(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, target->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    static void swipe(QWidget *target, int fromX, int toX)
    {
        const int y = target->height() / 2;
        send(target, QEvent::MouseButtonPress, QPoint(fromX, y), Qt::LeftButton);
        // The list's scroller hands the press on from the event loop.
        EXPECT_TRUE(waitUntil([target] { return static_cast<NotificationTile *>(target)->isPressed(); }));
        for (int x = fromX; x >= toX; x -= 20)
            send(target, QEvent::MouseMove, QPoint(x, y), Qt::LeftButton);
        send(target, QEvent::MouseMove, QPoint(toX, y), Qt::LeftButton);
        send(target, QEvent::MouseButtonRelease, QPoint(toX, y), Qt::NoButton);
    }

    QStackedWidget host;
    std::unique_ptr<Navigator> navigator;
    std::shared_ptr<FakeNotificationRepository> repo = std::make_shared<FakeNotificationRepository>();
    std::shared_ptr<NotificationBadgeCubit> badge = std::make_shared<NotificationBadgeCubit>(repo, nullptr);
    QList<NotificationItem> rows;
    int unread = 0;
    QList<std::pair<QString, QVariant>> shellRequests;
};

TEST_F(NotificationPageTest, ANewInterfaceLanguageRetitlesTheOpenInbox)
{
    Translator::instance().load();
    Translator::instance().setLanguage(QStringLiteral("ar"));
    NotificationPage *page = open();
    auto *bar = find<CustomAppBar>(page, QStringLiteral("notificationAppBar"));
    ASSERT_EQ(bar->title(), QStringLiteral("الإشعارات"));
    Translator::instance().setLanguage(QStringLiteral("en"));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(page->window(), &change);
    EXPECT_EQ(bar->title(), QStringLiteral("Notifications"));
}

TEST_F(NotificationPageTest, TabsFilterRowsAndShowTheirEmptyTexts)
{
    rows = {entry(QStringLiteral("o1"), QStringLiteral("order_paid")), entry(QStringLiteral("p1"), QStringLiteral("promo"))};
    NotificationPage *page = open();
    EXPECT_TRUE(tile(page, QStringLiteral("o1")));
    EXPECT_TRUE(tile(page, QStringLiteral("p1")));
    EXPECT_TRUE(find<QPushButton>(page, QStringLiteral("notificationTabAll"))->isChecked());

    QTest::mouseClick(find<QPushButton>(page, QStringLiteral("notificationTabOrders")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->cubit().state().tab() == NotificationTab::order && !page->cubit().state().initialLoading(); }));
    EXPECT_TRUE(waitUntil([&] { return tile(page, QStringLiteral("o1")) && !tile(page, QStringLiteral("p1")); }));
    EXPECT_TRUE(find<QPushButton>(page, QStringLiteral("notificationTabOrders"))->isChecked());

    // The selected chip again sends nothing and stays selected.
    const auto calls = repo->listCalls.size();
    QTest::mouseClick(find<QPushButton>(page, QStringLiteral("notificationTabOrders")), Qt::LeftButton);
    EXPECT_EQ(repo->listCalls.size(), calls);
    EXPECT_TRUE(find<QPushButton>(page, QStringLiteral("notificationTabOrders"))->isChecked());

    rows = {entry(QStringLiteral("o1"), QStringLiteral("order_paid"))};
    QTest::mouseClick(find<QPushButton>(page, QStringLiteral("notificationTabSystem")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>(page, QStringLiteral("notificationEmptyState")); }));
    EXPECT_EQ(find<QLabel>(page, QStringLiteral("notificationEmptyStateTitle"))->text(), QStringLiteral("No system notifications"));
}

TEST_F(NotificationPageTest, AFailedFirstLoadShowsTheErrorAndTryAgainLoadsAgain)
{
    repo->onList = [](const ListCall &) -> NotificationPageResult { throw testing::refusal(); };
    NotificationPage *page = open();
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>(page, QStringLiteral("notificationErrorState")); }));
    EXPECT_EQ(find<QLabel>(page, QStringLiteral("notificationErrorStateTitle"))->text(), QStringLiteral("Couldn't load notifications"));
    repo->onList = [](const ListCall &) {
        NotificationPageResult empty;
        return empty;
    };
    QTest::mouseClick(find<QPushButton>(page, QStringLiteral("notificationRetry")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>(page, QStringLiteral("notificationEmptyState")); }));
    EXPECT_EQ(find<QLabel>(page, QStringLiteral("notificationEmptyStateTitle"))->text(), QStringLiteral("No notifications yet"));
    EXPECT_EQ(repo->listCalls.size(), 2);
}

TEST_F(NotificationPageTest, MarkAllShowsWithUnreadAndToastsOnlyWhenAccepted)
{
    rows = {entry(QStringLiteral("a"), QStringLiteral("general"))};
    unread = 0;
    NotificationPage *page = open();
    auto *action = find<QToolButton>(page, QStringLiteral("notificationMarkAllRead"));
    EXPECT_FALSE(action->isVisible());

    unread = 2;
    testing::await(page->cubit().load(true));
    ASSERT_TRUE(action->isVisible());

    auto confirmWith = [&](const char *button) {
        QTest::mouseClick(action, Qt::LeftButton);
        QDialog *dialog = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (dialog = page->findChild<QDialog *>(QStringLiteral("notificationMarkAllDialog"))); }));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
        waitUntil([&] { return !page->findChild<QDialog *>(QStringLiteral("notificationMarkAllDialog")); });
    };
    confirmWith("notificationMarkAllCancel");
    EXPECT_EQ(repo->markAllCalls, 0);

    repo->onMarkAll = [] { throw testing::refusal(); };
    confirmWith("notificationMarkAllConfirm");
    ASSERT_TRUE(waitUntil([&] { return repo->markAllCalls == 1 && page->cubit().state().error; }));
    testing::spinFor(50);
    EXPECT_FALSE(toastTexts().contains(QStringLiteral("All notifications marked as read")));
    EXPECT_TRUE(action->isVisible());

    repo->onMarkAll = [] {};
    confirmWith("notificationMarkAllConfirm");
    EXPECT_TRUE(waitUntil([&] { return toastTexts().contains(QStringLiteral("All notifications marked as read")); }));
    EXPECT_FALSE(action->isVisible());
}

// The page goes while its request waits: the late answer touches nothing and toasts nothing.
TEST_F(NotificationPageTest, AnAnswerAfterThePageIsGoneTouchesNothing)
{
    rows = {entry(QStringLiteral("a"), QStringLiteral("general"))};
    unread = 1;
    repo->onUnread = [] { return UnreadCount{1, 0, 0, 1}; };
    testing::await(badge->refresh());
    for (const bool markAll : {false, true}) {
        SCOPED_TRACE(markAll ? "mark all" : "first page");
        QPointer<NotificationPage> page;
        if (markAll) {
            page = open();
            auto *action = find<QToolButton>(page, QStringLiteral("notificationMarkAllRead"));
            // Laid out first: a click on a button without width presses nothing.
            ASSERT_TRUE(waitUntil([&] { return action->isVisible() && action->width() > 0; }));
            repo->gate.closed = true;
            QTest::mouseClick(action, Qt::LeftButton);
            QDialog *dialog = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (dialog = page->findChild<QDialog *>(QStringLiteral("notificationMarkAllDialog"))); }));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("notificationMarkAllConfirm")), Qt::LeftButton);
            ASSERT_TRUE(waitUntil([&] { return repo->markAllCalls == 1; }));
        } else {
            repo->gate.closed = true;
            page = new NotificationPage(repo, badge, navigator.get(), {}, nullptr, [] { return kNow; });
            navigator->pushPage(page, RouteSettings{QStringLiteral("/notifications"), {}});
            host.show();
        }
        ASSERT_EQ(repo->gate.waiting.size(), 1u);
        navigator->removePage(page);
        ASSERT_TRUE(waitUntil([&] { return !page; }));
        repo->gate.open();
        testing::spinFor(50);
        EXPECT_TRUE(toastTexts().isEmpty());
        EXPECT_EQ(badge->state(), (UnreadCount{1, 0, 0, 1}));
    }
}

TEST_F(NotificationPageTest, ATapMarksTheEntryAndOpensItsTarget)
{
    const QJsonObject sale{{QStringLiteral("screen"), QStringLiteral("pos_sale_detail")},
                           {QStringLiteral("sale_id"), QStringLiteral("s9")},
                           {QStringLiteral("receipt_number"), 41}};
    rows = {withScreen(entry(QStringLiteral("o"), QStringLiteral("new_order_seller")), {{QStringLiteral("screen"), QStringLiteral("orders")}}),
            withScreen(entry(QStringLiteral("s"), QStringLiteral("pos_sale_completed")), sale),
            withScreen(entry(QStringLiteral("n"), QStringLiteral("pos_sale_completed")), {{QStringLiteral("screen"), QStringLiteral("pos_sale_detail")}}),
            withScreen(entry(QStringLiteral("k"), QStringLiteral("low_stock"), true),
                       {{QStringLiteral("screen"), QStringLiteral("stock_in")}, {QStringLiteral("product_id"), QStringLiteral("p7")}}),
            withScreen(entry(QStringLiteral("h"), QStringLiteral("general")), {{QStringLiteral("screen"), QStringLiteral("home")}})};
    NotificationPage *page = open();

    const struct {
        const char *id;
        const char *route; // empty: nothing opens
        QVariant arguments;
    } cases[] = {
        {"o", "/orders", QVariant()},
        {"s", "/pos-sale-detail", QVariantMap{{QStringLiteral("saleId"), QStringLiteral("s9")}, {QStringLiteral("receiptNumber"), QStringLiteral("41")}}},
        {"n", "", QVariant()},
        {"k", "/stock-in", QVariantMap{{QStringLiteral("productId"), QStringLiteral("p7")}}},
        {"h", "", QVariant()},
    };
    for (const auto &c : cases) {
        const int depth = navigator->depth();
        NotificationTile *row = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (row = tile(page, QLatin1String(c.id))); })) << c.id;
        QTest::mouseClick(row, Qt::LeftButton);
        if (QByteArray(c.route).isEmpty()) {
            EXPECT_EQ(navigator->depth(), depth) << c.id;
        } else {
            ASSERT_EQ(navigator->depth(), depth + 1) << c.id;
            EXPECT_EQ(navigator->currentRoute().name, QLatin1String(c.route));
            EXPECT_EQ(navigator->currentRoute().arguments, c.arguments) << c.id;
            navigator->pop();
        }
    }
    // Every unread entry was marked once; the read one sent nothing.
    EXPECT_EQ(repo->marked, (QStringList{QStringLiteral("o"), QStringLiteral("s"), QStringLiteral("n"), QStringLiteral("h")}));
    // Pages the shell does not have yet open the placeholder.
    ASSERT_EQ(shellRequests.size(), 2);
    EXPECT_EQ(shellRequests[0].first, QStringLiteral("/orders"));
}

TEST_F(NotificationPageTest, RowsShowTitleAgeAndUnreadMark)
{
    NotificationItem untitled = entry(QStringLiteral("u"), QStringLiteral("general"));
    untitled.title.clear();
    untitled.createdAt = kNow.addSecs(-3 * 3600);
    rows = {untitled, entry(QStringLiteral("r"), QStringLiteral("general"), true)};
    NotificationPage *page = open();
    NotificationTile *row = tile(page, QStringLiteral("u"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("notificationTileTitle"))->text(), QStringLiteral("(no title)"));
    EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("notificationTileAge"))->text(), QStringLiteral("3h"));
    EXPECT_TRUE(row->findChild<QWidget *>(QStringLiteral("notificationTileUnreadDot"))->isVisible());
    EXPECT_FALSE(tile(page, QStringLiteral("r"))->findChild<QWidget *>(QStringLiteral("notificationTileUnreadDot"))->isVisible());
}

TEST_F(NotificationPageTest, ATitleAndAMessageWithTagsShowAsTyped)
{
    NotificationItem tagged = entry(QStringLiteral("t"), QStringLiteral("general"));
    tagged.title = testing::markupName();
    tagged.message = testing::markupName();
    rows = {tagged};
    NotificationPage *page = open();
    ASSERT_TRUE(tile(page, QStringLiteral("t")));
    const testing::OutsideTextShowing showing = testing::outsideTextShowing(page, testing::markupName());
    EXPECT_GE(showing.plainLabels, 2);
    EXPECT_TRUE(showing.readAsMarkup.isEmpty()) << showing.readAsMarkup.join(u' ').toStdString();
}

TEST_F(NotificationPageTest, SwipingAnUnreadRowLeftMarksItAndItSpringsBack)
{
    rows = {entry(QStringLiteral("a"), QStringLiteral("general")), entry(QStringLiteral("r"), QStringLiteral("general"), true)};
    NotificationPage *page = open();
    NotificationTile *row = tile(page, QStringLiteral("a"));
    ASSERT_TRUE(row);
    const int w = row->width();

    // A short pull springs back without a mark.
    swipe(row, w - 10, w - 10 - int(w * 0.2));
    EXPECT_TRUE(waitUntil([&] { return row->swipeOffset() == 0; }));
    EXPECT_TRUE(repo->marked.isEmpty());

    swipe(row, w - 10, 10);
    ASSERT_EQ(repo->marked, QStringList{QStringLiteral("a")});
    EXPECT_TRUE(waitUntil([&] {
        NotificationTile *now = tile(page, QStringLiteral("a"));
        return now && now->item().isRead && now->swipeOffset() == 0;
    }));

    // A read row does not move and is not marked.
    NotificationTile *read = tile(page, QStringLiteral("r"));
    const int y = read->height() / 2;
    send(read, QEvent::MouseButtonPress, QPoint(w - 10, y), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([read] { return read->isPressed(); }));
    send(read, QEvent::MouseMove, QPoint(10, y), Qt::LeftButton);
    EXPECT_EQ(read->swipeOffset(), 0);
    send(read, QEvent::MouseButtonRelease, QPoint(10, y), Qt::NoButton);
    EXPECT_EQ(repo->marked.size(), 1);
}

TEST_F(NotificationPageTest, RowsFitNarrowAndWideWindows)
{
    NotificationItem order = entry(QStringLiteral("1"), QStringLiteral("new_order_seller"), false, QStringLiteral("New order #ZV-10482"));
    order.message = QStringLiteral("Sokha Chan ordered 3 items for $24.50. Pack them before 17:00 so the courier can pick them up today.");
    order.createdAt = kNow.addSecs(-120);
    NotificationItem stock = entry(QStringLiteral("2"), QStringLiteral("low_stock"), false, QStringLiteral("ស្តុកជិតអស់"));
    stock.message = QStringLiteral("ទឹកដោះគោ Dutch Mill នៅសល់តែ 4 ដប។");
    stock.createdAt = kNow.addSecs(-5 * 3600);
    NotificationItem promo = entry(QStringLiteral("3"), QStringLiteral("promo"), true, QStringLiteral("Weekend flash sale"));
    promo.message = QStringLiteral("Boost your listings: 15% off featured slots until Sunday.");
    promo.createdAt = kNow.addDays(-3);
    NotificationItem payout = entry(QStringLiteral("4"), QStringLiteral("payment_received"), true, QStringLiteral("Payout received"));
    payout.createdAt = kNow.addDays(-40);
    rows = {order, stock, promo, payout};
    unread = 2;
    for (const QSize size : {QSize(1366, 768), QSize(390, 800)}) {
        host.resize(size);
        NotificationPage *page = open();
        ASSERT_TRUE(waitUntil([&] { return tile(page, QStringLiteral("4")) && page->width() == size.width(); }));
        for (const QString &id : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")})
            EXPECT_LE(tile(page, id)->width(), size.width()) << id.toStdString();
        testing::saveScreenshot(&host, QStringLiteral("notification_inbox_%1x%2").arg(size.width()).arg(size.height()));
        navigator->pop();
    }
}

TEST_F(NotificationPageTest, TheInboxReadsAndItsRefreshChipCoversNoRow)
{
    AppTheme::apply(*qApp, AppTheme::light());
    NotificationItem order = entry(QStringLiteral("1"), QStringLiteral("new_order_seller"), false, QStringLiteral("New order #ZV-10482"));
    order.message = QStringLiteral("Sokha Chan ordered 3 items for $24.50.");
    order.createdAt = kNow.addSecs(-120);
    NotificationItem stock = entry(QStringLiteral("2"), QStringLiteral("low_stock"), true, QStringLiteral("ស្តុកជិតអស់"));
    stock.createdAt = kNow.addSecs(-5 * 3600);
    rows = {order, stock};
    unread = 1;
    for (const QSize size : {QSize(1366, 768), QSize(1024, 700)}) {
        SCOPED_TRACE(size.width());
        host.resize(size);
        NotificationPage *page = open();
        ASSERT_TRUE(waitUntil([&] { return tile(page, QStringLiteral("2")) && page->width() == size.width(); }));
        QApplication::processEvents();
        auto *chip = page->findChild<QPushButton *>(QStringLiteral("refresherChip"));
        ASSERT_TRUE(chip && chip->isVisible());
        NotificationTile *first = tile(page, QStringLiteral("1"));
        EXPECT_THAT(testing::overlaps(&host, {chip, first}), ::testing::IsEmpty());
        EXPECT_THAT(testing::overlaps(&host, {chip, first->findChild<QWidget *>(QStringLiteral("notificationTileAge")),
                                              first->findChild<QWidget *>(QStringLiteral("notificationTileUnreadDot"))}),
                    ::testing::IsEmpty());
        // Hovered, the chip widens to show its word; it still keeps off the rows.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(chip, &enter);
        EXPECT_THAT(testing::overlaps(&host, {chip, first}), ::testing::IsEmpty());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(chip, &leave);
        ASSERT_NE(page->findChild<QToolButton *>(QStringLiteral("customAppBarBack")), nullptr);
        EXPECT_THAT(testing::lowContrastTexts(&host), ::testing::IsEmpty());
        testing::saveScreenshot(&host, QStringLiteral("notification_inbox_read_%1x%2").arg(size.width()).arg(size.height()));
        navigator->pop();
    }
}

TEST(NotificationTimeAgoTest, AgesAreCutToWholeUnits)
{
    const struct {
        qint64 seconds;
        const char *text;
    } cases[] = {
        {59, "just now"},        {61, "1m"},           {59 * 60, "59m"},       {3600, "1h"},
        {23 * 3600 + 59 * 60, "23h"}, {24 * 3600, "1d"}, {29 * 86400, "29d"},   {30 * 86400, "1mo"},
        {364 * 86400, "12mo"},   {365 * 86400, "1y"},  {730 * 86400, "2y"},    {-120, "just now"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(notificationTimeAgo(kNow.addSecs(-c.seconds), kNow), QLatin1String(c.text)) << c.seconds;
    EXPECT_TRUE(notificationTimeAgo(std::nullopt, kNow).isEmpty());
}

TEST(NotificationBadgeTest, ThePillFollowsTheTotal)
{
    const struct {
        qint64 total;
        const char *text;
    } cases[] = {{0, ""}, {-1, ""}, {7, "7"}, {99, "99"}, {100, "99+"}};
    for (const auto &c : cases)
        EXPECT_EQ(notificationBadgeText(c.total), QLatin1String(c.text)) << c.total;

    auto repo = std::make_shared<FakeNotificationRepository>();
    auto holder = std::make_shared<NotificationBadgeCubit>(repo, nullptr);
    NotificationBadge alone(new QToolButton, nullptr);
    EXPECT_TRUE(alone.pillText().isEmpty());

    NotificationBadge badge(new QToolButton, holder);
    badge.show();
    EXPECT_TRUE(badge.pillText().isEmpty());
    repo->onUnread = [] { return UnreadCount{7, 7, 0, 0}; };
    testing::await(holder->refresh());
    EXPECT_EQ(badge.pillText(), QStringLiteral("7"));
    auto *pill = badge.findChild<QWidget *>(QStringLiteral("notificationBadgePill"));
    ASSERT_TRUE(pill);
    EXPECT_EQ(pill->height(), 18);
    EXPECT_EQ(pill->width(), 18);
    const QRect button = badge.button()->geometry();
    EXPECT_EQ(pill->geometry().right(), button.right() - 4);
    EXPECT_EQ(pill->geometry().top(), button.top() - 4);
    repo->onUnread = [] { return UnreadCount{150, 0, 0, 150}; };
    testing::await(holder->refresh());
    EXPECT_EQ(badge.pillText(), QStringLiteral("99+"));
    EXPECT_GT(pill->width(), 18);
    holder->onMarkAllRead();
    EXPECT_TRUE(badge.pillText().isEmpty());
}

} // namespace
} // namespace zv
