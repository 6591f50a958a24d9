/*
 * Drives the subscription detail page inside a real Navigator and window, with a fake repository
 * supplying the data. Tests put the page on the stack, operate it through widgets found by object
 * name or through its cubit, then compare the displayed text with expectations and the recorded
 * fake->actions with what should have been sent. After open(), the fake's read answers from the
 * fixture's shown field at call time, so a test assigns shown before triggering a control to
 * decide what the page displays next. Answers arrive through the event loop, which is why
 * conditions are waited for before widgets are read.
 */
#include "../../admin_subscription_fakes.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "feature/subscription/presentation/cubit/admin_subscription_detail_cubit.h"
#include "feature/subscription/presentation/pages/admin_subscription_detail_page.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/snack_bar.h"
#include "support/confirm_answer.h"
#include "support/wait.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::FakeAdminSubscriptionRepository;

// Sheets are windows of their own, so they are searched among the application's top-level widgets.
// The visibility test skips a closed sheet that still awaits deletion, which lets callers use a
// null result as proof that the sheet has gone.
template <class T> T *detailTop(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible() && t->objectName() == QLatin1String(name))
            return t;
    return nullptr;
}

// The suspended flag is derived from the status, so "suspended" sets it and "past_due" does not.
// Both tiers start out as pro, and a test that wants them to differ overwrites effectiveTier.
AdminSubscriptionDetail detailOf(const char *status, bool autoRenew = true)
{
    AdminSubscriptionDetail d;
    d.store.name = QStringLiteral("Phnom Penh Mart");
    d.store.code = QStringLiteral("ST102");
    d.store.ownerName = QStringLiteral("Chan Sophea");
    d.plan.tier = QStringLiteral("pro");
    d.plan.effectiveTier = QStringLiteral("pro");
    d.plan.status = QLatin1String(status);
    d.plan.autoRenew = autoRenew;
    d.plan.suspended = d.plan.status == u"suspended";
    // At 09:00 UTC the calendar day is 15 January in zones from UTC-9 (00:00) to UTC+14 (23:00),
    // so an expected "15 Jan 2026" does not hinge on the machine's time zone.
    d.plan.currentPeriodEnd = QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC);
    return d;
}

class AdminDetailTest : public ::testing::Test {
protected:
    // Translations are loaded first because the tests compare translated text. The host must be
    // shown, since Qt reports a child as visible only when its ancestors are, and the tests rely
    // on isVisible(). The root route is a blank widget that stays beneath the page under test.
    void SetUp() override
    {
        Translator::instance().load();
        host.resize(1366, 768);
        navigator = std::make_unique<Navigator>(&host, [](const RouteSettings &) -> QWidget * { return new QWidget; }, QStringLiteral("/"));
        root = std::make_unique<QCoro::Task<QVariant>>(navigator->push(QStringLiteral("/")));
        host.show();
    }
    // Order matters here: open dialogs are rejected while the navigator still exists, then the
    // tasks are dropped, then the navigator goes. deleteLater() requests need an event loop to
    // run, so they are flushed by hand, once for the dialogs and once more for whatever the
    // navigator's destruction queued.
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
    // Returns void because gtest's ASSERT macros need that, so the new page is handed over through
    // the page field. A test may call this again after popping, and page then points to the latest
    // one.
    void open(AdminSubscriptionDetail detail)
    {
        shown = detail;
        // Captures this and not the detail, so a later assignment to shown changes what the next
        // read returns.
        fake->detail = [this](const QString &) { return shown; };
        page = new AdminSubscriptionDetailPage(fake, QStringLiteral("s7"), QStringLiteral("Given name"));
        pushes.append(std::make_shared<QCoro::Task<QVariant>>(navigator->pushPage(page, RouteSettings{QStringLiteral("/d"), {}})));
        // An idle state alone could also mean that no request has started yet, so at least one
        // recorded call is required too.
        ASSERT_TRUE(testing::waitUntil([this] { return !page->cubit()->state().isLoading && !fake->actions.isEmpty(); }));
        testing::spinFor(10);
    }
    // Null means the page has no such descendant, which is how tests check that a control is
    // absent. A hidden widget is still found, so visibility needs its own check.
    template <class T = QWidget> T *find(const char *name) const { return page->findChild<T *>(QLatin1String(name)); }
    // Joins the label kept in a property with the displayed value, giving strings such as
    // "Auto-renew: Off", so one comparison covers the wording, the values and the order.
    QStringList lines() const
    {
        QStringList out;
        for (QLabel *l : page->findChildren<QLabel *>(QStringLiteral("adminDetailLine")))
            out.append(l->property("lineLabel").toString() + QStringLiteral(": ") + l->text());
        return out;
    }
    // Gives an empty string while no snack bar is up, so it can be polled inside waitUntil without
    // a null check.
    QString snackText() const
    {
        SnackBar *snack = SnackBar::current(page);
        return snack ? snack->text() : QString();
    }
    // The predicate stores the pointer it finds. On a timeout this records a failure and returns
    // null; it cannot abort the test itself because it returns a value, so callers assert on the
    // result before using it.
    template <class T> T *waitTop(const char *name)
    {
        T *t = nullptr;
        EXPECT_TRUE(testing::waitUntil([&] { return (t = detailTop<T>(name)); }));
        return t;
    }

