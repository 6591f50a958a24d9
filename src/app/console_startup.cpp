/*
 * Brings the main console up in one coroutine, startConsole, and takes it down in shutDownConsole.
 * Both work on the caller's ConsoleRoot, which holds the box store, two state holders and the
 * window; the page builders capture it by reference and read it when a page is opened, so it must
 * outlive them. Storage comes first, then the registry, the session, the holders, the pages and
 * the window, as each step uses what earlier ones made. Notification and socket start-up runs
 * detached beside this sequence. An exception in the main sequence leads to a plain failure page.
 */
#include "app/console_startup.h"

#include "core/di/service_locator.h"
#include "app/service_registry.h"
#include "core/routing/app_router.h"
#include "core/services/auth_service.h"
#include "core/services/notification_service.h"
#include "core/services/socket_service.h"
#include "core/services/device_id_service.h"
#include "core/services/locale_service.h"
#include "core/services/translator.h"
#include "core/storage/box_store.h"
#include "core/storage/preferences.h"
#include "core/theme/app_theme.h"
#include "core/utils/async.h"
#include "core/window/customer_display_role.h"
#include "core/window/main_window.h"
#include "core/window/window_host.h"
#include "feature/app_config/presentation/pages/app_config_routes.h"
#include "core/session/auth_response.h"
#include "core/session/user.h"
#include "feature/auth/presentation/bloc/auth_bloc.h"
#include "feature/analytics/presentation/pages/store_overview_routes.h"
#include "feature/store/presentation/pages/store_routes.h"
#include "feature/auth/domain/repositories/auth_repository.h"
#include "feature/auth/presentation/pages/auth_routes.h"
#include "feature/banner/presentation/pages/banner_routes.h"
#include "feature/promotion/presentation/pages/promotion_routes.h"
#include "feature/brand/presentation/pages/brand_routes.h"
#include "feature/coin/presentation/pages/coin_routes.h"
#include "feature/permission/presentation/pages/role_routes.h"
#include "feature/staff/presentation/pages/staff_routes.h"
#include "feature/category/presentation/pages/category_routes.h"
#include "feature/category/presentation/pages/platform_category_routes.h"
#include "feature/inventory/presentation/pages/stock_routes.h"
#include "feature/reports/presentation/pages/report_routes.h"
#include "feature/subscription/presentation/pages/subscription_routes.h"
#include "feature/notification/presentation/pages/notification_routes.h"
#include "feature/order/presentation/pages/order_routes.h"
#include "feature/product/presentation/pages/product_routes.h"
#include "feature/product/presentation/pages/label/label_routes.h"
#include "feature/onboarding/presentation/pages/onboarding_routes.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/pos/presentation/pages/pos_sale_detail_page.h"
#include "feature/seller/presentation/widgets/seller_home_content.h"
#include "feature/pos/presentation/pages/pos_screen.h"
#include "feature/pos/presentation/pages/pos_terminals_page.h"
#include "feature/pos/presentation/pages/shift_setup_sheet.h"
#include "feature/pos/presentation/widgets/product_grid.h"
#include "feature/seller/presentation/pages/seller_page.h"
#include "core/routing/seller_routes.h"
#include "shared/widgets/permission_page_gate.h"
#include "feature/uom/presentation/pages/unit_routes.h"
#include "app/warehouse_routes.h"
#include "feature/delivery_config/presentation/pages/delivery_config_routes.h"
#include "feature/product_review/presentation/pages/product_review_routes.h"
#include "feature/streak/presentation/pages/streak_routes.h"
#include "feature/store_management/presentation/pages/store_admin_routes.h"
#include "feature/spin/presentation/pages/spin_routes.h"
#include "feature/platform_notification/presentation/pages/platform_notification_routes.h"
#include "feature/wallet/presentation/pages/wallet_routes.h"
#include "shared/widgets/custom_loader.h"
#include "shared/widgets/dialog_placement.h"
#include "shared/widgets/sheet_host.h"
#include "shared/widgets/plain_label.h"

#include <QApplication>
#include <QDebug>
#include <QLabel>
#include <QRect>
#include <QTimer>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// False without a user too, so callers can pass the optional unchecked.
bool isPosUser(const std::optional<zv::User> &user)
{
    return user && user->userType == zv::UserType::posUser;
}

// One event per sign-in, sign-out or failed restore. Nothing here is awaited.
void onUserChanged(const std::optional<zv::User> &user)
{
    // The socket follows the user stream itself (a user connects it, a sign-out disconnects
    // it), so it is not started a second time from here.
    if (!user)
        return;
    // Adds only the display entries that are still missing, so a repeated sign-in changes nothing.
    if (isPosUser(user))
        zv::registerPosCustomerDisplayIfNeeded();
    zv::detach(zv::sl().get<zv::NotificationService>()->loginUser(user->id), QStringLiteral("Startup"));
}

