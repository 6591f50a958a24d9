/*
 * Checks when the splash leaves and where it goes: it waits for its minimum time and for a settled
 * session, with permissions too for a signed-in user, and then navigates once. Tests control both
 * waits, firing the captured timer callback by hand and holding the permission answer at a gate.
 * AuthBloc and PermissionCubit share one AuthService, and the splash follows their states to a
 * stub page whose construction is counted. signIn() has to come before open(), and fireTimer()
 * after it. The final test leaves the fixture aside and checks the registered routes against the
 * real page classes.
 */
#include "core/routing/app_router.h"
#include "core/routing/navigator.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/auth/presentation/bloc/auth_bloc.h"
#include "feature/auth/presentation/pages/auth_page_context.h"
#include "feature/onboarding/presentation/pages/onboarding_page.h"
#include "feature/onboarding/presentation/pages/onboarding_routes.h"
#include "feature/onboarding/presentation/pages/splash_page.h"
#include "core/services/permission_repository.h"
#include "shared/bloc/permission_cubit.h"
#include "support/wait.h"

#include <QCoro/QCoroSignal>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace zv {
namespace {

// Holds the permission answer back until the test opens it.
class Gate final : public QObject {
    Q_OBJECT
public:
    // Remembers an opening that came first. With the signal alone, a load that started after
    // open() would wait for ever.
    bool isOpen = false;
    void open()
    {
        // Set before the signal, so a load begun by whatever the signal resumes passes straight
        // through.
        isOpen = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

class GatedPermissionRepository final : public PermissionRepository {
public:
    Gate gate;
    bool fail = false;
    int calls = 0;

    QCoro::Task<RolePermissionCatalogEntity> getRolePermissionCatalog() override
    {
        // Counted before the wait, so calls includes loads still held at the gate. fail is read
        // only after it, so it can still be changed while a load is waiting.
        ++calls;
        if (!gate.isOpen)
            co_await qCoro(&gate, &Gate::opened);
        if (fail)
            throw std::runtime_error("permissions unavailable");
        co_return RolePermissionCatalogEntity{};
    }
};

// A token pair and a user, laid out as a sign-in answer for saveAuthResponse(). The signed-in
// tests expect this user to end on the seller page.
QJsonObject signedInJson()
{
    return QJsonObject{{QStringLiteral("access_token"), QStringLiteral("access")},
                       {QStringLiteral("refresh_token"), QStringLiteral("refresh")},
                       {QStringLiteral("user"),
                        QJsonObject{{QStringLiteral("_id"), QStringLiteral("64b7f0c2a1b2c3d4e5f60718")},
                                    {QStringLiteral("user_name"), QStringLiteral("sophea")},
                                    {QStringLiteral("first_name"), QStringLiteral("Sophea")},
                                    {QStringLiteral("last_name"), QStringLiteral("Chan")},
                                    {QStringLiteral("email"), QStringLiteral("sophea@example.com")},
                                    {QStringLiteral("user_type"), QStringLiteral("store")}}}};
}

class SplashPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A file per run: the case tables set up again within one test.
        preferences = std::make_shared<Preferences>(dir.path() + QStringLiteral("/p%1.ini").arg(++runs));
        // The fixture object lives on when a test calls SetUp() again, so counts, delays and the
        // build callback from the round before are cleared by hand.
        built.clear();
        timerDelays.clear();
        onBuild = nullptr;
        Preferences::setShared(preferences);
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        Translator::instance().load();
        auth = std::make_shared<AuthService>();
        host = std::make_unique<QStackedWidget>();
        host->resize(800, 600);
        for (const auto &[page, name] : {std::pair{AppPage::seller, "sellerPage"}, std::pair{AppPage::login, "loginPage"},
                                         std::pair{AppPage::onboarding, "onboardingPage"}}) {
            router.registerPage(page, [this, page, name](const QVariant &) -> QWidget * {
                // Counted before onBuild runs, so a second navigation set off from inside the
                // first would show up as an extra build.
                ++built[page];
                if (onBuild)
                    onBuild();
                auto *label = new QLabel(QString::fromLatin1(name));
                label->setObjectName(QString::fromLatin1(name));
                return label;
            });
        }
        navigator = std::make_unique<Navigator>(host.get(), router.routeFactory(), QStringLiteral("/"));
    }
    void TearDown() override
    {
        navigator.reset();
        // The host goes, with the pages it still holds, before the cubit and the bloc: the splash
        // was given raw pointers to both and must not outlive them.
        host.reset();
        cubit.reset();
        bloc.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    // Stores the session in auth, which open() then passes to both holders. Called later, it would
    // reach a splash that is already running.
    void signIn()
    {
        testing::await(auth->saveAuthResponse(signedInJson()));
        // The sign-in's user announcement is delivered before the holders exist.
        QCoreApplication::processEvents();
    }

    // Builds the holders and the splash on the navigator; its minimum time fires only when told.
    SplashPage *open()
    {
        bloc = std::make_unique<AuthBloc>(nullptr, auth);
        cubit = std::make_unique<PermissionCubit>(permissions, auth);
        SplashPageSettings settings;
        // Keeps the callback and the requested delay and starts no real timer. The QObject
        // argument is ignored, so deleting the splash does not cancel the callback, and the
        // removal test can still fire it.
        settings.startTimer = [this](QObject *, int delayMs, std::function<void()> fire) {
            timerDelays.append(delayMs);
            fireTimer = std::move(fire);
        };
        auto *page = new SplashPage(SplashPageContext{bloc.get(), cubit.get(), navigator.get(), nullptr}, settings);
        detachRoute(navigator->pushPage(page, RouteSettings{QStringLiteral("/"), {}}));
        host->show();
        splash = page;
        return page;
    }
    QString top() const { return navigator->currentPage() ? navigator->currentPage()->objectName() : QString(); }
    // Adds up the stub pages built, leaving the splash out. value() gives 0 for a page that was
    // never built.
    int navigations() const { return built.value(AppPage::seller) + built.value(AppPage::login) + built.value(AppPage::onboarding); }

    QTemporaryDir dir;
    int runs = 0;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<GatedPermissionRepository> permissions = std::make_shared<GatedPermissionRepository>();
    std::unique_ptr<AuthBloc> bloc;
    std::unique_ptr<PermissionCubit> cubit;
    std::unique_ptr<QStackedWidget> host;
    AppRouter router;
    std::unique_ptr<Navigator> navigator;
    QHash<AppPage, int> built;
    std::function<void()> onBuild;
    QList<int> timerDelays;
    std::function<void()> fireTimer;
    QPointer<SplashPage> splash;
};

TEST_F(SplashPageTest, ASignedInUserWhosePermissionsLoadEarlyLeavesOnlyWhenTheMinimumTimeIsUp)
{
    signIn();
    open();
    // One timer was requested, for 900 ms. The list would also reveal a second request.
    EXPECT_EQ(timerDelays, QList<int>{900});
    ASSERT_TRUE(std::holds_alternative<AuthAuthenticated>(bloc->state()));
    EXPECT_TRUE(std::holds_alternative<PermissionLoading>(cubit->state()));
    permissions->gate.open();
    ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<PermissionLoaded>(cubit->state()); }));
    // Another turn of the event loop gives a navigation that comes too early the chance to show
    // before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(top(), QStringLiteral("splashPage"));
    EXPECT_EQ(navigations(), 0);

    // The permissions are already in, so the move happens inside this call and the checks need no
    // waiting.
    fireTimer();
    EXPECT_EQ(top(), QStringLiteral("sellerPage"));
    EXPECT_EQ(navigator->depth(), 1);
    // The onboarding flag was never set, yet a signed-in user skips the onboarding.
    EXPECT_EQ(built.value(AppPage::onboarding), 0);
}

