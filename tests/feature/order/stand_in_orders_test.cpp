#include "order_fixture.h"

#include "core/errors/app_exception.h"
#include "core/utils/khmer_normalizer.h"
#include "feature/order/presentation/widgets/order_print_all.h"
#include "stand_in_routes.h"
#include "support/wait.h"

#include <QSet>

namespace zv {
namespace {

// The stand-in's seeded orders, read through the real repository.
class StandInOrdersTest : public testing::OrderServiceFixture {
protected:
    void SetUp() override
    {
        standin::installRoutes(service);
        OrderServiceFixture::SetUp();
    }
    QList<SaleOrderEntity> all(OrderListQuery query = {})
    {
        query.limit = 200;
        QList<SaleOrderEntity> out;
        for (const SaleOrderModel &m : testing::await(repo->getOrders(query)))
            out.append(m.toEntity());
        return out;
    }
};

TEST_F(StandInOrdersTest, SeedCoversEveryStatusAndKhmerCustomers)
{
    const QList<SaleOrderEntity> orders = all();
    EXPECT_EQ(orders.size(), 60);
    QSet<int> statuses;
    int unprinted = 0, coeng = 0, latin = 0, village = 0;
    for (const SaleOrderEntity &o : orders) {
        statuses.insert(int(o.status));
        unprinted += !o.printedAt;
        EXPECT_FALSE(o.lines.has_value()) << "the list carries no lines";
        const QString name = o.customerName.value_or(QString());
        coeng += hasCoeng(name);
        latin += !name.isEmpty() && name.at(0).unicode() < 0x80;
        village += o.shippingAddress && o.shippingAddress->displayLine().contains(QStringLiteral("ភូមិ"));
    }
    EXPECT_EQ(statuses.size(), 6);
    EXPECT_EQ(unprinted, 45);
    EXPECT_GT(coeng, 0);
    EXPECT_GT(latin, 0);
    EXPECT_GT(village, 0);
    EXPECT_GT(orders.first().createdAt, orders.last().createdAt);
}

TEST_F(StandInOrdersTest, FiltersDetailsAndMarkPrinted)
{
    OrderListQuery posted;
    posted.status = QStringLiteral("posted");
    posted.shippingProvince = QStringLiteral("Phnom Penh");
    for (const SaleOrderEntity &o : all(posted)) {
        EXPECT_EQ(o.status, SaleOrderStatus::posted);
        EXPECT_EQ(o.shippingAddress->city, QStringLiteral("Phnom Penh"));
    }
    const QList<SaleOrderEntity> orders = all();
    const SaleOrderEntity detail = testing::await(repo->getOrderDetail(orders.first().id));
    ASSERT_TRUE(detail.lines.has_value());
    EXPECT_FALSE(detail.lines->isEmpty());
    EXPECT_THROW(testing::await(repo->getOrderDetail(QStringLiteral("so-0021"))), NotFoundException);

    // The oldest unprinted orders outside drafts and cancelled ones, one of them gone.
    const QList<SaleOrderEntity> printable = testing::await(collectUnprintedOrders(*repo));
    EXPECT_FALSE(printable.isEmpty());
    for (const SaleOrderEntity &o : printable) {
        EXPECT_NE(o.status, SaleOrderStatus::draft);
        EXPECT_NE(o.status, SaleOrderStatus::cancelled);
        EXPECT_NE(o.id, QStringLiteral("so-0021"));
        EXPECT_TRUE(o.lines.has_value());
    }
    testing::await(markOrdersPrinted(*repo, printable));
    // Only the gone one is still listed as unprinted, and it is skipped.
    EXPECT_TRUE(testing::await(collectUnprintedOrders(*repo)).isEmpty());
    const SaleOrderEntity marked = testing::await(repo->getOrderDetail(printable.first().id));
    EXPECT_TRUE(marked.printedAt.has_value());

    const auto provinces = testing::await(repo->getShippingProvinces());
    qint64 counted = 0;
    for (const ShippingProvinceCount &p : provinces)
        counted += p.count;
    EXPECT_EQ(counted, 60);
    testing::await(repo->updateOrderStatus(printable.first().id, SaleOrderStatus::partiallyShipped, QStringList{QStringLiteral("orders/1-a.jpg")}));
    const SaleOrderEntity shipped = testing::await(repo->getOrderDetail(printable.first().id));
    EXPECT_EQ(shipped.status, SaleOrderStatus::partiallyShipped);
    EXPECT_EQ(shipped.shippingImages, QStringList{QStringLiteral("orders/1-a.jpg")});
}

} // namespace
} // namespace zv
