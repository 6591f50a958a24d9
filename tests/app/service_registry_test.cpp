/*
 * Runs initServiceRegistry over box files in a temporary folder and checks what the locator then
 * hands out: shared services, fresh state holders, open boxes and the customer display. A test
 * makes a store, awaits the start-up and then looks things up in the fixture's locator. Some tests
 * first write to the same folder through another store, to see how the start-up treats files that
 * exist or are in use. Preferences, secure storage, the onboarding hook, the current settings and
 * the picture loader's address are shared by the whole process, so they are put back afterwards.
 */
#include "app/service_registry.h"
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/services/notification_service.h"
#include "core/services/socket_service.h"
#include "core/storage/box_store.h"
#include "core/storage/preferences.h"
#include "core/storage/raw_record.h"
#include "core/storage/secure_storage.h"
#include "core/utils/money.h"
#include "feature/location/data/repositories/location_repository_impl.h"
#include "feature/auth/data/repositories/auth_repository_impl.h"
#include "feature/auth/presentation/bloc/auth_bloc.h"
#include "feature/category/data/repositories/platform_category_repository_impl.h"
#include "feature/product/eproduct/data/repositories/eproduct_repository_impl.h"
#include "feature/onboarding/data/onboarding_service.h"
#include "feature/permission/data/repositories/permission_repository_impl.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/pos/data/repositories/currency_repository_impl.h"
#include "feature/pos/data/repositories/pos_repository_impl.h"
#include "feature/pos/data/services/customer_display_controller_impl.h"
#include "feature/pos/data/services/customer_display_window_service_impl.h"
#include "feature/pos/data/services/pos_draft_sale_service.h"
#include "feature/pos/data/services/pos_hive_storage.h"
#include "feature/pos/presentation/cubit/bakong_cubit.h"
#include "feature/pos/presentation/cubit/cart_cubit.h"
#include "feature/pos/presentation/cubit/currency_cubit.h"
#include "feature/pos/presentation/cubit/customer_cubit.h"
#include "feature/pos/presentation/cubit/draft_sale_cubit.h"
#include "feature/pos/presentation/cubit/payment_cubit.h"
#include "feature/pos/presentation/cubit/pos_product_cubit.h"
#include "feature/pos/presentation/cubit/pos_shift_report_cubit.h"
#include "feature/pos/presentation/cubit/sale_history_cubit.h"
#include "feature/printing/data/services/hive_printer_profile.h"
#include "feature/printing/presentation/cubit/printer_profile_cubit.h"
#include "shared/widgets/network_image_loader.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

struct Foreign {
    QString text;
};
// Writes records under type id 99. The start-up registers 71, 72 and 73, so a box holding such a
// record has no adapter to read it when the registry opens it.
class ForeignAdapter final : public RecordAdapter<Foreign> {
public:
    int typeId() const override { return 99; }
    QByteArray write(const Foreign &f) const override { return f.text.toUtf8(); }
    Foreign read(const QByteArray &b) const override { return Foreign{QString::fromUtf8(b)}; }
};

// Counts its writes, to tell whether the registry kept it.
class CountingProfileAdapter final : public RecordAdapter<PrinterProfileRecord> {
public:
    // Mutable because write() is const in the adapter interface, yet has to count.
    mutable int writes = 0;
    // One of the ids the start-up registers itself, so this adapter takes the slot before the
    // registry gets to it.
    int typeId() const override { return 71; }
    QByteArray write(const PrinterProfileRecord &r) const override
    {
        ++writes;
        return r.id.toUtf8();
    }
    // Only the id is stored, so a profile read back has default values in its other fields.
    PrinterProfileRecord read(const QByteArray &b) const override
    {
        PrinterProfileRecord r;
        r.id = QString::fromUtf8(b);
        return r;
    }
};

class ServiceRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh settings file and an in-memory secret store for each test: nothing is read from
        // or left in the user's own storage, and flags such as onboarding_seen start unset.
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
    }
    void TearDown() override
    {
        // The start-up leaves this hook in OnboardingService, which outlives the fixture. It is
        // cleared before the locator is emptied, so that it does not stay behind for the next
        // test.
        OnboardingService::setOnMarkedSeen({});
        locator.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    QString boxDir() const { return dir.path() + QStringLiteral("/boxes"); }
    QString fallbackDir() const { return dir.path() + QStringLiteral("/fallback"); }
    // Each call gives a new store over the same two folders. Destroying one and making another
    // therefore acts as a restart, while keeping the first alive makes the two compete for the
    // same files.
    std::unique_ptr<BoxStore> makeStore() { return std::make_unique<BoxStore>(boxDir(), fallbackDir()); }
    // Leaves a record of type 99 in the named box. The seeding store is destroyed on return, which
    // lets go of the file; if it were still alive, the registry would open the box from the
    // fallback folder and not meet the record at all.
    void seedForeignRecord(const QString &box)
    {
        auto seed = makeStore();
        seed->registerAdapter<Foreign>(std::make_shared<ForeignAdapter>());
        seed->openBox<Foreign>(box)->add(Foreign{QStringLiteral("old")});
    }

    // Declared before the locator, so it is destroyed after it: the folder is still there while
    // anything the locator holds goes away.
    QTemporaryDir dir;
    ServiceLocator locator;
};

TEST_F(ServiceRegistryTest, ServicesAreSharedAndStateHoldersFresh)
{
    auto store = makeStore();
    testing::await(initServiceRegistry(*store, locator));

    // Comparing shared pointers compares addresses, so equality of two lookups means one instance.
    // The dynamic casts check which implementation stands behind an interface.
    EXPECT_EQ(locator.get<AuthService>(), AuthService::shared());
    EXPECT_EQ(locator.get<ApiClient>(), locator.get<ApiClient>());
    EXPECT_EQ(locator.get<AuthRepository>(), locator.get<AuthRepository>());
    EXPECT_NE(dynamic_cast<AuthRepositoryImpl *>(locator.get<AuthRepository>().get()), nullptr);
    EXPECT_NE(dynamic_cast<PermissionRepositoryImpl *>(locator.get<PermissionRepository>().get()), nullptr);
    EXPECT_EQ(locator.get<PermissionRepository>(), locator.get<PermissionRepository>());
    EXPECT_EQ(locator.get<NotificationService>(), locator.get<NotificationService>());
    EXPECT_EQ(locator.get<SocketService>(), locator.get<SocketService>());

    // Both are kept in variables so that they are alive together. If the first were released
    // before the second was made, the second could get the same address and look like the same
    // object.
    auto firstBloc = locator.get<AuthBloc>();
    auto secondBloc = locator.get<AuthBloc>();
    EXPECT_NE(firstBloc, secondBloc);
    EXPECT_TRUE(std::holds_alternative<AuthInitial>(firstBloc->state()));
    EXPECT_NE(locator.get<PermissionCubit>(), locator.get<PermissionCubit>());

    EXPECT_NE(dynamic_cast<PosRepositoryImpl *>(locator.get<PosRepository>().get()), nullptr);
    EXPECT_EQ(locator.get<PosRepository>(), locator.get<PosRepository>());
    EXPECT_NE(dynamic_cast<CurrencyRepositoryImpl *>(locator.get<CurrencyRepository>().get()), nullptr);
    EXPECT_EQ(locator.get<CurrencyRepository>(), locator.get<CurrencyRepository>());
    EXPECT_NE(dynamic_cast<LocationRepositoryImpl *>(locator.get<LocationRepository>().get()), nullptr);
    EXPECT_EQ(locator.get<LocationRepository>(), locator.get<LocationRepository>());
    EXPECT_EQ(locator.get<PosDraftSaleService>(), locator.get<PosDraftSaleService>());
    EXPECT_NE(locator.get<CurrencyCubit>(), locator.get<CurrencyCubit>());
    EXPECT_NE(dynamic_cast<PlatformCategoryRepositoryImpl *>(locator.get<PlatformCategoryRepository>().get()), nullptr);
    EXPECT_EQ(locator.get<PlatformCategoryRepository>(), locator.get<PlatformCategoryRepository>());
    EXPECT_NE(dynamic_cast<EProductRepositoryImpl *>(locator.get<EProductRepository>().get()), nullptr);
    EXPECT_EQ(locator.get<EProductRepository>(), locator.get<EProductRepository>());
}

