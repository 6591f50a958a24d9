/*
 * Checks the coupon card, the analytics sheet and the coupon tab, from single widgets up to whole
 * dialogs. The card and sheet tests build their widget directly and read its children by object
 * name. The tab tests share one cubit between the test and the tab: open() signs in and pushes the
 * tab, load() fills it through the cubit, and from then on a test acts by clicks or cubit calls
 * and looks at the cards, the toasts and the repository's log. Dialogs are top-level windows, so
 * they are found through the application and closed after each tab test.
 */
#include "core/services/translator.h"
#include "feature/promotion/presentation/bloc/coupon/coupon_cubit.h"
#include "feature/promotion/presentation/widgets/coupon_analytics_sheet.h"
#include "feature/promotion/presentation/widgets/coupon_card.h"
#include "feature/promotion/presentation/widgets/coupon_cards_view.h"
#include "feature/promotion/presentation/widgets/coupon_tab.h"
#include "../../promotion_page_fixture.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/custom_text_field.h"
#include "support/confirm_answer.h"
#include "support/plain_text_check.h"
#include "support/toast_texts.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace zv {
namespace {

using testing::promotionCoupons;

// Finds an open dialog by its object name, or gives null so that callers can poll with it. Hidden
// dialogs are skipped, because one that was closed may still exist for a while.
QDialog *couponTabTopDialog(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == name && d->isVisible())
            return d;
    return nullptr;
}

// Rejects every dialog on screen, whoever opened it, then runs the pending events so that what
// follows from the closing has happened before the caller goes on.
void couponTabCloseDialogs()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            d->reject();
    QApplication::processEvents();
}

class CouponCardTest : public testing::PromotionPageFixture {};

