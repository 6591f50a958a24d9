/*
 * Covers pull-to-refresh and load-more at two levels: first the phase rules alone, then the widget
 * that feeds them with wheel and mouse input. The phase tests send scroll notices by hand and move
 * a fake clock, so times are exact to the millisecond and nothing sleeps. A controller links both
 * sides: the app reports outcomes or requests a refresh through it, and it mirrors the current
 * phases. The widget tests use real lists and buttons, and check that a drag pulls the list while
 * clicks and sideways drags stay with the widget under the pointer.
 */
#include "shared/widgets/easy_refresher.h"

#include "shared/bloc/refresh_bloc.h"
#include "support/wait.h"

#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace zv;
using ScrollKind = RefreshScroll::Kind;

namespace {

// The phase rules with a clock the test moves.
class RefreshPhasesTest : public ::testing::Test {
protected:
    // The clock is a lambda that reads `now` on each call, so changing that field is all it takes
    // to move time for the rules.
    RefreshPhasesTest() : phases([this] { return now; })
    {
        // Attaching makes the link work both ways: outcomes reported to the controller reach
        // `phases`, and phase changes can be read back from the controller.
        phases.attach(controller);
        phases.setOnRefresh([this] { ++refreshes; });
        phases.setOnLoadMore([this] { ++loads; });
    }

    void advance(qint64 ms)
    {
        // Small steps, as frames would come.
        for (qint64 end = now + ms; now < end;) {
            // The last step is cut to land exactly on the end. advance(20) ticks after 16 ms and
            // again after 4 ms, and advance(0) does not tick.
            now = std::min(end, now + 16);
            phases.tick();
        }
    }

    // A drag past the top by `pull`, then letting go (the list springs back to the top).
    void pullAndRelease(qreal pull)
    {
        // The order matters: the pull is built up while the pointer is down, and the end of the
        // scroll comes after it is up. A pull past the top is a negative amount.
        phases.pointerDown();
        phases.scroll({ScrollKind::overscroll, true, true, -pull});
        phases.pointerUp();
        phases.scroll({ScrollKind::end, true, false, 0});
    }

    // Position 900 of 1000 leaves 100 to scroll, which is near enough to the end to trigger a
    // load.
    RefreshScroll atBottom() const { return {ScrollKind::update, true, false, 0, 900, 0, 1000, 400}; }