// Runs alongside the first frames; a failing step ends the sequence quietly.
QCoro::Task<> initServicesInBackground()
{
    // A QCoro task starts running when it is called, so this line and all up to the first real
    // suspension run inside startConsole, before its next statement.
    zv::DeviceIdService::init();
    const auto notifications = zv::sl().get<zv::NotificationService>();
    // Both services finish their init before either is given a user below.
    co_await notifications->init();
    const auto socket = zv::sl().get<zv::SocketService>();
    co_await socket->init();
    // A restored session announces no user, so its socket is opened here.
    const auto &session = zv::sl().get<zv::AuthService>()->authResponse();
    if (session && session->user) {
        zv::detach(notifications->loginUser(session->user->id), QStringLiteral("Startup"));
        zv::detach(socket->connect(session->user->id), QStringLiteral("Startup"));
    }
}

// The point-of-sale pages the seller shell opens by route name.
void registerShellPosRoutes(zv::ConsoleRoot &root)
{
    auto &routes = zv::SellerRoutes::shared();
    routes.registerPage(QStringLiteral("/pos"), [](zv::Navigator *navigator, const QVariant &) -> QWidget * {
        return new zv::PosScreen(navigator);
    });
    // The cubit is looked up when the page is built, so the route can be registered whatever the
    // root holds at that moment.
    routes.registerPage(QStringLiteral("/terminals"), [&root](zv::Navigator *navigator, const QVariant &) -> QWidget * {
        return zv::buildPosTerminalsPage(navigator, root.permissionCubit.get());
    });
}

// Start-up and each page load free many small blocks that glibc keeps in its arenas; while the
// console rests, those pages go back to the system. A look at the allocator's counters every few
// seconds costs microseconds; the trim itself runs only after half a megabyte more lies free.
void startupTrimHeapAtRest(QObject *owner)
{
#if defined(__GLIBC__)
    static constexpr size_t kTrimAfterFreedBytes = 512 * 1024;
    auto *timer = new QTimer(owner);
    timer->setInterval(4000);
    timer->setTimerType(Qt::VeryCoarseTimer);
    // Free bytes at the last trim, or the lowest count seen since. The lambda shares ownership, so
    // the value lives from tick to tick and goes with the connection.
    auto lastFree = std::make_shared<size_t>(0);
    // The owner is both the timer's parent and the context of the connection, so the ticks end
    // when it is destroyed.
    QObject::connect(timer, &QTimer::timeout, owner, [lastFree] {
        const size_t freeBytes = mallinfo2().fordblks;
        // Adding to the baseline avoids an unsigned wrap when less is free than before. With a
        // baseline of 2 MiB the trim waits for 2.5 MiB; if the count first falls to 1 MiB, the
        // baseline follows it down and 1.5 MiB is enough.
        if (freeBytes < *lastFree + kTrimAfterFreedBytes) {
            *lastFree = std::min(*lastFree, freeBytes);
            return;
        }
        // Blocks between live allocations still count as free after a trim, so the baseline is
        // read again instead of being set to zero; otherwise a fragmented heap would be trimmed on
        // every tick.
        malloc_trim(0);
        *lastFree = mallinfo2().fordblks;
    });
    timer->start();
#else
    Q_UNUSED(owner);
#endif
}

// Each thread that allocates gets an arena of its own by default (eight per core); Qt's network,
// image and pool threads then each keep freed pages of their own. Two arenas are enough for the
// console's few busy threads.
void startupLimitHeapArenas()
{
#if defined(__GLIBC__)
    // The limit holds back new arenas but removes none that exist, so startConsole calls this
    // before its other steps.
    mallopt(M_ARENA_MAX, 2);
#endif
}

// Where the main window was closed, for the next start.
const zv::Pref<QRect> kMainWindowGeometryPref{"main_window_geometry", QRect()};
// Stored apart from the rectangle, so a window closed maximized comes back maximized with its
// saved rectangle already set.
const zv::Pref<bool> kMainWindowMaximizedPref{"main_window_maximized", false};

void showMainWindowWhereItWasClosed(zv::MainWindow &window)
{
    // Set before the window is shown, so that it does not appear in one place and then move. On a
    // first start the preference gives its default, a null rectangle.
    window.setSavedGeometry(kMainWindowGeometryPref.get());
    if (kMainWindowMaximizedPref.get())
        window.showMaximized();
    else
        window.show();
}

