/*
 * Tests the seller's home content with a real analytics repository and API client that talk to a
 * fake HTTP service, while permissions come from a fake driven by hand. A test usually sets the
 * account up first, with grant, administrator and hasStore, then calls build and looks widgets up
 * by object name. Clicks on cards end up in the opened list instead of navigating. The figures of
 * the overview card arrive through the event loop, so tests wait on its summary and revenue
 * holders, which do not exist while the content has not been shown. Preferences, secure storage
 * and the default locale are process-wide: SetUp replaces them and TearDown resets them.
 */
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "core/utils/api_date_time.h"
#include "core/utils/store_clock.h"
#include "feature/analytics/data/repositories/store_analytics_repository_impl.h"
#include "feature/analytics/presentation/cubit/store_revenue_cubit.h"
#include "feature/analytics/presentation/cubit/store_summary_cubit.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/seller/presentation/widgets/feature_grid.h"
#include "feature/seller/presentation/widgets/overview_card.h"
#include "feature/seller/presentation/widgets/seller_home_content.h"
#include "support/animation_clock.h"
#include "support/fake_service.h"
#include "support/language_switch.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QCoro/QCoroFuture>
#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zv {
namespace {

using testing::FakeResponse;

// Text that is not valid JSON, or is not an object at its top level, gives an empty object, so a
// typo in a reply shows up as missing fields and not as an error.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The signed-in user's pairs; a load can be held at a gate or made to fail.
class FakePermissions final : public PermissionRepository {
public:
    QStringList pairs;
    bool failing = false;
    // While this is null a load runs straight through; while it is set, a load waits until
    // release() finishes it.
    std::shared_ptr<QPromise<void>> gate;