    qint64 now = 10'000;
    // Declared before `phases`, to which the constructor attaches it.
    std::shared_ptr<EasyRefreshController> controller = std::make_shared<EasyRefreshController>();
    RefreshPhases phases;
    int refreshes = 0;
    int loads = 0;
};

TEST_F(RefreshPhasesTest, ReleasingAPullStartsARefreshOnlyFromTheTriggerDistance)
{
    struct Case {
        qreal pull;
        int refreshes;
        RefreshHeaderPhase phase;
    };
    // 68 is the first distance that counts and 67 just misses. 200 shows that a much longer pull
    // still makes one call.
    for (const Case &c : {Case{68, 1, RefreshHeaderPhase::refreshing}, Case{67, 0, RefreshHeaderPhase::idle},
                          Case{200, 1, RefreshHeaderPhase::refreshing}}) {
        SCOPED_TRACE(c.pull);
        // Each case gets rules of its own, so a refresh left running by one cannot block the next.
        RefreshPhases fresh([this] { return now; });
        int calls = 0;
        fresh.setOnRefresh([&calls] { ++calls; });
        fresh.pointerDown();
        fresh.scroll({ScrollKind::overscroll, true, true, -c.pull});
        EXPECT_EQ(calls, 0) << "nothing starts while the pointer holds the pull";
        fresh.pointerUp();
        fresh.scroll({ScrollKind::end, true, false, 0});
        EXPECT_EQ(calls, c.refreshes);
        EXPECT_EQ(fresh.headerPhase(), c.phase);
        EXPECT_EQ(fresh.statusPillShown(), c.refreshes == 1);
    }
}

// The list reports its way back, 75 and then 40 past the top, before the scroll ends. The last
// position is below the trigger distance, so the refresh must come from the pull having been armed
// at release, and the several notices must not start it twice.
TEST_F(RefreshPhasesTest, AnArmedPullThatSpringsBackByItselfStartsOneRefresh)
{
    phases.pointerDown();
    phases.scroll({ScrollKind::overscroll, true, true, -80});
    phases.pointerUp();
    phases.scroll({ScrollKind::update, true, false, 0, -75});
    phases.scroll({ScrollKind::update, true, false, 0, -40});
    phases.scroll({ScrollKind::end, true, false, 0, 0});
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(controller->headerPhase(), RefreshHeaderPhase::refreshing);
}

TEST_F(RefreshPhasesTest, ThePullIsCappedAtOnePointSixHeaderExtents)
{
    phases.pointerDown();
    phases.scroll({ScrollKind::overscroll, true, true, -500});
    // 1.6 times a header of 72 is 115.2, so a pull of 500 stops there. It still counts as armed,
    // as the cap lies above the trigger distance of 68.
    EXPECT_DOUBLE_EQ(phases.pullDistance(), 115.2);
    EXPECT_EQ(phases.headerPhase(), RefreshHeaderPhase::armed);
    EXPECT_TRUE(phases.isArmedDistance());
}

TEST_F(RefreshPhasesTest, OutcomeOfAStartedRefreshShowsForSevenHundredMsThenFades)
{
    for (const bool success : {true, false}) {
        SCOPED_TRACE(success);
        pullAndRelease(70);
        // Lets the header fade in completely, so that the opacity of 1 checked later is held
        // through the outcome and not still rising.
        advance(RefreshPhases::headerFadeMs);
        EXPECT_DOUBLE_EQ(phases.headerOpacity(), 1.0);
        success ? controller->refreshCompleted() : controller->refreshFailed();
        EXPECT_EQ(phases.headerPhase(), success ? RefreshHeaderPhase::completed : RefreshHeaderPhase::failed);
        // Stops one frame short of the collapse time: the outcome must still be fully visible. The
        // next advance adds that frame and the whole fade, after which everything is idle.
        advance(RefreshPhases::headerCollapseMs - 16);
        EXPECT_TRUE(phases.statusPillShown());
        EXPECT_DOUBLE_EQ(phases.headerOpacity(), 1.0);
        advance(16 + RefreshPhases::headerFadeMs);
        EXPECT_EQ(phases.headerPhase(), RefreshHeaderPhase::idle);
        EXPECT_EQ(controller->headerPhase(), RefreshHeaderPhase::idle);
        EXPECT_DOUBLE_EQ(phases.pullDistance(), 0);
        EXPECT_TRUE(phases.chipShown());
    }
    // Both outcomes ran on the same object, one refresh each, so the first round must have left it
    // ready for another pull.
    EXPECT_EQ(refreshes, 2);
}

TEST_F(RefreshPhasesTest, ACompletionThatAnswersNoStartedRefreshShowsNothing)
{
    controller->refreshCompleted();
    // Looks at the opacity every 20 ms for a full second, longer than an outcome is shown, so even
    // a short flash would be caught.
    for (int step = 0; step < 50; ++step) {
        advance(20);
        EXPECT_DOUBLE_EQ(phases.headerOpacity(), 0.0);
    }
    EXPECT_EQ(phases.headerPhase(), RefreshHeaderPhase::idle);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(RefreshPhasesTest, LoadMoreTriggersCloserThanEightHundredMsMakeOneCall)
{
    phases.setConfig({true, true});
    phases.scroll(atBottom());
    // Ends the first load, so that the next trigger is held back by the time between calls and not
    // by a load still under way.
    controller->loadComplete();
    advance(799);
    phases.scroll(atBottom());
    EXPECT_EQ(loads, 1);
    // One more millisecond makes 800 since the first call, and the same notice now loads.
    advance(1);
    phases.scroll(atBottom());
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(controller->footerPhase(), RefreshFooterPhase::loading);
}

TEST_F(RefreshPhasesTest, LoadMoreWaitsUntilTheEndIsWithinTheThreshold)
{
    phases.setConfig({true, true});
    // Position 839 leaves 161 to the end at 1000 and loads nothing, while 841 leaves 159 and does.
    // The threshold lies between the two.
    phases.scroll({ScrollKind::update, true, false, 0, 839, 0, 1000, 400});
    EXPECT_EQ(loads, 0);
    phases.scroll({ScrollKind::update, true, false, 0, 841, 0, 1000, 400});
    EXPECT_EQ(loads, 1);
}

TEST_F(RefreshPhasesTest, AFailedLoadShowsForFourteenHundredMsAndRetryLoadsAtOnce)
{
    phases.setConfig({true, true});
    phases.scroll(atBottom());
    controller->loadFailed();
    EXPECT_TRUE(phases.footerShown());
    EXPECT_EQ(phases.footerPhase(), RefreshFooterPhase::failed);
    advance(100);
    phases.tapRetry(); // well within 800 ms of the first trigger
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(phases.footerPhase(), RefreshFooterPhase::loading);

    controller->loadFailed();
    // The time runs from the second failure, not the first. One frame before the collapse the
    // failure is still shown; that frame plus the footer animation brings it to idle.
    advance(RefreshPhases::footerCollapseMs - 16);
    EXPECT_EQ(phases.footerPhase(), RefreshFooterPhase::failed);
    advance(16 + RefreshPhases::footerAnimationMs);
    EXPECT_EQ(phases.footerPhase(), RefreshFooterPhase::idle);
    EXPECT_EQ(controller->footerPhase(), RefreshFooterPhase::idle);
    EXPECT_FALSE(phases.footerShown());
}

TEST_F(RefreshPhasesTest, RetryGoesToTheOwnRetryCallbackWhenGiven)
{
    int retries = 0;
    phases.setOnRetryLoadMore([&retries] { ++retries; });
    phases.setConfig({true, true});
    phases.scroll(atBottom());
    controller->loadFailed();
    phases.tapRetry();
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(loads, 1);
    // With a callback of its own the retry neither loads nor changes the phase. The footer stays
    // failed until the callback's owner reports something through the controller.
    EXPECT_EQ(phases.footerPhase(), RefreshFooterPhase::failed);
}

TEST_F(RefreshPhasesTest, AShortFirstPageLoadsMoreAfterTheFrameUnlessNoMorePagesExist)
{
    for (const bool hasMore : {true, false}) {
        SCOPED_TRACE(hasMore);
        RefreshPhases fresh([this] { return now; });
        int calls = 0;
        fresh.setOnLoadMore([&calls] { ++calls; });
        fresh.setConfig({true, hasMore});
        // A page with nothing to scroll never produces a scroll notice, so the change of metrics
        // is what has to ask for more. The check is put off to the next tick, and with no more
        // pages it makes no call.
        fresh.metricsChanged({ScrollKind::update, true, false, 0, 0, 0, 0, 480});
        EXPECT_EQ(calls, 0) << "only after the frame";
        fresh.tick();
        EXPECT_EQ(calls, hasMore ? 1 : 0);
    }
}

TEST_F(RefreshPhasesTest, AnUnderFilledCheckThatTheListOutgrewBeforeTheFrameLoadsNothing)
{
    RefreshScroll current{ScrollKind::update, true, false, 0, 0, 0, 0, 480};
    // The provider reads `current` by reference at the moment of the tick, so it reports the new
    // extent and not the one that was passed to metricsChanged.
    phases.setMetricsProvider([&current] { return current; });
    phases.setConfig({true, true});
    phases.metricsChanged(current);
    current.maxExtent = 1200; // the rows arrived before the frame ended
    phases.tick();
    EXPECT_EQ(loads, 0);
}

// The first flag of the config rules the gesture alone. A request through the controller still
// starts a refresh, though not a second one while the first is running.
TEST_F(RefreshPhasesTest, RequestRefreshWorksWithRefreshDisabledButPullingDoesNot)
{
    phases.setConfig({false, false});
    pullAndRelease(100);
    EXPECT_EQ(refreshes, 0);
    EXPECT_FALSE(phases.pullHeaderShown());
    controller->requestRefresh();
    EXPECT_EQ(refreshes, 1);
    controller->requestRefresh(); // a refresh is under way
    EXPECT_EQ(refreshes, 1);

    phases.detach();
    controller->requestRefresh();
    EXPECT_EQ(refreshes, 1);
}

TEST_F(RefreshPhasesTest, APullDuringARefreshIsIgnored)
{
    controller->requestRefresh();
    // A pull of 100 would start a refresh on its own, so the count stays at 1 only because one is
    // already under way.
    pullAndRelease(100);
    EXPECT_EQ(refreshes, 1);
}

TEST(RefreshBlocTest, EventsDriveTheOneControllerAndEachEmitsANewState)
{
    RefreshBloc bloc;
    int emitted = 0;
    QObject::connect(&bloc, &StateHolder::stateChanged, [&emitted] { ++emitted; });
    // A shared pointer of the test's own, which keeps the controller alive so it can still be
    // asked after the bloc is closed.
    auto controller = bloc.state().controller;

    bloc.add(NoMoreData{});
    EXPECT_EQ(controller->footerPhase(), RefreshFooterPhase::noMore);
    bloc.add(RefreshCompleted{false}); // the footer is reset whatever the flag says
    EXPECT_EQ(controller->headerPhase(), RefreshHeaderPhase::completed);
    EXPECT_EQ(controller->footerPhase(), RefreshFooterPhase::idle);
    bloc.add(RefreshStarted{});
    bloc.add(LoadFailed{});
    EXPECT_EQ(controller->footerPhase(), RefreshFooterPhase::failed);
    bloc.add(LoadMoreCompleted{});
    bloc.add(RefreshFailed{});
    EXPECT_EQ(controller->headerPhase(), RefreshHeaderPhase::failed);
    // Six events were added, and each emitted once. The states differ, but they all carry the same
    // controller, as the next line checks.
    EXPECT_EQ(emitted, 6);
    EXPECT_EQ(bloc.state().controller, controller);

    bool linked = true;
    controller->setRefreshLink([&linked] { linked = true; });
    // Closing the bloc disposes of the controller and drops the link set just above, so later
    // requests have nobody to call.
    bloc.close();
    EXPECT_TRUE(controller->isDisposed());
    EXPECT_FALSE(controller->hasRefreshLink());
}

// The widget: a wheel turned up at the top of a list is a pull.
class EasyRefresherWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = new QListWidget;
        for (int i = 0; i < 60; ++i)
            list->addItem(QStringLiteral("Row %1").arg(i));
        // The widget reads this clock too. The tests of this fixture never move `now`, so no phase
        // runs out on its own while they look at it.
        refresher = std::make_unique<EasyRefresher>(controller, list, nullptr, [this] { return now; });
        refresher->setOnRefresh([this] { ++refreshes; });
        refresher->setOnLoadMore([this] { ++loads; });
        refresher->resize(480, 400);
        refresher->show();
        // The list lays its rows out a moment after it is shown.
        ASSERT_TRUE(zv::testing::waitUntil([this] { return list->verticalScrollBar()->maximum() > 0; }));
    }

