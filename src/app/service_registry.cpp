/*
 * Fills the service locator with the application's services, repositories and state holders.
 * initServiceRegistry runs four steps: core services, text boxes, record boxes and features. The
 * boxes are opened at once and registered as finished objects, while services, repositories and
 * holders are registered as lambdas that build them on request and fetch their own dependencies
 * from the locator. Those lambdas hold the locator by reference, so it must outlive its entries,
 * and the box store must outlive both. The picture address and the customer display have functions
 * of their own, because start-up code also calls them separately.
 */
#include "app/service_registry.h"

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/services/notification_service.h"
#include "core/services/socket_service.h"
#include "core/storage/box_store.h"
#include "feature/analytics/data/repositories/store_analytics_repository_impl.h"
#include "feature/app_config/data/repositories/app_config_repository_impl.h"
#include "feature/app_config/data/services/app_update_service.h"
#include "feature/app_config/presentation/cubit/app_config_cubit.h"
#include "feature/auth/data/repositories/auth_repository_impl.h"
#include "feature/auth/presentation/bloc/auth_bloc.h"
#include "feature/banner/data/repositories/banner_repository_impl.h"
#include "feature/brand/data/repositories/brand_repository_impl.h"
#include "feature/brand/presentation/bloc/brand_bloc.h"
#include "feature/category/data/repositories/category_repository_impl.h"
#include "feature/category/data/repositories/platform_category_repository_impl.h"
#include "feature/coin/data/repositories/coin_repository_impl.h"
#include "feature/spin/data/repositories/spin_admin_repository_impl.h"
#include "feature/subscription/data/repositories/admin_subscription_repository_impl.h"
#include "feature/subscription/data/repositories/subscription_repository_impl.h"
#include "feature/product/presentation/bloc/product_create/product_create_drafts.h"
#include "feature/inventory/data/repositories/inventory_repository_impl.h"
#include "feature/location/data/repositories/location_repository_impl.h"
#include "feature/notification/data/repositories/notification_repository_impl.h"
#include "feature/notification/presentation/cubit/notification_badge_cubit.h"
#include "feature/onboarding/data/onboarding_service.h"
#include "feature/order/data/repositories/order_repository_impl.h"
#include "feature/permission/data/repositories/permission_repository_impl.h"
#include "feature/permission/data/repositories/roles_repository_impl.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/staff/data/repositories/store_users_repository_impl.h"
#include "feature/pos/data/repositories/currency_repository_impl.h"
#include "feature/pos/data/repositories/pos_repository_impl.h"
#include "feature/pos/data/services/paid_sale_recorder.h"
#include "feature/pos/data/services/pos_draft_sale_service.h"
#include "feature/pos/data/services/pos_hive_storage.h"
#include "feature/printing/data/services/hive_printer_profile.h"
#include "feature/printing/data/repositories/printer_profile_repository_impl.h"
#include "feature/printing/data/services/printer/pos_receipt_pdf_service.h"
#include "feature/printing/data/services/printer/thermal_printer_service.h"
#include "feature/pos/data/services/customer_display_controller_impl.h"
#include "feature/pos/data/services/customer_display_window_service_impl.h"
#include "feature/pos/data/services/window_host_display_host.h"
#include "feature/pos/domain/services/customer_display_clock.h"
#include "feature/printing/domain/services/default_printer_profiles.h"
#include "feature/store/data/repositories/store_bakong_repository_impl.h"
#include "feature/store/data/repositories/store_repository_impl.h"
#include "feature/store/presentation/cubit/bakong_accounts_cubit.h"
#include "feature/pos/presentation/cubit/bakong_cubit.h"
#include "feature/pos/presentation/cubit/cart_cubit.h"
#include "feature/pos/presentation/cubit/currency_cubit.h"
#include "feature/pos/presentation/cubit/customer_cubit.h"
#include "feature/pos/presentation/cubit/draft_sale_cubit.h"
#include "feature/pos/presentation/cubit/payment_cubit.h"
#include "feature/pos/presentation/cubit/pos_product_cubit.h"
#include "feature/pos/presentation/cubit/pos_shift_report_cubit.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "feature/printing/presentation/cubit/printer_profile_cubit.h"
#include "feature/uom/data/repositories/uom_repository_impl.h"
#include "feature/delivery_config/data/repositories/delivery_config_repository_impl.h"
#include "feature/delivery_config/presentation/cubit/delivery_config_cubit.h"
#include "feature/product_review/data/repositories/product_review_repository_impl.h"
#include "feature/warehouse/data/repositories/warehouse_repository_impl.h"
#include "feature/pos/presentation/cubit/sale_history_cubit.h"
#include "feature/pos/presentation/widgets/pending_paid_sales.h"
#include "feature/printing/presentation/widgets/receipt_print_dialog.h"
#include "feature/product/data/repositories/product_repository_impl.h"
#include "feature/product/eproduct/data/repositories/eproduct_repository_impl.h"
#include "feature/product/presentation/bloc/label/product_label_cubit.h"
#include "feature/promotion/data/repositories/promotion_repository_impl.h"
#include "feature/reports/data/repositories/reports_repository_impl.h"
#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/presentation/cubit/financial_report_cubit.h"
#include "feature/reports/presentation/cubit/inventory_report_cubit.h"
#include "feature/reports/presentation/cubit/inventory_transactions_cubit.h"
#include "feature/reports/presentation/cubit/sales_report_cubit.h"
#include "feature/reports/presentation/cubit/shift_report_cubit.h"
#include "feature/reports/presentation/cubit/terminal_report_cubit.h"
#include "feature/seller/data/repositories/purchase_repository_impl.h"
#include "feature/seller/data/repositories/seller_repository_impl.h"
#include "feature/streak/data/repositories/streak_admin_repository_impl.h"
#include "feature/store_management/data/repositories/store_management_repository_impl.h"
#include "feature/platform_notification/data/repositories/platform_notification_repository_impl.h"
#include "feature/wallet/data/repositories/wallet_repository_impl.h"
#include "shared/bloc/refresh_bloc.h"
#include "shared/widgets/network_image_loader.h"
#include "shared/widgets/notification_toast_presenter.h"

