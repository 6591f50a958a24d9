#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace zv {

class Navigator;

// The (resource, action) pair that the page of a store route needs: the pair that shows its
// entry in the rail ("/" the dashboard's, "/orders" and the order detail ("order", "view"), ...).
// None for the administrators' routes, which check the user type themselves, and for the
// pages a feature pushes from its own page.
std::optional<std::pair<QString, QString>> sellerRoutePermission(const QString &routeName);
// Whether the route's page shows a store's own data, which an account without a store never
// sees (every route with a pair but the inbox).
bool sellerRouteNeedsStore(const QString &routeName);

// The seller shell's feature pages by route name ("/pos", "/products", "/notifications", ...).
// Each feature registers the builder of its page at start-up; the shell builds them beside
// its rail on the desktop and as full pages on the application's navigator otherwise.
class SellerRoutes {
public:
    // `navigator` is the navigator the page is shown on (the shell's own one on the desktop),
    // for the pages it pushes itself.
    using PageBuilder = std::function<QWidget *(Navigator *navigator, const QVariant &arguments)>;

    static SellerRoutes &shared();

    void registerPage(const QString &routeName, PageBuilder builder);
    bool hasPage(const QString &routeName) const { return m_builders.contains(routeName); }
    QStringList routeNames() const { return m_builders.keys(); }
    // Wraps the page of a route with a pair; `refused` when the route shows store data and the
    // account has no store. The console hands in the permission gate, which builds `page` only
    // once the signed-in user's set grants the pair.
    using PageGate = std::function<QWidget *(std::function<QWidget *()> page, const QString &resource,
                                             const QString &action, bool refused)>;

    // The page of `routeName`, or nullptr while no feature has registered it. Once a gate is
    // set, a route with a pair is built behind it: every way of reaching it (rail, grid card, a
    // page's own link, a notification) gets the page only with the pair, and the refusal
    // without it.
    QWidget *build(const QString &routeName, Navigator *navigator, const QVariant &arguments = {}) const;
    // `hasStore`: whether the account has a store, asked on each build.
    void setPageGate(PageGate gate, std::function<bool()> hasStore = {})
    {
        m_gate = std::move(gate);
        m_hasStore = std::move(hasStore);
    }
    // Forgets every builder and the gate (tests start from an empty table).
    void clear()
    {
        m_builders.clear();
        m_gate = nullptr;
        m_hasStore = nullptr;
    }

private:
    QHash<QString, PageBuilder> m_builders;
    PageGate m_gate;
    std::function<bool()> m_hasStore;
};

} // namespace zv