    void wheel(int pixels, Qt::ScrollPhase phase = Qt::ScrollUpdate)
    {
        QWidget *viewport = list->viewport();
        const QPointF pos(100, 100);
        // A positive delta turns the wheel up, which at the top of the list is a pull. The event
        // goes straight to the viewport and is handled before sendEvent returns.
        QWheelEvent event(pos, viewport->mapToGlobal(pos), QPoint(0, pixels), QPoint(0, pixels * 5), Qt::NoButton,
                          Qt::NoModifier, phase, false);
        QCoreApplication::sendEvent(viewport, &event);
    }

    QString text(const char *name) const
    {
        auto *label = refresher->findChild<QLabel *>(QString::fromLatin1(name));
        // A missing label and a hidden one both give an empty string, so a test expecting no text
        // passes either way.
        return label && label->isVisibleTo(refresher.get()) ? label->text() : QString();
    }

    qint64 now = 5'000;
    std::shared_ptr<EasyRefreshController> controller = std::make_shared<EasyRefreshController>();
    QListWidget *list = nullptr;
    std::unique_ptr<EasyRefresher> refresher;
    int refreshes = 0;
    int loads = 0;
};

TEST_F(EasyRefresherWidgetTest, WheelPullAtTheTopRefreshesFromSixtyEightPixels)
{
    // The short pull comes first on purpose. A refresh started by 68 would still be running and
    // the pull of 67 would be ignored for that reason alone.
    for (const auto &[pixels, expected] : {std::pair{67, 0}, std::pair{68, 1}}) {
        SCOPED_TRACE(pixels);
        refreshes = 0;
        // The pull arrives in two turns, 33 and 34 or 34 and 34, so the distances have to add up
        // to reach the trigger.
        wheel(pixels / 2);
        wheel(pixels - pixels / 2);
        EXPECT_EQ(text("refresherPullText"), expected ? QStringLiteral("Release to refresh") : QStringLiteral("Pull to refresh"));
        wheel(0, Qt::ScrollEnd);
        EXPECT_EQ(refreshes, expected);
        // The fallback ends in the one ellipsis character, not three stops.
        EXPECT_EQ(text("refresherStatusText"), expected ? QStringLiteral("Refreshing\u2026") : QString());
    }
}

