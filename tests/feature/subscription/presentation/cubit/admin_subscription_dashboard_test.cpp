/*
 * Drives the subscriptions dashboard from the outside: its figures, pending payments, filtered and
 * paged list, announcements and the views that paint them. The fixture shows the page on a
 * Navigator over a fake repository; a test presses widgets or calls the cubit, waits for the state
 * to settle, then compares the texts shown with the calls the fake counted. Searches run on a
 * debounce that the test fires itself, so no real typing pause is needed. Further tests check
 * badges, meters and formatters without the page. The last part holds each list answer back and
 * releases it by index, to check late answers under a shared table of races.
 */
#include "../../admin_subscription_fakes.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/json_read.h"
#include "feature/subscription/presentation/cubit/admin_subscription_dashboard_cubit.h"
#include "feature/subscription/presentation/pages/admin_subscription_dashboard_page.h"
#include "feature/subscription/presentation/widgets/admin_subscription_rows_view.h"
#include "feature/subscription/presentation/widgets/subscription_admin_views.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/snack_bar.h"
#include "support/confirm_answer.h"
#include "support/paged_list_races.h"
#include "support/wait.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <coroutine>
#include <vector>

namespace zv {
namespace {

using testing::FakeAdminSubscriptionRepository;

// Gives the visible top-level window of this type and name, or null. The tests use it both to wait
// for a sheet to appear and to see that it has gone.
template <class T> T *dashboardTop(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible() && t->objectName() == QLatin1String(name))
            return t;
    return nullptr;
}

// Unlike the window, the page is not opened in SetUp: each test calls open itself, so it can first
// tell the fake to fail or to hold its answers.
class AdminDashboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Translator::instance().load();
        host.resize(1366, 768);
        navigator = std::make_unique<Navigator>(&host, [](const RouteSettings &) -> QWidget * { return new QWidget; }, QStringLiteral("/"));
        root = std::make_unique<QCoro::Task<QVariant>>(navigator->push(QStringLiteral("/")));
        host.show();
    }
    // Open dialogs are rejected while their page still exists, then the pushed tasks and the
    // navigator go. Deferred deletes are run by hand after each stage, as no event loop follows to
    // do it.
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                d->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pushes.clear();
        navigator.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Builds the page, pushes it and, unless told otherwise, waits for the first load. State and
    // page may be read only after this call, as the page pointer is null until then.
    AdminSubscriptionDashboardPage *open(bool settle = true)
    {
        AdminSubscriptionDashboardServices services;
        services.repository = fake;
        // Replaces the timer of the search field by one that runs only when a test calls fire.
        services.debounce = debounce;
        services.navigator = navigator.get();
        // Routes opened from the page are recorded with their arguments and shown as blank
        // widgets, so a test can check where a press leads without building the target.
        services.buildRoute = [this](const QString &route, const QVariant &arguments) -> QWidget * {
            built.append({route, arguments});
            auto *w = new QWidget;
            w->setObjectName(route);
            return w;
        };
        page = new AdminSubscriptionDashboardPage(services);
        pushes.append(std::make_shared<QCoro::Task<QVariant>>(navigator->pushPage(page, RouteSettings{QStringLiteral("/subscriptions-admin"), {}})));
        // The count of invoice calls shows that a load has really run; isLoading being false would
        // not tell that on its own.
        if (settle)
            EXPECT_TRUE(testing::waitUntil([this] { return !state().isLoading() && fake->invoiceCalls > 0; }));
        return page;
    }
    // Refers to the cubit's current state, so it is asked for again inside each waiting condition
    // instead of being kept.
    const AdminSubscriptionDashboardState &state() const { return page->cubit()->state(); }
    // Gives null when the page has no such child, and most uses go straight through the pointer,
    // so the name must exist.
    template <class T = QWidget> T *find(const char *name) const { return page->findChild<T *>(QLatin1String(name)); }
    QScrollBar *scrollBar() const { return find<QScrollArea>("adminDashboardScroll")->verticalScrollBar(); }
    QString snackText() const
    {
        SnackBar *snack = SnackBar::current(page);
        return snack ? snack->text() : QString();
    }

    std::shared_ptr<FakeAdminSubscriptionRepository> fake = std::make_shared<FakeAdminSubscriptionRepository>();
    std::shared_ptr<testing::ManualSearchDebounce> debounce = std::make_shared<testing::ManualSearchDebounce>();
    // Comes before the navigator that points to it, so it is destroyed after it.
    QStackedWidget host;
    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<QCoro::Task<QVariant>> root;
    QList<std::shared_ptr<QCoro::Task<QVariant>>> pushes;
    QList<std::pair<QString, QVariant>> built;
    AdminSubscriptionDashboardPage *page = nullptr;
};

