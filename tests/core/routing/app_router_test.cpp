/*
 * Asks an AppRouter for routes by name and argument and checks which page comes back. The pages
 * are fake: registered builders return labels whose object name records the page and the argument
 * it received, and built reads that name. The cases cover the fallbacks too: an unsuitable
 * argument leads to login, an unknown name or a page without a builder to splash, and a router
 * with no pages at all to a placeholder.
 */
#include "core/routing/app_router.h"
#include "core/session/user.h"

#include <QLabel>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

namespace zv {
namespace {

// Every page is a label named after its page and argument.
AppRouter::PageBuilder fakePage(AppPage page)
{
    // The colon is added only for a valid argument, so an expected name without one also proves
    // that the builder was given no argument.
    return [page](const QVariant &argument) -> QWidget * {
        auto *label = new QLabel;
        label->setObjectName(toString(page) + (argument.isValid() ? QStringLiteral(":") + argument.toString() : QString()));
        return label;
    };
}

// The returned page is owned and deleted here. A null result becomes a text of its own, so it
// shows up as a failed comparison and not as a crash.
QString built(const AppRouter &router, const char *name, const QVariant &argument = {})
{
    std::unique_ptr<QWidget> page(router.onGenerateRoute(RouteSettings{QString::fromLatin1(name), argument}));
    return page ? page->objectName() : QStringLiteral("<null>");
}

TEST(AppRouterTest, EveryRouteOfTheTableBuildsItsPage)
{
    AppRouter router;
    for (AppPage p : {AppPage::splash, AppPage::onboarding, AppPage::login, AppPage::registration,
                      AppPage::forgotPassword, AppPage::otpVerification, AppPage::resetOtpVerification,
                      AppPage::mfaVerification, AppPage::profileSetup, AppPage::languageSettings, AppPage::seller})
        router.registerPage(p, fakePage(p));

    const QVariant id(QStringLiteral("a@b.kh"));
    const QVariant user = QVariant::fromValue(User{QStringLiteral("u1")});
    const QVariant map = QVariantMap{{QStringLiteral("id"), QStringLiteral("u1")}};
    struct Case {
        const char *name;
        QVariant argument;
        const char *page;
    };
    // An argument must have the exact type its route needs. A QByteArray would convert to a
    // QString, yet /otp sends it to login, and /profile-setup accepts a User but not a map with
    // the same id. Routes that need no argument drop it: /login with 42 builds plain login. Names
    // are case-sensitive, so /LOGIN counts as unknown.
    const Case cases[] = {
        {"/", {}, "splash"},
        {"/splash", {}, "splash"},
        {"/splash", id, "splash"},
        {"/onboarding", {}, "onboarding"},
        {"/login", {}, "login"},
        {"/login", 42, "login"},
        {"/register", {}, "registration"},
        {"/forgot-password", {}, "forgotPassword"},
        {"/otp", id, "otpVerification:a@b.kh"},
        {"/otp", {}, "login"},
        {"/otp", 42, "login"},
        {"/otp", QVariant(QByteArray("a@b.kh")), "login"},
        {"/reset-otp", id, "resetOtpVerification:a@b.kh"},
        {"/reset-otp", {}, "login"},
        {"/new-password", id, "login"},
        {"/new-password", {}, "login"},
        {"/mfa", QVariant(QStringLiteral("tmp")), "mfaVerification:tmp"},
        {"/mfa", 7, "login"},
        {"/profile-setup", user, "profileSetup"},
        {"/profile-setup", map, "login"},
        {"/profile-setup", {}, "login"},
        {"/language", {}, "languageSettings"},
        {"/seller", {}, "seller"},
        {"/pos", {}, "splash"},
        {"/LOGIN", {}, "splash"},
        {"", {}, "splash"},
    };
    for (const Case &c : cases) {
        // Several cases share a route name, so the trace adds the argument to tell them apart.
        SCOPED_TRACE(std::string(c.name) + " " + c.argument.toString().toStdString());
        EXPECT_EQ(built(router, c.name, c.argument), QString::fromLatin1(c.page));
    }
}

TEST(AppRouterTest, PageWithoutABuilderFallsToTheSplashPage)
{
    AppRouter router;
    router.registerPage(AppPage::splash, fakePage(AppPage::splash));
    router.registerPage(AppPage::mfaVerification, fakePage(AppPage::mfaVerification));
    // Neither login nor otpVerification has a builder here, so both names end at splash, while
    // /mfa still reaches its own page with its argument.
    EXPECT_EQ(built(router, "/login"), QStringLiteral("splash"));
    EXPECT_EQ(built(router, "/otp", QStringLiteral("x")), QStringLiteral("splash"));
    EXPECT_EQ(built(router, "/mfa", QStringLiteral("t")), QStringLiteral("mfaVerification:t"));
}

TEST(AppRouterTest, RouteNeverYieldsNothingWhileNoPageIsRegistered)
{
    AppRouter router;
    std::unique_ptr<QWidget> page(router.onGenerateRoute(RouteSettings{QStringLiteral("/login"), {}}));
    ASSERT_NE(page, nullptr);
    // With splash missing as well, the placeholder is the last resort. Its appPage property names
    // the page that was asked for, not the splash fallback.
    EXPECT_EQ(page->objectName(), QStringLiteral("placeholderPage"));
    EXPECT_EQ(page->property("appPage").toString(), QStringLiteral("login"));
}

} // namespace
} // namespace zv
