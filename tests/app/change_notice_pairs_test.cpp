#include "app/console_startup.h"
#include "app/service_registry.h"
#include "core/network/api_client.h"
#include "core/routing/app_router.h"
#include "core/routing/navigator.h"
#include "core/routing/seller_routes.h"
#include "core/services/app_settings.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/storage/box_store.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/analytics/presentation/cubit/store_orders_cubit.h"
#include "feature/analytics/presentation/pages/store_overview_page.h"
#include "feature/auth/presentation/bloc/auth_bloc.h"
#include "feature/inventory/domain/repositories/inventory_repository.h"
#include "feature/inventory/presentation/bloc/inventory_cubit.h"
#include "feature/inventory/presentation/pages/stock_dashboard_page.h"
#include "feature/order/domain/repositories/order_repository.h"
#include "feature/order/presentation/bloc/order_list/order_list_cubit.h"
#include "feature/order/presentation/pages/order_list_page.h"
#include "feature/permission/domain/repositories/roles_repository.h"
#include "feature/permission/presentation/bloc/roles_cubit.h"
#include "feature/permission/presentation/pages/roles_page.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "feature/promotion/domain/repositories/promotion_repository.h"
#include "feature/promotion/presentation/bloc/coupon/coupon_cubit.h"
#include "feature/promotion/presentation/pages/promotions_page.h"
#include "feature/product/presentation/bloc/product_detail/product_detail_bloc.h"
#include "feature/product/presentation/bloc/product_list/product_list_bloc.h"
#include "feature/product/presentation/pages/product_detail_page.h"
#include "feature/product/presentation/pages/product_list_page.h"
#include "feature/product/presentation/pages/product_routes.h"
#include "feature/staff/domain/repositories/store_users_repository.h"
#include "feature/staff/presentation/cubit/store_users_cubit.h"
#include "feature/staff/presentation/pages/store_users_page.h"
#include "feature/uom/domain/repositories/uom_repository.h"
#include "feature/uom/presentation/cubit/unit_management_cubit.h"
#include "feature/uom/presentation/pages/unit_management_page.h"
#include "feature/warehouse/domain/repositories/warehouse_repository.h"
#include "feature/warehouse/presentation/bloc/detail/warehouse_detail_bloc.h"
#include "feature/warehouse/presentation/pages/warehouse_detail_page.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/app_error_boundary.h"
#include "console_over_stand_in.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace zv {
namespace {

// The console over the seeded stand-in, signed in as the demo owner: a page B built by the
// console's own routes stays open under a page A while a record changes through the registry's
// repository (what page A calls); back on page B the change shows without a reload by the user,
// with its query, its pages and its place kept, and the stand-in saw at most one quiet reread.
class ChangeNoticePairsTest : public ::testing::Test, protected testing::ConsoleOverStandIn {
protected:
    void SetUp() override
    {
        startConsole({QSize(1024, 700), true});
        // A fatal assertion inside a helper returns from that helper alone, so the failure has to
        // be looked for here before the navigator is used.
        if (HasFatalFailure())
            return;
        // A blank page at the bottom of the stack, beneath whatever a pair pushes later.
        push(new QWidget, QStringLiteral("/start"));
        signIn();
    }
    void TearDown() override { stopConsole(); }

    void signIn()
    {
        const QJsonObject body{{QStringLiteral("identifier"), QStringLiteral("demo@zv.local")},
                               {QStringLiteral("password"), QStringLiteral("Demo1234!")},
                               {QStringLiteral("store_id"), QStringLiteral("65a000000000000000000001")}};
        signInAs(body);
        // The sign-in counts as done only when the permissions have arrived, since the pages
        // opened next depend on them. If they never come, the fatal failure in the set-up keeps
        // the test body from running.
        ASSERT_TRUE(testing::waitUntil(
            [&] { return root.permissionCubit->hasPermission(QStringLiteral("product"), QStringLiteral("view")); }));
    }

    // Waits until no answer of the service is outstanding, the loads each answer starts included.
    void settle() { settleService(30); }