    QCoro::Task<RolePermissionCatalogEntity> getRolePermissionCatalog() override
    {
        if (gate) {
            // The future is taken out first because release() moves the member away while this
            // coroutine is still suspended on it.
            auto future = gate->future();
            co_await future;
        }
        // Read after the wait, so a test can still decide the outcome of a load that is already
        // under way.
        if (failing)
            throw std::runtime_error("Permissions unavailable");
        // An empty list still gives a role, only without permissions. That is a successful load of
        // nothing, which the content shows differently from a failure.
        RoleWithPermissionsEntity role;
        for (const QString &pair : pairs) {
            PermissionEntity p;
            // The parts before and after the dot: order.view gives the resource order and the
            // action view. Without a dot the action would be empty.
            p.resource = pair.section(QLatin1Char('.'), 0, 0);
            p.action = pair.section(QLatin1Char('.'), 1, 1);
            role.permissions.append(p);
        }
        co_return RolePermissionCatalogEntity{{role}};
    }
    void hold()
    {
        // A new promise each time, because a finished one cannot be used again.
        gate = std::make_shared<QPromise<void>>();
        gate->start();
    }
    void release()
    {
        // The member is emptied before finish(), which may resume the waiting load: a load started
        // from there must not meet the old gate. The local keeps the promise alive during the
        // call. There has to be a hold() before this, or there is nothing to finish.
        auto open = std::move(gate);
        open->finish();
    }
};

class HomeContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected texts, such as $1,234,567.50 and 12,345, depend on this locale and not on
        // the settings of the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Translator::instance().load();
        ASSERT_TRUE(service.start());
        // Both stores are replaced before AuthService is made, so that the session saved below
        // goes to a temporary directory and to memory.
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        auth = std::make_shared<AuthService>();
        // The session announces itself later from the event loop; let that pass before the
        // holders listen, so that it cannot clear them mid-test.
        bool announced = false;
        const auto once = QObject::connect(auth.get(), &AuthService::userChanged, [&announced] { announced = true; });
        testing::await(auth->saveAuthResponse(parse(R"({"access_token":"t","refresh_token":"r"})")));
        ASSERT_TRUE(testing::waitUntil([&] { return announced; }));
        // The handler refers to a local that ends with SetUp, while auth lives on and would call
        // it at the next change of user.
        QObject::disconnect(once);
        AppSettings settings;
        // Read after start(), since the address belongs to the running service.
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        analytics = std::make_shared<StoreAnalyticsRepositoryImpl>(std::make_shared<ApiClient>(auth, settings), auth);
        permissionRepo = std::make_shared<FakePermissions>();
        holder = std::make_unique<PermissionCubit>(permissionRepo, auth);
        // Default replies for the four requests of the overview card. A test that needs another
        // one registers the same path again before build().
        service.on(get, QStringLiteral("stores/overview/summary-cards"),
                   FakeResponse::ok(parse(R"({"income":1234567.5,"orders":12345})")));
        service.on(get, QStringLiteral("stores/overview/comparison"),
                   FakeResponse::ok(parse(R"({"current":{"income":1},"previous":{"income":1}})")));
        service.on(get, QStringLiteral("stores/revenue"),
                   FakeResponse::ok(parse(R"({"data":[{"revenue":50},{"revenue":100},{"revenue":25}]})")));
        service.on(get, QStringLiteral("stores/revenue/forecast"), FakeResponse::ok(parse(R"({"next_7_days":1})")));
    }
    void TearDown() override
    {
        // The content was given a raw pointer to the permission holder, so it has to go first.
        content.reset();
        holder.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
        QLocale::setDefault(QLocale::c());
    }

    // Waits for the load to end, so the holder has the new set on return. It must not be called
    // while the gate is held, because the wait would have nothing to end it.
    void grant(QStringList pairs)
    {
        permissionRepo->pairs = std::move(pairs);
        testing::await(holder->load());
    }
    // Needs the flags and the permission state of the test to be set beforehand. A holder that was
    // reset is passed on as null, and with show false the content is laid out but stays unshown.
    void build(bool show = true)
    {
        SellerHomeActions actions;
        actions.openRoute = [this](const QString &route) { opened.append(route); };
        actions.openPointOfSale = [this](QWidget *context) {
            opened.append(QStringLiteral("pos"));
            contexts.append(context);
        };
        actions.logout = [this](QWidget *context) {
            opened.append(QStringLiteral("logout"));
            contexts.append(context);
        };
        content = std::make_unique<SellerHomeContent>(
            actions, SellerHomeSources{analytics, holder.get(), [this] { return administrator; }, [this] { return hasStore; }});
        content->setColumnCounts(3, 4);
        content->resize(800, 1400);
        if (show)
            content->show();
    }
    // Gives null for a child that does not exist but still finds a hidden one, so tests check
    // presence and visibility separately.
    template <class T = QWidget> T *find(const QString &name) const { return content->findChild<T *>(name); }
    QString textOf(const char *name) const { return find<QLabel>(QString::fromLatin1(name))->text(); }
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    // Both halves have to be loaded and idle. After a chip is pressed a loaded state can still
    // hold the old figures with isRefreshing set, and requests counted then could be incomplete.
    bool cardLoaded() const
    {
        if (!content->summaryHolder())
            return false;
        const auto *summary = std::get_if<StoreSummaryLoaded>(&content->summaryHolder()->state());
        const auto *revenue = std::get_if<StoreRevenueLoaded>(&content->revenueHolder()->state());
        return summary && revenue && !summary->isRefreshing && !revenue->isRefreshing;
    }
    // Counts by period because the same path is asked for several of them; each comparison adds 0
    // or 1.
    int requestsWith(const QString &path, const QString &period) const
    {
        int n = 0;
        for (const auto &request : service.requestsTo(get, path))
            n += request.queryValue(QStringLiteral("period")) == period;
        return n;
    }

    const QString get = QStringLiteral("GET");
    // Members are destroyed in reverse order, so the directory and the service outlast everything
    // below that may use them.
    QTemporaryDir dir;
    testing::FakeService service;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<StoreAnalyticsRepositoryImpl> analytics;
    std::shared_ptr<FakePermissions> permissionRepo;
    std::unique_ptr<PermissionCubit> holder;
    std::unique_ptr<SellerHomeContent> content;
    bool administrator = false;
    bool hasStore = true;
    QStringList opened;
    // Filled by the point of sale and the logout only. Opening a route adds nothing here, so
    // positions do not match those in opened.
    QList<QWidget *> contexts;
};