// Needs a living window, so shutDownConsole calls it before the reset. The sync comes after both
// values are set, so that it covers the two of them.
void keepMainWindowPlace(const zv::MainWindow &window)
{
    kMainWindowGeometryPref.set(window.geometryToSave());
    kMainWindowMaximizedPref.set(window.isMaximized());
    zv::Preferences::shared().sync();
}

void showStartFailure(zv::ConsoleRoot &root)
{
    // Made without a parent, so the label is a window of its own; the root takes ownership below
    // and shutDownConsole deletes it.
    auto *page = zv::plainLabel(zv::t("startup.failed"));
    page->setObjectName(QStringLiteral("startupFailedPage"));
    page->setAlignment(Qt::AlignCenter);
    page->setWindowTitle(QStringLiteral("ZV Inventory"));
    page->resize(640, 400);
    page->show();
    root.failurePage.reset(page);
}

} // namespace

// Defined here and not in the header, where the held types are only declared: destroying a
// unique_ptr needs the complete type.
zv::ConsoleRoot::ConsoleRoot() = default;
zv::ConsoleRoot::~ConsoleRoot() = default;

// Runs before the main window exists, because the window is built from the router these calls
// fill. The builders therefore take a getter and not a pointer: each opening of a page reads the
// navigator and the cubit from the root, and gets a null navigator while there is no window.
void zv::registerConsolePages(ConsoleRoot &root)
{
    zv::registerAuthPages(zv::AppRouter::shared(), [&root] {
        return zv::AuthPageContext{root.authBloc.get(), zv::sl().get<zv::AuthRepository>(),
                                   root.window ? &root.window->navigator() : nullptr};
    });
    zv::registerSellerPages([&root] {
        zv::SellerPageContext context;
        context.navigator = root.window ? &root.window->navigator() : nullptr;
        context.authBloc = root.authBloc.get();
        context.permissions = root.permissionCubit.get();
        context.shiftSheet = &zv::ShiftSetupSheet::show;
        return context;
    });
    registerShellPosRoutes(root);
    zv::registerOnboardingPages(zv::AppRouter::shared(), [&root] {
        return zv::OnboardingRouteContext{root.authBloc.get(), root.permissionCubit.get(),
                                          root.window ? &root.window->navigator() : nullptr,
                                          zv::sl().get<zv::NotificationService>().get()};
    });
    zv::registerPosSaleDetailRoute(zv::AppRouter::shared(), [&root] { return root.permissionCubit.get(); });
    zv::registerAppConfigRoutes();
    zv::registerNotificationRoutes();
    zv::registerBrandRoutes([&root] { return root.permissionCubit.get(); });
    zv::registerBannerRoutes([&root] { return root.permissionCubit.get(); });
    zv::registerPromotionRoutes([&root] { return root.permissionCubit.get(); });
    zv::registerCoinRoutes([&root] { return root.permissionCubit.get(); });
    zv::registerRoleRoutes([&root] { return root.permissionCubit.get(); });
    zv::registerStaffRoutes([&root] { return root.permissionCubit.get(); });
    zv::registerCategoryRoutes([&root] { return root.permissionCubit.get(); });
    zv::registerPlatformCategoryRoutes();
    zv::registerUnitRoutes([&root] { return root.permissionCubit.get(); });
    zv::registerProductRoutes([&root] { return root.permissionCubit.get(); });
    zv::registerLabelRoutes();
    zv::registerStockRoutes(zv::AppRouter::shared(), [&root] { return root.permissionCubit.get(); });
    zv::registerOrderRoutes(zv::AppRouter::shared(), [&root] { return root.permissionCubit.get(); });
    // Every store route checks the rail's pair, however it is reached.
    zv::SellerRoutes::shared().setPageGate(zv::permissionRouteGate([&root] { return root.permissionCubit.get(); }), [] {
        // A store id made of blanks counts as none, so such a user does not pass this check.
        const auto &session = zv::sl().get<zv::AuthService>()->authResponse();
        return session && session->user && session->user->storeId && !session->user->storeId->trimmed().isEmpty();
    });
    // A store page pushed by name on the main window (the narrower layouts) is the shell's.
    zv::AppRouter::shared().setShellRoutes([&root](const zv::RouteSettings &settings) -> QWidget * {
        // The page is given the main window's navigator, so what it pushes opens on the main
        // window.
        return zv::SellerRoutes::shared().build(settings.name, root.window ? &root.window->navigator() : nullptr,
                                                settings.arguments);
    });
    zv::registerStoreOverviewRoutes();
    zv::registerWarehouseRoutes([&root] { return root.permissionCubit.get(); });
    zv::registerDeliveryConfigRoutes();
    zv::registerProductReviewRoutes([&root] { return root.permissionCubit.get(); });
    zv::registerReportRoutes([&root] { return root.permissionCubit.get(); });
    zv::registerStoreRoutes([&root] { return root.permissionCubit.get(); });
    zv::registerWalletRoutes([&root] { return root.permissionCubit.get(); });
    zv::registerStreakRoutes();
    zv::registerSpinRoutes();
    zv::registerPlatformNotificationRoutes();
    zv::registerSubscriptionRoutes();
    zv::store_admin::registerStoreAdminRoutes();
}

