#include "order_fixture.h"

#include "core/errors/app_exception.h"
#include "core/utils/khmer_normalizer.h"
#include "feature/order/data/services/order_print_all.h"
#include "stand_in_routes.h"
#include "support/wait.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

namespace zv {
namespace {

// The stand-in's seeded orders, read through the real repository.
class StandInOrdersTest : public testing::OrderServiceFixture {
protected:
    void SetUp() override
    {
        // The routes go in before the base set-up runs, so a request made during that set-up would
        // already find them.
        standin::installRoutes(service);
        OrderServiceFixture::SetUp();
    }
    QList<SaleOrderEntity> all(OrderListQuery query = {})
    {
        // This overwrites whatever limit the caller gave. 200 is well above the 60 seeded orders,
        // so one answer holds them all and no paging is needed.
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
        // A bool adds 0 or 1 here. With 45 of 60 unprinted, the other 15 must carry a print time.
        unprinted += !o.printedAt;
        EXPECT_FALSE(o.lines.has_value()) << "the list carries no lines";
        const QString name = o.customerName.value_or(QString());
        coeng += hasCoeng(name);
        // The empty check comes first because `at(0)` needs a character. Below 0x80 means ASCII,
        // while Khmer letters start at U+1780.
        latin += !name.isEmpty() && name.at(0).unicode() < 0x80;
        // An order without an address stops at the first test and adds 0 instead of being
        // dereferenced.
        village += o.shippingAddress && o.shippingAddress->displayLine().contains(QStringLiteral("ភូមិ"));
    }
    EXPECT_EQ(statuses.size(), 6);
    EXPECT_EQ(unprinted, 45);
    EXPECT_GT(coeng, 0);
    EXPECT_GT(latin, 0);
    EXPECT_GT(village, 0);
    // Newest first. The comparison is strict, so a seed where every order had the same time would
    // not pass.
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
    // The list still names this order, but reading its detail is refused as not found. The
    // collector below has to survive exactly that.
    EXPECT_THROW(testing::await(repo->getOrderDetail(QStringLiteral("so-0021"))), NotFoundException);

    // The oldest unprinted orders outside drafts and cancelled ones, one of them gone.
    const QList<SaleOrderEntity> printable = testing::await(collectUnprintedOrders(*repo));
    EXPECT_FALSE(printable.isEmpty());
    for (const SaleOrderEntity &o : printable) {
        EXPECT_NE(o.status, SaleOrderStatus::draft);
        EXPECT_NE(o.status, SaleOrderStatus::cancelled);
        EXPECT_NE(o.id, QStringLiteral("so-0021"));
        // List rows come without lines, as the first test shows, so a collected order has to be
        // more than its list row.
        EXPECT_TRUE(o.lines.has_value());
    }
    testing::await(markOrdersPrinted(*repo, printable));
    // Only the gone one is still listed as unprinted, and it is skipped.
    EXPECT_TRUE(testing::await(collectUnprintedOrders(*repo)).isEmpty());
    const SaleOrderEntity marked = testing::await(repo->getOrderDetail(printable.first().id));
    EXPECT_TRUE(marked.printedAt.has_value());

    // The counts add up to all 60 orders, so drafts and cancelled ones are counted too, and none
    // is left out or counted twice.
    const auto provinces = testing::await(repo->getShippingProvinces());
    qint64 counted = 0;
    for (const ShippingProvinceCount &p : provinces)
        counted += p.count;
    EXPECT_EQ(counted, 60);
}

// Orders move only along the allowed table; a photo sent up is served back from the stand-in.
TEST_F(StandInOrdersTest, OrdersMoveAlongTheTableAndPhotosAreServedBack)
{
    const QList<SaleOrderEntity> orders = all();
    // Gives the id of the first order in a status, or an empty string when there is none. It
    // searches the list read at the start, so the later moves do not affect which ids are picked.
    auto firstIn = [&](SaleOrderStatus status) {
        for (const SaleOrderEntity &o : orders)
            if (o.status == status && o.id != QStringLiteral("so-0021"))
                return o.id;
        return QString();
    };
    const QString draft = firstIn(SaleOrderStatus::draft);
    const QString posted = firstIn(SaleOrderStatus::posted);
    const QString completed = firstIn(SaleOrderStatus::completed);
    testing::await(repo->confirmOrder(draft));
    EXPECT_EQ(testing::await(repo->getOrderDetail(draft)).status, SaleOrderStatus::approved);
    // A completed order can neither go back nor be cancelled. The read afterwards shows that the
    // two refusals left its status alone.
    EXPECT_THROW(testing::await(repo->updateOrderStatus(completed, SaleOrderStatus::posted)), AppException);
    EXPECT_THROW(testing::await(repo->cancelOrder(completed, QStringLiteral("late"))), AppException);
    EXPECT_EQ(testing::await(repo->getOrderDetail(completed)).status, SaleOrderStatus::completed);

    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("parcel.jpg"));
    QImage(8, 8, QImage::Format_RGB32).save(photo, "JPG");
    // The upload comes first: it returns the key that the status change then attaches to the
    // order.
    const QString key = testing::await(repo->uploadShippingImage(photo));
    testing::await(repo->updateOrderStatus(posted, SaleOrderStatus::partiallyShipped, QStringList{key}));
    const SaleOrderEntity shipped = testing::await(repo->getOrderDetail(posted));
    EXPECT_EQ(shipped.status, SaleOrderStatus::partiallyShipped);
    ASSERT_EQ(shipped.shippingImages.size(), 1);
    EXPECT_TRUE(shipped.shippingImages.first().endsWith(QStringLiteral("/media/") + key)) << shipped.shippingImages.first().toStdString();
    QNetworkAccessManager network;
    // The manager is the reply's parent. Declared after it, the reply is destroyed first; the
    // other way round it would be deleted twice.
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(shipped.shippingImages.first()))));
    ASSERT_TRUE(testing::waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_FALSE(QImage::fromData(reply->readAll()).isNull());
}

} // namespace
} // namespace zv