TEST_F(HomeContentTest, GridsShowThePermittedEntriesAndCardsOpenTheirPages)
{
    grant({QStringLiteral("order.view"), QStringLiteral("wallet.view"), QStringLiteral("sale.create")});
    build();
    // The number in a grid's name is its count of cards: the four clicked below are spread two and
    // two. The logout is among them although no pair was granted for it.
    ASSERT_TRUE(find(QStringLiteral("main_2")));
    ASSERT_TRUE(find(QStringLiteral("secondary_2")));
    EXPECT_FALSE(find(QStringLiteral("homeCard:/users")));
    EXPECT_FALSE(find(QStringLiteral("homeAdminSection"))->isVisible());
    click(find(QStringLiteral("homeCard:/orders")));
    click(find(QStringLiteral("homeCard:/wallet")));
    click(find(QStringLiteral("homeCard:/pos")));
    click(find(QStringLiteral("homeCard:logout")));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("/orders"), QStringLiteral("/wallet"), QStringLiteral("pos"),
                                   QStringLiteral("logout")}));
    // value(0) gives null for an empty list, so a missing call fails this check instead of reading
    // past the end.
    EXPECT_EQ(contexts.value(0), find(QStringLiteral("homeCard:/pos")));
    // Without the analytics pair the card takes no room.
    EXPECT_FALSE(find(QStringLiteral("homeOverviewSlot"))->isVisible());
    testing::saveScreenshot(content.get(), QStringLiteral("seller_home_store_owner"));
}

TEST_F(HomeContentTest, LoadingShowsSkeletonsAndAFailureTwoBannersUntilARetryLoads)
{
    permissionRepo->hold();
    bool loadDone = false;
    // The load is started by hand because grant() would wait for the held gate. The lambda is a
    // named local since the coroutine still reads its captures after it resumes.
    auto loadingBody = [&]() -> QCoro::Task<> {
        co_await holder->load();
        loadDone = true;
    };
    auto loading = loadingBody();
    build();
    // With 3 main and 4 secondary columns, 6 and 8 skeletons make two full rows in each grid.
    EXPECT_EQ(find(QStringLiteral("homeMainSkeleton"))->findChildren<QWidget *>(QStringLiteral("homeMainCardSkeleton")).size(), 6);
    EXPECT_EQ(find(QStringLiteral("homeSecondarySkeleton"))
                  ->findChildren<QWidget *>(QStringLiteral("homeSecondaryCardSkeleton"))
                  .size(),
              8);
    permissionRepo->failing = true;
    permissionRepo->release();
    ASSERT_TRUE(testing::waitUntil([&] { return loadDone; }));
    EXPECT_EQ(content->findChildren<QWidget *>(QStringLiteral("homePermissionBanner")).size(), 2);
    EXPECT_EQ(find<QLabel>(QStringLiteral("homePermissionMessage"))->text(),
              std::get<PermissionFailure>(holder->state()).message);
    // A failed load counts as having no pairs: the main grid is empty, and the secondary one keeps
    // the logout alone, so the seller can still sign out.
    ASSERT_TRUE(find(QStringLiteral("main_0")));
    ASSERT_TRUE(find(QStringLiteral("secondary_1")));
    EXPECT_TRUE(find(QStringLiteral("homeCard:logout")));

    permissionRepo->failing = false;
    permissionRepo->pairs = {QStringLiteral("product.view")};
    // Held again so that the skeletons of the retry can be seen; otherwise the load could end
    // before the test looks. The reply is already set to succeed at this point.
    permissionRepo->hold();
    // One of the two retry buttons is pressed, and both banners go, because the grids share one
    // permission holder.
    click(find<QPushButton>(QStringLiteral("homePermissionRetry")));
    ASSERT_TRUE(testing::waitUntil([&] { return find(QStringLiteral("homeMainSkeleton")) != nullptr; }));
    EXPECT_TRUE(content->findChildren<QWidget *>(QStringLiteral("homePermissionBanner")).isEmpty());
    permissionRepo->release();
    ASSERT_TRUE(testing::waitUntil([&] { return find(QStringLiteral("main_1")) != nullptr; }));
    // Shown at once after the skeletons, without a fade.
    EXPECT_FALSE(find(QStringLiteral("main_1"))->graphicsEffect());
    EXPECT_TRUE(content->findChildren<QWidget *>(QStringLiteral("homePermissionBanner")).isEmpty());
}