// Opening costs exactly one call each for figures, invoices and list. Of 45 subscriptions the
// first page brings 20 rows.
TEST_F(AdminDashboardTest, OpensWithFiguresPendingPaymentsAndTheFirstPage)
{
    open();
    EXPECT_EQ(fake->statsCalls, 1);
    EXPECT_EQ(fake->invoiceCalls, 1);
    ASSERT_EQ(fake->listCalls.size(), 1);
    EXPECT_EQ(fake->listCalls[0].page, 1);
    EXPECT_EQ(find<QLabel>("adminPendingTitle")->text(), u"Pending payments (3)");
    EXPECT_EQ(find<QLabel>("adminAllTitle")->text(), u"All subscriptions (45)");
    EXPECT_EQ(page->rowsView()->rowCount(), 20);
    EXPECT_EQ(AdminSubscriptionRowsView::subtitleOf(page->rowsView()->row(0)), u"ST0"); // no owner: the code
    EXPECT_EQ(AdminSubscriptionRowsView::subtitleOf(page->rowsView()->row(1)), u"Owner 1");
}

TEST_F(AdminDashboardTest, ScrollingNearTheEndLoadsPageByPageUntilAllAreShown)
{
    open();
    // With 20 rows a page, 45 subscriptions grow from 20 to 40 and then to 45, the last page
    // holding just 5.
    for (const int expected : {40, 45}) {
        // The range of the scroll bar is known only once the rows are laid out, and a position
        // worked out from a maximum of 0 would mean nothing.
        ASSERT_TRUE(testing::waitUntil([this] { return scrollBar()->maximum() > 0; }));
        // Stops 399 short of the end, so the next page has to be asked for before the end is
        // reached.
        scrollBar()->setValue(scrollBar()->maximum() - 399);
        ASSERT_TRUE(testing::waitUntil([&] { return page->rowsView()->rowCount() == expected && !state().isLoadingMore(); }));
        // Lets the longer list be laid out before the next round reads the maximum again.
        testing::spinFor(20);
    }
    const qsizetype calls = fake->listCalls.size();
    EXPECT_EQ(fake->listCalls.constLast().page, 3);
    // With all 45 rows shown, even the very end must not ask for a fourth page.
    scrollBar()->setValue(scrollBar()->maximum());
    testing::spinFor(50);
    EXPECT_EQ(fake->listCalls.size(), calls);
}

TEST_F(AdminDashboardTest, SearchWaitsForTheTypingToPauseAndSendsTheTrimmedText)
{
    open();
    auto *field = find<QLineEdit>("adminSubscriptionSearch");
    // Each text restarts the pause, which makes three restarts of 350 ms, but the list has still
    // been called only once, by the opening.
    for (const char *text : {"a", "ab", "abc "})
        field->setText(QLatin1String(text));
    EXPECT_EQ(debounce->restarts, 3);
    EXPECT_EQ(debounce->lastMs, 350);
    EXPECT_EQ(fake->listCalls.size(), 1);
    // Only now does the search go out, with the last text alone and its trailing blank removed.
    debounce->fire();
    ASSERT_TRUE(testing::waitUntil([this] { return fake->listCalls.size() == 2 && !state().isLoading(); }));
    EXPECT_EQ(fake->listCalls[1].search, u"abc");
    // Clearing the field is a search like any other: it waits for the pause and then asks with an
    // empty text.
    field->clear();
    debounce->fire();
    ASSERT_TRUE(testing::waitUntil([this] { return fake->listCalls.size() == 3 && !state().isLoading(); }));
    EXPECT_EQ(fake->listCalls[2].search, u"");
}

// Status and tier are separate filters that apply together. Each press is followed by a wait for
// its own call, so the calls can be checked by index.
TEST_F(AdminDashboardTest, ChipsFilterAndTheSelectedChipReloads)
{
    open();
    find<QPushButton>("adminStatusChip_past_due")->click();
    ASSERT_TRUE(testing::waitUntil([this] { return fake->listCalls.size() == 2 && !state().isLoading(); }));
    EXPECT_EQ(fake->listCalls[1].status, u"past_due");
    EXPECT_EQ(page->rowsView()->rowCount(), 12);
    EXPECT_TRUE(find<QPushButton>("adminStatusChip_past_due")->isChecked());
    // Pressing the chosen chip again does not clear the filter; it asks for the same list once
    // more and stays checked.
    find<QPushButton>("adminStatusChip_past_due")->click();
    ASSERT_TRUE(testing::waitUntil([this] { return fake->listCalls.size() == 3 && !state().isLoading(); }));
    EXPECT_EQ(fake->listCalls[2].status, u"past_due");
    EXPECT_TRUE(find<QPushButton>("adminStatusChip_past_due")->isChecked());
    find<QPushButton>("adminTierChip_pro")->click();
    ASSERT_TRUE(testing::waitUntil([this] { return fake->listCalls.size() == 4 && !state().isLoading(); }));
    EXPECT_EQ(fake->listCalls[3].tier, u"pro");
    // The chip for all statuses sends no status, while the tier chosen before stays in force.
    find<QPushButton>("adminStatusChip_all")->click();
    ASSERT_TRUE(testing::waitUntil([this] { return fake->listCalls.size() == 5 && !state().isLoading(); }));
    EXPECT_FALSE(fake->listCalls[4].status);
    EXPECT_EQ(fake->listCalls[4].tier, u"pro");
}

