/*
 * Builds the seller shell for widget tests, with fakes for the login and permission back ends.
 * SetUp installs the shared stores and translations first, then the services, the blocs and an
 * outer navigator on a plain stacked widget. A test can register shell routes, sign in, grant
 * permission pairs and call showPage, which hands the page a context of pointers into the fixture.
 * The stores, the locale and the route table belong to the whole process, so TearDown puts them
 * back for the next test.
 */
#pragma once

#include "core/routing/navigator.h"
#include "core/services/auth_service.h"
#include "core/services/locale_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/auth/fake_auth_repository.h"
#include "feature/auth/presentation/bloc/auth_bloc.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/seller/presentation/cubit/seller_navigation_cubit.h"
#include "feature/seller/presentation/pages/seller_page.h"
#include "core/routing/seller_routes.h"
#include "support/pairs_permission_repository.h"
#include "support/wait.h"

#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace zv::testing {

inline const QString kCashierId = QStringLiteral("65b000000000000000000001");

// A signed-in session, a permission holder over scripted pairs, an application navigator whose
// routes are labelled pages, and a shell route table of labelled pages ("route:<name>").
class SellerShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both shared stores are replaced before any service is constructed, so what a service
        // keeps through them stays in the temporary directory or in memory.
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/prefs.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        Translator::instance().load();
        LocaleService::instance().updateLocale(QLocale(QStringLiteral("en")));
        auth = std::make_shared<AuthService>();
        permissionRepository = std::make_shared<PairsPermissionRepository>();
        permissions = std::make_unique<PermissionCubit>(permissionRepository, auth);
        authRepository = std::make_shared<FakeAuthRepository>();
        bloc = std::make_unique<AuthBloc>(authRepository, auth);
        appStack = std::make_unique<QStackedWidget>();
        // Any route name resolves to a label starting with "app:", so a test can tell a jump in
        // the outer navigator from a shell page, whose label starts with "route:".
        appNavigator = std::make_unique<Navigator>(
            appStack.get(),
            [](const RouteSettings &settings) -> QWidget * { return labelled(QStringLiteral("app:") + settings.name); },
            QStringLiteral("/"));
        SellerRoutes::shared().clear();
    }

    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != appStack.get())
                w->close();
        // The navigator holds a raw pointer to the stack, so it goes first. The stack follows
        // before bloc and permissions, because the page in it was given raw pointers to both.
        appNavigator.reset();
        appStack.reset();
        spinFor(0);
        SellerRoutes::shared().clear();
        bloc.reset();
        permissions.reset();
        LocaleService::instance().updateLocale(QLocale(QStringLiteral("en")));
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    static QWidget *labelled(const QString &name)
    {
        auto *label = new QLabel(name);
        label->setObjectName(name);
        return label;
    }

    // Every shell route but `missing` shows a labelled page.
    static void registerShellRoutes(const QStringList &missing = {})
    {
        QStringList names{QStringLiteral("/")};
        for (int index = 1; index <= 30; ++index)
            names.append(sellerRouteForIndex(index));
        for (const QString &name : names) {
            if (missing.contains(name))
                continue;
            // The name is captured by value because the builder runs later, when the loop variable
            // is gone.
            SellerRoutes::shared().registerPage(name, [name](Navigator *, const QVariant &) {
                return labelled(QStringLiteral("route:") + name);
            });
        }
    }

    // A store user has the store of its session; an administrator has none.
    void signIn(const QString &userType = QStringLiteral("store"))
    {
        QJsonObject user{{QStringLiteral("_id"), kCashierId},
                         {QStringLiteral("user_name"), QStringLiteral("sokha")},
                         {QStringLiteral("first_name"), QStringLiteral("Sokha")},
                         {QStringLiteral("last_name"), QStringLiteral("Chan")},
                         {QStringLiteral("user_type"), userType}};
        if (userType == u"store")
            user.insert(QStringLiteral("store_id"), QStringLiteral("65a000000000000000000001"));
        await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("access")},
                                                 {QStringLiteral("refresh_token"), QStringLiteral("refresh")},
                                                 {QStringLiteral("user"), user}}));
    }

    // Replaces the scripted pairs instead of adding to them, clears a failure a test may have
    // scripted, and waits for the load, so checks made right afterwards see the new pairs.
    void grant(const QList<QPair<QString, QString>> &pairs)
    {
        permissionRepository->pairs = pairs;
        permissionRepository->failing = false;
        await(permissions->load());
    }

    // Reads the flat list two entries at a time: {"a", "b", "c", "d"} becomes (a, b) and (c, d).
    // The count must be even, since the loop ends only when it lands exactly on the end.
    static QList<QPair<QString, QString>> pairsOf(std::initializer_list<const char *> flat)
    {
        QList<QPair<QString, QString>> out;
        for (auto it = flat.begin(); it != flat.end(); it += 2)
            out.append({QString::fromLatin1(*it), QString::fromLatin1(*(it + 1))});
        return out;
    }

    // The navigator, bloc and permissions are lent by raw pointer and the callback captures the
    // fixture, so a page built from this context must not outlive the test.
    SellerPageContext context()
    {
        SellerPageContext c;
        c.navigator = appNavigator.get();
        c.authBloc = bloc.get();
        c.permissions = permissions.get();
        c.auth = auth;
        c.promptForPermission = [this] { ++prompts; };
        return c;
    }

    // The seller page on the application's navigator, in a window of `size`.
    SellerPage *showPage(QSize size, SellerPageContext c)
    {
        auto *page = new SellerPage(std::move(c));
        appNavigator->pushPage(page, RouteSettings{QStringLiteral("/seller"), {}});
        // Sized before it is shown, so the first visible layout is already the one for `size`. The
        // page becomes visible only with its window, hence the wait after show().
        appStack->resize(size);
        appStack->show();
        waitUntil([&] { return page->isVisible(); });
        return page;
    }
    SellerPage *showPage(QSize size) { return showPage(size, context()); }

    QTemporaryDir dir;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<PairsPermissionRepository> permissionRepository;
    std::unique_ptr<PermissionCubit> permissions;
    std::shared_ptr<FakeAuthRepository> authRepository;
    std::unique_ptr<AuthBloc> bloc;
    std::unique_ptr<QStackedWidget> appStack;
    std::unique_ptr<Navigator> appNavigator;
    int prompts = 0;
};

} // namespace zv::testing
