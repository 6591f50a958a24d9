/*
 * Checks the hub page end to end by clicking its widgets and reading back both what is shown and
 * what reached a fake repository. A test sets the repository's answer closures, opens the page on
 * a navigator harness, acts, then waits for a state or a widget, since the answers arrive through
 * the event loop. An answer has to be set before the click or load that asks for it. Call counters
 * on the fake then tell a reload from a list that merely stayed the same. The preview card is
 * tested at the end by itself, without page or repository.
 */
#include "../../notification_fixture.h"
#include "support/confirm_answer.h"

#include "core/errors/app_exception.h"
#include "feature/platform_notification/presentation/cubit/history_cubit.h"
#include "feature/platform_notification/presentation/cubit/template_cubit.h"
#include "feature/platform_notification/presentation/pages/compose_send_page.h"
#include "feature/platform_notification/presentation/pages/history_detail_page.h"
#include "feature/platform_notification/presentation/pages/notification_hub_page.h"
#include "feature/platform_notification/presentation/pages/template_editor_page.h"
#include "feature/platform_notification/presentation/widgets/notification_preview_card.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/snack_bar.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace zv {
namespace {

// The repository and the timer state are held by shared pointer, so a test can change answers and
// read counters after the page has received its copy of the services.
class NotificationHubPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Translator::instance().load();
        services.repository = repo;
        // Each call builds a new timer over the same shared state. The pointer is captured by
        // copy, so the closure does not reach back into the fixture.
        services.estimateTimer = [t = timer] { return std::make_unique<testing::ManualEstimateTimer>(t); };
    }
    // Waits for the first template load to succeed, so the templates answer must be set before
    // this call. A test whose first load fails has to push the page itself.
    NotificationHubPage *open()
    {
        hub = new NotificationHubPage(services);
        harness.push(hub);
        EXPECT_TRUE(testing::waitUntil([this] { return hub->isVisible() && hub->templateCubit()->state().status == ViewStatus::success; }));
        return hub;
    }
    // Searches the hub's children by object name and keeps those that would be visible if the hub
    // were. findChildren also returns hidden widgets, so without the filter a card on the tab not
    // selected would be counted. Because visibility is judged relative to the hub, the hub itself
    // may be covered by another page.
    template <class T> QList<T *> shown(const char *name) const
    {
        QList<T *> out;
        for (T *w : hub->findChildren<T *>(QLatin1String(name)))
            if (w->isVisibleTo(hub))
                out.append(w);
        return out;
    }
    // The history holder is null until its tab is first selected, hence the null test before its
    // state is read. A failed ASSERT in here returns from this helper only, and the calling test
    // carries on.
    void showHistory()
    {
        hub->tabBar()->setCurrentIndex(1);
        ASSERT_TRUE(testing::waitUntil([&] { return hub->historyCubit() && hub->historyCubit()->state().status == ViewStatus::success; }));
    }
    QWidget *topPage() const { return harness.navigator->currentPage(); }

    std::shared_ptr<testing::FakeNotificationRepository> repo = std::make_shared<testing::FakeNotificationRepository>();
    std::shared_ptr<testing::ManualEstimateTimer::Shared> timer = std::make_shared<testing::ManualEstimateTimer::Shared>();
    NotificationPageServices services;
    testing::NotificationNavigatorHarness harness;
    NotificationHubPage *hub = nullptr;
};

// Builds a send with an estimate of 250 and 240 actual recipients. The two differ so that a card
// mixing them up would fail. The target type is left at its default.
PlatformNotification hubSend(const char *id, PlatformNotificationStatus status)
{
    PlatformNotification n;
    n.id = QLatin1String(id);
    n.status = status;
    n.title = LocalizedText{QStringLiteral("Sale"), QString()};
    n.estimatedAudience = 250;
    n.totalRecipients = 240;
    n.sentAt = QDateTime(QDate(2025, 3, 5), QTime(14, 30));
    return n;
}

// The history must cost nothing until its tab is opened, and going back and forth between tabs
// must not ask again.
TEST_F(NotificationHubPageTest, OpeningLoadsTemplatesOnlyAndTheHistoryOnceOnItsTab)
{
    open();
    EXPECT_EQ(repo->templateCalls, 1);
    EXPECT_EQ(repo->historyCalls, 0);
    EXPECT_EQ(hub->historyCubit(), nullptr);
    EXPECT_EQ(hub->actionButton()->text(), u"New template");
    showHistory();
    EXPECT_EQ(hub->actionButton()->text(), u"Send");
    hub->tabBar()->setCurrentIndex(0);
    hub->tabBar()->setCurrentIndex(1);
    // Gives an unwanted second load time to reach the repository. Counting straight after the tab
    // change could pass too early.
    testing::spinFor(20);
    EXPECT_EQ(repo->historyCalls, 1);
    EXPECT_EQ(repo->templateCalls, 1);
    ASSERT_EQ(shown<QLabel>("hubEmptyText").size(), 1);
    EXPECT_EQ(shown<QLabel>("hubEmptyText")[0]->text(), u"No notifications sent yet");
}

