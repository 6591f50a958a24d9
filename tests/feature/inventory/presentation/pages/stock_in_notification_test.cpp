/*
 * Follows a tapped stock notification from its JSON payload to the page it opens. The notification
 * service passes the tap to the navigator, whose route factory comes from the router, and the
 * route builder receives the arguments together with the permission cubit. The state of that cubit
 * is what differs between the two tests: with nothing loaded the user gets a toast and stays on
 * the base route, and with the stock-in permission loaded the page opens with its product fixed.
 */
#include "../stock_form_fixture_test.h"

#include "core/di/service_locator.h"
#include "core/routing/app_router.h"
#include "core/routing/navigator.h"
#include "core/services/notification_service.h"
#include "core/services/translator.h"
#include "feature/inventory/presentation/pages/stock_in_page.h"
#include "feature/inventory/presentation/pages/stock_routes.h"
#include "feature/inventory/presentation/widgets/product_picker_widget.h"
#include "shared/bloc/permission_cubit.h"

#include <QJsonDocument>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zv {
namespace {

using testing::FakeResponse;
using testing::stockProductJson;

// A tapped stock notification, from the service that routes it to the page on the window's
// navigator, over the application's routes.
class StockInNotificationTest : public testing::StockFormFixture {
protected:
    void SetUp() override
    {
        StockFormFixture::SetUp();
        service.on(QStringLiteral("GET"), QStringLiteral("products/detail"),
                   FakeResponse::ok(stockProductJson(QStringLiteral("p1"), QStringLiteral("Iced Coffee"))));
        service.on(QStringLiteral("GET"), QStringLiteral("warehouses"), FakeResponse::ok(QJsonArray{}));
        // The route builder is handed only arguments and permissions, so the repositories are put
        // in the service locator, the same objects the fixture holds.
        sl().registerSingleton<InventoryRepository>(inventory);
        sl().registerSingleton<ProductRepository>(products);
        sl().registerSingleton<WarehouseRepository>(warehouses);
        // As the start-up registers it, without the seller shell this program does not link.
        router.registerPage(AppPage::stockIn,
                            [this](const QVariant &arguments) { return buildStockInRoutePage(arguments, &permissions); });
        auto *stack = new QStackedWidget(host.get());
        auto *column = new QVBoxLayout(host.get());
        column->addWidget(stack);
        navigator = std::make_unique<Navigator>(stack, router.routeFactory(), QStringLiteral("/"));
        // This is the base route: a depth of 1 in the tests means that nothing lies above it.
        navigator->push(QStringLiteral("/"));
        notifications = std::make_unique<NotificationService>(nullptr);
        notifications->setNavigator(navigator.get());
    }
    // Goes in reverse of SetUp. The notification service holds a plain pointer to the navigator
    // and so goes first; the repositories leave the locator before the fixture is torn down, so
    // the next test can register its own.
    void TearDown() override
    {
        notifications.reset();
        navigator.reset();
        sl().unregister<InventoryRepository>();
        sl().unregister<ProductRepository>();
        sl().unregister<WarehouseRepository>();
        StockFormFixture::TearDown();
    }
    void tap() const
    {
        notifications->handleNotificationTap(
            QJsonDocument::fromJson(QByteArray(R"({"screen": "stock_in", "product_id": "p1"})")).object());
    }

    AppRouter router;
    PermissionCubit permissions{nullptr, nullptr};
    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<NotificationService> notifications;
};

TEST_F(StockInNotificationTest, WithoutTheStockInPairNoPageStaysAndNothingIsSent)
{
    tap();
    ASSERT_TRUE(testing::waitUntil([&] { return navigator->depth() == 1; }));
    EXPECT_TRUE(toastShown(t("stock_forms.stock_in_not_permitted")));
    // Waiting a little and checking the depth again catches a page that would be pushed late. The
    // empty request list covers reads too, so not even the product was fetched.
    testing::spinFor(50);
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(StockInNotificationTest, WithTheStockInPairThePageOpensWithTheProductLocked)
{
    // The "p1" here is the permission's own first field and only happens to equal the product id,
    // which comes from the payload in tap().
    const PermissionEntity stockIn{QStringLiteral("p1"), QStringLiteral("inventory.stock-in"), QStringLiteral("inventory"),
                                   QStringLiteral("inventory"), QStringLiteral("stock-in"), {}};
    // Has to be emitted before tap(): the page is read from the navigator straight after the tap,
    // without waiting.
    permissions.emit(PermissionLoaded{RolePermissionCatalogEntity{
        {RoleWithPermissionsEntity{QStringLiteral("r1"), QStringLiteral("Stock"), QStringLiteral("stock"), {}, {stockIn}}}}});
    tap();
    auto *page = qobject_cast<StockInPage *>(navigator->currentPage());
    ASSERT_NE(page, nullptr);
    auto *picker = page->findChild<ProductPickerWidget *>(QStringLiteral("productPicker"));
    // The payload carries only an id, so the selection appears once the detail answer is in.
    // Exactly one request with id=p1 shows that it was fetched by that id and not twice.
    ASSERT_TRUE(testing::waitUntil([&] { return picker->selectedProduct().has_value(); }));
    const auto asked = sent("GET", "products/detail");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().queryValue(QStringLiteral("id")), QStringLiteral("p1"));
    // With the product locked, asking for the search sheet must leave none behind, even when the
    // call is made directly.
    picker->openSearchSheet();
    EXPECT_EQ(picker->searchSheet(), nullptr) << "locked";
    testing::spinFor(50);
    EXPECT_EQ(navigator->currentPage(), page);
}

} // namespace
} // namespace zv