TEST_F(SplashPageTest, ASignedInUserWaitsPastTheMinimumForPermissionsAndAFailedLoadStillOpensTheSellerPage)
{
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failed load" : "slow load");
        TearDown();
        SetUp();
        // SetUp() leaves the repository alone, and the pass before has opened its gate, so each
        // pass needs a new one before open() hands it to the cubit.
        permissions = std::make_shared<GatedPermissionRepository>();
        permissions->fail = fail;
        signIn();
        open();
        fireTimer();
        QCoreApplication::processEvents();
        EXPECT_EQ(top(), QStringLiteral("splashPage"));
        permissions->gate.open();
        ASSERT_TRUE(testing::waitUntil([&] { return top() == QStringLiteral("sellerPage"); }));
        EXPECT_EQ(navigator->depth(), 1);
        // Both passes end on the seller page, so the cubit's state is what proves that the second
        // really went through a failed load.
        EXPECT_EQ(fail, std::holds_alternative<PermissionFailure>(cubit->state()));
    }
}

TEST_F(SplashPageTest, WithoutASessionTheStoredFlagChoosesOnboardingOrSignIn)
{
    // The stored text is compared exactly: "TRUE" and "yes" lead to the onboarding just as a
    // missing value does, and only "true" leads to sign-in.
    struct Case {
        const char *stored; // nullptr: absent
        const char *expected;
    } cases[] = {{nullptr, "onboardingPage"}, {"true", "loginPage"}, {"TRUE", "onboardingPage"}, {"yes", "onboardingPage"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        TearDown();
        SetUp();
        if (c.stored)
            preferences->setValue(QStringLiteral("onboarding_seen"), QString::fromLatin1(c.stored));
        open();
        EXPECT_TRUE(std::holds_alternative<AuthUnauthenticated>(bloc->state()));
        // The session is settled already, so the minimum time alone keeps the splash here.
        EXPECT_EQ(top(), QStringLiteral("splashPage"));
        fireTimer();
        EXPECT_EQ(top(), QString::fromLatin1(c.expected));
        EXPECT_EQ(navigator->depth(), 1);
        // Without a session no permissions are requested. One repository serves all four passes,
        // so a load in any of them would stay in the count.
        EXPECT_EQ(permissions->calls, 0);
    }
}

TEST_F(SplashPageTest, AFailedSessionCheckShowsTheErrorCardWhoseRetryChecksAgainAndTheSplashThenProceeds)
{
    SplashPage *page = open();
    auto *card = page->findChild<QWidget *>(QStringLiteral("splashErrorCard"));
    ASSERT_NE(card, nullptr);
    // The card exists from the start and is merely hidden. The host is shown by open(), so a false
    // here really comes from the card.
    EXPECT_FALSE(card->isVisible());

    bloc->emit(AuthFailure{QStringLiteral("The stored session could not be read")});
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("splashErrorTitle"))->text(), QStringLiteral("Authentication error"));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("splashErrorMessage"))->text(),
              QStringLiteral("The stored session could not be read"));
    auto *retry = page->findChild<QPushButton *>(QStringLiteral("splashRetry"));
    EXPECT_EQ(retry->text(), QStringLiteral("Retry"));

    QTest::mouseClick(retry, Qt::LeftButton);
    // The retry checks the session within the click. Nothing is stored in this test, so the check
    // ends without a session and the card goes away.
    EXPECT_TRUE(std::holds_alternative<AuthUnauthenticated>(bloc->state()));
    EXPECT_FALSE(card->isVisible());

    // A failure counts as settled: once the time is up the splash moves on as without a session.
    bloc->emit(AuthFailure{QStringLiteral("again")});
    // This run's preferences hold no onboarding flag, so going on without a session means the
    // onboarding page.
    fireTimer();
    EXPECT_EQ(top(), QStringLiteral("onboardingPage"));
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(SplashPageTest, ASplashRemovedBeforeItsMinimumTimeNeverNavigates)
{
    open();
    // Deleted directly, so the splash is gone before the next line. The timer callback and the
    // bloc both outlive it, and each is then used once more to see whether it still reaches the
    // navigator.
    delete splash.data();
    fireTimer();
    bloc->emit(AuthFailure{QStringLiteral("late")});
    bloc->emit(AuthUnauthenticated{});
    QCoreApplication::processEvents();
    EXPECT_EQ(navigations(), 0);
}