#include <QDebug>

namespace zv {

namespace {

// Adapters are told apart by the record's typeId, and one already present is left alone, so the
// same store can pass through here again. Two record types must not share an id: the second would
// be skipped without a word.
template <class Record, class Adapter> void registerAdapterIfMissing(BoxStore &store)
{
    if (!store.isAdapterRegistered(Record::typeId))
        store.registerAdapter<Record>(std::make_shared<Adapter>());
}

void registerCoreServices(BoxStore &store, ServiceLocator &locator)
{
    // A factory entry builds a new object for each request; a lazy singleton below is built at the
    // first request and then shared. Moving an entry from one kind to the other changes who shares
    // its state.
    locator.registerFactory<RefreshBloc>([] { return std::make_shared<RefreshBloc>(); });
    // Hands out the process-wide instance instead of making one, so callers that use
    // AuthService::shared() directly see the same session as those that go through the locator.
    locator.registerLazySingleton<AuthService>([] { return AuthService::shared(); });
    // The box store outlives the registry's instances; the service only borrows it.
    const std::shared_ptr<BoxStore> borrowed(std::shared_ptr<BoxStore>{}, &store);
    // The borrowed pointer is built from an empty owner: it points at the store but has no
    // reference count, so copies neither keep the store alive nor delete it. Whoever owns the
    // store must keep it until this service is gone, as shutDownConsole does by resetting the
    // registry first.
    locator.registerLazySingleton<NotificationService>(
        [borrowed] { return std::make_shared<NotificationService>(borrowed, appMessageNotificationPresenter()); });
    // Asking for the socket also builds the session and notification services if nothing has asked
    // for them yet.
    locator.registerLazySingleton<SocketService>([&locator] {
        return std::make_shared<SocketService>(locator.get<AuthService>(), locator.get<NotificationService>());
    });
    // The one client shared by the repositories that talk to the server. It is given the session
    // service and not a copy of the session, so it can follow later sign-ins.
    locator.registerLazySingleton<ApiClient>(
        [&locator] { return std::make_shared<ApiClient>(locator.get<AuthService>()); });
    // Runs at once and not on request, since it sets the address on the shared image loader and
    // adds no entry of its own.
    registerPictureOrigin();
    locator.registerLazySingleton<AuthRepository>(
        [&locator] { return std::make_shared<AuthRepositoryImpl>(locator.get<ApiClient>()); });
}

void openTextBoxes(BoxStore &store, ServiceLocator &locator)
{
    // All these boxes have the type StringBox, so each is registered under its own name, and a
    // service must ask with that name to get the right one.
    for (const QString &name : {boxes::searchHistory, boxes::imageSearchHistory, boxes::posDrafts,
                                boxes::appUpdatePrefs})
        locator.registerSingleton<StringBox>(store.openStringBox(name), name);
    // Read by PaidSaleRecorder, which asks for it under this same name.
    locator.registerSingleton<StringBox>(store.openStringBox(pendingPaidSalesBox), pendingPaidSalesBox);
    // The product creation wizard's typed work, one record per user and store.
    const QString productCreateDrafts = QString::fromLatin1(BoxProductCreateDrafts::boxName);
    locator.registerSingleton<StringBox>(store.openStringBox(productCreateDrafts), productCreateDrafts);
}

void openRecordBoxes(BoxStore &store, ServiceLocator &locator)
{
    // The adapters go in before any of the three boxes is opened, so the store knows how to decode
    // records already on disk when it needs to.
    registerAdapterIfMissing<HivePrinterProfile, HivePrinterProfileAdapter>(store);
    registerAdapterIfMissing<HiveCurrencyAuditLogEntry, HiveCurrencyAuditLogEntryAdapter>(store);
    registerAdapterIfMissing<HiveExchangeRate, HiveExchangeRateAdapter>(store);
    auto profiles = store.openBox<PrinterProfileRecord>(boxes::printerProfiles);
    auto auditLogs = store.openBox<CurrencyAuditLogRecord>(boxes::currencyAuditLogs);
    auto rates = store.openBox<ExchangeRateRecord>(boxes::exchangeRateHistory);
    // An entry is found again by record type and name together; the printer and currency
    // repositories below repeat both exactly, and a change here must be made there too.
    locator.registerSingleton<RecordBox<PrinterProfileRecord>>(profiles, boxes::printerProfiles);
    locator.registerSingleton<RecordBox<CurrencyAuditLogRecord>>(auditLogs, boxes::currencyAuditLogs);
    locator.registerSingleton<RecordBox<ExchangeRateRecord>>(rates, boxes::exchangeRateHistory);
}

// Each feature adds its rows at their place in this order.
void registerFeatures(ServiceLocator &locator)
{
    // The arguments are fetched when a lambda runs, not when it is registered, so a row may depend
    // on one further down: the printer services below ask for PrinterProfileRepository before its
    // own row appears. What must not happen is two entries asking for each other while they are
    // being built.
    locator.registerLazySingleton<PermissionRepository>(
        [&locator] { return std::make_shared<PermissionRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<RolesRepository>(
        [&locator] { return std::make_shared<RolesRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<StoreUsersRepository>(
        [&locator] { return std::make_shared<StoreUsersRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<PermissionCatalogRepository>(
        [&locator] { return std::make_shared<PermissionCatalogRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<PosRepository>(
        [&locator] { return std::make_shared<PosRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<ProductRepository>(
        [&locator] { return std::make_shared<ProductRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<EProductRepository>(
        [&locator] { return std::make_shared<EProductRepositoryImpl>(locator.get<ApiClient>()); });
    // Takes the session service beside the client, unlike the rows around it that need the client
    // alone.
    locator.registerLazySingleton<StoreAnalyticsRepository>([&locator] {
        return std::make_shared<StoreAnalyticsRepositoryImpl>(locator.get<ApiClient>(), locator.get<AuthService>());
    });
    locator.registerLazySingleton<StoreRepository>(
        [&locator] { return std::make_shared<StoreRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<StoreBakongRepository>(
        [&locator] { return std::make_shared<StoreBakongRepositoryImpl>(locator.get<ApiClient>()); });
    // Each screen that asks gets its own cubit, while the two repositories behind it are shared.
    locator.registerFactory<BakongAccountsCubit>([&locator] {
        return std::make_shared<BakongAccountsCubit>(locator.get<StoreBakongRepository>(), locator.get<AuthRepository>());
    });
    locator.registerLazySingleton<SellerRepository>(
        [&locator] { return std::make_shared<SellerRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<PurchaseRepository>(
        [&locator] { return std::make_shared<PurchaseRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<PromotionRepository>(
        [&locator] { return std::make_shared<PromotionRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<CoinRepository>(
        [&locator] { return std::make_shared<CoinRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<SubscriptionRepository>(
        [&locator] { return std::make_shared<SubscriptionRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<AdminSubscriptionRepository>(
        [&locator] { return std::make_shared<AdminSubscriptionRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<store_admin::StoreManagementRepository>(
        [&locator] { return std::make_shared<store_admin::StoreManagementRepositoryImpl>(locator.get<ApiClient>()); });
    // Depends on the box opened in openTextBoxes, so that step must have run before the first
    // request for drafts.
    locator.registerLazySingleton<PosDraftSaleService>(
        [&locator] { return std::make_shared<PosDraftSaleService>(locator.get<StringBox>(boxes::posDrafts)); });
    // Each role has its own service, so receipts and labels never share a connection.
    locator.registerLazySingleton<ThermalPrinterService>(
        [&locator] { return std::make_shared<ThermalPrinterService>(locator.get<PrinterProfileRepository>()); });
    // The second entry of the same type, told apart by its name. A request without the name gives
    // the service above, so label code that leaves it out would print through the receipt
    // printer's connection.
    locator.registerLazySingleton<ThermalPrinterService>(
        [&locator] {
            return std::make_shared<ThermalPrinterService>(locator.get<PrinterProfileRepository>(),
                                                           PrinterProfile::label);
        },
        labelPrinterService);
    locator.registerFactory<PrinterCubit>(
        [&locator] { return std::make_shared<PrinterCubit>(locator.get<ThermalPrinterService>()); });
    // The same cubit class over the label service. The name of the cubit and the name of the
    // service are separate keys, and both are needed to stay on the label side.
    locator.registerFactory<PrinterCubit>(
        [&locator] { return std::make_shared<PrinterCubit>(locator.get<ThermalPrinterService>(labelPrinterService)); },
        labelPrinterCubit);
    // Uses the same label service instance as the named PrinterCubit above, so a printer connected
    // through one is the printer the other prints on.
    locator.registerFactory<ProductLabelCubit>(
        [&locator] { return std::make_shared<ProductLabelCubit>(locator.get<ThermalPrinterService>(labelPrinterService)); });
    // Works on the local record box and not on the client, so the profiles are kept on this
    // machine.
    locator.registerLazySingleton<PrinterProfileRepository>([&locator] {
        return std::make_shared<PrinterProfileRepositoryImpl>(
            locator.get<RecordBox<PrinterProfileRecord>>(boxes::printerProfiles));
    });
    // These two hooks are set on the class right away, so they are in place before any receipt is
    // made. They are plain functions and hold no reference to the locator.
    PosReceiptPdfService::setPrintPresenter(&ReceiptPrintDialog::present);
    PosReceiptPdfService::setSharePresenter(&ReceiptShareService::share);
    // Until onboarding ends the holder leaves the defaults to the onboarding hook below.
    locator.registerFactory<PrinterProfileCubit>([&locator] {
        // The function itself is passed, not its result, so the answer is not fixed at the time of
        // registration.
        return std::make_shared<PrinterProfileCubit>(locator.get<PrinterProfileRepository>(),
                                                     &OnboardingService::shouldShow);
    });
    // The hook is static and keeps a reference to the locator after this function has returned, so
    // the locator must still exist when onboarding is marked as seen. The repository is fetched
    // only then, and the result of the call is handed back to the service.
    OnboardingService::setOnMarkedSeen(
        [&locator] { return ensureDefaultPrinterProfiles(locator.get<PrinterProfileRepository>()); });
    // Built on two local boxes, the audit log and the rate history, and does not use the client.
    locator.registerLazySingleton<CurrencyRepository>([&locator] {
        return std::make_shared<CurrencyRepositoryImpl>(
            locator.get<RecordBox<CurrencyAuditLogRecord>>(boxes::currencyAuditLogs),
            locator.get<RecordBox<ExchangeRateRecord>>(boxes::exchangeRateHistory));
    });
    locator.registerFactory<CurrencyCubit>(
        [&locator] { return std::make_shared<CurrencyCubit>(locator.get<CurrencyRepository>()); });
    // Every request makes a separate bloc. startConsole asks once and keeps the result in its
    // ConsoleRoot; pages should take that one, since a second request would give a bloc with its
    // own state.
    locator.registerFactory<AuthBloc>([&locator] {
        return std::make_shared<AuthBloc>(locator.get<AuthRepository>(), locator.get<AuthService>());
    });
    // The unnamed entry makes a fresh cubit each time. startConsole later adds the root's own
    // cubit under a name, which does not replace this entry.
    locator.registerFactory<PermissionCubit>([&locator] {
        return std::make_shared<PermissionCubit>(locator.get<PermissionRepository>(), locator.get<AuthService>());
    });
    // Done for every kind of user, as no session is looked at here. CartCubit and BakongCubit
    // below ask for the display controller without checking that it is registered, so this call
    // must stay.
    registerPosCustomerDisplayIfNeeded(locator);
    locator.registerLazySingleton<AppConfigRepository>(
        [&locator] { return std::make_shared<AppConfigRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerFactory<AppConfigCubit>(
        [&locator] { return std::make_shared<AppConfigCubit>(locator.get<AppConfigRepository>()); });
    // Remembers its state in the text box of the same name that openTextBoxes registered.
    locator.registerLazySingleton<AppUpdateService>([&locator] {
        return std::make_shared<AppUpdateService>(locator.get<AppConfigRepository>(),
                                                  locator.get<StringBox>(boxes::appUpdatePrefs));
    });
    locator.registerLazySingleton<BrandRepository>(
        [&locator] { return std::make_shared<BrandRepositoryImpl>(locator.get<ApiClient>()); });
    // The usual pairing in this list: one repository for the process, and a new state holder over
    // it for each request.
    locator.registerFactory<BrandBloc>([&locator] { return std::make_shared<BrandBloc>(locator.get<BrandRepository>()); });
    locator.registerLazySingleton<CategoryRepository>(
        [&locator] { return std::make_shared<CategoryRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<PlatformCategoryRepository>(
        [&locator] { return std::make_shared<PlatformCategoryRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<BannerRepository>(
        [&locator] { return std::make_shared<BannerRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<OrderRepository>(
        [&locator] { return std::make_shared<OrderRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<UomRepository>(
        [&locator] { return std::make_shared<UomRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<DeliveryConfigRepository>(
        [&locator] { return std::make_shared<DeliveryConfigRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerFactory<DeliveryConfigCubit>(
        [&locator] { return std::make_shared<DeliveryConfigCubit>(locator.get<DeliveryConfigRepository>()); });
    locator.registerLazySingleton<StreakAdminRepository>(
        [&locator] { return std::make_shared<StreakAdminRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<SpinAdminRepository>(
        [&locator] { return std::make_shared<SpinAdminRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<PlatformNotificationRepository>(
        [&locator] { return std::make_shared<PlatformNotificationRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<WalletRepository>(
        [&locator] { return std::make_shared<WalletRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<ProductReviewRepository>(
        [&locator] { return std::make_shared<ProductReviewRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<NotificationRepository>(
        [&locator] { return std::make_shared<NotificationRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<WarehouseRepository>(
        [&locator] { return std::make_shared<WarehouseRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<LocationRepository>(
        [&locator] { return std::make_shared<LocationRepositoryImpl>(locator.get<ApiClient>()); });
    locator.registerLazySingleton<InventoryRepository>(
        [&locator] { return std::make_shared<InventoryRepositoryImpl>(locator.get<ApiClient>()); });
    // One badge holder for the whole process: the shell polls it, the inbox lowers it.
    locator.registerLazySingleton<NotificationBadgeCubit>([&locator] {
        // Unlike the other cubits in this function it is a lazy singleton; as a factory, the shell
        // and the inbox would each hold a count of their own.
        return std::make_shared<NotificationBadgeCubit>(locator.get<NotificationRepository>(), locator.get<AuthService>());
    });
    // Each screen has its own cubit, but all of them go through the one draft service and so work
    // on the same stored drafts.
    locator.registerFactory<DraftSaleCubit>(
        [&locator] { return std::make_shared<DraftSaleCubit>(locator.get<PosDraftSaleService>()); });
    locator.registerFactory<PosProductCubit>(
        [&locator] { return std::make_shared<PosProductCubit>(locator.get<PosRepository>()); });
    // Gets the shared display controller, so whichever cart is in use reports to the same customer
    // display.
    locator.registerFactory<CartCubit>(
        [&locator] { return std::make_shared<CartCubit>(locator.get<CustomerDisplayController>()); });
    locator.registerFactory<CustomerCubit>(
        [&locator] { return std::make_shared<CustomerCubit>(locator.get<PosRepository>()); });
    // One owner of paid KHQR sales for the whole till, whichever selling screen is open.
    locator.registerLazySingleton<PaidSaleRecorder>([&locator] {
        std::shared_ptr<CustomerDisplayController> display;
        // The display is optional here: without a registered controller the recorder is built with
        // a null one. The check is made once, when the recorder is first requested, so a
        // controller registered after that is not picked up.
        if (locator.isRegistered<CustomerDisplayController>())
            display = locator.get<CustomerDisplayController>();
        return std::make_shared<PaidSaleRecorder>(locator.get<StringBox>(pendingPaidSalesBox), locator.get<PosRepository>(),
                                                  std::move(display));
    });
    locator.registerFactory<PaymentCubit>([&locator] {
        // The cubit goes away with its screen, but the recorder it is given is shared and stays,
        // so a paid sale does not depend on the payment screen remaining open.
        return std::make_shared<PaymentCubit>(locator.get<PosRepository>(), locator.get<PaidSaleRecorder>());
    });
    locator.registerFactory<SaleHistoryCubit>(
        [&locator] { return std::make_shared<SaleHistoryCubit>(locator.get<PosRepository>()); });
    locator.registerFactory<PosShiftReportCubit>(
        [&locator] { return std::make_shared<PosShiftReportCubit>(locator.get<PosRepository>()); });
    locator.registerFactory<BakongCubit>([&locator] {
        // Talks to the client directly, with no repository between, and to the shared display
        // controller.
        return std::make_shared<BakongCubit>(locator.get<ApiClient>(), locator.get<CustomerDisplayController>());
    });
    locator.registerLazySingleton<ReportsRepository>(
        [&locator] { return std::make_shared<ReportsRepositoryImpl>(locator.get<ApiClient>()); });
    // Needs nothing from the locator, so its lambda captures nothing.
    locator.registerLazySingleton<DataExportService>([] { return std::make_shared<DataExportService>(); });
    // This and the five report cubits after it follow one pattern: a new cubit per request, so two
    // report pages do not share filters or results, over one repository and one export service.
    locator.registerFactory<SalesReportCubit>([&locator] {
        return std::make_shared<SalesReportCubit>(locator.get<ReportsRepository>(), locator.get<DataExportService>());
    });
    locator.registerFactory<FinancialReportCubit>([&locator] {
        return std::make_shared<FinancialReportCubit>(locator.get<ReportsRepository>(), locator.get<DataExportService>());
    });
    locator.registerFactory<InventoryReportCubit>([&locator] {
        return std::make_shared<InventoryReportCubit>(locator.get<ReportsRepository>(), locator.get<DataExportService>());
    });
    locator.registerFactory<InventoryTransactionsCubit>([&locator] {
        return std::make_shared<InventoryTransactionsCubit>(locator.get<ReportsRepository>(),
                                                            locator.get<DataExportService>());
    });
    locator.registerFactory<ShiftReportCubit>([&locator] {
        return std::make_shared<ShiftReportCubit>(locator.get<ReportsRepository>(), locator.get<DataExportService>());
    });
    locator.registerFactory<TerminalReportCubit>([&locator] {
        return std::make_shared<TerminalReportCubit>(locator.get<ReportsRepository>(), locator.get<DataExportService>());
    });
}

} // namespace

QCoro::Task<> initServiceRegistry(BoxStore &store, ServiceLocator &locator)
{
    // The order matters where work is done at once: the boxes are opened in the middle two steps,
    // before the features that read them can be requested. If opening one throws, the exception
    // reaches the caller through its co_await, and the features are not registered.
    registerCoreServices(store, locator);
    openTextBoxes(store, locator);
    openRecordBoxes(store, locator);
    registerFeatures(locator);
    qInfo() << "[ServiceRegistry] ready";
    // There is nothing to wait for, so the whole function runs in one go when called; this line
    // makes it a coroutine, which lets the caller await it like the other start-up steps.
    co_return;
}

// Uses only the settings and the shared image loader, not the locator, so the customer display
// process can call it without a registry.
void registerPictureOrigin(const AppSettings &settings)
{
    NetworkImageLoader::instance().setServiceAddress(QUrl(settings.apiBaseUrl));
}

// Adds the two customer display entries and leaves any that exist, so it can be called at
// registration, at start-up and again at sign-in. The checks are separate: if only one entry is
// present, the other is still added.
void registerPosCustomerDisplayIfNeeded(ServiceLocator &locator)
{
    // The window service first: the controller forwards every change to it.
    if (!locator.isRegistered<CustomerDisplayWindowService>())
        locator.registerLazySingleton<CustomerDisplayWindowService>([] {
            // Built on the first request, so registering the entry for a user who never needs a
            // customer display creates no host or clock.
            return std::make_shared<CustomerDisplayWindowServiceImpl>(std::make_shared<WindowHostDisplayHost>(),
                                                                      systemCustomerDisplayClock());
        });
    if (!locator.isRegistered<CustomerDisplayController>())
        locator.registerLazySingleton<CustomerDisplayController>([&locator] {
            // The entry is registered under the interface, but the controller needs the concrete
            // class. The cast gives null if some other implementation was registered first, and
            // the controller is then built with that null.
            auto service =
                std::dynamic_pointer_cast<CustomerDisplayWindowServiceImpl>(locator.get<CustomerDisplayWindowService>());
            auto controller = std::make_shared<CustomerDisplayControllerImpl>(std::move(service));
            // Called once, when the controller is first requested and not when it is registered.
            // It follows the same AuthService object that the locator hands out, so the display
            // sees the session the rest of the console uses.
            controller->followSession(*AuthService::shared());
            return controller;
        });
}

} // namespace zv
