/*
 * Runs the seller cubit and the real repository against the demo routes, so the demo data has to
 * satisfy the same parsing as real answers. The steps share one service and build on each other:
 * load, award, toggle, view a customer, then fail without a device id.
 */
#include "coin_fixture.h"
#include "feature/coin/presentation/cubit/seller_coin_cubit.h"
#include "stand_in_routes.h"
#include "support/wait.h"

namespace zv {
namespace {

// The demo store's coins must pass the strict readers and answer the seller's writes.
class CoinStandIn : public testing::CoinServiceFixture {
protected:
    void SetUp() override
    {
        // Installed before the base SetUp starts the service.
        standin::installRoutes(service);
        CoinServiceFixture::SetUp();
    }
};

TEST_F(CoinStandIn, SellerSideLoadsAndRewards)
{
    SellerCoinCubit cubit(repo);
    testing::await(cubit.loadAll());
    ASSERT_FALSE(cubit.state().error) << cubit.state().error->toStdString();
    ASSERT_TRUE(cubit.state().balance);
    const qint64 before = cubit.state().balance->available;
    EXPECT_GT(before, 0);
    ASSERT_FALSE(cubit.state().promotions.isEmpty());
    EXPECT_FALSE(cubit.state().promotions[0].titleKm.isEmpty());
    const qsizetype rewards = cubit.state().rewards.size();

    const QJsonObject answer =
        testing::await(cubit.awardReward(25, QStringLiteral("65c000000000000000000001"), QStringLiteral("Thanks · អរគុណ")));
    // Both allowances are those left after the award: 4975 + 25 = 5000 for the day and 19975 + 25
    // = 20000 for the week.
    EXPECT_EQ(answer.value(QStringLiteral("remaining_today")).toInt(), 4975);
    EXPECT_EQ(answer.value(QStringLiteral("remaining_week")).toInt(), 19975);
    // The newest reward comes first and the list keeps its page of fifty.
    EXPECT_EQ(cubit.state().rewards.size(), rewards);
    EXPECT_EQ(cubit.state().rewards.value(0).reason, QStringLiteral("Thanks · អរគុណ"));

    // A copy, because the toggle changes the cubit's state and the old flag is needed for the
    // comparison.
    const CoinPromotion shown = cubit.state().promotions[0];
    testing::await(cubit.toggleActive(shown));
    EXPECT_EQ(cubit.state().promotions[0].isActive, !shown.isActive);

    const CustomerCoinView customer = testing::await(repo->viewCustomerCoins(QStringLiteral("65c000000000000000000001")));
    EXPECT_EQ(customer.recent.size(), 3);
    EXPECT_EQ(customer.coins, 2475);

    // The repository asks for the id at each call, so clearing it now makes the next request fail.
    deviceId.clear();
    EXPECT_ANY_THROW(testing::await(repo->getSellerBalance()));
}

} // namespace
} // namespace zv
