#include "../../../order_fixture.h"
#include "../../../order_permissions.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "feature/order/presentation/bloc/order_detail/order_detail_cubit.h"
#include "feature/order/presentation/bloc/order_list/order_list_cubit.h"
#include "feature/order/presentation/pages/order_detail_page.h"
#include "feature/order/presentation/pages/order_list_page.h"
#include "core/routing/seller_routes.h"
#include "stand_in_routes.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

#include <algorithm>

namespace zv {
namespace {

// The seller's way through the stand-in's orders: a tab, a tap, the detail, a status change
// and back to the refreshed tab.
class OrderWalkTest : public testing::OrderServiceFixture {
protected:
    void SetUp() override
    {
        standin::installRoutes(service);
        OrderServiceFixture::SetUp();
        testing::grantOrderActions(permissions, {QStringLiteral("process"), QStringLiteral("manage"), QStringLiteral("cancel")});
        // The factory captures `this` and reads `repo` when a page is opened. The registry is
        // shared by the whole process, so the factory must not stay in it after the fixture is
        // gone.
        SellerRoutes::shared().registerPage(QStringLiteral("/order-detail"), [this](Navigator *, const QVariant &args) -> QWidget * {
            return new OrderDetailPage(args.toMap().value(QStringLiteral("orderId")).toString(), &permissions, repo);
        });
    }
    void TearDown() override
    {
        // Done before the base TearDown resets `repo`, which the factory would otherwise hand to a
        // page as null.
        SellerRoutes::shared().clear();
        OrderServiceFixture::TearDown();
    }
    PermissionCubit permissions{nullptr, nullptr};
};

TEST_F(OrderWalkTest, AnApprovedOrderIsPostedFromItsDetailAndTheTabShowsIt)
{
    QStackedWidget host;
    host.resize(1366, 768);
    host.show();
    Navigator navigator(&host, [](const RouteSettings &) { return new QWidget; }, QStringLiteral("/"));
    auto root = navigator.push(QStringLiteral("/"));
    auto *list = new OrderListPage(&navigator, repo);
    auto listed = navigator.pushPage(list, RouteSettings{QStringLiteral("/orders"), {}});
    // Index 2 is the approved tab, and tabHolder(2) is the holder that belongs to it.
    list->findChild<QTabBar *>(QStringLiteral("orderTabBar"))->setCurrentIndex(2);
    OrderListCubit *approved = list->tabHolder(2);
    ASSERT_TRUE(testing::waitUntil([&] { return approved->state().status() == OrderListStatus::success; }));
    ASSERT_FALSE(approved->state().orders().isEmpty());
    const QString id = approved->state().orders().first().id;
    QWidget *row = nullptr;
    // findChildren also returns rows of tabs that are not showing, so visibility is checked along
    // with the id.
    for (QWidget *w : list->findChildren<QWidget *>(QStringLiteral("orderRow")))
        if (w->isVisible() && w->property("orderId") == id)
            row = w;
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() - 8));

    OrderDetailPage *detail = nullptr;
    // The cast gives null while the list is still the current page; the assignment inside the
    // condition leaves `detail` set once the detail page is on top.
    ASSERT_TRUE(testing::waitUntil([&] { return (detail = qobject_cast<OrderDetailPage *>(navigator.currentPage())) != nullptr; }));
    ASSERT_TRUE(testing::waitUntil([&] { return detail->holder()->state().phase == OrderDetailPhase::loaded; }));
    EXPECT_EQ(detail->holder()->state().order.id, id);
    auto *post = detail->findChild<QPushButton *>(QStringLiteral("orderActionMarkPosted"));
    ASSERT_NE(post, nullptr);
    post->click();
    // Waits for both: the new status shows that the refetched order arrived, the cleared flag that
    // the action has ended.
    ASSERT_TRUE(testing::waitUntil([&] {
        return detail->holder()->state().order.status == SaleOrderStatus::posted && !detail->holder()->state().isProcessing;
    }));
    EXPECT_TRUE(testing::toastTexts(detail).contains(t("order.action.mark_posted_success")));
    int patches = 0;
    // The comparison adds 1 for a PATCH and 0 for other methods, so the GETs of the walk do not
    // count.
    for (const auto &r : service.requests())
        patches += r.method == u"PATCH";
    EXPECT_EQ(patches, 1) << "one press, one request";

    navigator.pop();
    ASSERT_TRUE(testing::waitUntil([&] { return navigator.currentPage() == list; }));
    // none_of is true for an empty list, so without the status check a tab that is still reloading
    // with no orders would pass.
    ASSERT_TRUE(testing::waitUntil([&] {
        const OrderListState &s = approved->state();
        return s.status() == OrderListStatus::success
               && std::none_of(s.orders().begin(), s.orders().end(), [&](const SaleOrderEntity &o) { return o.id == id; });
    })) << "the approved tab no longer lists it";
}

} // namespace
} // namespace zv