TEST_F(HomeContentTest, AdministratorsSeeThePlatformGridWhateverTheirSet)
{
    administrator = true;
    // An empty set leaves the main grid without a card, yet the platform section has all ten: it
    // follows the administrator callback and not the pairs.
    grant({});
    build();
    EXPECT_TRUE(find(QStringLiteral("main_0")));
    EXPECT_TRUE(find(QStringLiteral("secondary_1")));
    ASSERT_TRUE(find(QStringLiteral("homeAdminSection"))->isVisible());
    EXPECT_TRUE(find(QStringLiteral("admin_10")));
    click(find(QStringLiteral("homeCard:/banners")));
    click(find(QStringLiteral("homeCard:/coin-streak")));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("/banners"), QStringLiteral("/coin-streak")}));
    testing::saveScreenshot(content.get(), QStringLiteral("seller_home_administrator"));
}

// An account without a store gets no card to a store page, whatever its set, nor the overview
// card; the logout and the administrator's platform pages stay.
TEST_F(HomeContentTest, WithoutAStoreNoCardLeadsToAStorePage)
{
    administrator = true;
    hasStore = false;
    // The pairs for the orders and the point of sale are granted, so only the missing store can
    // remove their cards.
    grant({QStringLiteral("analytics.view"), QStringLiteral("order.view"), QStringLiteral("sale.create")});
    build();
    EXPECT_FALSE(find(QStringLiteral("homeCard:/orders")));
    EXPECT_FALSE(find(QStringLiteral("homeCard:/pos")));
    EXPECT_TRUE(find(QStringLiteral("homeCard:logout")));
    EXPECT_TRUE(find(QStringLiteral("homeCard:/banners")));
    EXPECT_FALSE(find<QWidget>(QStringLiteral("homeOverviewCard")) && find<QWidget>(QStringLiteral("homeOverviewCard"))->isVisible());
}

TEST_F(HomeContentTest, WithoutAPermissionHolderTheGridsFailClosed)
{
    // The content gets a null holder: there is no set to show and no failure to report, so only
    // the logout is left, without banners and without the overview.
    holder.reset();
    build();
    EXPECT_TRUE(find(QStringLiteral("main_0")));
    EXPECT_TRUE(find(QStringLiteral("secondary_1")));
    EXPECT_TRUE(content->findChildren<QWidget *>(QStringLiteral("homePermissionBanner")).isEmpty());
    EXPECT_FALSE(find(QStringLiteral("homeOverviewSlot"))->isVisible());
}

