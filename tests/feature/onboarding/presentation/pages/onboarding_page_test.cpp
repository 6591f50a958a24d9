/*
 * Drives a real OnboardingPage on a Navigator with simulated clicks, scrolls and resizes, then
 * reads the outcome from named child widgets, their properties and the stored flag. The fixture
 * holds a manual animation clock, so tests advance time explicitly and can look at a state halfway
 * through an animation. Leaving the page runs the service's marked-seen hook and opens the login
 * route, where a plain label takes the place of the sign-in page. The shared preferences and the
 * hook outlive a test unless TearDown() clears them.
 */
#include "core/routing/app_router.h"
#include "core/routing/navigator.h"
#include "core/services/locale_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "feature/auth/presentation/pages/auth_page_context.h"
#include "feature/onboarding/data/onboarding_service.h"
#include "feature/onboarding/presentation/pages/onboarding_page.h"
#include "feature/onboarding/presentation/widgets/animation_settings.h"
#include "shared/widgets/app_message.h"
#include "support/animation_clock.h"
#include "support/language_switch.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QCoro/QCoroSignal>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace zv {
namespace {

// Answers from a plain flag on each call, so a test that keeps the pointer can change the setting
// under a page that is already open.
class SwitchableAnimations final : public AnimationSettings {
public:
    bool disabled = false;
    bool animationsDisabled() const override { return disabled; }
};

// Lets a test hold the post-onboarding hook open.
class HookGate final : public QObject {
    Q_OBJECT
public:
    // The hook has to be waiting already when this is called: a Qt signal is not stored, so one
    // emitted earlier would leave the coroutine suspended for good.
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

class OnboardingPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        preferences = std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini"));
        Preferences::setShared(preferences);
        Translator::instance().load();
        LocaleService::instance().updateLocale(QLocale(QStringLiteral("en")), *preferences);
        host = std::make_unique<QStackedWidget>();
        host->resize(390, 800);
        // Login is the one route given a page here, as it is where both ways out of the onboarding
        // lead. Its object name is what top() reports after the move.
        router.registerPage(AppPage::login, [](const QVariant &) -> QWidget * {
            auto *login = new QLabel(QStringLiteral("Sign in"));
            login->setObjectName(QStringLiteral("loginPage"));
            return login;
        });
        navigator = std::make_unique<Navigator>(host.get(), router.routeFactory(), QStringLiteral("/login"));
        // Created before open() builds the page, so that the page's animations start under the
        // manual clock.
        clock = std::make_unique<testing::ManualAnimationClock>();
    }
    void TearDown() override
    {
        OnboardingService::setOnMarkedSeen({});
        // The navigator was built on the host's raw pointer and therefore goes first. Objects
        // waiting in deleteLater() are then destroyed by the explicit sendPostedEvents() call,
        // while the preferences are still shared, and do not linger into the next test.
        navigator.reset();
        host.reset();
        clock.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Preferences::setShared(nullptr);
    }