TEST_F(EasyRefresherWidgetTest, AWheelThatRestsCountsAsLettingGo)
{
    refresher->setWheelReleaseMs(30);
    wheel(90);
    // No end of scrolling is sent and `now` stands still, so the release has to come from real
    // time passing after the last turn of the wheel.
    EXPECT_TRUE(zv::testing::waitUntil([this] { return refreshes == 1; }, 10000));
}

TEST_F(EasyRefresherWidgetTest, ScrollingNearTheEndLoadsMoreAndAFailureOffersRetry)
{
    refresher->setHasMore(true);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(text("refresherFooterText"), QStringLiteral("Loading…"));
    controller->loadFailed();
    EXPECT_EQ(text("refresherFooterText"), QStringLiteral("Load failed"));
    auto *retry = refresher->findChild<QPushButton *>(QStringLiteral("refresherRetry"));
    ASSERT_TRUE(retry && retry->isVisible());
    QTest::mouseClick(retry, Qt::LeftButton);
    // The clock has not moved since the first load, so the retry gets through although 800 ms have
    // not gone by.
    EXPECT_EQ(loads, 2);
}

TEST_F(EasyRefresherWidgetTest, TheChipRefreshesAndRebindingMovesTheLink)
{
    auto *chip = refresher->findChild<QPushButton *>(QStringLiteral("refresherChip"));
    ASSERT_TRUE(chip && chip->isVisible());
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(refreshes, 1);
    // The chip gives way while the refresh it started is running.
    EXPECT_FALSE(chip->isVisible());

    auto other = std::make_shared<EasyRefreshController>();
    refresher->setController(other);
    EXPECT_FALSE(controller->hasRefreshLink());
    EXPECT_TRUE(other->hasRefreshLink());
    // The test still holds the controller when the widget goes. The link must be gone by then, or
    // a later request would call into a destroyed widget.
    refresher.reset();
    EXPECT_FALSE(other->hasRefreshLink());
}