    std::shared_ptr<FakeAdminSubscriptionRepository> fake = std::make_shared<FakeAdminSubscriptionRepository>();
    AdminSubscriptionDetail shown;
    QStackedWidget host;
    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<QCoro::Task<QVariant>> root;
    // A QCoro task can be moved but not copied; the shared pointers make it fit a copyable list.
    // The tasks are kept here because no test awaits the result of a pushed page.
    QList<std::shared_ptr<QCoro::Task<QVariant>>> pushes;
    AdminSubscriptionDetailPage *page = nullptr;
};

TEST_F(AdminDetailTest, ThePlanCardFollowsStatusDatesAndTiers)
{
    // A past-due plan whose effective tier differs from its own shows both optional lines. They
    // join the renewal date and the auto-renew line, which makes four.
    AdminSubscriptionDetail pastDue = detailOf("past_due");
    pastDue.plan.graceUntil = QDateTime(QDate(2026, 1, 20), QTime(9, 0), Qt::UTC);
    pastDue.plan.effectiveTier = QStringLiteral("basic");
    open(pastDue);
    // The title stays the name passed to the page even though the loaded store is called Phnom
    // Penh Mart.
    EXPECT_EQ(page->findChild<CustomAppBar *>(QStringLiteral("adminDetailBar"))->title(), u"Given name");
    // With no tierName set, the heading falls back to the tier code in capitals: "pro" becomes
    // "PRO".
    EXPECT_EQ(find<QLabel>("adminDetailTierName")->text(), u"PRO");
    EXPECT_EQ(find<QLabel>("adminDetailStatus")->text(), u"Past due");
    const QStringList pastDueLines = lines();
    EXPECT_EQ(pastDueLines.size(), 4) << pastDueLines.join(u'|').toStdString();
    EXPECT_TRUE(pastDueLines.filter(QStringLiteral("Grace until")).size() == 1);
    EXPECT_TRUE(pastDueLines.contains(QStringLiteral("Effective tier: BASIC")));
    EXPECT_TRUE(find("adminCancelRenew"));
    EXPECT_TRUE(find("adminDetailNoInvoices"));
    EXPECT_TRUE(find("adminDetailNoHistory"));
    navigator->pop();

    // The grace date is set on purpose although the status is active: the line must depend on the
    // status, not merely on the date being present. The tiers are equal as well, so only two lines
    // remain.
    AdminSubscriptionDetail active = detailOf("active", false);
    active.plan.graceUntil = QDateTime(QDate(2026, 1, 20), QTime(9, 0), Qt::UTC);
    active.plan.tierName = QStringLiteral("Pro Plus");
    PlanInvoice paid;
    paid.tier = QStringLiteral("pro");
    paid.status = QStringLiteral("paid");
    paid.reference = QStringLiteral("ZV-INV-1041");
    // Amounts are in cents, so 29000 has to appear as $290.00.
    paid.amountCents = 29000;
    active.invoices = {paid};
    // This entry has a fromTier but no toTier, and half a change must produce no tier row. The
    // other entry carries an action the page has no wording for, so its raw code is displayed.
    TimelineEntry halfTier;
    halfTier.action = QStringLiteral("set_tier");
    halfTier.fromTier = QStringLiteral("basic");
    TimelineEntry unknown;
    unknown.action = QStringLiteral("bulk_import");
    unknown.note = QStringLiteral("");
    active.timeline = {halfTier, unknown};
    open(active);
    EXPECT_EQ(find<QLabel>("adminDetailTierName")->text(), u"Pro Plus");
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("Renews / ends: 15 Jan 2026"), QStringLiteral("Auto-renew: Off")}));
    EXPECT_FALSE(find("adminCancelRenew"));
    EXPECT_EQ(find<QLabel>("adminInvoiceStatus")->property("textColor").value<QColor>(), QColor(0x2E, 0x7D, 0x32));
    EXPECT_EQ(find<QLabel>("adminInvoiceAmount")->text(), u"$290.00");
    EXPECT_FALSE(find("adminTimelineTiers"));
    EXPECT_FALSE(find("adminTimelineNote"));
    QStringList actions;
    for (QLabel *l : page->findChildren<QLabel *>(QStringLiteral("adminTimelineAction")))
        actions.append(l->text());
    EXPECT_EQ(actions, (QStringList{QStringLiteral("Tier changed"), QStringLiteral("bulk_import")}));
    navigator->pop();

    // Suspension swaps the controls: reactivate takes the place of suspend, so both are checked.
    open(detailOf("suspended"));
    EXPECT_EQ(find<QLabel>("adminDetailSuspendedText")->text(), u"Store is suspended");
    EXPECT_TRUE(find("adminReactivate"));
    EXPECT_FALSE(find("adminSuspend"));
}

