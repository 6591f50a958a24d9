#include "app/console_startup.h"
#include "app/service_registry.h"
#include "core/errors/error_message.h"
#include "core/network/api_client.h"
#include "core/routing/app_router.h"
#include "core/routing/navigator.h"
#include "core/routing/seller_routes.h"
#include "core/services/app_settings.h"
#include "core/services/auth_service.h"
#include "core/services/locale_service.h"
#include "core/services/translator.h"
#include "core/storage/box_store.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/auth/presentation/bloc/auth_bloc.h"
#include "feature/pos/domain/repositories/pos_repository.h"
#include "feature/pos/presentation/pages/currency_settings_page.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "feature/printing/presentation/cubit/printer_profile_cubit.h"
#include "feature/printing/presentation/pages/printer_settings_page.h"
#include "feature/seller/presentation/cubit/seller_navigation_cubit.h"
#include "feature/seller/presentation/pages/seller_page.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/bloc/root_permissions.h"
#include "shared/widgets/admin_only_page.h"
#include "shared/widgets/permission_page_gate.h"
#include "console_over_stand_in.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace zv {
namespace {

// One demo account of the stand-in, and what the console lets it reach.
struct Account {
    const char *name;
    QJsonObject signIn;
    const char *landing;        // the nested navigator's first route after sign-in
    int landingIndex;           // the rail entry lit on landing
    std::set<int> entries;      // the rail entries shown
    std::set<int> shortcuts;    // the entries Ctrl+P, Ctrl+Shift+P, Ctrl+O, Ctrl+S reach
    bool managesStore;          // refund, rate, printers, store settings, withdrawal, roles, staff
    bool seesSales;             // ("sale", "view"): a sale's receipt opened from a notification
};

QJsonObject credentials(const char *email, const char *storeId = nullptr)
{
    QJsonObject body{{QStringLiteral("identifier"), QLatin1String(email)}, {QStringLiteral("password"), QStringLiteral("Demo1234!")}};
    if (storeId)
        body.insert(QStringLiteral("store_id"), QLatin1String(storeId));
    return body;
}

const std::set<int> kAdministratorEntries{12, 13, 14, 15, 16, 17, 23, 25, 27, 26, 28, 30};

std::set<int> join(std::set<int> a, const std::set<int> &b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// The console's own start-up over the seeded stand-in, without its window: each demo account
// signs in, lands, walks its rail and its shortcuts, and meets its guarded actions.
class AccountPermissionsTest : public ::testing::TestWithParam<int>, protected testing::ConsoleOverStandIn {
protected:
    void SetUp() override
    {
        startConsole({.size = QSize(1366, 768), .englishLocale = true, .rootPermissionHolder = true});
    }
    void TearDown() override
    {
        navigator.reset();
        host.reset();
        settle();
        stopConsole();
    }

    void signIn(const QJsonObject &body)
    {
        signInAs(body);
        ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<PermissionLoaded>(root.permissionCubit->state()); }));
    }

    // The first of the day's sales, as the signed-in account reads them.
    QString firstSaleOfToday()
    {
        QNetworkRequest request(QUrl(service.baseUrl() + QStringLiteral("pos/reports/sales?page=1&limit=5")));
        request.setRawHeader("Authorization",
                             "Bearer " + sl().get<AuthService>()->authResponse()->accessToken.value_or(QString()).toUtf8());
        QNetworkReply *reply = network.get(request);
        EXPECT_TRUE(testing::waitUntil([&] { return reply->isFinished(); }));
        const QJsonArray rows = QJsonDocument::fromJson(reply->readAll()).object().value(QLatin1String("data")).toArray();
        reply->deleteLater();
        return rows.isEmpty() ? QString() : rows.first().toObject().value(QLatin1String("_id")).toString();
    }

    // Waits until no answer of the service is outstanding.
    void settle() { settleService(20); }

    std::set<int> shownEntries(QWidget *rail) const
    {
        std::set<int> out;
        for (QWidget *w : rail->findChildren<QWidget *>()) {
            const QString name = w->objectName();
            if (name.startsWith(u"sellerRailEntry_") && w->isVisibleTo(rail))
                out.insert(name.mid(16).toInt());
        }
        return out;
    }

    // The page a route shows opens for the account: neither a refusal nor the administrators' one.
    static bool opens(QWidget *page)
    {
        if (auto *gate = qobject_cast<PermissionPageGate *>(page))
            return !gate->isRefused() && gate->content();
        if (auto *admin = qobject_cast<AdminOnlyPage *>(page))
            return admin->content();
        return page != nullptr;
    }

};