TEST_F(CouponCardTest, TheCopyChipCopiesTheCodeWithOneToastAndNoTap)
{
    CouponCard card;
    card.resize(420, 280);
    Coupon c = promotionCoupons(1, 0).first();
    c.code = QStringLiteral("KNY-2027");
    int taps = 0;
    // The fifth action is the tap on the card itself. The other four stay empty, as this test
    // presses none of their buttons.
    card.setCoupon(c, CouponCardActions{{}, {}, {}, {}, [&] { ++taps; }});
    // Joining the host puts the card on a shown window, which the clicks and the toast need. The
    // card is a local variable, so it is taken out of the host's stack again before the test ends.
    host.addWidget(&card);
    host.setCurrentWidget(&card);
    testing::ToastRecorder toasts(&card);
    QTest::mouseClick(card.findChild<QPushButton *>(QStringLiteral("couponCopyChip")), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"KNY-2027");
    ASSERT_TRUE(testing::waitUntil([&] { return !toasts.texts().isEmpty(); }));
    EXPECT_EQ(toasts.texts(), QStringList{t("promotion.coupon.card.code_copied")});
    EXPECT_EQ(taps, 0);
    // A point near the corner of the code box misses the chip, so the click has to pass through
    // the box and count as a tap on the card.
    QTest::mouseClick(card.findChild<QWidget *>(QStringLiteral("couponCodeBox")), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(taps, 1) << "the rest of the code box is the card";
    host.removeWidget(&card);
}

TEST_F(CouponCardTest, ButtonsFollowTheStatusAndTheActionsGiven)
{
    CouponCard card;
    Coupon c = promotionCoupons(0, 1).first();
    card.setCoupon(c, CouponCardActions{[] {}, {}, {}, [] {}, {}});
    auto *pause = card.findChild<QPushButton *>(QStringLiteral("couponPause"));
    auto *resume = card.findChild<QPushButton *>(QStringLiteral("couponResume"));
    // The card is never shown in this test, so isVisible() would be false for every button.
    // isHidden() reads the button's own flag and can tell the two apart.
    EXPECT_TRUE(pause->isHidden());
    EXPECT_FALSE(resume->isHidden());
    EXPECT_FALSE(resume->isEnabled()) << "no resume given";
    EXPECT_TRUE(card.findChild<QPushButton *>(QStringLiteral("couponEdit"))->isEnabled());
    c.status = CouponStatus::active;
    // 12 uses of a limit of 10 are 120%. The percentage and the bar stop at 100% and 1.0, while
    // the usage text keeps the real figures, 12 and 10.
    c.usedCount = 12;
    c.usageLimit = 10;
    // Setting the same card again has to swap the buttons to the new status. With no actions
    // given, pause takes its place but stays disabled.
    card.setCoupon(c, {});
    EXPECT_FALSE(pause->isHidden());
    EXPECT_FALSE(pause->isEnabled());
    QWidget *usage = card.findChild<QWidget *>(QStringLiteral("couponUsage"));
    EXPECT_EQ(usage->property("percentText").toString(), u"100%");
    EXPECT_EQ(usage->property("ink").value<QColor>(), QColor(0xFFFBA205));
    EXPECT_DOUBLE_EQ(usage->property("barFraction").toDouble(), 1.0);
    EXPECT_EQ(usage->property("text").toString(),
              t("promotion.coupon.card.usage", {{"used", QStringLiteral("12")}, {"limit", QStringLiteral("10")}}));
    EXPECT_TRUE(card.findChild<QLabel *>(QStringLiteral("couponMinOrder"))->isHidden());
}

// The minimum order is written as every amount is: grouped, and one left-to-right run in Arabic
// (it read "11.00$" there, the "$" sitting in the sentence).
TEST_F(CouponCardTest, TheMinimumOrderIsTheOneFormattersAmountInEveryLanguage)
{
    // The left-to-right and right-to-left marks are invisible in text, so they are spelt by code
    // point. In Arabic the amount is wrapped in two left-to-right marks with a right-to-left mark
    // in front.
    const QString lrm(QChar(0x200E)), rlm(QChar(0x200F));
    struct Case {
        const char *language;
        double minimum;
        QString amount;
    } cases[] = {{"en", 11, QStringLiteral("$11.00")},
                 {"km", 1250.5, QStringLiteral("$1,250.50")},
                 {"ar", 11, rlm + lrm + QStringLiteral("$11.00") + lrm}};
    Coupon c = promotionCoupons(0, 1).first();
    for (const Case &k : cases) {
        // The language is set before the card is built, so the label is written in it from the
        // start.
        Translator::instance().setLanguage(QString::fromLatin1(k.language));
        c.minOrderTotal = k.minimum;
        CouponCard card;
        card.setCoupon(c, {});
        auto *label = card.findChild<QLabel *>(QStringLiteral("couponMinOrder"));
        EXPECT_FALSE(label->isHidden()) << k.language;
        EXPECT_EQ(label->text(), t("promotion.coupon.card.min_order", {{"amount", k.amount}})) << k.language;
        // The check above uses the same translation on both sides, so it would also pass if a
        // language's sentence left the amount out. This one proves that the amount is there and
        // comes last.
        EXPECT_TRUE(label->text().endsWith(k.amount)) << k.language;
    }
    // The translator is one object for the whole process, so its language has to go back to
    // English or later tests would run in Arabic.
    Translator::instance().setLanguage(QStringLiteral("en"));
}

TEST_F(CouponCardTest, AnalyticsShowThePointsTheFiguresAndTheSegments)
{
    CouponAnalytics a;
    a.totalOrders = 7;
    a.totalRevenue = 1234.5;
    // The three entries carry practically the same time, yet the chart points get x = 0, 1 and 2:
    // x is the place in the list and y the count. The zero in the middle keeps its point.
    for (int count : {5, 0, 2})
        a.usageOverTime.append(CouponUsageData{QDateTime::currentDateTime(), count});
    a.customerSegments = {{QStringLiteral("អតិថិជនថ្មី · New"), 7, 45}, {QStringLiteral("Members"), 2, 130}};
    EXPECT_EQ(CouponAnalyticsSheet::chartPoints(a), (QList<QPointF>{{0, 5}, {1, 0}, {2, 2}}));
    CouponAnalyticsSheet sheet(a, true, 1366);
    QStringList values;
    for (QLabel *l : sheet.findChildren<QLabel *>(QStringLiteral("couponMetricValue")))
        values << l->text();
    // The first two values are the orders and the revenue set above. The last two are amounts that
    // were left alone, which are written as $0.00 and not left blank.
    EXPECT_EQ(values, (QStringList{QStringLiteral("7"), QStringLiteral("$1,234.50"), QStringLiteral("$0.00"), QStringLiteral("$0.00")}));
    QStringList segments;
    for (QLabel *l : sheet.findChildren<QLabel *>(QStringLiteral("couponSegmentText")))
        segments << l->text();
    // A share above 100 is written as it came, 130.0%, but its bar stops at the full width: the
    // fractions are 0.45 and 1.0.
    EXPECT_EQ(segments, (QStringList{QStringLiteral("7 (45.0%)"), QStringLiteral("2 (130.0%)")}));
    const QList<QWidget *> bars = sheet.findChildren<QWidget *>(QStringLiteral("couponSegmentBar"));
    ASSERT_EQ(bars.size(), 2);
    EXPECT_DOUBLE_EQ(bars[0]->property("fraction").toDouble(), 0.45);
    EXPECT_DOUBLE_EQ(bars[1]->property("fraction").toDouble(), 1.0);
    EXPECT_FALSE(sheet.findChild<QLabel *>(QStringLiteral("couponAnalyticsNoData")));

    // Without usage data the sheet shows a label in the chart's place, so the chart must not exist
    // at all.
    CouponAnalyticsSheet empty(CouponAnalytics{}, false, 480);
    auto *none = empty.findChild<QLabel *>(QStringLiteral("couponAnalyticsNoData"));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->text(), t("promotion.coupon.analytics.no_usage_data"));
    EXPECT_FALSE(empty.findChild<QWidget *>(QStringLiteral("couponAnalyticsChart")));
    // The sheet picks its metric columns from the width it is given: four at 1366 and 800, two at
    // 480. Each sheet is a temporary that lives until the end of its statement, so the property is
    // read before it goes.
    for (const auto &[width, columns] : {std::pair{1366, 4}, std::pair{800, 4}, std::pair{480, 2}})
        EXPECT_EQ(CouponAnalyticsSheet(a, false, width).findChild<QWidget *>(QStringLiteral("couponAnalyticsMetrics"))->property("columns").toInt(),
                  columns)
            << width;
}

