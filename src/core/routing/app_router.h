#pragma once

#include "core/routing/navigator.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace zv {

// The pages the application's own routes lead to (the shell's feature routes are resolved
// by the seller page itself).
enum class AppPage {
    splash,
    onboarding,
    login,
    registration,
    forgotPassword,
    otpVerification,      // argument: the identifier (text); not opened from login
    resetOtpVerification, // argument: the identifier (text)
    mfaVerification,      // argument: the temporary token (text)
    profileSetup,
    languageSettings,
    seller,
    posSaleDetail, // argument: a map with "saleId" (text) and, when known, "receiptNumber"
    stockIn,       // argument: a map with "productId" (text), or nothing
    orderDetail,   // argument: a map with "orderId" (text)
};

QString toString(AppPage page);

// Which page a route leads to, and the argument handed to that page.
struct PageRequest {
    AppPage page;
    QVariant argument;
    bool operator==(const PageRequest &other) const
    {
        return page == other.page && argument == other.argument;
    }
};

// The route table: names are matched exactly; a known name whose argument is missing or of
// the wrong kind, and any unknown name, still lead to a page.
PageRequest resolveRoute(const RouteSettings &settings);

// Builds the application's named routes. Each feature registers the builder of its page;
// a page without a builder yet shows the splash page instead, and while that is missing too,
// a plain placeholder, so a route never yields nothing.
class AppRouter {
public:
    using PageBuilder = std::function<QWidget *(const QVariant &argument)>;

    // The console's router, used by the main window's navigator.
    static AppRouter &shared();

    void registerPage(AppPage page, PageBuilder builder);
    bool hasPage(AppPage page) const { return m_builders.contains(page); }
    // A name that is none of the application's own routes is first offered to the shell's
    // routes (a store page pushed by name on the main window), which gate it as the rail does.
    void setShellRoutes(std::function<QWidget *(const RouteSettings &settings)> build) { m_shellRoutes = std::move(build); }

    QWidget *onGenerateRoute(const RouteSettings &settings) const;
    // onGenerateRoute of this router, for a Navigator.
    RouteFactory routeFactory() const;

private:
    QHash<AppPage, PageBuilder> m_builders;
    std::function<QWidget *(const RouteSettings &settings)> m_shellRoutes;
};

// Whether the route table names the route itself (anything else falls back to the splash page).
bool isAppRouteName(const QString &name);

} // namespace zv