TEST_F(NotificationHubPageTest, TemplateCardsShowInactivityAndTheirCategoryBox)
{
    NotificationTemplate inactive = testing::notificationTemplate("t1", "Promo", PlatformNotificationCategory::promotional, false);
    // Without a picture address the card is expected to show its category box in place of an
    // image, which is why two boxes and no image are counted below.
    inactive.imageUrl = QString();
    repo->templates = [inactive] { return QList<NotificationTemplate>{inactive, testing::notificationTemplate("t2", "Alert")}; };
    open();
    EXPECT_EQ(shown<QWidget>("hubTemplateCard").size(), 2);
    EXPECT_EQ(shown<QLabel>("hubInactive").size(), 1);
    EXPECT_EQ(shown<QLabel>("hubInactive")[0]->text(), u"• inactive");
    EXPECT_EQ(shown<QLabel>("hubTemplateCategoryBox").size(), 2);
    EXPECT_TRUE(shown<AppNetworkImage>("hubTemplateImage").isEmpty());
}

// Three loads in a row: a failure with nothing listed shows the error, the retry fills the list,
// and a later failure leaves that list in place with no error text.
TEST_F(NotificationHubPageTest, AFailedLoadShowsTheErrorOnlyWhileNothingIsListed)
{
    repo->templates = []() -> QList<NotificationTemplate> { throw ServerException(ExceptionInfo{QStringLiteral("Service down")}); };
    // Pushed by hand because open() expects the first load to succeed.
    hub = new NotificationHubPage(services);
    harness.push(hub);
    ASSERT_TRUE(testing::waitUntil([&] { return shown<QLabel>("hubErrorText").size() == 1; }));
    EXPECT_EQ(shown<QLabel>("hubErrorText")[0]->text(), u"Service down");
    repo->templates = [] { return QList<NotificationTemplate>{testing::notificationTemplate("t1", "Promo")}; };
    QTest::mouseClick(shown<QPushButton>("hubRetry")[0], Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return shown<QWidget>("hubTemplateCard").size() == 1; }));
    repo->templates = []() -> QList<NotificationTemplate> { throw ServerException(ExceptionInfo{QStringLiteral("Service down")}); };
    // The reload goes straight to the holder, since the retry button belongs to the error view,
    // which is gone once a card is listed.
    testing::await(hub->templateCubit()->load());
    EXPECT_EQ(shown<QWidget>("hubTemplateCard").size(), 1);
    EXPECT_TRUE(shown<QLabel>("hubErrorText").isEmpty());
}

TEST_F(NotificationHubPageTest, DeletingAsksFirstWithTheNameQuoted)
{
    repo->templates = [] { return QList<NotificationTemplate>{testing::notificationTemplate("t1", "Promo")}; };
    open();
    // The one confirmation: Return is Cancel, Cancel sends nothing, one confirm one delete.
    const auto ask = [&] {
        // Each call clicks delete again and returns the dialog that opens, so the three answers
        // below each get their own question.
        QTest::mouseClick(shown<QToolButton>("hubTemplateDelete")[0], Qt::LeftButton);
        QDialog *dialog = testing::waitForConfirmation();
        EXPECT_TRUE(dialog);
        EXPECT_EQ(testing::confirmationText(dialog, "Message"), u"\"Promo\" will be removed.");
        return dialog;
    };
    ASSERT_TRUE(testing::declineConfirmation(ask(), true));
    ASSERT_TRUE(testing::declineConfirmation(ask()));
    // A delete sent by mistake after either refusal would show up during this wait.
    testing::spinFor(20);
    EXPECT_TRUE(repo->deletes.isEmpty());
    ASSERT_TRUE(testing::acceptConfirmation(ask()));
    // The fake still lists t1 after the delete, so the cards cannot prove a reload. The count can:
    // one load on opening and one after the delete.
    ASSERT_TRUE(testing::waitUntil([&] { return repo->templateCalls == 2; }));
    EXPECT_EQ(repo->deletes, QStringList{QStringLiteral("t1")});
}