// Tests call open() and then load(). The tab holds the same cubit as the fixture, so whatever a
// test does to the cubit reaches the tab through its states.
class CouponTabTest : public testing::PromotionPageFixture {
protected:
    // Without manage the user is signed in with no pairs at all. The host gets its size before the
    // tab is built, so the tab is laid out for that size from the start, and a size set on the
    // host earlier is replaced.
    CouponTab *open(bool manage = true, QSize size = {1366, 768})
    {
        if (manage)
            signInManager();
        else
            signIn({});
        host.resize(size);
        cubit = std::make_shared<CouponCubit>(repo);
        tab = push(new CouponTab(cubit, services()));
        return tab;
    }
    // A finished load is not enough, as the cards are built by the view. The second wait makes
    // sure that there is a card to click before a test goes on.
    void load()
    {
        ASSERT_TRUE(testing::await(cubit->loadCoupons()));
        ASSERT_TRUE(testing::waitUntil([this] { return tab->cardsView()->isVisible() && !tab->cardsView()->cards().isEmpty(); }));
    }
    // Gives null when there are no cards, so a wait can poll it while the list changes.
    CouponCard *firstCard() { return tab->cardsView()->cards().value(0); }
    // A test that stops at a failed ASSERT may leave a dialog open. It is closed here, before the
    // fixture takes down what the dialog may still use.
    void TearDown() override
    {
        couponTabCloseDialogs();
        PromotionPageFixture::TearDown();
    }

    std::shared_ptr<CouponCubit> cubit;
    CouponTab *tab = nullptr;
};