// A card that opens on a tap, as the lists' cards do, with a button of its own on it.
class RefresherTapCard final : public QFrame {
public:
    explicit RefresherTapCard(QWidget *parent) : QFrame(parent) {}
    int taps = 0;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Counts a release inside the card with the left button. A button on the card accepts its
        // own mouse events, so its clicks do not travel up to the card and are no taps.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            ++taps;
        QFrame::mouseReleaseEvent(event);
    }
};

// The widget over scrolled content with buttons: the mouse drags the content, and clicks.
class EasyRefresherClickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto *area = new QScrollArea;
        area->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        button = new QPushButton(QStringLiteral("Show all"), content);
        column->addWidget(button);
        card = new RefresherTapCard(content);
        card->setFixedHeight(120);
        auto *cardRow = new QHBoxLayout(card);
        cardButton = new QPushButton(QStringLiteral("Labels"), card);
        cardRow->addWidget(cardButton);
        column->addWidget(card);
        // Enough rows to make the content taller than the 400 pixels of the widget, so there is
        // something to scroll.
        for (int i = 0; i < 40; ++i)
            column->addWidget(new QLabel(QStringLiteral("Row %1").arg(i), content));
        area->setWidget(content);
        refresher = std::make_unique<EasyRefresher>(controller, area, nullptr, [this] { return now; });
        refresher->setOnRefresh([this] { ++refreshes; });
        refresher->resize(480, 400);
        refresher->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(refresher.get()));
        connect(button);
        connect(cardButton);
    }
    void connect(QPushButton *b)
    {
        QObject::connect(b, &QPushButton::clicked, refresher.get(), [this, b] { ++clicks[b]; });
    }

    qint64 now = 5'000;
    std::shared_ptr<EasyRefreshController> controller = std::make_shared<EasyRefreshController>();
    std::unique_ptr<EasyRefresher> refresher;
    QPushButton *button = nullptr;
    RefresherTapCard *card = nullptr;
    QPushButton *cardButton = nullptr;
    // Clicks per button. value() gives 0 for a button that was never clicked, so no entry has to
    // be made beforehand.
    QHash<QPushButton *, int> clicks;
    int refreshes = 0;
};