// Pushes the page by hand because open() would replace the failing read and wait for a successful
// one. The user sees a general message, and the exception's own text "down" does not appear.
TEST_F(AdminDetailTest, AFailedLoadSaysSoAndKeepsTheGivenTitle)
{
    fake->failAction = [] { throw std::runtime_error("x"); };
    // The return type is spelled out because a lambda that only throws would be deduced as void
    // and would not fit the fake's function type.
    fake->detail = [](const QString &) -> AdminSubscriptionDetail { throw std::runtime_error("down"); };
    page = new AdminSubscriptionDetailPage(fake, QStringLiteral("s7"), QStringLiteral("Given name"));
    pushes.append(std::make_shared<QCoro::Task<QVariant>>(navigator->pushPage(page, RouteSettings{QStringLiteral("/d"), {}})));
    ASSERT_TRUE(testing::waitUntil([this] { return find("adminDetailFailed") && find("adminDetailFailed")->isVisible(); }));
    EXPECT_EQ(find<QLabel>("adminDetailFailed")->text(), u"Could not load subscription");
    EXPECT_TRUE(testing::waitUntil([this] { return snackText() == u"Something went wrong. Please try again."; }));
    EXPECT_EQ(page->findChild<CustomAppBar *>(QStringLiteral("adminDetailBar"))->title(), u"Given name");
}