    // Shows the page and hands the same pointer back, so that a caller can build, push and keep it
    // in one expression. The task that pushPage() returns is stored and not awaited, as it stands
    // for the result the page gives when it closes.
    QWidget *push(QWidget *page, const QString &route)
    {
        pushed.append(std::make_shared<QCoro::Task<QVariant>>(navigator->pushPage(page, RouteSettings{route, {}})));
        return page;
    }
    // Builds the page from the console's shared route table. A route that yields no page gives
    // null and pushes nothing; pageOf() passes the null on, and the caller's assertion reports it.
    QWidget *pushRoute(const QString &route)
    {
        QWidget *page = SellerRoutes::shared().build(route, navigator.get());
        return page ? push(page, route) : nullptr;
    }
    // A route may return the wanted page itself or a wrapper around it, such as a gate. The cast
    // covers the first case and the search through the children the second; null means neither
    // held.
    template <class T> static T *pageOf(QWidget *built)
    {
        if (!built)
            return nullptr;
        if (auto *page = qobject_cast<T *>(built))
            return page;
        return built->findChild<T *>();
    }

    // Page A over page B while the change is made and page B takes it (built again while
    // covered, with nothing laid out); Esc on page A brings B back.
    void coverAndChange(const std::function<void()> &change)
    {
        // The order matters: the short spin lets the cover take effect before the change, and
        // settling before the pop makes the page below do its rereading while it is still hidden.
        // Popping first would test a visible page instead.
        push(new QWidget, QStringLiteral("/page-a"));
        testing::spinFor(10);
        change();
        settle();
        navigator->pop();
    }

    // Counts over the whole log since the console started, so a single result says little. Callers
    // take one count before the change and one after, and compare the two.
    int gets(const std::function<bool(const testing::FakeRequest &)> &which) const
    {
        const QList<testing::FakeRequest> all = service.requests();
        return int(std::count_if(all.cbegin(), all.cend(), [&](const testing::FakeRequest &r) {
            return r.method == QLatin1String("GET") && which(r);
        }));
    }
    // Matches the full path, so "products" does not count a read of "products/<id>". The product
    // pair relies on this to tell list reads from detail reads.
    std::function<bool(const testing::FakeRequest &)> path(const QString &exact) const
    {
        return [exact](const testing::FakeRequest &r) { return r.path == exact; };
    }

    // Scrolls the page's tallest scroll area halfway and returns a check that it stayed there.
    std::function<void()> keepsPlace(QWidget *page)
    {
        // A page can hold several scroll areas; the one with the largest range is taken as the
        // list. With a maximum of 900 the bar is put at 450 and must be there again later. With a
        // maximum of 0 it stays at 0, and the check asks only for that.
        QScrollArea *tallest = nullptr;
        for (QScrollArea *area : page->findChildren<QScrollArea *>())
            if (!tallest || area->verticalScrollBar()->maximum() > tallest->verticalScrollBar()->maximum())
                tallest = area;
        if (!tallest)
            return [] {};
        // Guarded, because rebuilding the page could destroy the bar. The check then fails with an
        // assertion instead of reading a deleted object.
        QPointer<QScrollBar> bar = tallest->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const int at = bar->value();
        return [bar, at] {
            ASSERT_TRUE(bar);
            EXPECT_EQ(bar->value(), at) << "the list lost its place";
        };
    }