// Page 2 of the unfiltered list is still on its way when a tier is chosen, and its late answer
// must not be added to the new list.
TEST_F(AdminDashboardTest, APageOfAnOlderQueryIsDropped)
{
    open();
    // Holds back the pages after the first, so the first page of the new filter still gets its
    // answer.
    fake->holdMorePages = true;
    // The task is kept so that the test can wait for this very call to end after its answer is
    // released.
    auto more = page->cubit()->loadMore();
    ASSERT_TRUE(testing::waitUntil([this] { return fake->listCalls.size() == 2; }));
    testing::await(page->cubit()->setTierFilter(QStringLiteral("pro")));
    EXPECT_EQ(state().rows().size(), 15);
    fake->holdMorePages = false;
    // Were the old page accepted, its 20 rows would make 35 and the page would read 2; both must
    // stay as the filter left them.
    testing::await(std::move(more));
    EXPECT_EQ(state().rows().size(), 15);
    EXPECT_EQ(state().page(), 1);
    EXPECT_FALSE(state().isLoadingMore());
    for (const AdminSubscriptionRow &row : state().rows())
        EXPECT_EQ(row.tier, u"pro");
}

TEST_F(AdminDashboardTest, AFailedFirstLoadShowsAnEmptyListAndTheFailure)
{
    // Has to be set before open, since opening starts the load.
    fake->failLoads = true;
    open();
    EXPECT_EQ(find<QLabel>("adminAllTitle")->text(), u"All subscriptions (0)");
    EXPECT_TRUE(find("adminRowsEmpty")->isVisible());
    EXPECT_EQ(find<QLabel>("adminRowsEmpty")->text(), u"No subscriptions match these filters");
    // Without figures there is nothing to put into the grid, so it is hidden instead of showing
    // zeros.
    EXPECT_FALSE(find("adminMetricsGrid")->isVisible());
    EXPECT_TRUE(testing::waitUntil([this] { return snackText() == u"Something went wrong. Please try again."; }));
}

// Checks the layout of the figures on both sides of its width limit, then their colours and the
// hint about overdue stores.
TEST_F(AdminDashboardTest, FiguresFollowTheWidthAndTheTierColours)
{
    open();
    QWidget *grid = find("adminMetricsGrid");
    grid->resize(901, 300);
    // Above 900 there are four columns with three gaps of 12: (901 - 36) / 4 is 216 in whole
    // numbers, and 216 / 1.55 gives one row 139 high.
    EXPECT_EQ(grid->heightForWidth(901), int(((901 - 36) / 4) / 1.55));
    grid->resize(900, 300);
    // At 900 there are two columns and two rows: (900 - 12) / 2 is 444, which makes a cell 286
    // high, so the grid needs 2 * 286 + 12 = 584.
    EXPECT_EQ(grid->heightForWidth(900), 2 * int(((900 - 12) / 2) / 1.55) + 12);
    bool hinted = false;
    for (QLabel *hint : page->findChildren<QLabel *>(QStringLiteral("adminMetricHint")))
        hinted = hint->text() == u"3 past due";
    EXPECT_TRUE(hinted);
    for (QLabel *count : page->findChildren<QLabel *>(QStringLiteral("adminTierCount"))) {
        const QString tier = count->property("tier").toString();
        // Suspended is counted beside the tiers but is no tier, so it has a fixed red of its own.
        const QColor expected = tier == u"suspended" ? QColor(0xC6, 0x28, 0x28) : subadmin::tierColor(tier);
        EXPECT_EQ(count->property("countColor").value<QColor>(), expected) << tier.toStdString();
    }
    testing::await(page->cubit()->load());
    // The changed figure shows only after the next load; with nobody past due the hint is left out
    // altogether.
    fake->stats.pastDue = 0;
    testing::await(page->cubit()->load());
    EXPECT_TRUE(page->findChildren<QLabel *>(QStringLiteral("adminMetricHint")).isEmpty());
}

