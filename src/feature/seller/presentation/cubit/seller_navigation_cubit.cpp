/*
 * Holds the selected entry of the seller page and decides which entries an account may open. One
 * index ties it all together: it maps to a route, the route to a permission pair, and the landing
 * choice tries indexes in order of preference. The decision functions keep no state and get the
 * permission check as a callback.
 */
#include "feature/seller/presentation/cubit/seller_navigation_cubit.h"

#include "core/routing/seller_routes.h"

#include <QList>
#include <QString>

#include <iterator>

namespace zv {

SellerNavigationCubit::SellerNavigationCubit(QObject *parent) : Cubit(0, parent) {}

void SellerNavigationCubit::select(int index)
{
    // The state starts at 0, so a first selection of 0 would look like a repeat and go
    // unannounced; this path signals it by hand.
    const bool first = !m_selected;
    m_selected = true;
    if (first && index == state() && !isClosed()) {
        Q_EMIT stateChanged();
        return;
    }
    emit(index);
}

QString sellerRouteForIndex(int index)
{
    static const char *const routes[] = {
        "/pos",           "/products",     "/orders",      "/promotions",      "/stock",
        "/warehouse",     "/users",        "/settings",    "/terminals",       "/roles",
        "/reports",       "/banners",      "/app-config",  "/eproduct",        "/platform-categories",
        "/delivery-config", "/stores",     "/units",       "/categories",      "/brands",
        "/product-reviews", "/notifications", "/coin-platform", "/coins",      "/spin-games",
        "/platform-notifications", "/coin-streak", "/subscriptions-admin", "/wallet", "/withdrawals",
    };
    // Index 1 is the array's first route, so the table's order is the numbering: 22 gives
    // "/notifications". Inserting a route shifts every later index, including the ones written out
    // below.
    if (index < 1 || index > int(std::size(routes)))
        return {};
    return QString::fromLatin1(routes[index - 1]);
}

const QList<int> &sellerAdministratorEntries()
{
    static const QList<int> entries{12, 13, 14, 15, 16, 17, 23, 25, 27, 26, 28, 30};
    return entries;
}

// A route without a permission pair opens before the store is looked at. An empty callback refuses
// any route that has a pair.
bool sellerEntryOpens(int index, const std::function<bool(const QString &, const QString &)> &holds, bool hasStore,
                      bool administrator)
{
    if (sellerAdministratorEntries().contains(index))
        return administrator;
    const QString route = index == 0 ? QStringLiteral("/") : sellerRouteForIndex(index);
    if (route.isEmpty())
        return false;
    const std::optional<std::pair<QString, QString>> pair = sellerRoutePermission(route);
    if (!pair)
        return true;
    if (sellerRouteNeedsStore(route) && !hasStore)
        return false;
    return holds && holds(pair->first, pair->second);
}

int sellerLandingIndex(const std::function<bool(const QString &, const QString &)> &holds, bool hasStore,
                       bool administrator)
{
    if (sellerEntryOpens(0, holds, hasStore, administrator))
        return 0;
    if (sellerEntryOpens(1, holds, hasStore, administrator))
        return 1;
    if (administrator)
        return sellerAdministratorEntries().first();
    if (sellerEntryOpens(22, holds, hasStore, administrator))
        return 22;
    return 0;
}

} // namespace zv