    // Held through shared pointers because a task can be moved but not copied, while a QList
    // shares and copies its elements.
    QList<std::shared_ptr<QCoro::Task<QVariant>>> pushed;
};

// Each pair: page B open with a query, the change made, what page B shows after, and the rereads.
class ChangeNoticePairs : public ChangeNoticePairsTest {
public:
    // Suspends a user found by first name. The searched list must show the new status, keep its
    // search text and place, and read the service once.
    void staffSuspendedShowsInTheSearchedList()
    {
        auto *page = pageOf<StoreUsersPage>(pushRoute(QStringLiteral("/users")));
        ASSERT_NE(page, nullptr);
        staff::StoreUsersCubit *cubit = page->cubit();
        ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<staff::StoreUsersLoaded>(cubit->state()); }));
        const auto &users = std::get<staff::StoreUsersLoaded>(cubit->state()).users();
        const auto active = std::find_if(users.cbegin(), users.cend(),
                                         [](const StoreUser &u) { return u.status == StoreUserStatus::active; });
        ASSERT_NE(active, users.cend());
        // Copied, since the iterator points into the cubit's state, which the search on the next
        // line replaces.
        const StoreUser user = *active;
        testing::await(cubit->search(user.firstName, true));
        settle();
        const auto placeKept = keepsPlace(page);
        // Taken after the search has settled, so that the search's own read is not counted as the
        // reread.
        const int before = gets(path(QStringLiteral("users")));

        coverAndChange([&] {
            testing::await(sl().get<StoreUsersRepository>()->changeStoreUserStatus(user.id, QStringLiteral("suspended"),
                                                                                  QStringLiteral("a test")));
        });

        ASSERT_TRUE(testing::waitUntil([&] {
            const auto *loaded = std::get_if<staff::StoreUsersLoaded>(&cubit->state());
            return loaded && std::any_of(loaded->users().cbegin(), loaded->users().cend(), [&](const StoreUser &u) {
                       return u.id == user.id && u.status == StoreUserStatus::suspended;
                   });
        }));
        settle();
        EXPECT_EQ(std::get<staff::StoreUsersLoaded>(cubit->state()).search(), user.firstName);
        // Exactly one: none would mean the list was not read again after the change, and two would
        // mean that one change was answered twice.
        EXPECT_EQ(gets(path(QStringLiteral("users"))) - before, 1);
        placeKept();
    }

    // Receives stock into the warehouse whose detail page is open. The page must take the new
    // total from one reread and never fall back to its loading state on the way.
    void warehouseDetailFollowsItsOwnStockIn()
    {
        const QList<Warehouse> warehouses = testing::await(sl().get<WarehouseRepository>()->getWarehouses({}));
        ASSERT_FALSE(warehouses.isEmpty());
        const QString id = warehouses.first().id;
        const QList<InventoryItem> rows = testing::await(sl().get<InventoryRepository>()->listInventory(1, 20, id, std::nullopt));
        ASSERT_FALSE(rows.isEmpty());
        auto *page = static_cast<WarehouseDetailPage *>(push(new WarehouseDetailPage(id, WarehousePageLinks{}),
                                                             QStringLiteral("/warehouse/detail")));
        WarehouseDetailBloc *bloc = page->bloc();
        ASSERT_TRUE(testing::waitUntil([&] { return bloc->state().status == WarehouseDetailStatus::success; }));
        settle();
        const double valueBefore = bloc->state().warehouse->totalInventoryValue;
        // Latched by the handler below, because a loading state that came and went would leave no
        // trace in the final state.
        bool loadingShown = false;
        QObject::connect(bloc, &StateHolder::stateChanged, page, [&] {
            loadingShown = loadingShown || bloc->state().status == WarehouseDetailStatus::loading;
        });
        const QString detailPath = QStringLiteral("warehouses/") + id;
        const int before = gets(path(detailPath));

        coverAndChange([&] {
            StockInRequest in;
            // Four units at 3.0 bring in goods worth 12. The wait further down asks only that the
            // total differs from the earlier one, not by how much.
            in.productId = rows.first().productId;
            in.warehouseId = id;
            in.quantity = 4;
            in.unitCost = 3.0;
            testing::await(sl().get<InventoryRepository>()->stockIn(in));
        });

        ASSERT_TRUE(testing::waitUntil([&] { return bloc->state().warehouse->totalInventoryValue != valueBefore; }));
        settle();
        EXPECT_FALSE(loadingShown);
        EXPECT_EQ(gets(path(detailPath)) - before, 1);
    }

    // Takes one unit out of a row in a list narrowed to a single product. The narrowing has to
    // survive the reread, and the list must not be fetched without it.
    void stockListKeepsItsSearchAfterAStockOut()
    {
        auto *page = pageOf<InventoryDashboardPage>(pushRoute(QStringLiteral("/stock")));
        ASSERT_NE(page, nullptr);
        InventoryCubit *cubit = page->inventoryCubit();
        ASSERT_TRUE(testing::waitUntil([&] { return cubit->state().status == InventoryLoadStatus::success; }));
        settle();
        const auto rows = cubit->state().items();
        // More than two in stock, so that the row still holds some after one is taken: a quantity
        // of 3 becomes 2.
        const auto stocked = std::find_if(rows.cbegin(), rows.cend(), [](const InventoryItem &r) { return r.quantity > 2; });
        ASSERT_NE(stocked, rows.cend());
        const InventoryItem item = *stocked;
        // What a product search ("Cotton") leaves: the rows of the products it found.
        testing::await(cubit->loadInventoryByProductIds({item.productId}));
        settle();
        const auto placeKept = keepsPlace(page);
        const auto byProduct = [&](const testing::FakeRequest &r) {
            return r.path == QLatin1String("inventory") && r.queryValue(QStringLiteral("product_ids")) == item.productId;
        };
        const int before = gets(byProduct);
        // Counts inventory reads that carry no product filter. This number must not move at all,
        // which catches a page that drops its filter and reloads the full list even if it narrows
        // it again afterwards.
        const int unfiltered = gets([](const testing::FakeRequest &r) {
            return r.path == QLatin1String("inventory") && !r.query.hasQueryItem(QStringLiteral("product_ids"));
        });

        coverAndChange([&] {
            StockOutRequest out;
            out.productId = item.productId;
            out.warehouseId = item.warehouseId;
            out.quantity = 1;
            out.reason = QStringLiteral("damaged");
            testing::await(sl().get<InventoryRepository>()->stockOut(out));
        });

        ASSERT_TRUE(testing::waitUntil([&] {
            const auto now = cubit->state().items();
            // Both the row and its quantity have to match: a row that held 5 must come back with
            // the same id and 4. The order of the rows does not matter.
            return std::any_of(now.cbegin(), now.cend(),
                               [&](const InventoryItem &r) { return r.id == item.id && r.quantity == item.quantity - 1; });
        }));
        settle();
        EXPECT_EQ(cubit->state().productIds(), std::optional<QStringList>(QStringList{item.productId}));
        EXPECT_EQ(gets(byProduct) - before, 1);
        EXPECT_EQ(gets([](const testing::FakeRequest &r) {
                      return r.path == QLatin1String("inventory") && !r.query.hasQueryItem(QStringLiteral("product_ids"));
                  }),
                  unfiltered);
        placeKept();
    }

    // Stacks three pages: the product list, the detail above it, and the cover. One rename has to
    // reach both open pages, although the list stays covered by the detail even after the cover is
    // gone.
    void productEditShowsOnDetailAndList()
    {
        auto *list = pageOf<ProductListPage>(pushRoute(QStringLiteral("/products")));
        ASSERT_NE(list, nullptr);
        ProductListBloc &listBloc = list->bloc();
        ASSERT_TRUE(testing::waitUntil([&] { return listBloc.state().status == ProductListStatus::success; }));
        settle();
        ASSERT_FALSE(listBloc.state().list.rows.isEmpty());
        const Product shown = listBloc.state().list.rows.first();
        const auto placeKept = keepsPlace(list);
        auto *detail = static_cast<ProductDetailPage *>(push(
            new ProductDetailPage(shown.id, QString(), productDetailDeps([this] { return root.permissionCubit.get(); }),
                                  navigator.get()),
            QStringLiteral("/products/detail")));
        ProductDetailBloc &detailBloc = detail->bloc();
        ASSERT_TRUE(testing::waitUntil([&] { return detailBloc.state().status == ProductDetailStatus::loaded; }));
        settle();
        const QString renamed = shown.name + QStringLiteral(" ថ្មី");
        // The two pages are counted apart because they are held to different numbers: no further
        // read for the detail and exactly one for the list.
        const int detailReads = gets(path(QStringLiteral("products/") + shown.id));
        const int listReads = gets(path(QStringLiteral("products")));

        coverAndChange([&] {
            // Only the name is set, so the rename is the one change this save asks for.
            ProductWizardPayload payload;
            payload.name = renamed;
            testing::await(sl().get<ProductRepository>()->updateProduct(shown.id, payload));
        });

        ASSERT_TRUE(testing::waitUntil([&] { return detailBloc.state().product && detailBloc.state().product->name == renamed; }));
        ASSERT_TRUE(testing::waitUntil([&] {
            const auto &rows = listBloc.state().list.rows;
            return std::any_of(rows.cbegin(), rows.cend(), [&](const Product &p) { return p.id == shown.id && p.name == renamed; });
        }));
        settle();
        EXPECT_EQ(gets(path(QStringLiteral("products/") + shown.id)), detailReads) << "the detail had the answer already";
        EXPECT_EQ(gets(path(QStringLiteral("products"))) - listReads, 1);
        // The detail is closed first, so that the list is the page on show when its place is
        // checked.
        navigator->pop();
        placeKept();
    }

    // Confirms a draft while the order list is covered and the overview lies below that. The order
    // must leave the drafts tab and appear as approved in the first tab, while the overview waits
    // until it is shown before it reads.
    void orderStatusShowsInEveryTabAndTheOverview()
    {
        auto *overview = pageOf<StoreOverviewPage>(pushRoute(QStringLiteral("/")));
        ASSERT_NE(overview, nullptr);
        settle();
        auto *orders = pageOf<OrderListPage>(pushRoute(QStringLiteral("/orders")));
        ASSERT_NE(orders, nullptr);
        auto *tabs = orders->findChild<QTabBar *>();
        ASSERT_NE(tabs, nullptr);
        tabs->setCurrentIndex(1); // the drafts
        OrderListCubit *all = orders->tabHolder(0);
        OrderListCubit *drafts = orders->tabHolder(1);
        // Both tabs must have loaded before the counts are taken. A tab still on its first load
        // would add a read that has nothing to do with the change.
        ASSERT_TRUE(testing::waitUntil([&] { return all->state().list.phase == PagedPhase::loaded && drafts->state().list.phase == PagedPhase::loaded; }));
        settle();
        ASSERT_FALSE(drafts->state().list.rows.isEmpty());
        const QString id = drafts->state().list.rows.first().id;
        const auto placeKept = keepsPlace(orders);
        const auto listReads = [&] { return gets(path(QStringLiteral("sale-orders"))); };
        const int before = listReads();
        const int recentBefore = gets(path(QStringLiteral("stores/orders/recent")));

        coverAndChange([&] { testing::await(sl().get<OrderRepository>()->confirmOrder(id)); });

        // Looks a tab's row up afresh on each call and returns a copy, so nothing points into a
        // list that the reread replaces.
        const auto rowOf = [&](OrderListCubit *tab) -> std::optional<SaleOrderEntity> {
            for (const SaleOrderEntity &row : tab->state().list.rows)
                if (row.id == id)
                    return row;
            return std::nullopt;
        };
        // The three conditions have to hold together, as the tabs reread separately and one can be
        // ahead of the other.
        ASSERT_TRUE(testing::waitUntil([&] { return !rowOf(drafts) && rowOf(all) && rowOf(all)->status == SaleOrderStatus::approved; }));
        settle();
        EXPECT_EQ(listReads() - before, 2) << "one quiet reread for each tab loaded";
        placeKept();
        // The overview, covered all along, reads nothing until it is shown again.
        EXPECT_EQ(gets(path(QStringLiteral("stores/orders/recent"))), recentBefore);
        // Closing the order list uncovers the overview, and only then is its single read of the
        // recent orders due.
        navigator->pop();
        settle();
        EXPECT_EQ(gets(path(QStringLiteral("stores/orders/recent"))) - recentBefore, 1);
    }

    // Leaves the overview long enough for its view to be destroyed, changes an order meanwhile,
    // and comes back. It does not use coverAndChange(), because the view has to be gone before the
    // change is made.
    void overviewKeepsPeriodAndChannelAndReadsOnlyWhatChanged()
    {
        auto *overview = pageOf<StoreOverviewPage>(pushRoute(QStringLiteral("/")));
        ASSERT_NE(overview, nullptr);
        settle();
        auto *view = qobject_cast<StoreOverviewView *>(overview->boundary()->content());
        ASSERT_NE(view, nullptr);
        view->changePeriod(QStringLiteral("7d"));
        view->changeQueryType(SalesQueryType::online);
        settle();
        // This prefix also takes in the "stores/orders" paths counted next. Equal growth of both
        // counts therefore means that no other section read: two order reads give 2 and 2, while
        // one sales read more would give 3 and 2.
        const int analyticsBefore = gets([](const testing::FakeRequest &r) { return r.path.startsWith(QLatin1String("stores/")); });
        const int ordersBefore = gets([](const testing::FakeRequest &r) { return r.path.startsWith(QLatin1String("stores/orders")); });

        // "View all" for longer than the page keeps its view: the view is let go meanwhile.
        push(new QWidget, QStringLiteral("/orders"));
        // Restarts the page's own release timer at one millisecond, so the test need not sit
        // through the real delay.
        overview->releaseTimer()->start(1);
        ASSERT_TRUE(testing::waitUntil([&] { return overview->boundary()->content() == nullptr; }));
        const QList<SaleOrderModel> list = testing::await(sl().get<OrderRepository>()->getOrders(OrderListQuery{}));
        ASSERT_FALSE(list.isEmpty());
        testing::await(sl().get<OrderRepository>()->markPrinted({list.first().toEntity().id}));
        navigator->pop();
        settle();

        // Fetched again because the earlier pointer belongs to the view that was released. The
        // period and channel checked next must therefore have been kept outside that view.
        view = qobject_cast<StoreOverviewView *>(overview->boundary()->content());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->period(), QStringLiteral("7d"));
        EXPECT_EQ(view->queryType(), SalesQueryType::online);
        const int analyticsAfter = gets([](const testing::FakeRequest &r) { return r.path.startsWith(QLatin1String("stores/")); });
        const int ordersAfter = gets([](const testing::FakeRequest &r) { return r.path.startsWith(QLatin1String("stores/orders")); });
        EXPECT_EQ(analyticsAfter - analyticsBefore, ordersAfter - ordersBefore) << "only the orders section read again";
        EXPECT_GE(ordersAfter - ordersBefore, 1) << "the order changed meanwhile shows";
    }
    // Renames a role that the list was searched for by its old name, and expects the search, the
    // place and a single reread.
    void roleRenamedShowsInTheSearchedRolesList()
    {
        auto *page = pageOf<RolesPage>(pushRoute(QStringLiteral("/roles")));
        ASSERT_NE(page, nullptr);
        RolesCubit *cubit = page->cubit();
        ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<RolesLoaded>(cubit->state()); }));
        settle();
        ASSERT_FALSE(std::get<RolesLoaded>(cubit->state()).roles().isEmpty());
        const Role role = std::get<RolesLoaded>(cubit->state()).roles().first();
        testing::await(cubit->search(role.name, true));
        settle();
        // A search that failed would leave another state here; this stops the pair before it
        // measures a list that is not there.
        ASSERT_TRUE(std::holds_alternative<RolesLoaded>(cubit->state()));
        const auto placeKept = keepsPlace(page);
        // The new name begins with the old one, so the renamed role still contains the text
        // searched for and can stay in the results. A wholly different name could drop out of them
        // and the wait would never end.
        const QString renamed = role.name + QStringLiteral(" ២");
        const int before = gets(path(QStringLiteral("roles")));

        coverAndChange([&] {
            RoleUpdateInput input;
            input.name = renamed;
            testing::await(sl().get<RolesRepository>()->updateRole(role.id, input));
        });

        ASSERT_TRUE(testing::waitUntil([&] {
            const auto *loaded = std::get_if<RolesLoaded>(&cubit->state());
            return loaded && std::any_of(loaded->roles().cbegin(), loaded->roles().cend(),
                                         [&](const Role &r) { return r.id == role.id && r.name == renamed; });
        }));
        settle();
        EXPECT_EQ(std::get<RolesLoaded>(cubit->state()).search(), std::optional<QString>(role.name));
        EXPECT_EQ(gets(path(QStringLiteral("roles"))) - before, 1);
        placeKept();
    }
    // Pauses an active coupon and waits for it to show as inactive. The cubit is held through a
    // shared pointer for the length of the pair.
    void couponPausedShowsInThePromotionsList()
    {
        auto *page = pageOf<PromotionsPage>(pushRoute(QStringLiteral("/promotions")));
        ASSERT_NE(page, nullptr);
        std::shared_ptr<CouponCubit> cubit = page->couponCubit();
        ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<coupon_state::Loaded>(cubit->state()); }));
        settle();
        const auto &coupons = std::get<coupon_state::Loaded>(cubit->state()).coupons();
        const auto active = std::find_if(coupons.cbegin(), coupons.cend(),
                                         [](const Coupon &c) { return c.status == CouponStatus::active; });
        ASSERT_NE(active, coupons.cend());
        // Only the id is kept, and as a copy: the list behind the iterator belongs to a state that
        // the reread replaces.
        const QString id = active->id;
        const int before = gets(path(QStringLiteral("coupons")));

        coverAndChange([&] { testing::await(sl().get<PromotionRepository>()->pauseCoupon(id)); });

        ASSERT_TRUE(testing::waitUntil([&] {
            const auto *loaded = std::get_if<coupon_state::Loaded>(&cubit->state());
            return loaded && std::any_of(loaded->coupons().cbegin(), loaded->coupons().cend(), [&](const Coupon &c) {
                       return c.id == id && c.status == CouponStatus::inactive;
                   });
        }));
        settle();
        EXPECT_EQ(gets(path(QStringLiteral("coupons"))) - before, 1);
    }
    // Renames a unit while the list is filtered by its old name. The check runs on the filtered
    // units, so the row must carry the new name and still pass the filter, which it can because
    // the new name only adds to the old.
    void unitRenamedShowsInTheSearchedUnitList()
    {
        auto *page = pageOf<UnitManagementPage>(pushRoute(QStringLiteral("/units")));
        ASSERT_NE(page, nullptr);
        UnitManagementCubit *cubit = page->cubit();
        ASSERT_TRUE(testing::waitUntil([&] { return cubit->state().list.phase == PagedPhase::loaded; }));
        settle();
        const auto &units = cubit->state().units();
        const auto own = std::find_if(units.cbegin(), units.cend(), [](const Unit &u) { return !u.isGlobal; });
        ASSERT_NE(own, units.cend());
        const Unit unit = *own;
        cubit->search(unit.name);
        const QString renamed = unit.name + QStringLiteral(" ២");
        // Counted straight after the search, without settling. The single read expected at the end
        // thus leaves no room for one sent by the search itself.
        const int before = gets(path(QStringLiteral("units")));

        coverAndChange([&] {
            json::OrderedObject body;
            body.insert(QStringLiteral("name"), renamed);
            testing::await(sl().get<UomRepository>()->updateUnit(unit.id, body));
        });

        ASSERT_TRUE(testing::waitUntil([&] {
            const auto shown = cubit->state().filteredUnits();
            return std::any_of(shown.cbegin(), shown.cend(), [&](const Unit &u) { return u.id == unit.id && u.name == renamed; });
        }));
        settle();
        EXPECT_EQ(cubit->state().searchQuery, unit.name);
        EXPECT_EQ(gets(path(QStringLiteral("units"))) - before, 1);
    }
};