TEST_F(HomeContentTest, TheCardShowsTheFirstLoadThenItsFiguresAndBars)
{
    grant({QStringLiteral("analytics.view")});
    build();
    ASSERT_TRUE(find(QStringLiteral("homeOverviewSlot"))->isVisible());
    // Read right after build, without waiting for a reply, so these are the texts of a first load.
    // The bars show a fixed shape then and no revenue.
    EXPECT_EQ(textOf("homeIncomeValue"), QStringLiteral("..."));
    EXPECT_EQ(textOf("homeOrdersValue"), QStringLiteral("..."));
    EXPECT_EQ(find<RevenueBars>(QStringLiteral("homeRevenueBars"))->values(),
              (QList<double>{0.12, 0.22, 0.18, 0.35, 0.28, 0.55, 0.4, 0.62}));
    ASSERT_TRUE(testing::waitUntil([&] { return cardLoaded(); }));
    EXPECT_EQ(textOf("homeIncomeValue"), QStringLiteral("$1,234,567.50"));
    EXPECT_EQ(textOf("homeOrdersValue"), QStringLiteral("12,345"));
    // The heights fit 4 plus 24 times the share of the highest value: with 100 as the highest, 50
    // gives 16, 100 gives 28 and 25 gives 10.
    EXPECT_EQ(find<RevenueBars>(QStringLiteral("homeRevenueBars"))->barHeights(), (QList<double>{16, 28, 10}));
    // The store's offset, whatever zone the machine keeps.
    const QString tz = StoreClock::tzOffset();
    EXPECT_EQ(tz, QStringLiteral("+07:00"));
    for (const char *path : {"stores/overview/summary-cards", "stores/overview/comparison", "stores/revenue"}) {
        const auto requests = service.requestsTo(get, QString::fromLatin1(path));
        ASSERT_EQ(requests.size(), 1) << path;
        // Compared in decoded form because the plus sign and the colon of the offset may be
        // escaped in the address.
        EXPECT_EQ(requests[0].query.toString(QUrl::FullyDecoded), QStringLiteral("period=today&query_type=all&tz=") + tz);
    }
    // The forecast carries no period, which is why one request can serve all of them.
    EXPECT_EQ(service.requestsTo(get, QStringLiteral("stores/revenue/forecast"))[0].query.toString(QUrl::FullyDecoded),
              QStringLiteral("query_type=all&tz=") + tz);
    content->setColumnCounts(2, 4);
    content->resize(358, 1500);
    QWidget *guard = find(QStringLiteral("homeOverviewSlot"))->findChild<QWidget *>(QStringLiteral("permissionGuard"));
    auto *bars = find<RevenueBars>(QStringLiteral("homeRevenueBars"));
    // The picture is taken once the entrance has ended, with the card back at 0 and its opacity
    // effect removed, and the bars have settled. Otherwise it would catch a frame in motion.
    ASSERT_TRUE(testing::waitUntil([&] { return guard->y() == 0 && !guard->graphicsEffect() && bars->isSettled(); }));
    testing::saveScreenshot(content.get(), QStringLiteral("seller_home_mobile_card_loaded"));
}

TEST_F(HomeContentTest, AFailedSummaryShowsDashesAndEmptyRevenueTheNoDataBox)
{
    service.on(get, QStringLiteral("stores/overview/summary-cards"), FakeResponse::failure(500, QStringLiteral("down")));
    service.on(get, QStringLiteral("stores/revenue"), FakeResponse::ok(parse(R"({"data":[]})")));
    grant({QStringLiteral("analytics.view")});
    build();
    ASSERT_TRUE(testing::waitUntil([&] {
        // cardLoaded() would never become true here, as it needs a loaded summary. Empty revenue
        // is a loaded state and not an error, so the two halves of the card settle differently:
        // dashes for the figures, a box for the bars.
        return content->summaryHolder() && std::holds_alternative<StoreSummaryError>(content->summaryHolder()->state())
            && std::holds_alternative<StoreRevenueLoaded>(content->revenueHolder()->state());
    }));
    EXPECT_EQ(textOf("homeIncomeValue"), QStringLiteral("--"));
    EXPECT_EQ(textOf("homeOrdersValue"), QStringLiteral("--"));
    EXPECT_TRUE(find(QStringLiteral("homeRevenueNoData"))->isVisible());
    EXPECT_FALSE(find(QStringLiteral("homeRevenueBars"))->isVisible());
}