// Takes one payment through a declined and an accepted question, and counts calls to see that only
// the invoices and figures are fetched again.
TEST_F(AdminDashboardTest, PendingCardsNameIntervalAndMethodAndConfirmReloadsFiguresOnly)
{
    open();
    QStringList chips;
    for (QLabel *chip : page->findChildren<QLabel *>(QStringLiteral("adminPendingChip")))
        chips.append(chip->text());
    EXPECT_TRUE(chips.contains(QStringLiteral("yearly")));
    EXPECT_TRUE(chips.contains(QStringLiteral("monthly")));
    EXPECT_TRUE(chips.contains(QStringLiteral("bank transfer")));
    const qsizetype lists = fake->listCalls.size();
    // Keeps the confirmation unanswered, so that the state during a submission can be looked at.
    fake->holdBilling = true;
    // Confirming a payment asks through the one confirmation: Esc sends nothing.
    page->findChildren<QPushButton *>(QStringLiteral("adminConfirmInvoice"))[0]->click();
    QDialog *asked = testing::waitForConfirmation();
    ASSERT_TRUE(asked);
    EXPECT_FALSE(testing::confirmationText(asked, "Amount").isEmpty());
    QTest::keyClick(asked, Qt::Key_Escape);
    // The first question must be gone before the button is pressed again, or the next wait could
    // find the old dialog.
    ASSERT_TRUE(testing::waitUntil([] { return testing::shownConfirmation() == nullptr; }));
    testing::spinFor(30);
    EXPECT_TRUE(fake->confirmed.isEmpty());
    page->findChildren<QPushButton *>(QStringLiteral("adminConfirmInvoice"))[0]->click();
    ASSERT_TRUE(testing::acceptConfirmation(testing::waitForConfirmation()));
    ASSERT_TRUE(testing::waitUntil([this] { return state().isSubmitting; }));
    // While one payment is being handled, the others cannot be rejected either.
    for (QPushButton *b : page->findChildren<QPushButton *>(QStringLiteral("adminRejectInvoice")))
        EXPECT_FALSE(b->isEnabled());
    // The refusal comes from the cubit itself and does not depend on the buttons being disabled.
    EXPECT_FALSE(testing::await(page->cubit()->confirmInvoice(QStringLiteral("inv1")))); // one at a time
    fake->holdBilling = false;
    ASSERT_TRUE(testing::waitUntil([this] { return snackText() == u"Payment confirmed — plan activated"; }));
    EXPECT_EQ(fake->confirmed, QStringList{QStringLiteral("inv0")});
    // The second call of each is the reload after the payment; the list keeps its count because it
    // is not fetched again.
    EXPECT_EQ(fake->invoiceCalls, 2);
    EXPECT_EQ(fake->statsCalls, 2);
    EXPECT_EQ(fake->listCalls.size(), lists);
    EXPECT_EQ(find<QLabel>("adminPendingTitle")->text(), u"Pending payments (2)");
    for (QPushButton *b : page->findChildren<QPushButton *>(QStringLiteral("adminConfirmInvoice")))
        EXPECT_TRUE(b->isEnabled());
}

// Separates two failures: when only the reload fails the payment still counts as confirmed, and
// when the payment itself fails nothing leaves the list.
TEST_F(AdminDashboardTest, AConfirmedPaymentLeavesTheListEvenWhenTheReloadFails)
{
    open();
    fake->failReloads = true;
    EXPECT_TRUE(testing::await(page->cubit()->confirmInvoice(QStringLiteral("inv0"))));
    // The reload brought nothing, so going from 3 invoices to 2 shows that the cubit removes the
    // confirmed one itself.
    EXPECT_EQ(state().pendingInvoices.size(), 2);
    // The call returned true, yet the failed reload is still reported as an error in the state.
    EXPECT_EQ(state().error, u"Something went wrong. Please try again.");
    EXPECT_FALSE(state().isSubmitting);
    fake->failBilling = true;
    EXPECT_FALSE(testing::await(page->cubit()->confirmInvoice(QStringLiteral("inv1"))));
    // inv1 was not confirmed, so it stays and the count does not change.
    EXPECT_EQ(state().pendingInvoices.size(), 2);
}