TEST_F(CouponTabTest, TheTabsSplitTheListAndAnEmptyTabSaysSo)
{
    repo->onCoupons = [](int) { return promotionCoupons(3, 2); };
    open();
    load();
    EXPECT_EQ(tab->cardsView()->cards().size(), 3);
    tab->findChild<QTabBar *>(QStringLiteral("couponTabs"))->setCurrentIndex(1);
    EXPECT_EQ(tab->cardsView()->cards().size(), 2);
    EXPECT_FALSE(tab->cardsView()->emptyLabel()->isVisible());

    // The refreshed list has no inactive coupon while the inactive tab is still selected, so the
    // cards go and the empty text takes their place.
    repo->onCoupons = [](int) { return promotionCoupons(2, 0); };
    ASSERT_TRUE(testing::await(cubit->refreshCoupons()));
    EXPECT_TRUE(tab->cardsView()->cards().isEmpty());
    EXPECT_TRUE(tab->cardsView()->emptyLabel()->isVisible());
    EXPECT_EQ(tab->cardsView()->emptyLabel()->text(), t("promotion.coupon.empty"));
}

// An active coupon that starts next week is scheduled, not active; its chip says so by the
// page's clock.
TEST_F(CouponTabTest, ACouponThatStartsLaterShowsAsScheduled)
{
    // All three coupons have the active status, so only the start date can make the first one
    // scheduled. The second started a day ago, and the third keeps the start it was made with.
    repo->onCoupons = [this](int) {
        QList<Coupon> coupons = promotionCoupons(3, 0);
        coupons[0].startAt = now.addDays(7);
        coupons[1].startAt = now.addDays(-1);
        return coupons;
    };
    open();
    load();
    QStringList chips;
    for (CouponCard *card : tab->cardsView()->cards())
        chips.append(card->findChild<QWidget *>(QStringLiteral("couponStatusChip"))->property("text").toString());
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[0], t("promotion.coupon.card.scheduled"));
    EXPECT_EQ(chips[1], t("common.status.active"));
    EXPECT_EQ(chips[2], t("common.status.active"));
}

TEST_F(CouponTabTest, ACouponNamedWithTagsShowsAsTyped)
{
    repo->onCoupons = [](int) {
        QList<Coupon> coupons = promotionCoupons(2, 0);
        coupons[0].name = testing::markupName();
        return coupons;
    };
    open();
    load();
    const testing::OutsideTextShowing showing = testing::outsideTextShowing(tab, testing::markupName());
    // At least one label has to carry the name as plain text. Without that check the test would
    // pass if the name were shown nowhere.
    EXPECT_GE(showing.plainLabels, 1);
    EXPECT_TRUE(showing.readAsMarkup.isEmpty()) << showing.readAsMarkup.join(u' ').toStdString();
}

// Each tab holds the list's coupons of its status in list order, whether a page was appended
// or a coupon before the end changed.
TEST_F(CouponTabTest, TheTabsFollowAppendedPagesAndListsThatChangedBeforeTheirEnd)
{
    // Page 2 holds p0, p2 and p4 as active and p1 and p3 as inactive. With the 12 and 8 of page 1
    // that makes 15 active and 10 inactive, 25 in all.
    QList<Coupon> second;
    for (int i = 0; i < 5; ++i)
        second.append(testing::couponNamed(QStringLiteral("p%1").arg(i), i % 2 ? CouponStatus::inactive : CouponStatus::active));
    repo->onCoupons = [second](int page) { return page == 1 ? promotionCoupons(12, 8) : second; };
    open();
    load();
    // Compares each tab with the cubit's own grouping of the list, order included, and then goes
    // back to tab 0 so that later checks read the active coupons.
    const auto expectTabsOf = [this](const QList<Coupon> &list) {
        const auto groups = CouponCubit::getCouponsByStatus(list);
        for (int i : {0, 1}) {
            tab->cardsView()->setCurrentTab(i);
            EXPECT_EQ(tab->cardsView()->coupons(), groups.value(i).second) << "tab " << i;
        }
        tab->cardsView()->setCurrentTab(0);
    };
    ASSERT_TRUE(testing::await(cubit->loadMoreCoupons()));
    ASSERT_EQ(cubit->coupons().size(), 25);
    expectTabsOf(cubit->coupons());
    EXPECT_EQ(tab->cardsView()->coupons().size(), 15);

    // The new list is one longer, as if something had only been appended, but its first coupon has
    // also changed status. A view that merely added the new tail would leave that coupon in the
    // active tab. The count cannot show this, since 15 - 1 + 1 is still 15, so whole lists are
    // compared.
    QList<Coupon> changed = cubit->coupons();
    changed[0].status = CouponStatus::inactive;
    changed.append(testing::couponNamed(QStringLiteral("late")));
    // The state is emitted straight from the test, with no repository call, so the tab sees
    // exactly this list.
    cubit->emit(testing::promotionLoaded<coupon_state::Loaded>(changed, 2, false, false));
    expectTabsOf(changed);
}

