/*
 * Turns a route name and its argument into a page widget. The route table in resolveRoute picks
 * the page and decides which argument travels with it; onGenerateRoute then looks up that page's
 * builder, falling back to the splash builder and finally to a plain label. Names outside the
 * table are offered to the shell's builder first. Builders are looked up at each request, so one
 * registered later serves the routes asked for after it.
 */
#include "core/routing/app_router.h"

#include "core/session/user.h"

#include <QLabel>
#include <QStringList>

namespace zv {

namespace {

// Tests the stored type, not whether it converts: the text "123" passes, the number 123 and a
// missing argument do not. Empty text passes as well.
bool isText(const QVariant &argument)
{
    return argument.metaType() == QMetaType::fromType<QString>();
}

// The label has no parent, so whoever receives it has to take it over. Its appPage property tells
// which page was asked for.
QWidget *placeholderPage(AppPage page)
{
    auto *label = new QLabel(QStringLiteral("ZV Inventory"));
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(QStringLiteral("placeholderPage"));
    label->setProperty("appPage", toString(page));
    return label;
}

} // namespace

QString toString(AppPage page)
{
    switch (page) {
    case AppPage::splash: return QStringLiteral("splash");
    case AppPage::onboarding: return QStringLiteral("onboarding");
    case AppPage::login: return QStringLiteral("login");
    case AppPage::registration: return QStringLiteral("registration");
    case AppPage::forgotPassword: return QStringLiteral("forgotPassword");
    case AppPage::otpVerification: return QStringLiteral("otpVerification");
    case AppPage::resetOtpVerification: return QStringLiteral("resetOtpVerification");
    case AppPage::mfaVerification: return QStringLiteral("mfaVerification");
    case AppPage::profileSetup: return QStringLiteral("profileSetup");
    case AppPage::languageSettings: return QStringLiteral("languageSettings");
    case AppPage::seller: return QStringLiteral("seller");
    case AppPage::posSaleDetail: return QStringLiteral("posSaleDetail");
    case AppPage::stockIn: return QStringLiteral("stockIn");
    case AppPage::orderDetail: return QStringLiteral("orderDetail");
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a new page lacks its case.
    return QString();
}

// Exact, case-sensitive comparisons, so "/Login" runs through to the last line and gives splash. A
// refused argument leads to login for the sign-in pages and to splash for sale and order details,
// while stock-in opens without a product.
PageRequest resolveRoute(const RouteSettings &settings)
{
    const QString &name = settings.name;
    const QVariant &argument = settings.arguments;
    const PageRequest login{AppPage::login, {}};
    if (name == u"/" || name == u"/splash")
        return {AppPage::splash, {}};
    if (name == u"/onboarding")
        return {AppPage::onboarding, {}};
    if (name == u"/login")
        return login;
    if (name == u"/register")
        return {AppPage::registration, {}};
    if (name == u"/forgot-password")
        return {AppPage::forgotPassword, {}};
    if (name == u"/otp")
        return isText(argument) ? PageRequest{AppPage::otpVerification, argument} : login;
    if (name == u"/reset-otp")
        return isText(argument) ? PageRequest{AppPage::resetOtpVerification, argument} : login;
    // The new-password page is only reached by pushing it with its identifier and code.
    if (name == u"/new-password")
        return login;
    if (name == u"/mfa")
        return isText(argument) ? PageRequest{AppPage::mfaVerification, argument} : login;
    // The page reads the user from the session; the argument only has to be one.
    if (name == u"/profile-setup")
        return argument.metaType() == QMetaType::fromType<User>() ? PageRequest{AppPage::profileSetup, {}} : login;
    if (name == u"/language")
        return {AppPage::languageSettings, {}};
    if (name == u"/seller")
        return {AppPage::seller, {}};
    // Opened by notification taps; without a sale id there is nothing to show.
    if (name == u"/pos-sale-detail")
        return argument.toMap().value(QStringLiteral("saleId")).metaType() == QMetaType::fromType<QString>()
                   ? PageRequest{AppPage::posSaleDetail, argument}
                   : PageRequest{AppPage::splash, {}};
    // Opened by stock notifications; only a text product id is handed on.
    if (name == u"/stock-in") {
        // A value that is not a map converts to an empty one, so the lookup yields an invalid
        // variant and the type test fails without a separate check.
        const QVariant productId = argument.toMap().value(QStringLiteral("productId"));
        // Builds a fresh map with this one key, so other entries of the notification do not reach
        // the page. A numeric id opens the page with no argument.
        return isText(productId) ? PageRequest{AppPage::stockIn, QVariantMap{{QStringLiteral("productId"), productId}}}
                                 : PageRequest{AppPage::stockIn, {}};
    }
    // Opened by order notifications; without a text order id there is nothing to show.
    if (name == u"/order-detail") {
        const QVariant orderId = argument.toMap().value(QStringLiteral("orderId"));
        // Stricter than isText alone: an empty order id also goes to splash.
        return isText(orderId) && !orderId.toString().isEmpty()
                   ? PageRequest{AppPage::orderDetail, QVariantMap{{QStringLiteral("orderId"), orderId}}}
                   : PageRequest{AppPage::splash, {}};
    }
    return {AppPage::splash, {}};
}

bool isAppRouteName(const QString &name)
{
    // Has to list the same names resolveRoute compares. A name present only there would be offered
    // to the shell first, and one present only here would go straight to splash.
    static const QStringList names{QStringLiteral("/"), QStringLiteral("/splash"), QStringLiteral("/onboarding"),
                                   QStringLiteral("/login"), QStringLiteral("/register"), QStringLiteral("/forgot-password"),
                                   QStringLiteral("/otp"), QStringLiteral("/reset-otp"), QStringLiteral("/new-password"),
                                   QStringLiteral("/mfa"), QStringLiteral("/profile-setup"), QStringLiteral("/language"),
                                   QStringLiteral("/seller"), QStringLiteral("/pos-sale-detail"), QStringLiteral("/stock-in"),
                                   QStringLiteral("/order-detail")};
    return names.contains(name);
}

AppRouter &AppRouter::shared()
{
    static AppRouter router;
    return router;
}

void AppRouter::registerPage(AppPage page, PageBuilder builder)
{
    // Registering a page again replaces its earlier builder.
    m_builders.insert(page, std::move(builder));
}

QWidget *AppRouter::onGenerateRoute(const RouteSettings &settings) const
{
    // The application's own names skip the shell, so it cannot take them over. If the shell
    // returns null, the table below resolves the name to splash.
    if (m_shellRoutes && !isAppRouteName(settings.name)) {
        if (QWidget *page = m_shellRoutes(settings))
            return page;
    }
    const PageRequest request = resolveRoute(settings);
    // The second test skips an empty function, which would throw when called. A builder that
    // returns null also falls through to splash.
    if (const auto it = m_builders.constFind(request.page); it != m_builders.cend() && *it) {
        if (QWidget *page = (*it)(request.argument))
            return page;
    }
    if (const auto it = m_builders.constFind(AppPage::splash); it != m_builders.cend() && *it) {
        // Splash gets an empty argument, because the original one was meant for another page.
        if (QWidget *page = (*it)(QVariant()))
            return page;
    }
    return placeholderPage(request.page);
}

RouteFactory AppRouter::routeFactory() const
{
    // Captures this router by pointer, so it must outlive the returned factory.
    return [this](const RouteSettings &settings) { return onGenerateRoute(settings); };
}

} // namespace zv
