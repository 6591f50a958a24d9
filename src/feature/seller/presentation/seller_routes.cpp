/*
 * Keeps one table from route name to page builder: a second registerPage for a name replaces the
 * first builder, and build gives nullptr for an unknown name.
 */
#include "feature/seller/presentation/seller_routes.h"

namespace zv {

SellerRoutes &SellerRoutes::shared()
{
    static SellerRoutes routes;
    return routes;
}

void SellerRoutes::registerPage(const QString &routeName, PageBuilder builder)
{
    m_builders.insert(routeName, std::move(builder));
}

QWidget *SellerRoutes::build(const QString &routeName, Navigator *navigator, const QVariant &arguments) const
{
    const auto it = m_builders.constFind(routeName);
    return it == m_builders.cend() ? nullptr : (*it)(navigator, arguments);
}

} // namespace zv