TEST_F(CouponTabTest, GridOrListByTheWindow)
{
    repo->onCoupons = [](int) { return promotionCoupons(20, 0); };
    for (const auto &[width, columns] : {std::pair{1366, 2}, std::pair{800, 2}, std::pair{500, 1}}) {
        host.resize(width, 768);
        // The tab is opened only on the first pass, at the default size of the same width. The
        // later passes resize the host under a living tab, which has to change its columns by
        // itself.
        if (!tab)
            open();
        load();
        ASSERT_TRUE(testing::waitUntil([&] { return tab->cardsView()->columnCount() == columns; })) << width;
        // Only the cards on screen (and half a screen around) exist.
        EXPECT_LT(tab->cardsView()->cards().size(), 20) << width;
    }
}

TEST_F(CouponTabTest, WorkOverACachedListKeepsTheCardsUnderTheBusyBar)
{
    repo->onCoupons = [](int) { return promotionCoupons(3, 0); };
    open();
    load();
    QStringList seen;
    // Records the view, the busy flag and the card count at every state. Directly connected slots
    // run in the order they were connected, so this one sees the tab after any slot that the tab
    // connected while being built.
    QObject::connect(cubit.get(), &StateHolder::stateChanged, tab, [&] {
        seen << QStringLiteral("%1 %2 %3").arg(tab->shownView()).arg(tab->isBusy()).arg(tab->cardsView()->cards().size());
    });
    testing::await(cubit->resumeCoupon(QStringLiteral("c0")));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), u"list 1 3") << seen.join(u" | ").toStdString();
    EXPECT_EQ(seen.last(), u"list 0 3") << seen.join(u" | ").toStdString();
}

TEST_F(CouponTabTest, AFirstLoadThatFailsShowsTheErrorViewWhoseRetryShowsTheList)
{
    // The failure is set up before the first load, so nothing is cached and the error view has the
    // whole tab. load() cannot be used here because it asserts success.
    repo->failLoads = true;
    open();
    testing::ToastRecorder toasts(tab);
    testing::await(cubit->loadCoupons());
    ASSERT_TRUE(testing::waitUntil([this] { return tab->shownView() == u"error"; }));
    auto *retry = tab->findChild<QPushButton *>();
    // The tab has other buttons as well, so the retry button is picked by its text and by being on
    // screen. The assertion below catches the case where none matched and the first button found
    // is hidden.
    for (QPushButton *b : tab->findChildren<QPushButton *>())
        if (b->text() == t("common.retry") && b->isVisible())
            retry = b;
    ASSERT_TRUE(retry && retry->isVisible());
    EXPECT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(u"The list is out of reach"); }))
        << toasts.texts().join(u", ").toStdString();
    repo->failLoads = false;
    repo->onCoupons = [](int) { return promotionCoupons(2, 0); };
    const int before = int(repo->calls.count(QStringLiteral("getCoupons 1")));
    retry->click();
    ASSERT_TRUE(testing::waitUntil([this] { return tab->shownView() == u"list"; }));
    // One press of retry has to send exactly one more request for page 1.
    EXPECT_EQ(repo->calls.count(QStringLiteral("getCoupons 1")), before + 1);

    // With a list cached a failure leaves it in place.
    repo->failLoads = true;
    testing::await(cubit->refreshCoupons());
    EXPECT_EQ(tab->shownView(), u"list");
    EXPECT_EQ(tab->cardsView()->cards().size(), 2);
}