// A picture the service names by its path alone comes from the origin of the service the
// console talks to, whichever that is at the start.
TEST_F(ServiceRegistryTest, PicturesNamedByTheirPathComeFromTheConfiguredServicesOrigin)
{
    const AppSettings previous = AppSettings::current();
    // Only scheme, host and port of the base address are kept. In the second case the base path
    // /market/api/v1/ falls away and the picture's own path, /media/a.jpg, follows the host
    // directly.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("http://127.0.0.1:8123/api/v1/"), QStringLiteral("http://127.0.0.1:8123/media/a.jpg")},
        {QStringLiteral("https://shop.example.test/market/api/v1/"), QStringLiteral("https://shop.example.test/media/a.jpg")},
    };
    for (const auto &[base, picture] : cases) {
        AppSettings settings = previous;
        settings.apiBaseUrl = base;
        // Has to come before the start-up, which takes the service's address from the current
        // settings.
        AppSettings::setCurrent(settings);
        auto store = makeStore();
        testing::await(initServiceRegistry(*store, locator));
        EXPECT_EQ(NetworkImageLoader::instance().resolve(QStringLiteral("/media/a.jpg")), QUrl(picture)) << base.toStdString();
        // The locator refuses a second registration of the same type and name, so it must be empty
        // before the next round runs the start-up again.
        locator.reset();
    }
    // The fixture's TearDown touches neither of these two, so the test restores them itself.
    AppSettings::setCurrent(previous);
    NetworkImageLoader::instance().setServiceAddress(QUrl());
}

TEST_F(ServiceRegistryTest, EveryBoxIsOpenUnderItsName)
{
    auto store = makeStore();
    testing::await(initServiceRegistry(*store, locator));
    // These boxes share the type StringBox, so the name is what tells their registrations apart. A
    // path under boxDir() shows that the box was opened in its normal place and not in the
    // fallback folder.
    for (const QString &name : {boxes::searchHistory, boxes::imageSearchHistory, boxes::posDrafts,
                                boxes::appUpdatePrefs}) {
        SCOPED_TRACE(name.toStdString());
        auto box = locator.get<StringBox>(name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->name(), name);
        EXPECT_TRUE(box->filePath().startsWith(boxDir()));
    }
    EXPECT_EQ(locator.get<RecordBox<PrinterProfileRecord>>(boxes::printerProfiles)->name(), boxes::printerProfiles);
    EXPECT_EQ(locator.get<RecordBox<CurrencyAuditLogRecord>>(boxes::currencyAuditLogs)->name(), boxes::currencyAuditLogs);
    EXPECT_EQ(locator.get<RecordBox<ExchangeRateRecord>>(boxes::exchangeRateHistory)->name(), boxes::exchangeRateHistory);
    // The type ids of the records in the three typed boxes above; without an adapter for its id a
    // stored record cannot be read back.
    for (int id : {71, 72, 73})
        EXPECT_TRUE(store->isAdapterRegistered(id)) << id;
}

TEST_F(ServiceRegistryTest, TypedRecordsSurviveARestart)
{
    const HiveExchangeRate rate{QStringLiteral("USD"), QStringLiteral("KHR"), 4150, true, 9};
    {
        auto store = makeStore();
        testing::await(initServiceRegistry(*store, locator));
        locator.get<RecordBox<ExchangeRateRecord>>(boxes::exchangeRateHistory)->put(QStringLiteral("USD:KHR:9"), rate);
        // Releases the registry's hold on the box before the store itself goes at the end of the
        // block. With both gone, the second store can open the same file, and the locator accepts
        // the same registrations again.
        locator.reset();
    }
    auto store = makeStore();
    testing::await(initServiceRegistry(*store, locator));
    EXPECT_EQ(locator.get<RecordBox<ExchangeRateRecord>>(boxes::exchangeRateHistory)->get(QStringLiteral("USD:KHR:9")), rate);
}