TEST_F(AdminDashboardTest, RejectAsksForAReasonAndCancelSendsNothing)
{
    open();
    // Presses the first reject button found at that moment, since the pending cards can be
    // replaced between two questions.
    auto openDialog = [this] {
        page->findChildren<QPushButton *>(QStringLiteral("adminRejectInvoice"))[0]->click();
        return testing::waitForConfirmation();
    };
    // The one confirmation, Cancel its default: Cancel sends nothing.
    QDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(testing::confirmationText(dialog, "Title"), u"Reject payment");
    // False asks for the declining button; as the default it is the one that Return presses.
    EXPECT_TRUE(testing::confirmationButton(dialog, false)->isDefault());
    ASSERT_TRUE(testing::declineConfirmation(dialog));
    testing::spinFor(50);
    EXPECT_TRUE(fake->rejected.isEmpty());

    // The reason is a box of a few lines: Return starts a line, and every typed line stays in view.
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    auto *box = dialog->findChild<QPlainTextEdit *>(QStringLiteral("confirmActionReason"));
    ASSERT_TRUE(box);
    // Real key presses are sent because the question is what Return does inside the box, which
    // setting the text would not show.
    QTest::keyClicks(box, QStringLiteral("Transfer not received"));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, QStringLiteral("Please send the slip"));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, QStringLiteral("again"));
    EXPECT_EQ(testing::shownConfirmation(), dialog) << "Return in the reason closes nothing";
    // Three lines were typed, so the visible part must be at least three line spacings high, and
    // it must not have scrolled.
    EXPECT_GE(box->viewport()->height(), 3 * box->fontMetrics().lineSpacing());
    EXPECT_EQ(box->verticalScrollBar()->value(), 0) << "the first line is still shown";
    ASSERT_TRUE(testing::declineConfirmation(dialog));
    testing::spinFor(50);
    EXPECT_TRUE(fake->rejected.isEmpty());

    dialog = openDialog();
    ASSERT_TRUE(dialog);
    // A reason is optional: one made of blanks does not stop the rejection and is sent as an empty
    // text.
    dialog->findChild<QPlainTextEdit *>(QStringLiteral("confirmActionReason"))->setPlainText(QStringLiteral("   "));
    ASSERT_TRUE(testing::acceptConfirmation(dialog));
    ASSERT_TRUE(testing::waitUntil([this] { return snackText() == u"Payment rejected"; }));
    ASSERT_EQ(fake->rejected.size(), 1);
    EXPECT_EQ(fake->rejected[0], std::make_pair(QStringLiteral("inv0"), QString()));

    dialog = openDialog();
    ASSERT_TRUE(dialog);
    // Blanks at both ends are removed, while the line break inside the reason is kept.
    ASSERT_TRUE(testing::acceptConfirmation(dialog, QStringLiteral(" Not received\nSend the slip ")));
    ASSERT_TRUE(testing::waitUntil([this] { return fake->rejected.size() == 2; }));
    EXPECT_EQ(fake->rejected[1].second, u"Not received\nSend the slip");
}

// Adds the steps for the announcement sheet to the dashboard fixture. The sheet is a window of its
// own, so it is looked up among the top-level windows and not under the page.
class AdminBroadcastTest : public AdminDashboardTest {
protected:
    BottomSheet *openSheet()
    {
        find<QWidget>("adminAnnouncementButton")->metaObject();
        // The slot is called by its name, so the test need not know which class the button is.
        QMetaObject::invokeMethod(find<QWidget>("adminAnnouncementButton"), "click");
        BottomSheet *sheet = nullptr;
        // On a timeout the failure is recorded and null is returned.
        EXPECT_TRUE(testing::waitUntil([&] { return (sheet = dashboardTop<BottomSheet>("adminBroadcastSheet")); }));
        return sheet;
    }
    // Replaces both texts whole, so a later call leaves nothing over from an earlier one.
    void fill(BottomSheet *sheet, const QString &title, const QString &message)
    {
        sheet->findChild<QLineEdit *>(QStringLiteral("adminBroadcastTitleField"))->setText(title);
        sheet->findChild<QPlainTextEdit *>(QStringLiteral("adminBroadcastMessageField"))->setPlainText(message);
    }
    QPushButton *send(BottomSheet *sheet) { return sheet->findChild<QPushButton *>(QStringLiteral("adminBroadcastSend")); }
};

// Refused texts come first, then overlong ones, and last a valid announcement from the same open
// sheet.
TEST_F(AdminBroadcastTest, ShortTextsAreRefusedAndAnAnnouncementGoesToTheChosenTier)
{
    open();
    BottomSheet *sheet = openSheet();
    EXPECT_TRUE(sheet->findChild<QPushButton *>(QStringLiteral("adminAudience_all"))->isChecked());
    EXPECT_EQ(sheet->findChild<QLineEdit *>(QStringLiteral("adminBroadcastTitleField"))->maxLength(), 80);
    // The first pair has a title of one letter. The second has a message of five blanks, which is
    // long enough only if blanks counted.
    for (const auto &[title, message] : {std::pair{QStringLiteral("a"), QStringLiteral("Hello sellers")},
                                         std::pair{QStringLiteral("Hi"), QStringLiteral("     ")}}) {
        fill(sheet, title, message);
        send(sheet)->click();
        // The refusal is shown on the sheet, where the texts still are, and not on the page behind
        // it.
        EXPECT_EQ(SnackBar::current(sheet)->text(), u"Enter a title and message");
    }
    EXPECT_TRUE(fake->broadcasts.isEmpty());
    // 400 characters are cut to 80 in the title and 300 in the message. A plain text box has no
    // length limit of its own, so the sheet has to do the second cut.
    fill(sheet, QString(400, u'x'), QString(400, u'y'));
    EXPECT_EQ(sheet->findChild<QPlainTextEdit *>(QStringLiteral("adminBroadcastMessageField"))->toPlainText().size(), 300);
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("adminBroadcastMessageCount"))->text(), u"300/300");
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("adminBroadcastTitleCount"))->text(), u"80/80");

    sheet->findChild<QPushButton *>(QStringLiteral("adminAudience_pro"))->click();
    fill(sheet, QStringLiteral(" Hi "), QStringLiteral("Hello sellers"));
    send(sheet)->click();
    ASSERT_TRUE(testing::waitUntil([this] { return snackText() == u"Announcement sent to 12 seller(s)"; }));
    ASSERT_EQ(fake->broadcasts.size(), 1);
    // The recorded order is audience, title, message; " Hi " has lost its blanks.
    EXPECT_EQ(fake->broadcasts[0], (QStringList{QStringLiteral("pro"), QStringLiteral("Hi"), QStringLiteral("Hello sellers")}));
    EXPECT_TRUE(testing::waitUntil([] { return !dashboardTop<BottomSheet>("adminBroadcastSheet"); }));
}