TEST_F(CouponTabTest, PauseAndDeleteOnlyOnConfirmResumeAtOnceEachWithItsToast)
{
    // One active and one inactive coupon, c0 and c1, so each tab has a single card and firstCard()
    // is known for both.
    QList<Coupon> coupons = promotionCoupons(1, 1);
    repo->onCoupons = [&](int) { return coupons; };
    open();
    load();
    testing::ToastRecorder toasts(tab);
    // The card is looked up again for each press, because the answer to an action can replace the
    // cards.
    const auto press = [this](const char *button) {
        QTest::mouseClick(firstCard()->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
    };
    press("couponPause");
    QDialog *dialog = testing::waitForConfirmation();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(testing::declineConfirmation(dialog));
    // Lets the declined dialog hand back its result first, so that a pause sent by mistake would
    // already be in the log.
    QApplication::processEvents();
    EXPECT_FALSE(repo->calls.contains(u"pauseCoupon c0"));
    press("couponPause");
    ASSERT_TRUE(testing::acceptConfirmation(testing::waitForConfirmation()));
    ASSERT_TRUE(testing::waitUntil([&] { return repo->calls.contains(u"pauseCoupon c0"); }));
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("promotion.coupon.snackbar.paused")); }));

    // A delete's default is Cancel: Return keeps the coupon.
    press("couponDelete");
    dialog = testing::waitForConfirmation();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(testing::confirmationText(dialog, "Message"), t("promotion.coupon.delete.message", {{"name", coupons[0].name}}));
    ASSERT_TRUE(testing::declineConfirmation(dialog, true));
    testing::spinFor(50);
    EXPECT_FALSE(repo->calls.contains(u"deleteCoupon c0"));
    press("couponDelete");
    ASSERT_TRUE(testing::acceptConfirmation(testing::waitForConfirmation()));
    ASSERT_TRUE(testing::waitUntil([&] { return repo->calls.contains(u"deleteCoupon c0"); }));

    tab->findChild<QTabBar *>(QStringLiteral("couponTabs"))->setCurrentIndex(1);
    // The tab change may take a moment to replace the card, and pressing resume too early would
    // miss c1's button, so the wait is for the card's own coupon id.
    ASSERT_TRUE(testing::waitUntil([&] { return firstCard() && firstCard()->coupon().id == u"c1"; }));
    press("couponResume");
    // Checked without a wait: the call has to be in the log by the time the click returns, which
    // leaves no room for a dialog.
    EXPECT_TRUE(repo->calls.contains(u"resumeCoupon c1")) << "no dialog before a resume";
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("promotion.coupon.snackbar.resumed")); }));

    // The repository's own words have to reach the toast, and a refused action must leave the list
    // on show instead of the error view.
    repo->refusal = QStringLiteral("Coupon not found");
    press("couponResume");
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(u"Coupon not found"); }));
    EXPECT_EQ(tab->shownView(), u"list");
}

