/*
 * Runs the coupon and flash sale cubits, with the repository beneath them, against the demo routes
 * that answer in place of the service. A test loads a list, writes through the cubit or directly
 * through the repository, then judges the outcome by the cubit's state and its reloaded list. The
 * tests lean on the seeded data, such as more than one page of coupons and sales in each status
 * group. Steps inside a test build on earlier ones, so their order matters: a second create is
 * refused because the first one took the code or the period.
 */
#include "core/utils/ordered_json.h"
#include "feature/promotion/presentation/bloc/coupon/coupon_cubit.h"
#include "feature/promotion/presentation/bloc/flash_sale/flash_sale_cubit.h"
#include "feature/promotion/presentation/widgets/promotion_format.h"
#include "../../../promotion_fakes.h"
#include "stand_in_routes.h"
#include "support/wait.h"

#include <algorithm>

namespace zv {
namespace {

// The demo's coupons and flash sales must pass the strict readers and page like the service.
class PromotionStandIn : public testing::PromotionServiceFixture {
protected:
    void SetUp() override
    {
        // The routes go in before the base set-up, so whatever that does with the service already
        // meets them.
        standin::installRoutes(service);
        PromotionServiceFixture::SetUp();
    }
};

TEST_F(PromotionStandIn, CouponsPageAndAnswerTheirWrites)
{
    CouponCubit coupons(repo);
    ASSERT_TRUE(testing::await(coupons.loadCoupons()));
    // A full page holds 20 coupons, and a full page leaves hasMore true. Loading more adds to the
    // list, so the count has to pass 20 afterwards.
    ASSERT_EQ(coupons.coupons().size(), 20) << toString(coupons.state()).toStdString();
    EXPECT_TRUE(coupons.hasMore());
    ASSERT_TRUE(testing::await(coupons.loadMoreCoupons()));
    const int seeded = int(coupons.coupons().size());
    EXPECT_GT(seeded, 20);
    const auto groups = CouponCubit::getCouponsByStatus(coupons.coupons());
    // Groups are pairs of a label and a list. The demo has to fill the first two, so that neither
    // opens empty.
    EXPECT_FALSE(groups[0].second.isEmpty());
    EXPECT_FALSE(groups[1].second.isEmpty());

    Coupon fresh;
    fresh.name = QStringLiteral("បុណ្យចូលឆ្នាំ · Demo");
    fresh.code = QStringLiteral("DEMO1");
    fresh.discountType = QStringLiteral("percent");
    fresh.amount = 10;
    // The await ends after the write and the reload that follows it, so success shows as Loaded
    // and the new coupon stands first in the list.
    testing::await(coupons.createCoupon(fresh));
    ASSERT_TRUE(std::holds_alternative<coupon_state::Loaded>(coupons.state())) << toString(coupons.state()).toStdString();
    ASSERT_EQ(coupons.coupons().first().code, u"DEMO1");
    const QString id = coupons.coupons().first().id;

    testing::await(coupons.pauseCoupon(id));
    EXPECT_EQ(coupons.coupons().first().status, CouponStatus::inactive);
    // The same object is sent again with its code DEMO1, which the paused coupon still holds.
    // Pausing does not free a code.
    testing::await(coupons.createCoupon(fresh));
    EXPECT_TRUE(std::holds_alternative<coupon_state::Error>(coupons.state())) << "a code is used once";

    json::OrderedObject bulk;
    bulk.insert(QStringLiteral("name"), QStringLiteral("Bulk"));
    bulk.insert(QStringLiteral("code_prefix"), QStringLiteral("ZV"));
    bulk.insert(QStringLiteral("count"), 3);
    bulk.insert(QStringLiteral("discount_type"), QStringLiteral("fixed"));
    bulk.insertDecimal(QStringLiteral("amount"), 1);
    const QStringList codes = testing::await(repo->bulkGenerateCoupons(bulk));
    // The count is checked first because all_of is true for an empty list. A valid code has eight
    // characters: the two of the prefix ZV and six more.
    EXPECT_EQ(codes.size(), 3);
    EXPECT_TRUE(std::all_of(codes.begin(), codes.end(), [](const QString &c) { return c.startsWith(u"ZV") && c.size() == 8; }));

    // The list follows the bulk codes made meanwhile: the coupon asked about is taken once.
    const QString last = coupons.coupons().last().id;
    const CouponAnalytics analytics = testing::await(repo->getCouponAnalytics(last));
    EXPECT_EQ(analytics.couponId, last);
    EXPECT_EQ(analytics.usageOverTime.size(), 14);
    EXPECT_EQ(analytics.customerSegments.size(), 3);
}

TEST_F(PromotionStandIn, FlashSalesEmbedTheirProductAndFollowTheirWrites)
{
    FlashSaleCubit sales(repo);
    ASSERT_TRUE(testing::await(sales.loadFlashSales()));
    ASSERT_FALSE(sales.sales().isEmpty()) << toString(sales.state()).toStdString();
    // A few embed only part of their product, or only its id: those read with no name.
    qsizetype unnamed = 0;
    for (const FlashSale &sale : sales.sales()) {
        EXPECT_FALSE(sale.productId.isEmpty()) << sale.toString().toStdString();
        EXPECT_LT(sale.salePrice, sale.originalPrice);
        unnamed += sale.productName.isEmpty() ? 1 : 0;
    }
    // The demo must show the incomplete case without letting it dominate. The division drops the
    // remainder, so ten sales allow three unnamed ones, and fewer than three sales could not
    // satisfy both bounds.
    EXPECT_GE(unnamed, 1);
    EXPECT_LE(unnamed, sales.sales().size() / 3);
    for (const auto &group : FlashSaleCubit::getSalesByStatus(sales.sales()))
        EXPECT_FALSE(group.second.isEmpty()) << group.first.toStdString();

    // The period runs from the start of 2026 to 2099, so the sale is already running when it is
    // created and comes back as active. The body carries just the product's id; the name in the
    // answer has to be looked up by the route.
    json::OrderedObject body;
    body.insert(QStringLiteral("product_id"), QStringLiteral("p-tissue"));
    body.insertDecimal(QStringLiteral("sale_price"), 1.0);
    body.insertDecimal(QStringLiteral("discount_percentage"), 33);
    body.insert(QStringLiteral("start_at"), QStringLiteral("2026-01-01T00:00:00.000Z"));
    body.insert(QStringLiteral("end_at"), QStringLiteral("2099-01-01T00:00:00.000Z"));
    body.insert(QStringLiteral("quantity_limit"), 10);
    const FlashSale created = testing::await(repo->createFlashSale(body));
    EXPECT_EQ(created.status, FlashSaleStatus::active);
    EXPECT_EQ(created.productName, u"Tissue Box · ក្រដាសជូតមាត់");

    const FlashSale boosted = testing::await(repo->boostFlashSale(created.id, 3, 100));
    EXPECT_EQ(boosted.boostPriority, 100);
    ASSERT_TRUE(boosted.boostedUntil.has_value());

    // The sale was created through the repository, so the cubit's list does not hold it yet. The
    // reload after the stop brings it in at the front, now cancelled.
    testing::await(sales.stopFlashSale(created.id));
    ASSERT_TRUE(std::holds_alternative<flash_sale_state::Loaded>(sales.state()));
    EXPECT_EQ(sales.sales().first().id, created.id);
    EXPECT_EQ(sales.sales().first().status, FlashSaleStatus::cancelled);
    // Nothing was sold, so the whole limit of 10 remains even though the sale was stopped.
    EXPECT_EQ(testing::await(repo->getFlashSaleAnalytics(created.id)).remainingQty, 10);
}

TEST_F(PromotionStandIn, FlashSaleWritesRefuseAnEndBeforeTheStartAndDeletingAStartedSale)
{
    FlashSaleCubit sales(repo);
    ASSERT_TRUE(testing::await(sales.loadFlashSales()));
    // The groups come in the order scheduled, active, ended. Both sales are copied out because the
    // writes below reload the list they were read from. first() needs a group that is not empty,
    // which the demo data provides.
    const auto groups = FlashSaleCubit::getSalesByStatus(sales.sales());
    const FlashSale scheduled = groups[0].second.first();
    const FlashSale active = groups[1].second.first();

    // The end lies one minute before the start: 23:59 on 1 January against midnight of 2 January.
    json::OrderedObject backwards;
    backwards.insert(QStringLiteral("start_at"), QStringLiteral("2099-01-02T00:00:00.000Z"));
    backwards.insert(QStringLiteral("end_at"), QStringLiteral("2099-01-01T23:59:00.000Z"));
    testing::await(sales.updateFlashSale(scheduled.id, backwards));
    EXPECT_TRUE(std::holds_alternative<flash_sale_state::Error>(sales.state())) << toString(sales.state()).toStdString();
    // Takes over the reversed dates and adds the product and the price, so that creating is held
    // to the same rule as updating.
    json::OrderedObject create = backwards;
    create.insert(QStringLiteral("product_id"), QStringLiteral("p-num-pang"));
    create.insertDecimal(QStringLiteral("sale_price"), 1.5);
    testing::await(sales.createFlashSale(create));
    EXPECT_TRUE(std::holds_alternative<flash_sale_state::Error>(sales.state()));

    testing::await(sales.deleteFlashSale(active.id));
    EXPECT_TRUE(std::holds_alternative<flash_sale_state::Error>(sales.state())) << "a started sale is stopped, not deleted";
    testing::await(sales.deleteFlashSale(scheduled.id));
    ASSERT_TRUE(std::holds_alternative<flash_sale_state::Loaded>(sales.state())) << toString(sales.state()).toStdString();
    EXPECT_TRUE(std::none_of(sales.sales().begin(), sales.sales().end(), [&](const FlashSale &s) { return s.id == scheduled.id; }));

    // A product runs one flash sale at a time: the demo keeps to it, and a second sale over any
    // part of a running one's period is refused, created or moved there.
    const auto live = [](const FlashSale &s) { return s.status == FlashSaleStatus::active || s.status == FlashSaleStatus::scheduled; };
    // Comparing ids visits a pair once and skips a sale against itself. Periods overlap when each
    // starts before the other ends, so one ending at 12:00 and another starting at 12:00 do not
    // collide, because 12:00 is not before 12:00.
    for (const FlashSale &a : sales.sales())
        for (const FlashSale &b : sales.sales())
            if (a.id < b.id && live(a) && live(b) && a.productId == b.productId)
                EXPECT_FALSE(a.startAt < b.endAt && b.startAt < a.endAt) << a.id.toStdString() << " " << b.id.toStdString();
    // Starts 60 seconds before the running sale ends, so the two share one minute, which is enough
    // for a refusal. The times are turned to UTC before they are written as text.
    json::OrderedObject twin;
    twin.insert(QStringLiteral("product_id"), active.productId);
    twin.insertDecimal(QStringLiteral("sale_price"), active.salePrice);
    twin.insert(QStringLiteral("start_at"), active.endAt.addSecs(-60).toUTC().toString(Qt::ISODateWithMs));
    twin.insert(QStringLiteral("end_at"), active.endAt.addDays(1).toUTC().toString(Qt::ISODateWithMs));
    testing::await(sales.createFlashSale(twin));
    EXPECT_TRUE(std::holds_alternative<flash_sale_state::Error>(sales.state())) << toString(sales.state()).toStdString();
    // Writing the key again replaces the earlier start. The new sale now begins at the very
    // instant the other ends, which is allowed.
    twin.insert(QStringLiteral("start_at"), active.endAt.toUTC().toString(Qt::ISODateWithMs));
    testing::await(sales.createFlashSale(twin));
    ASSERT_TRUE(std::holds_alternative<flash_sale_state::Loaded>(sales.state())) << "one that starts when it ends";
    const FlashSale after = sales.sales().first();
    // Sends just a new start. The end stays a day after the running sale's end, so the moved
    // period covers that sale completely and must be refused.
    json::OrderedObject moved;
    moved.insert(QStringLiteral("start_at"), active.startAt.toUTC().toString(Qt::ISODateWithMs));
    testing::await(sales.updateFlashSale(after.id, moved));
    EXPECT_TRUE(std::holds_alternative<flash_sale_state::Error>(sales.state()));

    // A boost ends with its sale at the latest.
    const FlashSale boosted = testing::await(repo->boostFlashSale(active.id, 30, 5));
    ASSERT_TRUE(boosted.boostedUntil.has_value());
    EXPECT_LE(*boosted.boostedUntil, active.endAt);

    const FlashSaleAnalytics figures = testing::await(repo->getFlashSaleAnalytics(active.id));
    // The tolerance is half a cent, which absorbs rounding of the product to two decimals.
    EXPECT_NEAR(figures.revenueEstimate, double(active.quantitySold) * active.salePrice, 0.005);
    // What remains stops at zero: with a limit of 10 and 12 sold it would be 0, not -2.
    EXPECT_EQ(figures.remainingQty, std::max<qint64>(0, active.quantityLimit - active.quantitySold));
}

} // namespace
} // namespace zv