TEST_F(NotificationHubPageTest, TheEditorBorrowsTheHubsHolderAndItsSaveReloadsTheList)
{
    open();
    QTest::mouseClick(hub->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return qobject_cast<TemplateEditorPage *>(topPage()) != nullptr; }));
    auto *editor = qobject_cast<TemplateEditorPage *>(topPage());
    QTest::keyClicks(editor->findChild<QLineEdit *>(QStringLiteral("editorName")), QStringLiteral("Promo"));
    // QTest::keyClicks passes each character on as Latin-1, which would lose Khmer letters, so
    // these go through the helper.
    testing::typeText(editor->findChild<QLineEdit *>(QStringLiteral("editorTitleKm")), QStringLiteral("សួស្តី"));
    editor->findChild<QPlainTextEdit *>(QStringLiteral("editorMessageKm"))->setPlainText(QStringLiteral("សារ"));
    // Must be in place before the click on save, because the reload that follows the save reads
    // it.
    repo->templates = [] { return QList<NotificationTemplate>{testing::notificationTemplate("t1", "Promo")}; };
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("editorSaveButton")), Qt::LeftButton);
    // Waits for both effects, the editor closing and the new card, as they need not happen in the
    // same turn of the event loop.
    ASSERT_TRUE(testing::waitUntil([&] { return topPage() == hub && shown<QWidget>("hubTemplateCard").size() == 1; }));
    EXPECT_EQ(repo->templateCalls, 2);
}

TEST_F(NotificationHubPageTest, ASuccessfulSendReloadsTheHistory)
{
    open();
    showHistory();
    QTest::mouseClick(hub->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return qobject_cast<ComposeSendPage *>(topPage()) != nullptr; }));
    auto *compose = qobject_cast<ComposeSendPage *>(topPage());
    QTest::keyClicks(compose->findChild<QLineEdit *>(QStringLiteral("composeTitleEn")), QStringLiteral("Sale"));
    compose->findChild<QPlainTextEdit *>(QStringLiteral("composeMessageEn"))->setPlainText(QStringLiteral("Today"));
    // The list is empty up to here. The card expected at the end can therefore only come from a
    // load made after this line.
    repo->history = [] { return QList<PlatformNotification>{hubSend("n1", PlatformNotificationStatus::sent)}; };
    QTest::mouseClick(compose->findChild<QPushButton *>(QStringLiteral("composeSendButton")), Qt::LeftButton);
    QDialog *dialog = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
        // Looked up again on each turn, because the dialog may not exist yet when the click
        // returns.
        dialog = compose->findChild<QDialog *>(QStringLiteral("composeConfirmDialog"));
        return dialog && dialog->isVisible();
    }));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirmAccept")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return topPage() == hub && shown<QWidget>("hubHistoryCard").size() == 1; }));
    // One load from opening the tab and one after the send.
    EXPECT_EQ(repo->historyCalls, 2);
    // The estimate of 250 gets the approximate sign, 240 is the recipient total, and the untouched
    // target type reads as Customers.
    EXPECT_EQ(shown<QLabel>("hubHistorySubtitle")[0]->text(), u"Customers · ≈250 · sent 240 · 05 Mar 2025, 14:30");
}