TEST_F(ServiceRegistryTest, BoxesWrittenAsStoredBytesStillOpen)
{
    const HiveCurrencyAuditLogEntry entry{QStringLiteral("1"), QStringLiteral("khr"), 4100, 4150, true,
                                          QStringLiteral("cashier"), 5, std::nullopt};
    {
        // Writes the entry's encoded bytes through RawRecord<72>, a different C++ type with the
        // same type id. The registry's typed box must still decode them, because what counts in
        // the file is the id and the bytes, not the class that wrote them. The block closes this
        // store before the registry opens the box.
        auto seed = makeStore();
        seed->registerAdapter<RawRecord<72>>(std::make_shared<RawRecordAdapter<72>>());
        seed->openBox<RawRecord<72>>(boxes::currencyAuditLogs)
            ->put(QStringLiteral("1"), RawRecord<72>{HiveCurrencyAuditLogEntryAdapter().write(entry)});
    }
    auto store = makeStore();
    testing::await(initServiceRegistry(*store, locator));
    const auto box = locator.get<RecordBox<CurrencyAuditLogRecord>>(boxes::currencyAuditLogs);
    EXPECT_EQ(box->get(QStringLiteral("1")), entry);
}

TEST_F(ServiceRegistryTest, RecordBoxWithAnUnknownTypeIsRecreatedEmpty)
{
    seedForeignRecord(boxes::currencyAuditLogs);
    auto store = makeStore();
    testing::await(initServiceRegistry(*store, locator));
    // The record of unknown type is dropped and the start-up goes on. Text boxes are treated
    // differently, as the next test shows.
    EXPECT_TRUE(locator.get<RecordBox<CurrencyAuditLogRecord>>(boxes::currencyAuditLogs)->isEmpty());
}

TEST_F(ServiceRegistryTest, TextBoxWithAnUnknownTypeEndsInit)
{
    seedForeignRecord(boxes::imageSearchHistory);
    auto store = makeStore();
    try {
        // Unlike a record box, a text box that cannot be read is not recreated: the error passes
        // through the awaited start-up to the caller.
        testing::await(initServiceRegistry(*store, locator));
        FAIL() << "expected the box failure";
    } catch (const BoxError &e) {
        EXPECT_EQ(e.kind(), BoxError::Kind::UnknownTypeId);
    }
    // Shows where the start-up stopped. Search history is opened before the failing image search
    // box and stays registered, while the drafts box comes after it and is never reached. The
    // locator is thus left partly filled after a failure.
    EXPECT_TRUE(locator.isRegistered<StringBox>(boxes::searchHistory));
    EXPECT_FALSE(locator.isRegistered<StringBox>(boxes::posDrafts));
}

TEST_F(ServiceRegistryTest, AdaptersRegisteredBeforeAreKept)
{
    auto store = makeStore();
    auto mine = std::make_shared<CountingProfileAdapter>();
    // The registry must find id 71 taken and leave this adapter in place. Adding a record through
    // the registry's box then goes through it, and its count rises from 0 to 1.
    store->registerAdapter<PrinterProfileRecord>(mine);
    testing::await(initServiceRegistry(*store, locator));
    PrinterProfileRecord record;
    record.id = QStringLiteral("p1"); // an empty id would be written as no bytes at all
    locator.get<RecordBox<PrinterProfileRecord>>(boxes::printerProfiles)->add(record);
    EXPECT_EQ(mine->writes, 1);
}

TEST_F(ServiceRegistryTest, BoxLockedByAnotherStoreOpensFromTheFallbackFolder)
{
    // Stays alive to the end of the test, so the drafts file remains locked while the registry
    // starts.
    auto holder = makeStore();
    holder->openStringBox(boxes::posDrafts)->put(QStringLiteral("k"), QStringLiteral("held"));
    auto store = makeStore();
    testing::await(initServiceRegistry(*store, locator));
    auto drafts = locator.get<StringBox>(boxes::posDrafts);
    EXPECT_TRUE(drafts->filePath().startsWith(fallbackDir()));
    // The fallback box is a separate file, so the value "held" in the locked one is not visible
    // through it.
    EXPECT_TRUE(drafts->isEmpty());
    // Only the contested box moves; one that the holder did not open still comes from the normal
    // folder.
    EXPECT_TRUE(locator.get<StringBox>(boxes::searchHistory)->filePath().startsWith(boxDir()));
}

