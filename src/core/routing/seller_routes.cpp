/*
 * Maps store route names to permission pairs, and route names to the builders that features
 * register. Building a page looks up the builder first and the pair second, then hands both to the
 * gate if one is set. The gate therefore decides when the real page is constructed, and the caller
 * receives the gate's widget instead of the page itself.
 */
#include "core/routing/seller_routes.h"

#include <QWidget>

#include <iterator>

namespace zv {

std::optional<std::pair<QString, QString>> sellerRoutePermission(const QString &routeName)
{
    struct Entry {
        const char *route;
        const char *resource;
        const char *action;
    };
    // The rail's pairs; the order detail and the stock movements go with the page they belong to.
    static const Entry entries[] = {
        {"/", "analytics", "view"},         {"/notifications", "notification", "view"},
        {"/pos", "sale", "create"},         {"/products", "product", "view"},
        {"/stock", "inventory", "view"},    {"/stock-in", "inventory", "view"},
        {"/stock-transfer", "inventory", "view"}, {"/orders", "order", "view"},
        {"/order-detail", "order", "view"}, {"/promotions", "promotion", "view"},
        {"/coins", "coin", "view"},         {"/wallet", "wallet", "view"},
        {"/product-reviews", "review", "view"}, {"/categories", "category", "view"},
        {"/brands", "brand", "view"},       {"/units", "unit", "view"},
        {"/roles", "role", "view"},         {"/terminals", "terminal", "view"},
        {"/reports", "report", "view"},     {"/warehouse", "warehouse", "view"},
        {"/users", "user", "view"},         {"/settings", "store", "update"},
    };
    // The match is exact and case-sensitive: "/stock" does not cover "/stock-in", so a new route
    // needs its own row or it counts as having no pair.
    for (const Entry &entry : entries)
        if (routeName == QLatin1String(entry.route))
            return std::pair{QString::fromLatin1(entry.resource), QString::fromLatin1(entry.action)};
    return std::nullopt;
}

bool sellerRouteNeedsStore(const QString &routeName)
{
    return routeName != u"/notifications" && sellerRoutePermission(routeName).has_value();
}

SellerRoutes &SellerRoutes::shared()
{
    static SellerRoutes routes;
    return routes;
}

void SellerRoutes::registerPage(const QString &routeName, PageBuilder builder)
{
    // A second registration under the same name replaces the first.
    m_builders.insert(routeName, std::move(builder));
}

QWidget *SellerRoutes::build(const QString &routeName, Navigator *navigator, const QVariant &arguments) const
{
    const auto it = m_builders.constFind(routeName);
    if (it == m_builders.cend())
        return nullptr;
    const std::optional<std::pair<QString, QString>> pair = sellerRoutePermission(routeName);
    // Without a gate or a pair the builder runs at once and its page is returned bare.
    if (!m_gate || !pair)
        return (*it)(navigator, arguments);
    // Without a store there is no store data to show, whatever the permission set says.
    const bool refused = m_hasStore && sellerRouteNeedsStore(routeName) && !m_hasStore();
    // The lambda holds its own copy of the builder, because the gate may call it after this
    // function has returned. The navigator is captured as a plain pointer and must still exist at
    // that time.
    QWidget *gate = m_gate([builder = *it, navigator, arguments] { return builder(navigator, arguments); },
                           pair->first, pair->second, refused);
    gate->setProperty("route", routeName);
    return gate;
}

} // namespace zv