TEST_F(EasyRefresherClickTest, EveryClickReachesTheButtonItIsGiven)
{
    // A window lying over the same spot, as another page or a popup does in a test run: a
    // press held back and replayed to whatever lies under the pointer would go to it.
    QWidget over;
    over.setGeometry(refresher->geometry());
    over.show();
    // Runs once for a button directly on the content and once for one nested in the card, where a
    // click could also be taken for a tap.
    for (QPushButton *target : {button, cardButton}) {
        SCOPED_TRACE(target->text().toStdString());
        clicks.clear();
        card->taps = 0;
        QTest::mousePress(target, Qt::LeftButton, {}, target->rect().center());
        EXPECT_TRUE(target->isDown()) << "the press reaches the button at once";
        QTest::mouseRelease(target, Qt::LeftButton, {}, target->rect().center());
        EXPECT_EQ(clicks.value(target), 1);
        // Two more straight after, as a hand clicks twice.
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        EXPECT_EQ(clicks.value(target), 3);
        // Waits in real time for clicks that come late: one delivered twice, at once and again
        // afterwards, would raise the count above 3.
        zv::testing::spinFor(400);
        EXPECT_EQ(clicks.value(target), 3);
        EXPECT_EQ(card->taps, 0) << "a click on the card's button is no tap on the card";
        EXPECT_FALSE(target->isDown());
    }
    // A corner of the card, away from its button, to show that the card does take taps and the
    // zero above means something.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(card->taps, 1);
}

TEST_F(EasyRefresherClickTest, ADragFromAButtonPullsTheListAndClicksNothing)
{
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    // Thirty moves of 10 pixels with a short pause between them, so the drag builds up as a hand's
    // would and passes the trigger distance on the way.
    for (int dy = 10; dy <= 300; dy += 10)
        QTest::mouseMove(button, button->rect().center() + QPoint(0, dy), 5);
    EXPECT_TRUE(zv::testing::waitUntil([&] { return refresher->phases().isArmedDistance(); }));
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center() + QPoint(0, 300));
    // Each poll moves the fake clock by one frame and ticks, so that whatever the release set
    // going can run on until the refresh starts.
    EXPECT_TRUE(zv::testing::waitUntil([&] {
        now += 16;
        refresher->tick();
        return refreshes == 1;
    }));
    EXPECT_EQ(clicks.value(button), 0);
    // The button did get the press, so the drag has to release it again without a click, or it
    // would stay drawn as pressed.
    EXPECT_FALSE(button->isDown());
}

TEST_F(EasyRefresherClickTest, ASidewaysDragStaysWithTheWidgetUnderIt)
{
    // A row's swipe follows the mouse itself; the list neither takes the moves nor scrolls.
    int moves = 0;
    struct MoveCounter final : QObject {
        int *moves;
        explicit MoveCounter(int *count) : moves(count) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            *moves += event->type() == QEvent::MouseMove;
            // Only counts; the event goes on to the card as usual.
            return false;
        }
    } counter(&moves);
    card->installEventFilter(&counter);
    const QPoint start(20, 60);
    QTest::mousePress(card, Qt::LeftButton, {}, start);
    // Twelve moves, each 10 pixels across and 1 down, ending at (120, 12). The small drop makes it
    // a hand's swipe, but clearly a sideways one.
    for (int dx = 10; dx <= 120; dx += 10)
        QTest::mouseMove(card, start + QPoint(dx, dx / 10));
    QTest::mouseRelease(card, Qt::LeftButton, {}, start + QPoint(120, 12));
    EXPECT_EQ(moves, 12);
    EXPECT_EQ(refresher->findChild<QScrollArea *>()->verticalScrollBar()->value(), 0);
    // The release has reached the refresher as well, so no half-finished pull is left waiting.
    EXPECT_FALSE(refresher->phases().isPointerDown());
}

} // namespace