// Covers both endings of a submission: success closes the sheet, while failure leaves it open with
// the choice intact so the user can try again.
TEST_F(AdminDetailTest, ExtendSendsTheChosenDaysAndTheTrimmedNote)
{
    open(detailOf("active"));
    find<QPushButton>("adminExtend")->click();
    auto *sheet = waitTop<BottomSheet>("adminExtendSheet");
    ASSERT_TRUE(sheet);
    auto *apply = sheet->findChild<QPushButton *>(QStringLiteral("adminExtendApply"));
    EXPECT_EQ(apply->text(), u"Extend by 30 days");
    apply->click();
    ASSERT_TRUE(testing::waitUntil([this] { return snackText() == u"Extended by 30 days"; }));
    EXPECT_EQ(fake->actions.constLast(), (QStringList{QStringLiteral("extend"), QStringLiteral("s7"), QStringLiteral("30"), QStringLiteral("<none>")}));
    // The first sheet must be gone before the button is clicked again, or waitTop could return the
    // old one.
    EXPECT_TRUE(testing::waitUntil([] { return !detailTop<BottomSheet>("adminExtendSheet"); }));

    find<QPushButton>("adminExtend")->click();
    sheet = waitTop<BottomSheet>("adminExtendSheet");
    sheet->findChild<QPushButton *>(QStringLiteral("adminExtend_90"))->click();
    sheet->findChild<QLineEdit *>(QStringLiteral("adminDetailNote"))->setText(QStringLiteral("  goodwill "));
    fake->failAction = [] { throw std::runtime_error("down"); };
    sheet->findChild<QPushButton *>(QStringLiteral("adminExtendApply"))->click();
    // Waiting for both conditions separates a finished failure from a submission that is still
    // running.
    ASSERT_TRUE(testing::waitUntil([this] { return !page->cubit()->state().isSubmitting && page->cubit()->state().error; }));
    // Gives a mistaken close time to happen. Comparing pointers afterwards shows that it is the
    // same sheet and not a reopened one.
    testing::spinFor(20);
    EXPECT_EQ(detailTop<BottomSheet>("adminExtendSheet"), sheet);
    EXPECT_TRUE(sheet->findChild<QPushButton *>(QStringLiteral("adminExtend_90"))->isChecked());
    EXPECT_EQ(fake->actions.constLast(), (QStringList{QStringLiteral("extend"), QStringLiteral("s7"), QStringLiteral("90"), QStringLiteral("goodwill")}));
}

TEST_F(AdminDetailTest, ChangeTierExplainsAndSendsTheIntervalEvenForBasic)
{
    open(detailOf("active"));
    find<QPushButton>("adminChangeTier")->click();
    auto *sheet = waitTop<BottomSheet>("adminSetTierSheet");
    ASSERT_TRUE(sheet);
    auto *explanation = sheet->findChild<QLabel *>(QStringLiteral("adminSetTierExplanation"));
    EXPECT_TRUE(sheet->findChild<QPushButton *>(QStringLiteral("adminTier_pro"))->isChecked());
    EXPECT_EQ(explanation->text(), u"Records a manual PAID invoice and starts a new month period now.");
    // The sheet keeps its width over the window as its content changes.
    ASSERT_TRUE(testing::waitUntil([&] { return sheet->width() == 600; })) << sheet->width();
    // The year is picked before Basic hides the interval buttons. The hidden choice is kept and
    // still sent, as the last assertion confirms.
    sheet->findChild<QPushButton *>(QStringLiteral("adminInterval_year"))->click();
    sheet->findChild<QPushButton *>(QStringLiteral("adminTier_basic"))->click();
    EXPECT_FALSE(sheet->findChild<QPushButton *>(QStringLiteral("adminInterval_month"))->isVisible());
    EXPECT_EQ(explanation->text(), u"Drops the store to the free Basic tier immediately.");
    EXPECT_EQ(sheet->width(), 600);
    // Its bottom stays on the window's bottom once the layouts have settled.
    testing::spinFor(50);
    // The sheet's geometry is in screen coordinates, so the parent's last row is mapped to them.
    // QRect::bottom() is top + height - 1, hence the -1: a parent 768 high with its top at 0 gives
    // 767 on both sides.
    EXPECT_EQ(sheet->geometry().bottom(), sheet->parentWidget()->mapToGlobal(QPoint(0, sheet->parentWidget()->height() - 1)).y());
    fake->failAction = [this] {
        if (fake->actions.size() < 3)
            return;
    };
    auto *apply = sheet->findChild<QPushButton *>(QStringLiteral("adminSetTierApply"));
    // Two clicks in a row, before the first answer is handled, must send one change.
    apply->click();
    apply->click();
    ASSERT_TRUE(testing::waitUntil([this] { return snackText() == u"Plan set to basic"; }));
    // Counted over the whole record, because the last entry would look the same after one send or
    // two.
    int puts = 0;
    for (const QStringList &a : fake->actions)
        puts += a.value(0) == u"tier";
    EXPECT_EQ(puts, 1);
    EXPECT_EQ(fake->actions.constLast(),
              (QStringList{QStringLiteral("tier"), QStringLiteral("s7"), QStringLiteral("basic"), QStringLiteral("year"), QStringLiteral("<none>")}));
}