TEST_F(SplashPageTest, ABurstOfSettlingStatesNavigatesOnce)
{
    signIn();
    open();
    // Neither the session nor the permissions are settled when the time runs out, so the move
    // depends on the states that follow.
    bloc->emit(AuthLoading{});
    fireTimer();
    // The destination's own construction changes the states again while the splash is leaving.
    onBuild = [this] {
        // No flag is stored, so a splash that acted on this state would build the onboarding page
        // as well and take navigations() from 1 to 2.
        bloc->emit(AuthUnauthenticated{});
        cubit->emit(PermissionFailure{QStringLiteral("late")});
    };
    bloc->emit(AuthAuthenticated{*auth->authResponse()->user});
    permissions->gate.open();
    ASSERT_TRUE(testing::waitUntil([&] { return navigations() > 0; }));
    // The splash has left by now, so these two settled states, enough for a move on their own,
    // must not build a second page.
    cubit->emit(PermissionLoaded{});
    bloc->emit(AuthAuthenticated{*auth->authResponse()->user});
    QCoreApplication::processEvents();
    EXPECT_EQ(navigations(), 1);
    EXPECT_EQ(built.value(AppPage::seller), 1);
    EXPECT_EQ(navigator->depth(), 1);
}

TEST(OnboardingRoutes, TheRootAndSplashRoutesOpenTheSplashAndOnboardingItsPage)
{
    QTemporaryDir dir;
    Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
    AppRouter router;
    // The context is default-constructed, so both pages must be able to exist without the objects
    // it would carry. They are built here but never shown.
    registerOnboardingPages(router, [] { return OnboardingRouteContext{}; });
    for (const char *route : {"/", "/splash", "/onboarding"}) {
        // No navigator takes the page over, so the pointer owns it and destroys it at the end of
        // each pass, before the shared preferences are cleared.
        std::unique_ptr<QWidget> page(router.onGenerateRoute(RouteSettings{QString::fromLatin1(route), {}}));
        if (QLatin1String(route) == QLatin1String("/onboarding"))
            EXPECT_NE(qobject_cast<OnboardingPage *>(page.get()), nullptr) << route;
        else
            EXPECT_NE(qobject_cast<SplashPage *>(page.get()), nullptr) << route;
    }
    Preferences::setShared(nullptr);
}

} // namespace
} // namespace zv

#include "splash_page_test.moc"