TEST_F(CouponTabTest, WithoutTheManagePairCardsOfferOnlyTheirAnalytics)
{
    repo->onCoupons = [](int) { return promotionCoupons(1, 0); };
    open(false);
    load();
    // The card keeps its buttons but disables them, while the bulk button is hidden altogether.
    // Opening the analytics needs no pair, so a click on the card's body still asks for them.
    for (const char *name : {"couponEdit", "couponPause", "couponDelete"})
        EXPECT_FALSE(firstCard()->findChild<QPushButton *>(QLatin1String(name))->isEnabled()) << name;
    EXPECT_FALSE(tab->findChild<QToolButton *>(QStringLiteral("couponBulkButton"))->isVisibleTo(tab));
    QTest::mouseClick(firstCard(), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_TRUE(testing::waitUntil([&] { return repo->calls.contains(u"getCouponAnalytics c0"); }));
}

TEST_F(CouponTabTest, ATappedCardOpensItsAnalyticsAsADialogFrom950)
{
    repo->onCoupons = [](int) { return promotionCoupons(2, 0); };
    for (const auto &[width, dialogName] : {std::pair{950, "couponAnalyticsDialog"}, std::pair{949, "couponAnalyticsBottomSheet"}}) {
        host.resize(width, 768);
        if (!tab)
            open();
        load();
        QStringList seen;
        // The connection is cut again in each pass, because the lambda writes to a list that lives
        // only until the end of that pass while the cubit lives on.
        auto link = QObject::connect(cubit.get(), &StateHolder::stateChanged, tab, [&] {
            seen << QStringLiteral("%1 %2").arg(tab->isBusy()).arg(tab->cardsView()->cards().size());
        });
        QTest::mouseClick(firstCard(), Qt::LeftButton, {}, QPoint(40, 40));
        QDialog *dialog = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] { return (dialog = couponTabTopDialog(QString::fromLatin1(dialogName))); })) << width;
        QObject::disconnect(link);
        // value(0) gives an empty string when nothing was recorded, so a missing state fails the
        // comparison instead of crashing. The expected text means busy, with both cards still
        // there.
        EXPECT_EQ(seen.value(0), u"1 2") << "busy with the cards kept";
        ASSERT_TRUE(dialog->findChild<CouponAnalyticsSheet *>());
        EXPECT_EQ(dialog->findChild<CouponAnalyticsSheet *>()->isDialog(), width >= 950);
        // The sheet names the coupon it analyses.
        auto *named = dialog->findChild<QLabel *>(QStringLiteral("couponAnalyticsCoupon"));
        ASSERT_TRUE(named) << width;
        EXPECT_TRUE(named->isVisibleTo(dialog));
        EXPECT_EQ(named->text(), u"CODE0 · ចូលឆ្នាំ · Coupon 0");
        if (width >= 950) {
            EXPECT_LE(dialog->width(), 820);
            EXPECT_LE(dialog->height(), 768 - 48);
        }
        // The dialog of this pass has to be gone before the next one resizes the host and clicks a
        // card again.
        couponTabCloseDialogs();
    }
}

TEST_F(CouponTabTest, TheBulkSheetChecksSendsItsBodyAndClosesAtOnce)
{
    repo->onCoupons = [](int) { return promotionCoupons(2, 0); };
    open();
    load();
    testing::ToastRecorder toasts(tab);
    tab->findChild<QToolButton *>(QStringLiteral("couponBulkButton"))->click();
    QDialog *dialog = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (dialog = couponTabTopDialog(QStringLiteral("couponBulkDialog"))); }));
    EXPECT_LE(dialog->width(), 680);
    // The object names belong to the wrapping text fields, so this reaches for the line edit
    // inside, which is what a user types into.
    const auto edit = [&](const char *field) {
        return qobject_cast<QLineEdit *>(dialog->findChild<CustomTextField *>(QLatin1String(field))->editor());
    };
    auto *submit = dialog->findChild<QPushButton *>(QStringLiteral("couponBulkSubmit"));
    // One letter is too short for a prefix and the name is still empty. Both fields have to report
    // their fault after a single submit, and the sheet stays open with nothing sent.
    edit("couponBulkPrefix")->setText(QStringLiteral("A"));
    submit->click();
    EXPECT_EQ(dialog->findChild<CustomTextField *>(QStringLiteral("couponBulkPrefix"))->errorText(),
              t("promotion.coupon.bulk_generate.validation.prefix_range"));
    EXPECT_FALSE(dialog->findChild<CustomTextField *>(QStringLiteral("couponBulkName"))->errorText().isEmpty());
    EXPECT_TRUE(repo->bulkBodies.isEmpty());
    EXPECT_TRUE(dialog->isVisible());

    // A third decimal, letters or a sign stay as typed and are refused; nothing is sent.
    edit("couponBulkName")->setText(QStringLiteral("Water Festival"));
    edit("couponBulkPrefix")->setText(QStringLiteral(" ab "));
    // Each pair has a single fault: a third decimal in the amount, then a sign in the count, then
    // a fraction in the count. The other value is always a good one, so the refusal can only come
    // from the faulty field.
    for (const auto &[amount, count] : {std::pair{"12.345", "5000"}, std::pair{"12.34", "-5"}, std::pair{"12.34", "1.5"}}) {
        edit("couponBulkAmount")->clear();
        // Typed key by key because setText() goes past a line edit's validator. Only typing shows
        // whether a character would be swallowed, and turning "-5" into "5" unseen would send a
        // wrong count.
        QTest::keyClicks(edit("couponBulkAmount"), QString::fromLatin1(amount));
        edit("couponBulkCount")->clear();
        QTest::keyClicks(edit("couponBulkCount"), QString::fromLatin1(count));
        EXPECT_EQ(edit("couponBulkAmount")->text(), QString::fromLatin1(amount));
        EXPECT_EQ(edit("couponBulkCount")->text(), QString::fromLatin1(count));
        submit->click();
        testing::spinFor(20);
        EXPECT_TRUE(repo->bulkBodies.isEmpty()) << amount << count;
        EXPECT_TRUE(dialog->isVisible());
    }
    edit("couponBulkAmount")->setText(QStringLiteral("12.34"));
    edit("couponBulkCount")->setText(QStringLiteral("5000"));
    submit->click();
    EXPECT_TRUE(testing::waitUntil([&] { return !couponTabTopDialog(QStringLiteral("couponBulkDialog")); })) << "closes at once";
    ASSERT_TRUE(testing::waitUntil([&] { return !repo->bulkBodies.isEmpty(); }));
    // The whole body is compared as text, so the order of the keys and the bare numbers count too.
    // The prefix typed as " ab " arrives trimmed and in capitals, and percent is what goes out
    // when no type is picked.
    EXPECT_EQ(QString::fromUtf8(repo->bulkBodies.first()),
              u"{\"name\":\"Water Festival\",\"code_prefix\":\"AB\",\"count\":5000,\"discount_type\":\"percent\",\"amount\":12.34}");
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("promotion.coupon.snackbar.bulk_generated")); }));
}

