#include "feature/seller/presentation/cubit/seller_navigation_cubit.h"

#include <QString>

#include <iterator>

namespace zv {

SellerNavigationCubit::SellerNavigationCubit(QObject *parent) : Cubit(0, parent) {}

void SellerNavigationCubit::select(int index)
{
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
    if (index < 1 || index > int(std::size(routes)))
        return {};
    return QString::fromLatin1(routes[index - 1]);
}

} // namespace zv
