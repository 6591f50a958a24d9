/*
 * Builds a console inside the test process: stores in a temporary folder, settings pointed at a
 * local service, the filled service registry, its pages, and a navigator over a stacked widget.
 * startConsole has to run first, because signInAs posts to the running service and saves the
 * session through the registered AuthService. settleService then lets page requests finish before
 * a test looks at the result. Settings, registry, routes and shared stores are process-wide, so
 * stopConsole clears or restores them for the next test.
 */
#pragma once

#include "app/console_startup.h"
#include "app/service_registry.h"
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
#include "shared/bloc/permission_cubit.h"
#include "shared/bloc/root_permissions.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSize>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace zv::testing {

// The console's own registry and routes over the seeded stand-in, in a stacked host in place of
// the main window: what the tests that walk real pages as a demo account stand on.
class ConsoleOverStandIn {
protected:
    struct ConsoleStart {
        QSize size{1366, 768};
        bool placeSearchAndTiles = false; // the stand-in also answers the map and the place search
        bool englishLocale = false;
        bool rootPermissionHolder = false; // registered under its name, as the start-up does
    };

    // A failed ASSERT_TRUE only returns from this method, so a caller that must not continue has
    // to check HasFatalFailure itself.
    void startConsole(const ConsoleStart &start)
    {
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        standin::installRoutes(service);
        ASSERT_TRUE(service.start());
        previousSettings = AppSettings::current();
        AppSettings settings = previousSettings;
        settings.apiBaseUrl = service.baseUrl();
        if (start.placeSearchAndTiles) {
            QString origin = service.baseUrl();
            // Cuts the last 7 characters, the length of "api/v1/", without checking them, so the
            // base URL has to end that way for geo/ and tiles/ to sit at the server root.
            origin.chop(QStringLiteral("api/v1/").size());
            settings.geocoderBaseUrl = origin + QStringLiteral("geo/");
            settings.mapTileUrl = origin + QStringLiteral("tiles/{z}/{x}/{y}.png");
        }
        settings.printerDefaultAddress = QStringLiteral("127.0.0.1:9");
        AppSettings::setCurrent(settings);
        Translator::instance().load();
        if (start.englishLocale)
            LocaleService::instance().updateLocale(QLocale(QStringLiteral("en")));
        store = std::make_unique<BoxStore>(dir.path() + QStringLiteral("/boxes"), dir.path() + QStringLiteral("/fallback"));
        // The registry must be complete before the lookups below.
        testing::await(initServiceRegistry(*store, sl()));
        root.authBloc = sl().get<AuthBloc>();
        root.permissionCubit = sl().get<PermissionCubit>();
        // The same cubit object is registered again, so a lookup by name and one by type share one
        // permission state.
        if (start.rootPermissionHolder)
            sl().registerSingleton<PermissionCubit>(root.permissionCubit, QString::fromLatin1(zv::rootPermissionHolder));
        registerConsolePages(root);
        host = std::make_unique<QStackedWidget>();
        host->resize(start.size);
        navigator = std::make_unique<Navigator>(host.get(), AppRouter::shared().routeFactory(), QStringLiteral("/login"));
        host->show();
    }

    void stopConsole()
    {
        // The navigator was given a raw pointer to the host, so it goes first. The registry was
        // built on the store by reference and is therefore emptied before the store is destroyed.
        navigator.reset();
        host.reset();
        root.authBloc.reset();
        root.permissionCubit.reset();
        AppRouter::shared().setShellRoutes({});
        SellerRoutes::shared().clear();
        sl().reset();
        store.reset();
        AppSettings::setCurrent(previousSettings);
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    // Signs in through the stand-in's login and keeps the session as the console does.
    void signInAs(const QJsonObject &body)
    {
        // Uses the fixture's own network manager, so settleService, which looks only beneath
        // ApiClient, does not see this request.
        QNetworkRequest request(QUrl(service.baseUrl() + QStringLiteral("auth/login")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply *reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        ASSERT_TRUE(testing::waitUntil([&] { return reply->isFinished(); }));
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object().value(QLatin1String("data")).toObject();
        reply->deleteLater();
        // A refused login, a body that is not JSON and a missing "data" object all end up here as
        // an empty token.
        ASSERT_FALSE(answer.value(QLatin1String("access_token")).toString().isEmpty());
        testing::await(sl().get<AuthService>()->saveAuthResponse(answer));
    }

    // Waits until no answer of the service is outstanding, the loads each answer starts included:
    // quiet three times in a row, `quietMs` apart.
    void settleService(int quietMs)
    {
        if (!sl().isRegistered<ApiClient>())
            return;
        auto *client = sl().get<ApiClient>().get();
        // findChildren searches the whole object tree under the client; finished replies still
        // awaiting deletion do not count as busy.
        const auto busy = [client] {
            for (QNetworkReply *reply : client->findChildren<QNetworkReply *>())
                if (!reply->isFinished())
                    return true;
            return false;
        };
        for (int quiet = 0; quiet < 3;) {
            ASSERT_TRUE(testing::waitUntil([&] { return !busy(); }));
            testing::spinFor(quietMs);
            // One busy check restarts the count: quiet, quiet, busy gives 1, 2, 0, and three more
            // quiet checks are needed.
            quiet = busy() ? 0 : quiet + 1;
        }
    }

    // Declared first and so destroyed last, which keeps the folder in place while the other
    // members go.
    QTemporaryDir dir;
    testing::FakeService service;
    QNetworkAccessManager network;
    AppSettings previousSettings;
    std::unique_ptr<BoxStore> store;
    ConsoleRoot root;
    std::unique_ptr<QStackedWidget> host;
    std::unique_ptr<Navigator> navigator;
};

} // namespace zv::testing
