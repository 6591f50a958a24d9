/*
 * Brings the splash error card and the first and last onboarding pages to rest and saves each at a
 * wide and a narrow window size. It asserts nothing about the pictures. Both pages are pushed on
 * one navigator and host, and the animations advance only by explicit steps of the manual clock,
 * so each picture is taken at a chosen moment.
 */
#include "core/routing/app_router.h"
#include "core/routing/navigator.h"
#include "core/services/auth_service.h"
#include "core/services/locale_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "core/theme/app_theme.h"
#include "feature/auth/presentation/bloc/auth_bloc.h"
#include "feature/auth/presentation/pages/auth_page_context.h"
#include "feature/onboarding/presentation/pages/onboarding_page.h"
#include "feature/onboarding/presentation/pages/splash_page.h"
#include "feature/onboarding/presentation/widgets/animation_settings.h"
#include "support/animation_clock.h"
#include "support/screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace zv {
namespace {

class AnimationsOn final : public AnimationSettings {
public:
    bool animationsDisabled() const override { return false; }
};

// Pictures for looking at the pages: saved only when ZV_SCREENSHOT_DIR is set.
class OnboardingScreenshotsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp() at once and the test body is not run, but TearDown() still
        // is. It must therefore cope with a navigator and a host that were never created, which
        // reset() does.
        if (qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
            GTEST_SKIP() << "ZV_SCREENSHOT_DIR is not set";
        AppTheme::apply(*qApp, AppTheme::light());
        preferences = std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini"));
        Preferences::setShared(preferences);
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        Translator::instance().load();
        LocaleService::instance().updateLocale(QLocale(QStringLiteral("en")), *preferences);
        host = std::make_unique<QStackedWidget>();
        navigator = std::make_unique<Navigator>(host.get(), router.routeFactory(), QStringLiteral("/login"));
    }
    void TearDown() override
    {
        navigator.reset();
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    void shoot(const QString &name)
    {
        for (const QSize &size : {QSize(1366, 768), QSize(390, 800)}) {
            host->resize(size);
            // Each resize lays the page out anew, so the animations get 1200 ms to come to rest
            // before the picture is taken.
            clock.advanceBy(1200);
            // The name carries the size, for example "splash_error_card_1366x768", so the two
            // pictures of one page do not overwrite each other.
            testing::saveScreenshot(host.get(), QStringLiteral("%1_%2x%3").arg(name).arg(size.width()).arg(size.height()));
        }
    }

    // Declared first, so it is in place before any widget exists and is destroyed after the other
    // members.
    testing::ManualAnimationClock clock;
    QTemporaryDir dir;
    std::shared_ptr<Preferences> preferences;
    std::unique_ptr<QStackedWidget> host;
    AppRouter router;
    std::unique_ptr<Navigator> navigator;
};

TEST_F(OnboardingScreenshotsTest, TheSplashErrorCardAndTheFirstAndLastOnboardingPages)
{
    auto auth = std::make_shared<AuthService>();
    AuthBloc bloc(nullptr, auth);
    SplashPageSettings settings;
    // Drops the callback, so the minimum time never runs out and the splash stays in place to be
    // photographed.
    settings.startTimer = [](QObject *, int, std::function<void()>) {};
    auto *splash = new SplashPage(SplashPageContext{&bloc, nullptr, navigator.get(), nullptr}, settings);
    detachRoute(navigator->pushPage(splash, RouteSettings{QStringLiteral("/"), {}}));
    host->show();
    // Puts the bloc into the failed state directly, with no real session check behind it.
    bloc.emit(AuthFailure{QStringLiteral("The saved session could not be read. Please sign in again.")});
    clock.advanceBy(2000);
    shoot(QStringLiteral("splash_error_card"));

    auto *onboarding = new OnboardingPage(OnboardingPageContext{navigator.get(), std::make_shared<AnimationsOn>()});
    detachRoute(navigator->pushPage(onboarding, RouteSettings{QStringLiteral("/onboarding"), {}}));
    clock.advanceBy(1200);
    shoot(QStringLiteral("onboarding_page1"));
    auto *next = onboarding->findChild<QAbstractButton *>(QStringLiteral("onboardingAction"));
    // Three clicks lead from page 1 to page 4. The 500 ms after each let one page move end before
    // the next click.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(next, Qt::LeftButton);
        clock.advanceBy(500);
    }
    clock.advanceBy(1200);
    shoot(QStringLiteral("onboarding_page4"));
}

} // namespace
} // namespace zv