// The console's start-up, each step after the one before.
QCoro::Task<> zv::startConsole(ConsoleRoot &root)
{
    startupLimitHeapArenas();
    try {
        // Translations come first in the sequence, since the failure page takes its text from them
        // as well.
        zv::Translator::instance().loadOnDemand();
        zv::LocaleService::instance().init();
        root.boxes = std::make_unique<zv::BoxStore>(zv::BoxStore::defaultDirectory(),
                                                    zv::BoxStore::defaultFallbackDirectory());
        // The registry keeps only a borrowed pointer to the store, which is why the root must
        // already own it and must release it after the registry.
        co_await zv::initServiceRegistry(*root.boxes);
        const auto auth = zv::sl().get<zv::AuthService>();
        // Awaited before the holders and the first page are made, so that they start with the
        // session already settled.
        co_await auth->init();
        const auto &session = auth->authResponse();
        // A restored session sends no userChanged, so the display entries that onUserChanged would
        // add for a till user are added here.
        if (session && isPosUser(session->user))
            zv::registerPosCustomerDisplayIfNeeded();
        // Connected after init, so the handler deals with later changes only; the restored user is
        // handled here and in initServicesInBackground.
        QObject::connect(auth.get(), &zv::AuthService::userChanged, qApp, &onUserChanged);
        // Not awaited, so a slow notification or socket start does not hold up the window.
        zv::detach(initServicesInBackground(), QStringLiteral("Startup"));

        // The registry makes a new AuthBloc and PermissionCubit for each plain request. The root
        // keeps this pair, and the pages registered below share it.
        root.authBloc = zv::sl().get<zv::AuthBloc>();
        root.permissionCubit = zv::sl().get<zv::PermissionCubit>();
        // Puts the root's own cubit in the registry under a name; asking for the type without that
        // name still makes a new one.
        zv::sl().registerSingleton<zv::PermissionCubit>(root.permissionCubit, QString::fromLatin1(zv::rootPermissionHolder));
        zv::registerConsolePages(root);
        zv::ProductGrid::setStockInFormFactory(&zv::buildPosStockInForm);
        // The pages and the stock-in form must be in place by now, since the window builds its
        // pages through this factory.
        root.window = std::make_unique<zv::MainWindow>(zv::AppRouter::shared().routeFactory(), QStringLiteral("/"));
        zv::CustomLoader::install(root.window->overlayAnchor());
        new zv::DialogPlacement(root.window.get(), root.window.get());
        // After the placement, so that it sees each dialog first and takes it into the window.
        new zv::SheetHost(root.window.get(), root.window.get());
        // The navigator belongs to the window, so this can only follow its creation; it comes
        // before the first push so that the service has it once pages appear.
        zv::sl().get<zv::NotificationService>()->setNavigator(&root.window->navigator());
        // The splash page decides where the start leads.
        root.window->navigator().push(QStringLiteral("/"));
        // Shown after the first push, so the window opens with a page in it.
        showMainWindowWhereItWasClosed(*root.window);
        startupTrimHeapAtRest(root.window.get());
    } catch (const std::exception &e) {
        // Exceptions from the awaited steps arrive here too, as co_await rethrows them; those
        // inside the detached tasks do not.
        qWarning().noquote() << QStringLiteral("[Startup] the console could not start: ") + QString::fromUtf8(e.what());
        showStartFailure(root);
    }
}


// Also works after a failed start, when any of these members may be null: the place is saved only
// if there is a window, and resetting an empty pointer does nothing.
void zv::shutDownConsole(ConsoleRoot &root)
{
    // The window and the holders go before the registry, the box store last.
    if (root.window)
        keepMainWindowPlace(*root.window);
    root.window.reset();
    root.failurePage.reset();
    // Gives up the root's share only; the registry holds the same cubit by name until its own
    // reset below.
    root.permissionCubit.reset();
    root.authBloc.reset();
    zv::sl().reset();
    root.boxes.reset();
}