const Account kAccounts[] = {
    {"the owner", credentials("demo@zv.local", "65a000000000000000000001"), "/", 0,
     {0, 22, 1, 2, 5, 3, 4, 24, 29, 21, 19, 20, 18, 10, 9, 11, 6, 7, 8}, {2, 1, 3, 8}, true, true},
    {"the cashier", credentials("cashier@zv.local"), "/pos", 1, {22, 1, 2, 5, 3, 9}, {2, 1, 3}, false, true},
    {"the administrator", credentials("admin@zv.local"), "/banners", 12, join({22}, kAdministratorEntries), {}, false, false},
};

TEST_P(AccountPermissionsTest, EachAccountLandsWalksItsRailAndShortcutsAndMeetsItsGuards)
{
    const Account &account = kAccounts[GetParam()];
    SCOPED_TRACE(account.name);
    signIn(account.signIn);
    navigator->pushAndRemoveUntil(QStringLiteral("/seller"), [](const RouteSettings &) { return false; });
    auto *seller = qobject_cast<SellerPage *>(navigator->currentPage());
    ASSERT_NE(seller, nullptr);
    ASSERT_TRUE(testing::waitUntil([&] { return seller->nestedNavigator() != nullptr; }));
    Navigator *nested = seller->nestedNavigator();

    // The landing page is the first entry the account may open, and it opens.
    EXPECT_EQ(nested->depth(), 1);
    EXPECT_EQ(nested->currentRoute().name, QLatin1String(account.landing));
    EXPECT_EQ(seller->navigation()->state(), account.landingIndex);
    EXPECT_TRUE(opens(nested->currentPage()));

    // Every entry the rail shows opens its page; no other shows.
    QWidget *rail = seller->findChild<QWidget *>(QStringLiteral("sellerRail"));
    ASSERT_NE(rail, nullptr);
    EXPECT_EQ(shownEntries(rail), account.entries);
    for (int index : account.entries) {
        if (index == 1)
            continue; // the selling screen's entry asks for a shift first; its page is the landing's or gated alike
        SCOPED_TRACE(index);
        QTest::mouseClick(rail->findChild<QWidget *>(QStringLiteral("sellerRailEntry_%1").arg(index)), Qt::LeftButton);
        EXPECT_EQ(seller->navigation()->state(), index);
        EXPECT_TRUE(opens(nested->currentPage())) << nested->currentRoute().name.toStdString();
    }
    settle();

    // The shortcuts reach exactly the entries the rail shows them for.
    QApplication::setActiveWindow(host.get());
    ASSERT_TRUE(testing::waitUntil([&] { return QApplication::activeWindow() == host.get(); }));
    const struct {
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        int index;
    } keys[] = {{Qt::ControlModifier, Qt::Key_P, 2},
                {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_P, 1},
                {Qt::ControlModifier, Qt::Key_O, 3},
                {Qt::ControlModifier, Qt::Key_S, 8}};
    for (const auto &key : keys) {
        SCOPED_TRACE(key.index);
        seller->navigation()->select(22);
        QTest::keyClick(host.get(), key.key, key.modifiers);
        const bool reached = account.shortcuts.count(key.index) > 0;
        EXPECT_EQ(seller->navigation()->state(), reached ? key.index : 22);
        if (reached)
            EXPECT_TRUE(opens(nested->currentPage())) << nested->currentRoute().name.toStdString();
    }
    settle();

    // A page pushed by name goes through the same gate as the rail's.
    nested->push(QStringLiteral("/orders"));
    EXPECT_EQ(opens(nested->currentPage()), account.entries.count(3) > 0);
    nested->push(QStringLiteral("/"));
    EXPECT_EQ(opens(nested->currentPage()), account.entries.count(0) > 0);
    // The administrators' pages, pushed by name, open to administrators alone.
    for (const char *route : {"/app-config", "/platform-categories", "/delivery-config"}) {
        nested->push(QLatin1String(route));
        EXPECT_NE(qobject_cast<AdminOnlyPage *>(nested->currentPage()), nullptr) << route;
        EXPECT_EQ(opens(nested->currentPage()), GetParam() == 2) << route;
    }
    settle();
    // On the main window too, where the narrower layouts open their full pages.
    navigator->push(QStringLiteral("/orders"));
    EXPECT_NE(qobject_cast<PermissionPageGate *>(navigator->currentPage()), nullptr);
    EXPECT_EQ(opens(navigator->currentPage()), account.entries.count(3) > 0);
    navigator->pop();
    settle();
    // The pages a notification pushes by name on the main window sit behind the gate of their pair.
    const int depth = navigator->depth();
    navigator->push(QStringLiteral("/pos-sale-detail"), QVariantMap{{QStringLiteral("saleId"), QStringLiteral("65e100000000000000000001")}});
    ASSERT_NE(qobject_cast<PermissionPageGate *>(navigator->currentPage()), nullptr);
    EXPECT_EQ(opens(navigator->currentPage()), account.seesSales);
    EXPECT_EQ(qobject_cast<PermissionPageGate *>(navigator->currentPage())->isRefused(), !account.seesSales);
    navigator->pop();
    navigator->push(QStringLiteral("/order-detail"), QVariantMap{{QStringLiteral("orderId"), QStringLiteral("o-none")}});
    ASSERT_NE(qobject_cast<PermissionPageGate *>(navigator->currentPage()), nullptr);
    EXPECT_EQ(opens(navigator->currentPage()), account.entries.count(3) > 0);
    navigator->pop();
    settle();
    navigator->push(QStringLiteral("/stock-in"));
    auto *stockIn = qobject_cast<PermissionPageGate *>(navigator->currentPage());
    ASSERT_NE(stockIn, nullptr);
    bool seesStock = false;
    for (int index : account.entries)
        seesStock = seesStock || sellerRouteForIndex(index) == u"/stock";
    EXPECT_EQ(opens(stockIn), seesStock);
    if (!seesStock) {
        navigator->pop();
    } else if (!account.managesStore) {
        // Past the gate, the page's own pair: without it, it says so and closes.
        EXPECT_EQ(stockIn->content()->objectName(), QStringLiteral("stockInDenied"));
        ASSERT_TRUE(testing::waitUntil([&] { return navigator->depth() == depth; }));
    } else {
        EXPECT_NE(stockIn->content()->objectName(), QStringLiteral("stockInDenied"));
        navigator->pop();
    }
    EXPECT_EQ(navigator->depth(), depth);
    settle();

    // The guarded actions show only to holders: the rate and the printer administration...
    auto *currency = new CurrencySettingsPage(nested);
    nested->pushPage(currency, RouteSettings{QStringLiteral("/pos/currency"), {}});
    ASSERT_TRUE(testing::waitUntil([&] { return currency->findChild<QLineEdit *>(QStringLiteral("currencyRate"))->isVisible(); }));
    EXPECT_EQ(currency->findChild<QLineEdit *>(QStringLiteral("currencyRate"))->isEnabled(), account.managesStore);
    EXPECT_EQ(currency->findChild<QPushButton *>(QStringLiteral("currencySaveRates"))->isVisibleTo(currency), account.managesStore);
    auto *printers = new PrinterSettingsPage(sl().get<PrinterProfileCubit>(), sl().get<PrinterCubit>(), nested);
    nested->pushPage(printers, RouteSettings{QStringLiteral("/pos/printer-settings"), {}});
    ASSERT_TRUE(testing::waitUntil([&] { return printers->isVisible(); }));
    EXPECT_EQ(printers->findChild<QToolButton *>(QStringLiteral("printerSettingsImport"))->isVisibleTo(printers), account.managesStore);
    EXPECT_EQ(printers->findChild<QPushButton *>(QStringLiteral("printerSettingsNewProfile"))->isVisibleTo(printers),
              account.managesStore);
    // ...and the pairs of the refund, the store settings, the withdrawal, roles and staff.
    for (const auto &[resource, action] : {std::pair{"sale", "refund"}, {"store", "update"}, {"wallet", "manage"},
                                           {"role", "manage"}, {"user", "manage"}, {"settings", "manage"}})
        EXPECT_EQ(root.permissionCubit->hasPermission(QLatin1String(resource), QLatin1String(action)), account.managesStore)
            << resource << "." << action;
    settle();

    // Forced, a refund the account may not make is refused with the service's own message.
    if (GetParam() == 1) {
        const QString saleId = firstSaleOfToday();
        ASSERT_FALSE(saleId.isEmpty());
        QString message;
        try {
            testing::await(sl().get<PosRepository>()->refundSale(saleId, QJsonArray{}, QStringLiteral("cash"),
                                                                   QStringLiteral("Wrong item")));
        } catch (const std::exception &e) {
            message = errorMessage(e);
        }
        EXPECT_EQ(message, QStringLiteral("You do not have permission to refund sales"));
        // In Khmer the service's Khmer message.
        LocaleService::instance().updateLocale(QLocale(QStringLiteral("km")));
        try {
            testing::await(sl().get<PosRepository>()->refundSale(saleId, QJsonArray{}, QStringLiteral("cash"),
                                                                   QStringLiteral("Wrong item")));
        } catch (const std::exception &e) {
            message = errorMessage(e);
        }
        LocaleService::instance().updateLocale(QLocale(QStringLiteral("en")));
        EXPECT_EQ(message, QStringLiteral("អ្នកមិនមានសិទ្ធិសងប្រាក់វិញទេ"));
    }
}

std::string accountName(const ::testing::TestParamInfo<int> &info)
{
    static const char *const names[] = {"Owner", "Cashier", "Administrator"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(DemoAccounts, AccountPermissionsTest, ::testing::Values(0, 1, 2), accountName);

} // namespace
} // namespace zv