TEST_F(AdminDetailTest, SuspendReactivateAndCancelRenewReportTheirOutcome)
{
    open(detailOf("active"));
    // The one confirmation names the store; Return is Cancel and suspends nothing.
    const qsizetype before = fake->actions.size();
    find<QPushButton>("adminSuspend")->click();
    QDialog *dialog = testing::waitForConfirmation();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(testing::confirmationText(dialog, "Affects").isEmpty());
    ASSERT_TRUE(testing::declineConfirmation(dialog, true));
    // Leaves time for a wrongly sent request to be recorded before the count is compared.
    testing::spinFor(30);
    EXPECT_EQ(fake->actions.size(), before);
    find<QPushButton>("adminSuspend")->click();
    dialog = testing::waitForConfirmation();
    ASSERT_TRUE(dialog);
    // A reason made only of spaces must reach the repository as an empty string.
    dialog->findChild<QLineEdit *>(QStringLiteral("confirmActionReason"))->setText(QStringLiteral("   "));
    // Set before accepting, so the page can turn to its suspended form once the control finishes.
    shown = detailOf("suspended");
    ASSERT_TRUE(testing::acceptConfirmation(dialog));
    ASSERT_TRUE(testing::waitUntil([this] { return snackText() == u"Store suspended"; }));
    EXPECT_EQ(fake->actions.constLast(), (QStringList{QStringLiteral("suspend"), QStringLiteral("s7"), QString()}));
    ASSERT_TRUE(testing::waitUntil([this] { return find("adminReactivate") != nullptr; }));

    shown = detailOf("active");
    find<QPushButton>("adminReactivate")->click();
    ASSERT_TRUE(testing::waitUntil([this] { return snackText() == u"Store reactivated"; }));
    EXPECT_EQ(fake->actions.constLast().value(0), u"resume");

    // detailOf defaults to auto-renew on, so the reactivated plan offers this button again. Once
    // shown has it off, the button must disappear.
    ASSERT_TRUE(testing::waitUntil([this] { return find("adminCancelRenew") != nullptr; }));
    shown = detailOf("active", false);
    find<QPushButton>("adminCancelRenew")->click();
    ASSERT_TRUE(testing::waitUntil([this] { return snackText() == u"Auto-renew turned off"; }));
    EXPECT_EQ(fake->actions.constLast().value(0), u"cancel-renew");
    ASSERT_TRUE(testing::waitUntil([this] { return find("adminCancelRenew") == nullptr; }));
}

// AnswerWithoutData means the change went through but brought no detail back, so the cubit reports
// success and reads again. Two calls are added, the extend and then the detail: a record of 1
// grows to 3.
TEST_F(AdminDetailTest, AControlWhoseAnswerHasNoDetailCountsAsDoneAndRereads)
{
    open(detailOf("active"));
    fake->failAction = [] { throw AnswerWithoutData(); };
    const qsizetype before = fake->actions.size();
    EXPECT_TRUE(testing::await(page->cubit()->extend(30, std::nullopt)));
    EXPECT_FALSE(page->cubit()->state().error);
    ASSERT_EQ(fake->actions.size(), before + 2);
    EXPECT_EQ(fake->actions.constLast().value(0), u"detail");
}

TEST_F(AdminDetailTest, TheBusyLayerCoversThePageWhileAControlRuns)
{
    open(detailOf("active"));
    bool coveredWhileRunning = false;
    // The hook runs inside the repository call, which makes it a probe of the page in mid-control.
    // The flag starts as false, so the test also fails if the hook is not reached.
    fake->failAction = [this, &coveredWhileRunning] {
        QWidget *busy = find("adminDetailBusy");
        coveredWhileRunning = busy && busy->isVisible() && busy->geometry() == page->rect();
    };
    EXPECT_TRUE(testing::await(page->cubit()->resume()));
    EXPECT_TRUE(coveredWhileRunning);
    EXPECT_FALSE(find("adminDetailBusy")->isVisible());
}

} // namespace
} // namespace zv