// Opens a sent notification first and a scheduled one second, so that the cancel button, the test
// mark and the Failed row are each seen both absent and present.
TEST_F(NotificationHubPageTest, TheDetailShowsItsRowsAndCancelsOnlyAScheduledSend)
{
    PlatformNotification scheduled = hubSend("n1", PlatformNotificationStatus::scheduled);
    scheduled.isTest = true;
    scheduled.totalFailed = 3;
    scheduled.targetType = PlatformNotificationTarget::seller;
    // The customer result leaves its app type unset, and the page is still expected to title it as
    // the customer app.
    DeliveryResult seller, customer;
    seller.appType = QStringLiteral("seller");
    seller.recipients = 40;
    seller.success = true;
    customer.recipients = 200;
    customer.failed = 3;
    customer.error = QStringLiteral("Gateway slow");
    scheduled.results = {seller, customer};
    repo->history = [scheduled] { return QList<PlatformNotification>{scheduled, hubSend("n2", PlatformNotificationStatus::sent)}; };
    open();
    showHistory();
    // Index 1 is n2, the sent one, as the cards follow the order of the repository's list.
    QTest::mouseClick(shown<QWidget>("hubHistoryCard")[1], Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return qobject_cast<HistoryDetailPage *>(topPage()) != nullptr; }));
    auto *sent = qobject_cast<HistoryDetailPage *>(topPage());
    EXPECT_EQ(sent->cancelButton(), nullptr);
    QStringList keys;
    for (QLabel *k : sent->findChildren<QLabel *>(QStringLiteral("detailKey")))
        keys.append(k->text());
    EXPECT_FALSE(keys.contains(QStringLiteral("Failed")));
    EXPECT_FALSE(sent->findChild<QWidget *>(QStringLiteral("detailTest")));
    harness.navigator->pop();

    QTest::mouseClick(shown<QWidget>("hubHistoryCard")[0], Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return qobject_cast<HistoryDetailPage *>(topPage()) != nullptr; }));
    auto *detail = qobject_cast<HistoryDetailPage *>(topPage());
    EXPECT_EQ(detail->preview()->appNameText(), u"ZV STORE");
    ASSERT_NE(detail->findChild<QLabel *>(QStringLiteral("detailTest")), nullptr);
    keys.clear();
    for (QLabel *k : detail->findChildren<QLabel *>(QStringLiteral("detailKey")))
        keys.append(k->text());
    EXPECT_TRUE(keys.contains(QStringLiteral("Failed")));
    QStringList titles, subtitles;
    for (QLabel *t : detail->findChildren<QLabel *>(QStringLiteral("resultTitle")))
        titles.append(t->text());
    for (QLabel *t : detail->findChildren<QLabel *>(QStringLiteral("resultSubtitle")))
        subtitles.append(t->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("ZV Store (sellers)"), QStringLiteral("ZV Mall (customers)")}));
    // The recipients are shown as they stand: 200 delivered beside 3 failed, not 197. The error
    // text goes on a line of its own.
    EXPECT_EQ(subtitles[1], u"Delivered: 200 · Failed: 3\nGateway slow");

    // A refused cancel keeps the page and says why; one that goes through closes it.
    repo->cancelled = [](const QString &) { throw ServerException(ExceptionInfo{QStringLiteral("Already sending")}); };
    QTest::mouseClick(detail->cancelButton(), Qt::LeftButton);
    // The fake records refused cancels too, so the size alone shows only that the request was
    // made. The button being enabled again shows that the refusal has been handled.
    ASSERT_TRUE(testing::waitUntil([&] { return repo->cancels.size() == 1 && detail->cancelButton()->isEnabled(); }));
    SnackBar *bar = SnackBar::current(&harness.host);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), u"Already sending");
    EXPECT_EQ(topPage(), detail);
    repo->cancelled = [](const QString &) {};
    QTest::mouseClick(detail->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return topPage() == hub; }));
    // The same id twice: the refused attempt and the one that went through.
    EXPECT_EQ(repo->cancels, (QStringList{QStringLiteral("n1"), QStringLiteral("n1")}));
}

TEST(NotificationPreviewCardTest, PlaceholdersTwoLabelsAndAFailingPicture)
{
    NotificationPreviewCard card;
    card.resize(360, 400);
    card.show();
    NotificationPreviewContent c;
    c.appName = QStringLiteral("ZV Mall");
    card.setContent(c);
    EXPECT_EQ(card.titleText(), u"Notification title");
    EXPECT_EQ(card.messageText(), u"Notification message preview…");
    EXPECT_EQ(card.appNameText(), u"ZV MALL");
    EXPECT_EQ(card.imageArea(), nullptr);
    // Only an empty title gives way to the placeholder. Blanks count as text and are shown
    // unchanged.
    c.title = QStringLiteral("  ");
    // Three labels go in and the card shows the first two.
    c.buttonLabels = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    c.imageUrl = QString();
    card.setContent(c);
    EXPECT_EQ(card.titleText(), u"  ");
    EXPECT_EQ(card.shownButtonLabels(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(card.imageArea(), nullptr);
    // Points at port 1 of the local machine, where nothing is expected to listen, so the picture
    // fails without any outside network.
    c.imageUrl = QStringLiteral("http://127.0.0.1:1/none.png");
    card.setContent(c);
    ASSERT_NE(card.imageArea(), nullptr);
    ASSERT_TRUE(testing::waitUntil([&] { return card.image()->phase() == AppNetworkImage::Phase::failed; }));
    QWidget *broken = card.findChild<QWidget *>(QStringLiteral("previewBrokenImage"));
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->isVisible());
    testing::waitUntil([&] { return card.imageArea()->width() > 0; }, 2000);
    // The picture area is half as high as it is wide, in whole pixels: a width of 321 would give
    // 160. The wait above lets the layout assign a width first, as 0 by 0 would pass without
    // proving anything.
    EXPECT_EQ(card.imageArea()->height(), card.imageArea()->width() / 2);
}

} // namespace
} // namespace zv