TEST_F(CouponTabTest, TheBulkSheetDropsAClearedEndDate)
{
    // At this width the bulk form opens as a bottom sheet. No list is loaded first, as the bulk
    // button works without one.
    open(true, {800, 768});
    // The fixture's date picker gives this date as soon as it is opened, so the sheet holds an end
    // date before the clear button is pressed.
    dates->answer = QDate(2026, 7, 1);
    tab->findChild<QToolButton *>(QStringLiteral("couponBulkButton"))->click();
    QDialog *sheet = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (sheet = couponTabTopDialog(QStringLiteral("couponBulkBottomSheet"))); }));
    const auto edit = [&](const char *field) {
        return qobject_cast<QLineEdit *>(sheet->findChild<CustomTextField *>(QLatin1String(field))->editor());
    };
    edit("couponBulkName")->setText(QStringLiteral("Rainy Season"));
    edit("couponBulkPrefix")->setText(QStringLiteral("RAIN"));
    edit("couponBulkAmount")->setText(QStringLiteral("5"));
    sheet->findChild<QPushButton *>(QStringLiteral("couponBulkEndPick"))->click();
    ASSERT_EQ(dates->opened.size(), 1);
    // The picker opens on a suggested day, 15 July, and not on an empty one. The earliest day it
    // offers is 14 June, 31 days before that.
    EXPECT_EQ(dates->opened[0].initial, QDate(2026, 7, 15));
    EXPECT_EQ(dates->opened[0].first, QDate(2026, 6, 14));
    sheet->findChild<QToolButton *>(QStringLiteral("couponBulkEndClear"))->click();
    sheet->findChild<QPushButton *>(QStringLiteral("couponBulkSubmit"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return !repo->bulkBodies.isEmpty(); }));
    // A cleared date has to leave the key out of the body entirely, so an empty or null end_at
    // would fail here as well. The test types no count, so the sheet's own starting count has to
    // pass its checks.
    EXPECT_FALSE(repo->bulkBodies.first().contains("end_at")) << repo->bulkBodies.first().toStdString();
}

} // namespace
} // namespace zv