TEST_F(ServiceRegistryTest, CustomerDisplayRegistrationToleratesRepeatedCalls)
{
    auto store = makeStore();
    testing::await(initServiceRegistry(*store, locator));
    const auto display = locator.get<CustomerDisplayController>();
    // The start-up has already registered the display, since the lookup above succeeds. Further
    // calls must notice that and return, as a plain second registration would throw, and they must
    // leave the existing instance in place.
    EXPECT_NO_THROW(registerPosCustomerDisplayIfNeeded(locator));
    EXPECT_NO_THROW(registerPosCustomerDisplayIfNeeded(locator));
    EXPECT_EQ(locator.get<CustomerDisplayController>(), display);
    // The controller forwards to the registered window service.
    auto impl = std::dynamic_pointer_cast<CustomerDisplayControllerImpl>(display);
    ASSERT_NE(impl, nullptr);
    // Both sides are compared as pointers to the interface, so equality means that the controller
    // holds the very instance the locator hands out.
    EXPECT_EQ(std::static_pointer_cast<CustomerDisplayWindowService>(impl->windowService()),
              locator.get<CustomerDisplayWindowService>());
}

TEST_F(ServiceRegistryTest, TheProfileHolderMakesADefaultPrinterOnlyOnceOnboardingIsSeen)
{
    auto store = makeStore();
    testing::await(initServiceRegistry(*store, locator));
    EXPECT_TRUE(OnboardingService::hasOnMarkedSeen());
    const auto holder = locator.get<PrinterProfileCubit>();
    testing::await(holder->loadProfiles());
    EXPECT_TRUE(holder->state().profiles.isEmpty()) << "the onboarding hook makes the defaults";

    // The flag is written straight into the preferences, and the same holder reads it at its next
    // load. With the flag unset loadProfiles() left the list empty; with it set the call adds one
    // profile, marked as default.
    Preferences::shared().setValue(QStringLiteral("onboarding_seen"), QStringLiteral("true"));
    testing::await(holder->loadProfiles());
    ASSERT_EQ(holder->state().profiles.size(), 1);
    EXPECT_TRUE(holder->state().profiles.first().isDefault);
}

// Looks the type up twice and expects two objects. The first is held during the second lookup, so
// its address cannot be reused. The assertion on null returns from this helper only, so the caller
// goes on to the next type, and the trace names the type that failed.
template <class Holder> void expectFresh(ServiceLocator &locator)
{
    SCOPED_TRACE(typeid(Holder).name());
    const auto first = locator.get<Holder>();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, locator.get<Holder>());
}

TEST_F(ServiceRegistryTest, PointOfSaleStateHoldersAreMadePerLookup)
{
    auto store = makeStore();
    testing::await(initServiceRegistry(*store, locator));
    expectFresh<DraftSaleCubit>(locator);
    expectFresh<PosProductCubit>(locator);
    expectFresh<CartCubit>(locator);
    expectFresh<CustomerCubit>(locator);
    expectFresh<PaymentCubit>(locator);
    expectFresh<SaleHistoryCubit>(locator);
    expectFresh<PosShiftReportCubit>(locator);
    expectFresh<BakongCubit>(locator);

    // Every cart talks to the one customer display.
    auto cart = locator.get<CartCubit>();
    PosProductEntity tea;
    tea.id = QStringLiteral("tea");
    tea.priceCents = money::centsFromDollars(2.0);
    // Two items at 200 cents each make 400. The test calls nothing on the display to set this
    // total, so the cart has to pass it on itself, and to the same controller that the locator
    // gives out.
    cart->addItem(tea, 2);
    auto display = std::dynamic_pointer_cast<CustomerDisplayControllerImpl>(locator.get<CustomerDisplayController>());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->totalCents(), 400);
}

} // namespace
} // namespace zv