TEST_F(AdminBroadcastTest, AFailureKeepsTheSheetAndItsTexts)
{
    open();
    fake->failBroadcast = true;
    BottomSheet *sheet = openSheet();
    fill(sheet, QStringLiteral("Hi"), QStringLiteral("Hello sellers"));
    send(sheet)->click();
    // The attempt is recorded even though it fails, so the wait also needs the submission to be
    // over.
    ASSERT_TRUE(testing::waitUntil([this] { return !fake->broadcasts.isEmpty() && !state().isSubmitting; }));
    // Gives the sheet time to close by mistake before it is looked for.
    testing::spinFor(20);
    EXPECT_EQ(dashboardTop<BottomSheet>("adminBroadcastSheet"), sheet);
    EXPECT_EQ(sheet->findChild<QLineEdit *>(QStringLiteral("adminBroadcastTitleField"))->text(), u"Hi");
    EXPECT_TRUE(send(sheet)->isEnabled());
    EXPECT_EQ(SnackBar::current(sheet)->text(), u"Something went wrong. Please try again.");

    fake->failBroadcast = false;
    // With no number of recipients in the answer, the message counts 0 sellers instead of failing.
    fake->sent.reset();
    send(sheet)->click();
    ASSERT_TRUE(testing::waitUntil([this] { return snackText() == u"Announcement sent to 0 seller(s)"; }));
}

// Compares two pages opened from the dashboard: closing the store detail loads the dashboard
// again, closing the plan editor does not.
TEST_F(AdminDashboardTest, ARowOpensTheStoreDetailAndItsCloseReloads)
{
    open();
    AdminSubscriptionRowsView *rows = page->rowsView();
    page->findChild<QScrollArea *>(QStringLiteral("adminDashboardScroll"))->ensureWidgetVisible(rows, 0, 0);
    // The rows are painted by one widget and are no children of it, so the click is aimed at the
    // middle of the second row's rectangle, which belongs to store s1.
    QTest::mouseClick(rows, Qt::LeftButton, {}, rows->rowRect(1).center());
    ASSERT_TRUE(testing::waitUntil([this] { return navigator->currentRoute().name == u"/subscription-detail"; }));
    ASSERT_EQ(built.size(), 1);
    const QVariantMap arguments = built[0].second.toMap();
    EXPECT_EQ(arguments.value(QStringLiteral("storeId")).toString(), u"s1");
    EXPECT_EQ(arguments.value(QStringLiteral("storeName")).toString(), u"Store 1");
    // The count of figure calls stands for a reload; it is taken before the pop so that exactly
    // one more can be expected.
    const int stats = fake->statsCalls;
    navigator->pop();
    ASSERT_TRUE(testing::waitUntil([&] { return fake->statsCalls == stats + 1 && !state().isLoading(); }));

    QMetaObject::invokeMethod(find<QWidget>("adminPlanEditorButton"), "click");
    ASSERT_TRUE(testing::waitUntil([this] { return navigator->currentRoute().name == u"/subscription-plans"; }));
    navigator->pop();
    // Time for a reload that must not come, before the count is compared again.
    testing::spinFor(30);
    EXPECT_EQ(fake->statsCalls, stats + 1);
}

// Every row is painted on the same card, whatever the row painted before it.
TEST(SubscriptionAdminViews, EveryRowPaintsTheSameCardAsTheFirst)
{
    // The three rows differ only in id and name, so their cards must have the same colour at a
    // spot without text.
    QList<AdminSubscriptionRow> list;
    for (int i = 0; i < 3; ++i) {
        AdminSubscriptionRow row;
        row.storeId = QStringLiteral("s%1").arg(i);
        row.name = QStringLiteral("Store %1").arg(i);
        row.tier = QStringLiteral("pro");
        row.status = QStringLiteral("active");
        list.append(row);
    }
    AdminSubscriptionRowsView rows;
    rows.resize(600, 10);
    rows.setRows(list);
    // The height is taken from the size hint once the rows are set; at the first height of 10 the
    // later cards would lie outside the picture.
    rows.resize(600, rows.sizeHint().height());
    QImage picture(rows.size(), QImage::Format_ARGB32);
    // A new image has undefined contents, so it is filled before the widget is painted into it.
    picture.fill(AppTheme::current().scheme().surface);
    rows.render(&picture);
    // A plain spot of each card: right of the texts, above the date.
    for (int i = 1; i < 3; ++i) {
        const QPoint first = rows.rowRect(0).topLeft() + QPoint(300, 6);
        const QPoint other = rows.rowRect(i).topLeft() + QPoint(300, 6);
        EXPECT_EQ(picture.pixelColor(other), picture.pixelColor(first)) << i;
    }
}