// Joins a label for failure messages to the fixture method that plays the pair, so the test can
// run them from a table.
struct Pair {
    const char *name;
    void (ChangeNoticePairs::*run)();
};

TEST_F(ChangeNoticePairs, EachOpenPageFollowsAChangeMadeElsewhere)
{
    const Pair pairs[] = {
        {"staff suspended on its detail, staff list", &ChangeNoticePairs::staffSuspendedShowsInTheSearchedList},
        {"stock in from the warehouse detail, the warehouse detail", &ChangeNoticePairs::warehouseDetailFollowsItsOwnStockIn},
        {"stock out from a search, the stock list", &ChangeNoticePairs::stockListKeepsItsSearchAfterAStockOut},
        {"the edit wizard's save, product detail and list", &ChangeNoticePairs::productEditShowsOnDetailAndList},
        {"an order confirmed, its tabs and the overview", &ChangeNoticePairs::orderStatusShowsInEveryTabAndTheOverview},
        {"the overview left and come back to", &ChangeNoticePairs::overviewKeepsPeriodAndChannelAndReadsOnlyWhatChanged},
        {"a role renamed on its detail, the searched roles list", &ChangeNoticePairs::roleRenamedShowsInTheSearchedRolesList},
        {"a coupon paused from its detail, the promotions list", &ChangeNoticePairs::couponPausedShowsInThePromotionsList},
        {"a unit renamed on its form, the searched unit list", &ChangeNoticePairs::unitRenamedShowsInTheSearchedUnitList},
    };
    for (const Pair &pair : pairs) {
        // Names the pair in any failure raised inside it. A fatal assertion leaves only that
        // pair's method, so the clean-up below and the remaining pairs still run.
        SCOPED_TRACE(pair.name);
        (this->*pair.run)();
        // Closes what the pair left open, including pages an early return never popped, and then
        // lets their last requests finish. An open page would go on answering changes, and its
        // reads would be counted against the next pair.
        while (navigator->canPop())
            navigator->pop();
        settle();
    }
}

} // namespace
} // namespace zv
