/*
 * Runs the seller's coin cubit and repository against the demo routes, so the demo data must
 * satisfy the same readers as real answers. SetUp adds the routes for each test, and writes change
 * what later reads return. Both tests therefore depend on the order of their steps, since
 * allowances and balances carry over from one call to the next.
 */
#include "../../coin_fixture.h"
#include "feature/coin/presentation/cubit/seller_coin_cubit.h"
#include "stand_in_routes.h"
#include "core/errors/app_exception.h"
#include "support/wait.h"

namespace zv {
namespace {

// The demo store's coins must pass the strict readers and answer the seller's writes.
class CoinStandIn : public testing::CoinServiceFixture {
protected:
    void SetUp() override
    {
        // Only the fake service is touched before the base SetUp; the repository is first used in
        // the test bodies.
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
    // 25 coins off an allowance of 5000 for the day and 20000 for the week leave 4975 and 19975.
    EXPECT_EQ(answer.value(QStringLiteral("remaining_today")).toInt(), 4975);
    EXPECT_EQ(answer.value(QStringLiteral("remaining_week")).toInt(), 19975);
    // The newest reward comes first and the list keeps its page of fifty.
    EXPECT_EQ(cubit.state().rewards.size(), rewards);
    EXPECT_EQ(cubit.state().rewards.value(0).reason, QStringLiteral("Thanks · អរគុណ"));

    // Copied before the toggle, because the reload that follows replaces the list and the check
    // needs the old flag.
    const CoinPromotion shown = cubit.state().promotions[0];
    testing::await(cubit.toggleActive(shown));
    EXPECT_EQ(cubit.state().promotions[0].isActive, !shown.isActive);

    const CustomerCoinView customer = testing::await(repo->viewCustomerCoins(QStringLiteral("65c000000000000000000001")));
    EXPECT_EQ(customer.recent.size(), 3);
    EXPECT_EQ(customer.coins, 2475);

    // The repository then has no id to send, so the call throws even though the route would
    // answer. This comes last because every later call would fail as well.
    deviceId.clear();
    EXPECT_ANY_THROW(testing::await(repo->getSellerBalance()));
}

TEST_F(CoinStandIn, OrderCustomersHaveTheirCoinsAndRewardsKeepToTheAllowance)
{
    // The balance kept here is the base for the sums below, so it has to be read before the
    // reward.
    const CustomerCoinView many = testing::await(repo->viewCustomerCoins(QStringLiteral("cust-1")));
    EXPECT_EQ(many.recent.size(), 8);
    EXPECT_TRUE(testing::await(repo->viewCustomerCoins(QStringLiteral("cust-2"))).recent.isEmpty());
    try {
        testing::await(repo->viewCustomerCoins(QStringLiteral("cust-3")));
        ADD_FAILURE() << "a customer of another store was shown";
    } catch (const AppException &e) {
        // The code is checked, not just the type, to tell a customer of another store from one
        // that does not exist, which gives NotFoundException below.
        EXPECT_EQ(e.code(), QStringLiteral("FORBIDDEN"));
    }
    EXPECT_THROW(testing::await(repo->awardReward(QStringLiteral("65c0000000000000000000ff"), 5, QStringLiteral("x"))), NotFoundException);

    const QJsonObject answer = testing::await(repo->awardReward(QStringLiteral("cust-1"), 4000, QStringLiteral("Big order")));
    EXPECT_EQ(answer.value(QStringLiteral("customer_new_balance")).toInteger(), many.coins + 4000);
    // 4000 of the daily 5000 are used, leaving 1000. The refused awards above did not count
    // against it.
    EXPECT_EQ(answer.value(QStringLiteral("remaining_today")).toInteger(), 1000);
    const CustomerCoinView after = testing::await(repo->viewCustomerCoins(QStringLiteral("cust-1")));
    EXPECT_EQ(after.coins, many.coins + 4000);
    EXPECT_EQ(after.recent.value(0).note, QStringLiteral("Big order"));
    try {
        // One coin over the remaining 1000, the smallest amount that must be refused.
        testing::await(repo->awardReward(QStringLiteral("cust-1"), 1001, QStringLiteral("More")));
        ADD_FAILURE() << "the daily allowance was passed";
    } catch (const AppException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Daily reward limit reached"));
    }
}

} // namespace
} // namespace zv
