#include "app/console_startup.h"
#include "app/service_registry.h"
#include "core/network/api_client.h"
#include "core/routing/app_router.h"
#include "core/routing/navigator.h"
#include "core/services/app_settings.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/storage/box_store.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/auth/presentation/bloc/auth_bloc.h"
#include "shared/bloc/permission_cubit.h"
#include "core/routing/seller_routes.h"
#include "console_over_stand_in.h"
#include "stand_in_routes.h"
#include "support/applied_theme.h"
#include "support/desktop_palette.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace zv {
namespace {

// Pages other work owns the colours of for now, and pages that need arguments to show data.
const QStringList kNotWalked{
    QStringLiteral("/"),                  // the store overview
    QStringLiteral("/subscription"),      // the store subscription bands
    QStringLiteral("/order-detail"),      // opened with an order
    QStringLiteral("/store-role-detail"), // opened with a store and a role
    QStringLiteral("/subscription-detail"),
    QStringLiteral("/pos"), // the till opens its shift sheet over itself
};

// Every seller and administrator page, built by the console's own routes over the seeded stand-in
// and left to finish loading, under a dark desktop palette: no widget shows the desktop's colour.
class EveryPageAtRestTest : public ::testing::Test, protected testing::ConsoleOverStandIn {
protected:
    void SetUp() override
    {
        startConsole({QSize(1366, 768), true});
    }
    void TearDown() override { stopConsole(); }

    void signIn(const QJsonObject &body)
    {
        signInAs(body);
    }

    // Waits until no answer of the service is outstanding, the loads each answer starts included.
    void settle() { settleService(30); }

    // Opens each route's page, lets it load, and lists what shows the desktop's colour.
    QStringList walk(const QStringList &routes)
    {
        QStringList findings;
        for (const QString &route : routes) {
            QWidget *page = SellerRoutes::shared().build(route, navigator.get());
            if (!page)
                continue;
            pushed.append(std::make_shared<QCoro::Task<QVariant>>(navigator->pushPage(page, RouteSettings{route, {}})));
            settle();
            for (const QString &finding : testing::desktopColoursShowing(host.get()))
                findings.append(route + QStringLiteral(" ") + finding);
            // What the page paints: a role or palette the theme does not give shows as the desktop's colour.
            const QImage picture = host->grab().toImage();
            for (int y = 0; y < picture.height(); y += 2) {
                const QRgb *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
                const int x = int(std::find_if(line, line + picture.width(),
                                               [](QRgb px) { return qRgb(qRed(px), qGreen(px), qBlue(px)) == testing::kDesktopColour.rgb(); })
                                  - line);
                if (x < picture.width()) {
                    const QWidget *under = host->childAt(QPoint(x, y) / picture.devicePixelRatio());
                    findings.append(route + QStringLiteral(" paints the desktop's colour at ") + QString::number(x) + u','
                                    + QString::number(y) + QStringLiteral(" in ")
                                    + (under ? QString::fromLatin1(under->metaObject()->className()) + u' ' + under->objectName() : QString()));
                    break;
                }
            }
            while (navigator->canPop())
                navigator->pop();
            testing::spinFor(10);
        }
        return findings;
    }

    QList<std::shared_ptr<QCoro::Task<QVariant>>> pushed;
};

TEST_F(EveryPageAtRestTest, NoSellerOrAdministratorPageShowsTheDesktopsColours)
{
    testing::DarkDesktopPalette desktop;
    testing::AppliedTheme theme;
    pushed.append(std::make_shared<QCoro::Task<QVariant>>(navigator->pushPage(new QWidget, RouteSettings{QStringLiteral("/start"), {}})));

    QStringList storeRoutes, adminRoutes;
    for (const QString &route : SellerRoutes::shared().routeNames()) {
        if (kNotWalked.contains(route))
            continue;
        (sellerRoutePermission(route) ? storeRoutes : adminRoutes).append(route);
    }
    storeRoutes.sort();
    adminRoutes.sort();
    ASSERT_GT(storeRoutes.size(), 15);
    ASSERT_GT(adminRoutes.size(), 10);

    signIn(QJsonObject{{QStringLiteral("identifier"), QStringLiteral("demo@zv.local")},
                       {QStringLiteral("password"), QStringLiteral("Demo1234!")},
                       {QStringLiteral("store_id"), QStringLiteral("65a000000000000000000001")}});
    ASSERT_TRUE(testing::waitUntil(
        [&] { return root.permissionCubit->hasPermission(QStringLiteral("product"), QStringLiteral("view")); }));
    const QStringList storeFindings = walk(storeRoutes);
    EXPECT_TRUE(storeFindings.isEmpty()) << storeFindings.join(u'\n').toStdString();

    signIn(QJsonObject{{QStringLiteral("identifier"), QStringLiteral("admin@zv.local")},
                       {QStringLiteral("password"), QStringLiteral("Demo1234!")}});
    const QStringList adminFindings = walk(adminRoutes);
    EXPECT_TRUE(adminFindings.isEmpty()) << adminFindings.join(u'\n').toStdString();
}

} // namespace
} // namespace zv