TEST(SubscriptionAdminViews, BadgesAvatarsMetersAndFormatters)
{
    // The avatar takes the first letters of the first two words in capitals and skips extra
    // blanks, so " zv  mart " gives ZM; a name with no letters gives a question mark.
    for (const auto &[name, expected] : {std::pair{"", "?"}, std::pair{"   ", "?"}, std::pair{"Mart", "M"},
                                         std::pair{"Phnom Penh Mart", "PP"}, std::pair{" zv  mart ", "ZM"}})
        EXPECT_EQ(subadmin::StoreAvatar(QString::fromUtf8(name), 40).text(), QLatin1String(expected)) << name;
    const subadmin::TierBadge pro(QStringLiteral("pro"));
    EXPECT_EQ(pro.text(), u"PRO");
    EXPECT_EQ(pro.color(), QColor(0x21, 0x96, 0xF3));
    const subadmin::TierBadge gold(QStringLiteral("gold"));
    EXPECT_EQ(gold.text(), u"GOLD");
    EXPECT_EQ(gold.color(), QColor(0xFB, 0x8C, 0x00));
    // A given plan name replaces the tier code as the text of the badge, in capitals as well.
    EXPECT_EQ(subadmin::TierBadge(QStringLiteral("pro"), QStringLiteral("Pro Plus")).text(), u"PRO PLUS");
    // A status with no label of its own is shown as it was received, in grey.
    const subadmin::StatusBadge weird(QStringLiteral("weird"));
    EXPECT_EQ(weird.text(), u"weird");
    EXPECT_EQ(weird.color(), QColor(0x75, 0x75, 0x75));
    EXPECT_EQ(subadmin::StatusBadge(QStringLiteral("past_due")).text(), u"Past due");

    // One expected look of a usage meter; a ratio that is not set means there is no share to draw.
    struct Meter {
        qint64 used;
        std::optional<qint64> limit;
        std::optional<double> ratio;
        QColor color;
        const char *text;
    };
    const QColor primary = AppTheme::current().scheme().primary;
    // 80 of 100 already turns orange while 79 keeps the primary colour. 120 of 100 is capped at a
    // ratio of 1.0 in red. A limit of 0 gives no ratio, which avoids a division by zero, and no
    // limit reads as Unlimited.
    for (const Meter &m : {Meter{80, 100, 0.8, QColor(0xF5, 0x7C, 0x00), "80 / 100"}, Meter{120, 100, 1.0, QColor(0xC6, 0x28, 0x28), "120 / 100"},
                           Meter{79, 100, 0.79, primary, "79 / 100"}, Meter{120, 0, std::nullopt, primary, "120 / 0"},
                           Meter{120, std::nullopt, std::nullopt, primary, "120 / Unlimited"}}) {
        const subadmin::UsageMeter meter(QStringLiteral("Products"), m.used, m.limit);
        EXPECT_EQ(meter.amountText(), QLatin1String(m.text));
        // Must stop the test on a mismatch, because the ratio is dereferenced right after.
        ASSERT_EQ(meter.look().ratio.has_value(), m.ratio.has_value()) << m.text;
        if (m.ratio)
            EXPECT_DOUBLE_EQ(*meter.look().ratio, *m.ratio);
        EXPECT_EQ(meter.look().color, m.color) << m.text;
    }

    EXPECT_EQ(subadmin::fmtMoney(123450), u"$1,234.50");
    {
        // In Khmer too, money reads as on every other page, not "29,00$".
        const QLocale before;
        // The default locale belongs to the whole process, so the earlier one is kept in before
        // and put back, or later tests would format in Khmer.
        QLocale::setDefault(QLocale(QLocale::Khmer, QLocale::Cambodia));
        EXPECT_EQ(subadmin::fmtMoney(2900), u"$29.00");
        QLocale::setDefault(before);
    }
    EXPECT_EQ(subadmin::fmtInt(12345), u"12,345");
    EXPECT_EQ(subadmin::limitLabel(std::nullopt), u"Unlimited");
    EXPECT_EQ(subadmin::fmtDate(std::nullopt), u"—");
    const auto when = json::parseIsoAsWritten(QStringLiteral("2025-03-04T17:30:00Z"));
    // Phnom Penh is seven hours ahead of UTC, so 17:30 on 4 March is already 00:30 on the 5th
    // there.
    EXPECT_EQ(subadmin::fmtDate(when, QTimeZone("Asia/Phnom_Penh")), u"05 Mar 2025");
    EXPECT_EQ(subadmin::actionLabel(QStringLiteral("resume")), u"Reactivated");
    // An action without a label of its own is shown by its code, and an empty one stays empty.
    EXPECT_EQ(subadmin::actionLabel(QStringLiteral("bulk_import")), u"bulk_import");
    EXPECT_EQ(subadmin::actionLabel(QString()), u"");
}