TEST_F(HomeContentTest, AChipLoadsItsPeriodIntoBothHoldersAndATapElsewhereOpensTheOverview)
{
    grant({QStringLiteral("analytics.view")});
    build();
    ASSERT_TRUE(testing::waitUntil([&] { return cardLoaded(); }));
    const QStringList periods{QStringLiteral("yesterday"), QStringLiteral("7d"), QStringLiteral("30d"),
                              QStringLiteral("today")};
    // Chip 0 is today, 1 yesterday, 2 seven days and 3 thirty days. The three periods not yet
    // loaded come first, and today, loaded when the content was shown, comes last to test its
    // reuse.
    const int chips[] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i) {
        click(find(QStringLiteral("homePeriodChip%1").arg(chips[i])));
        EXPECT_EQ(content->selectedPeriod(), chips[i]);
        EXPECT_TRUE(find(QStringLiteral("homePeriodChip%1").arg(chips[i]))->property("selected").toBool());
        // Checked before any wait: the holders take over the new period with the click, while its
        // figures may still be on the way.
        EXPECT_EQ(periodOf(content->summaryHolder()->state()), periods[i]);
        EXPECT_EQ(periodOf(content->revenueHolder()->state()), periods[i]);
        ASSERT_TRUE(testing::waitUntil([&] { return cardLoaded(); }));
    }
    for (const QString &period : periods.mid(0, 3)) {
        EXPECT_EQ(requestsWith(QStringLiteral("stores/overview/summary-cards"), period), 1) << period.toStdString();
        EXPECT_EQ(requestsWith(QStringLiteral("stores/revenue"), period), 1) << period.toStdString();
    }
    // Back on "today" within its time to live, and one forecast for every period: nothing new.
    EXPECT_EQ(requestsWith(QStringLiteral("stores/overview/summary-cards"), QStringLiteral("today")), 1);
    EXPECT_EQ(service.countOf(get, QStringLiteral("stores/revenue/forecast")), 1);
    // No chip click went through to the card behind it. The next click lands in the middle of the
    // card, away from the chips, and opens the overview.
    EXPECT_TRUE(opened.isEmpty());
    click(find(QStringLiteral("homeOverviewCard")));
    EXPECT_EQ(opened, QStringList{QStringLiteral("/")});
}

TEST_F(HomeContentTest, ContentThatIsNeverShownSendsNothing)
{
    // The analytics pair is granted, so not being shown is the one thing that holds the requests
    // back.
    grant({QStringLiteral("analytics.view")});
    build(false);
    testing::spinFor(100);
    EXPECT_FALSE(content->summaryHolder());
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(HomeContentTest, TheCardFadesAndSlidesInOverSixHundredMilliseconds)
{
    // Set up before build() so that the entrance starts under this clock and moves only with
    // advanceBy.
    testing::ManualAnimationClock clock;
    grant({QStringLiteral("analytics.view")});
    build();
    QWidget *slot = find(QStringLiteral("homeOverviewSlot"));
    QWidget *guard = slot->findChild<QWidget *>(QStringLiteral("permissionGuard"));
    ASSERT_TRUE(guard);
    // Half of the 600 milliseconds. The opacity is already above 0.5, so the entrance runs faster
    // at its start than at its end, and the card has not yet reached its place.
    clock.advanceBy(300);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(guard->graphicsEffect());
    ASSERT_TRUE(effect);
    EXPECT_GT(effect->opacity(), 0.5);
    EXPECT_LT(effect->opacity(), 1.0);
    EXPECT_GT(guard->y(), 0);
    // 620 milliseconds in all, just past the end. The effect has to be removed and not left at
    // full opacity.
    clock.advanceBy(320);
    EXPECT_FALSE(guard->graphicsEffect());
    EXPECT_EQ(guard->y(), 0);
}

TEST_F(HomeContentTest, ANewInterfaceLanguageReachesTheSectionsCardsAndOverview)
{
    // order.view brings the card that is checked below and analytics.view the overview, so both
    // kinds of text are on screen before the switch.
    grant({QStringLiteral("order.view"), QStringLiteral("analytics.view")});
    build();
    ASSERT_TRUE(testing::waitUntil([&] { return find(QStringLiteral("homeCard:/orders")) != nullptr; }));
    // Each row ties an object name to its translation key, and a name after > is looked up inside
    // the one before it, since homeCardTitle alone does not say which card is meant. The key of
    // the chip points into a temporary that lives only until this statement ends.
    const QStringList left = testing::textsLeftUntranslated(
        content.get(), content.get(),
        {{"homeStoreManagementLabel", "seller.sections.store_management"},
         {"homeMoreToolsLabel", "seller.sections.more_tools"},
         {"homeCard:/orders>homeCardTitle", "seller.features.orders"},
         {"homeOverviewTitle", "seller.operations_overview"},
         {"homePeriodChip0", overviewPeriodLabelKeys().first().toLatin1().constData()}});
    EXPECT_TRUE(left.isEmpty()) << left.join(u'|').toStdString();
}

} // namespace
} // namespace zv