    OnboardingPage *open()
    {
        page = new OnboardingPage(OnboardingPageContext{navigator.get(), animations});
        detachRoute(navigator->pushPage(page, RouteSettings{QStringLiteral("/onboarding"), {}}));
        // Showing the host comes before the clock's first step and before any click, because
        // visibility checks such as the one on the skip button hold only inside a shown window.
        host->show();
        clock->advanceBy(0);
        return page;
    }
    // Gives null when no child has this name and type, and also once the page has been destroyed,
    // since page is a QPointer. progress() and skipOpacity() dereference the result unchecked, so
    // they may be used only while the page is open.
    template <class T = QWidget> T *find(const char *name) const
    {
        return page ? page->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    QAbstractButton *action() const { return find<QAbstractButton>("onboardingAction"); }
    QAbstractButton *skip() const { return find<QAbstractButton>("onboardingSkip"); }
    QString progress() const { return find<QLabel>("onboardingProgress")->text(); }
    // The cast is unchecked and relies on the skip button carrying an opacity effect. Opacity is
    // read separately from isVisible(), because a widget faded to 0.0 by an effect can still count
    // as visible.
    qreal skipOpacity() const { return static_cast<QGraphicsOpacityEffect *>(skip()->graphicsEffect())->opacity(); }
    QString top() const { return navigator->currentPage() ? navigator->currentPage()->objectName() : QString(); }
    void next(int advanceMs = 420)
    {
        QTest::mouseClick(action(), Qt::LeftButton);
        clock->advanceBy(advanceMs);
    }
    // Asks through the host, which outlives the page, so the answer still holds after sign-in has
    // replaced the onboarding.
    bool toastShown() const
    {
        return !AppMessageOverlay::of(AppMessage::anchorFor(host.get()))->toasts().isEmpty();
    }

    QTemporaryDir dir;
    std::shared_ptr<Preferences> preferences;
    // Created with the fixture object and not in SetUp(), so a TearDown() and SetUp() round inside
    // one test keeps the same object and its flag.
    std::shared_ptr<SwitchableAnimations> animations = std::make_shared<SwitchableAnimations>();
    std::unique_ptr<QStackedWidget> host;
    AppRouter router;
    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<testing::ManualAnimationClock> clock;
    QPointer<OnboardingPage> page;
};

TEST_F(OnboardingPageTest, TheFirstPageShowsStepOneOfFourWithTheFirstBarWide)
{
    open();
    EXPECT_EQ(progress(), QStringLiteral("1 / 4"));
    // The current step is marked twice, by the property and by the width: 26 for its bar and 8 for
    // the others.
    EXPECT_EQ(find("onboardingDot1")->width(), 26);
    EXPECT_TRUE(find("onboardingDot1")->property("current").toBool());
    EXPECT_EQ(find("onboardingDot2")->width(), 8);
    EXPECT_EQ(action()->width(), 56);
    EXPECT_EQ(action()->accessibleName(), t("onboarding.semantics.next"));
    EXPECT_EQ(find("onboardingDot1")->accessibleName(),
              t("onboarding.semantics.step", {{"step", 1}, {"suffix", t("onboarding.semantics.current_suffix")}}));
}

TEST_F(OnboardingPageTest, OnTheLastPageSkipFadesOutAndIgnoresClicksAndTheButtonBecomesGetStarted)
{
    open();
    next();
    next();
    EXPECT_EQ(progress(), QStringLiteral("3 / 4"));
    EXPECT_TRUE(skip()->isVisible());
    next();
    EXPECT_EQ(page->currentIndex(), 3);
    EXPECT_EQ(progress(), QStringLiteral("4 / 4"));
    // A 260 ms fade begun by the click itself would be over after the 420 ms that next() advances.
    // The opacity still above zero shows that it starts later, which gives this test its moment in
    // mid-fade.
    EXPECT_EQ(find<QVariantAnimation>("onboardingSkipFade")->duration(), 260);
    // Mid-fade the pill no longer takes clicks.
    EXPECT_GT(skipOpacity(), 0.0);
    QTest::mouseClick(skip(), Qt::LeftButton);
    EXPECT_EQ(top(), QStringLiteral("onboardingPage"));
    // A click that got through would have stored the flag and opened sign-in at once, as the skip
    // test below shows, so both are checked before the clock moves again.
    EXPECT_FALSE(preferences->contains(QStringLiteral("onboarding_seen")));
    // Long enough for the rest of the fade and for the button to finish growing from its round 56
    // to the 172 that holds the text.
    clock->advanceBy(400);
    EXPECT_DOUBLE_EQ(skipOpacity(), 0.0);
    EXPECT_EQ(action()->width(), 172);
    EXPECT_EQ(action()->text(), t("onboarding.get_started"));
    EXPECT_EQ(action()->accessibleName(), t("onboarding.semantics.get_started"));
    EXPECT_EQ(find("onboardingDot4")->width(), 26);
    EXPECT_EQ(find("onboardingDot1")->width(), 8);
}

TEST_F(OnboardingPageTest, SkipAndGetStartedRecordTheFlagWithoutWaitingForTheHookAndOpenSignIn)
{
    for (const bool fromLastPage : {false, true}) {
        SCOPED_TRACE(fromLastPage ? "get started" : "skip");
        // The first pass takes down what the test framework's own SetUp() call built, so both ways
        // out start from a new host, navigator and clock.
        TearDown();
        SetUp();
        HookGate gate;
        bool hookStarted = false, hookDone = false;
        OnboardingService::setOnMarkedSeen([&]() -> QCoro::Task<void> {
            hookStarted = true;
            co_await qCoro(&gate, &HookGate::opened);
            hookDone = true;
        });
        open();
        if (fromLastPage) {
            next();
            next();
            next();
            QTest::mouseClick(action(), Qt::LeftButton);
        } else {
            QTest::mouseClick(skip(), Qt::LeftButton);
        }
        EXPECT_EQ(top(), QStringLiteral("loginPage"));
        // A depth of 1 means sign-in replaced the onboarding and does not lie on top of it, so
        // there is no onboarding page to go back to.
        EXPECT_EQ(navigator->depth(), 1);
        EXPECT_EQ(preferences->string(QStringLiteral("onboarding_seen")), QStringLiteral("true"));
        EXPECT_TRUE(hookStarted);
        EXPECT_FALSE(hookDone);
        // The hook has to finish within this pass, because its lambda refers to gate and to both
        // flags, which are destroyed when the pass ends.
        gate.open();
        EXPECT_TRUE(testing::waitUntil([&] { return hookDone; }));
    }
}

TEST_F(OnboardingPageTest, AFailingHookStillOpensSignInAndShowsNothing)
{
    OnboardingService::setOnMarkedSeen([]() -> QCoro::Task<void> {
        throw std::runtime_error("printer profiles could not be stored");
        co_return;
    });
    open();
    QTest::mouseClick(skip(), Qt::LeftButton);
    // One turn of the event loop gives an error message that is posted late the chance to appear
    // before the check for toasts.
    QCoreApplication::processEvents();
    EXPECT_EQ(top(), QStringLiteral("loginPage"));
    EXPECT_EQ(preferences->string(QStringLiteral("onboarding_seen")), QStringLiteral("true"));
    EXPECT_FALSE(toastShown());
}

TEST_F(OnboardingPageTest, WithAnimationsOffEveryAnimationTakesOneMillisecondAndThePagerStillMoves)
{
    open();
    // Read afresh at each use: switched off after the page was built.
    animations->disabled = true;
    for (int i = 1; i < OnboardingPage::pageCount; ++i) {
        QTest::mouseClick(action(), Qt::LeftButton);
        // Four milliseconds leave room for several 1 ms animations in a row. At ordinary lengths,
        // such as the 260 ms of the skip fade, nothing would have arrived by now and the exact
        // position check would fail.
        clock->advanceBy(4, 1);
        EXPECT_EQ(page->currentIndex(), i);
        EXPECT_DOUBLE_EQ(page->pagePosition(), qreal(i));
    }
    EXPECT_EQ(action()->width(), 172);
    EXPECT_DOUBLE_EQ(skipOpacity(), 0.0);
    // Back on page 1 by swiping, its entrance plays again, now also in 1 ms.
    auto *pager = find<QScrollArea>("onboardingPager");
    QScroller::scroller(pager->viewport())->scrollTo(QPointF(0, 0), 0);
    clock->advanceBy(4, 1);
    EXPECT_EQ(page->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(skipOpacity(), 1.0);
    // The search covers everything below the page. The loop animation is the exception and must
    // keep its 8000 ms and go on running; its name shares the prefix, so it has to be sorted out
    // first. Of the rest, the names starting with "onboarding" are held to 1 ms and others go
    // unchecked.
    for (QVariantAnimation *animation : page->findChildren<QVariantAnimation *>()) {
        if (animation->objectName() == QStringLiteral("onboardingLoop")) {
            EXPECT_EQ(animation->duration(), 8000);
            EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
        } else if (animation->objectName().startsWith(QStringLiteral("onboarding"))) {
            EXPECT_EQ(animation->duration(), 1) << animation->objectName().toStdString();
        }
    }
}

TEST_F(OnboardingPageTest, NarrowWindowsStackTheDrawingOverTheCardAndWideOnesSplitIntoHalves)
{
    // 599 and 600 lie on either side of the switch. The order makes each resize after the first
    // flip the layout, narrow to wide, back and to wide again, so one open page has to manage both
    // directions.
    struct Case {
        int width;
        bool wide;
    } cases[] = {{599, false}, {600, true}, {390, false}, {1366, true}};
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        host->resize(c.width, 700);
        QCoreApplication::processEvents();
        EXPECT_EQ(page->isWide(), c.wide);
        auto *panel = find("onboardingIllustrationPanel");
        auto *pager = find("onboardingPager");
        EXPECT_EQ(panel->isVisible(), c.wide);
        // The drawing has one place at a time: the side panel in a wide window, the page item
        // itself in a narrow one.
        EXPECT_EQ(find("onboardingPageItem1")->property("showsIllustration").toBool(), !c.wide);
        if (c.wide)
            EXPECT_EQ(panel->width(), pager->width());
        else
            EXPECT_EQ(pager->width(), c.width);
    }
}

TEST_F(OnboardingPageTest, SwipingMovesTheIndexAndAPageComingBackIntoViewPlaysItsEntranceAgain)
{
    open();
    auto *pager = find<QScrollArea>("onboardingPager");
    // The pages lie side by side, each one viewport wide, so offset 0 is the first page, w the
    // second and 2 * w the third, which has index 2. A width of 0 would put them all at the same
    // offset, hence the assertion that follows.
    const int w = pager->viewport()->width();
    ASSERT_GT(w, 0);
    QScroller *scroller = QScroller::scroller(pager->viewport());
    EXPECT_TRUE(QScroller::hasScroller(pager->viewport()));
    EXPECT_EQ(find("onboardingPageItem2")->property("entrances").toInt(), 0);

    // The scroller's own timing follows the wall clock, so the test moves it in jumps.
    scroller->scrollTo(QPointF(2 * w, 0), 0);
    clock->advanceBy(400);
    EXPECT_EQ(page->currentIndex(), 2);
    EXPECT_EQ(progress(), QStringLiteral("3 / 4"));
    EXPECT_EQ(find("onboardingDot3")->width(), 26);
    EXPECT_EQ(find("onboardingPageItem3")->property("entrances").toInt(), 1);

    scroller->scrollTo(QPointF(w, 0), 0);
    clock->advanceBy(400);
    EXPECT_EQ(page->currentIndex(), 1);
    EXPECT_EQ(progress(), QStringLiteral("2 / 4"));
    // Still the first entrance: the jump from offset 0 to 2 * w went past the second page without
    // counting one. The third page, reached again below, goes from 1 to 2.
    EXPECT_EQ(find("onboardingPageItem2")->property("entrances").toInt(), 1);
    EXPECT_EQ(find("onboardingDot2")->width(), 26);
    scroller->scrollTo(QPointF(2 * w, 0), 0);
    clock->advanceBy(400);
    EXPECT_EQ(find("onboardingPageItem3")->property("entrances").toInt(), 2);
    EXPECT_EQ(find("onboardingDot2")->width(), 8);
}

TEST_F(OnboardingPageTest, ANewInterfaceLanguageReachesTheOpenPage)
{
    open();
    // An empty list is the pass. Any texts left over are joined into the failure message, so a
    // label that missed the switch can be found by its wording.
    const QStringList left = testing::textsLeftUntranslated(host.get(), page, {{"onboardingSkip", "onboarding.skip"}});
    EXPECT_TRUE(left.isEmpty()) << left.join(u'|').toStdString();
}

} // namespace
} // namespace zv

#include "onboarding_page_test.moc"