// Every list call waits until the test resumes it, and answers a full page of 20 out of 100
// whose rows name the query and page they answer.
class HeldAdminSubscriptions final : public FakeAdminSubscriptionRepository {
public:
    // Stops a call where it is awaited: it is never ready, so the coroutine always suspends and
    // leaves its handle with the repository, to go on when a test resumes it.
    struct Gate {
        HeldAdminSubscriptions &repo;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { repo.held.push_back(h); }
        void await_resume() const noexcept {}
    };
    // Names a query by status and search text, such as "past_due|abc", or "all|" for no filter.
    // The tier is not part of the key.
    static QString keyOf(const testing::AdminListCall &call)
    {
        return call.status.value_or(QStringLiteral("all")) + u'|' + call.search;
    }
    QCoro::Task<AdminSubscriptionPage> listSubscriptions(qint64 page, std::optional<QString> status,
                                                          std::optional<QString> tier, QString search) override
    {
        // The call is recorded before it is held, so requests counts it while it still waits.
        listCalls.append({page, status, tier, search});
        // Worked out before the wait, because further calls may be added to the list while this
        // one is held.
        const QString key = keyOf(listCalls.last());
        co_await Gate{*this};
        AdminSubscriptionPage out;
        out.page = page;
        // A total of 100 with 20 rows a page leaves more pages to ask for after the early ones, so
        // a race can always load on.
        out.total = 100;
        for (int i = 0; i < 20; ++i) {
            AdminSubscriptionRow row;
            // The first row of page 1 without a filter gets the id "all|#1#0", so a row shows
            // which request brought it.
            row.storeId = key + u'#' + QString::number(page) + u'#' + QString::number(i);
            out.rows.append(row);
        }
        co_return out;
    }
    // Handles stand in the order of the calls, so an index means the same request here and in
    // listCalls. They are not removed after use, so an index may be answered only once.
    std::vector<std::coroutine_handle<>> held;
};

// The dashboard's list under the shared table of races: a search is the search field, the filter
// a status, the refresh the pull.
class AdminSubscriptionListRaces final : public testing::PagedListRaceSubject {
public:
    // The returned task is dropped on purpose: the coroutine has already started and goes on when
    // its held list call is answered.
    void open() override { (void)cubit.load(); }
    void search(const QString &text) override { (void)cubit.setSearch(text); }
    void filter() override { (void)cubit.setStatusFilter(QStringLiteral("past_due")); }
    void loadMore() override { (void)cubit.loadMore(); }
    void refresh() override { (void)cubit.refresh(); }
    // Resumes the held call with this index. Answers can be given in another order than the
    // requests were made, which is how an older one comes to arrive late.
    void answer(int index) override
    {
        // Ends this function with a test failure instead of letting at throw for a request that
        // was never made.
        ASSERT_GT(repo->held.size(), std::size_t(index));
        repo->held.at(std::size_t(index)).resume();
    }
    int requests() const override { return int(repo->listCalls.size()); }
    QString queryOf(int index) const override { return HeldAdminSubscriptions::keyOf(repo->listCalls.at(index)); }
    int pageOf(int index) const override { return int(repo->listCalls.at(index).page); }
    QStringList rows() const override
    {
        QStringList out;
        // Cuts the row number off the id, so "all|#1#0" becomes "all|#1" and tells only the query
        // and the page.
        for (const AdminSubscriptionRow &row : cubit.state().rows())
            out.append(row.storeId.section(u'#', 0, 1));
        return out;
    }
    int page() const override { return cubit.state().list.page; }
    // Both flags must be down, as a first page and a following page are loaded under different
    // ones.
    bool settled() const override { return !cubit.state().isLoading() && !cubit.state().isLoadingMore(); }
    int pageSize() const override { return AdminSubscriptionDashboardCubit::pageSize; }

    // Must stay above the cubit, which is built from it; members are initialised in the order they
    // are declared.
    std::shared_ptr<HeldAdminSubscriptions> repo = std::make_shared<HeldAdminSubscriptions>();
    AdminSubscriptionDashboardCubit cubit{repo};
};

TEST(AdminSubscriptionListRacesTest, OnlyTheNewestQuerysRowsRemainAndNoPageIsSkipped)
{
    // A factory is passed instead of one object, so the shared check can build a subject with no
    // requests behind it whenever it needs one.
    testing::expectOnlyTheNewestQueryRemains([] { return std::make_unique<AdminSubscriptionListRaces>(); });
}

} // namespace
} // namespace zv
