/*
 * Runs the administrator's cubit and repository against the demo routes, so the demo data is read
 * by the same code as real answers. SetUp installs the routes and signs in an administrator before
 * the test body starts. The single test then walks one shared demo state, so its numbers depend on
 * the order of the steps: loads first, then a cash-out, then coin movements, then seller policies.
 */
#include "../../coin_page_fixture.h"
#include "core/errors/app_exception.h"
#include "feature/coin/presentation/cubit/admin_coin_cubit.h"
#include "stand_in_accounts.h"
#include "stand_in_routes.h"

namespace zv {
namespace {

// The administrator's demo coins must pass the strict readers and answer the console's writes.
class CoinAdminStandIn : public testing::CoinPageFixture {
protected:
    void SetUp() override
    {
        // The service is used before the base SetUp has run, whereas auth is used only after it;
        // keep the two on their sides of that call.
        standin::installRoutes(service);
        CoinPageFixture::SetUp();
        const QJsonObject admin{{QStringLiteral("_id"), QStringLiteral("67b000000000000000000002")},
                                {QStringLiteral("user_name"), QStringLiteral("admin")},
                                {QStringLiteral("first_name"), QStringLiteral("Sophea")},
                                {QStringLiteral("last_name"), QStringLiteral("Chan")},
                                {QStringLiteral("user_type"), QStringLiteral("admin")}};
        // The token recorded here must be the same string as the access_token saved below, so that
        // the demo routes can tie later requests to this account.
        standin::recordIssuedToken(QStringLiteral("coin-admin-test"), QStringLiteral("admin"), admin);
        testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("coin-admin-test")},
                                                           {QStringLiteral("refresh_token"), QStringLiteral("r")},
                                                           {QStringLiteral("user"), admin}}));
    }
};

TEST_F(CoinAdminStandIn, TheConsoleLoadsAndItsMoneyMovementsAreChecked)
{
    AdminCoinCubit cubit(repo);
    testing::await(cubit.loadAll());
    ASSERT_FALSE(cubit.state().error) << cubit.state().error->toStdString();
    EXPECT_EQ(cubit.state().config->seller.value(QStringLiteral("withdrawal_fee_pct")).toDouble(), 0.07);
    EXPECT_EQ(cubit.state().cashouts.size(), 14);
    testing::await(cubit.loadFraud());
    EXPECT_EQ(cubit.state().riskEvents.size(), 25);

    const QString cashout = cubit.state().cashouts.first().id;
    // Approving takes the entry out of the shown list, 14 to 13, through the reload that follows
    // the write.
    testing::await(cubit.processCashout(cashout, QStringLiteral("approve")));
    EXPECT_EQ(cubit.state().cashouts.size(), 13);
    // The same cash-out was just approved, so this second action on it is refused. It goes to the
    // repository directly to leave the cubit's list alone.
    EXPECT_THROW(testing::await(repo->processCashout(cashout, QStringLiteral("paid"), QString())), AppException);

    const QString user = QStringLiteral("65b000000000000000000011");
    // 500 issued coins give 3000, so the account began at 2500. Burning 3001 is one more than it
    // holds and is refused; the next burn ends at 3000 - 1000 = 2000, which also shows that the
    // refused one took nothing.
    EXPECT_EQ(testing::await(cubit.issueCoins(user, 500, QStringLiteral("gift"))).value(QStringLiteral("new_balance")).toInteger(), 3000);
    EXPECT_THROW(testing::await(cubit.burnCoins(user, 3001, QStringLiteral("too much"))), AppException);
    EXPECT_EQ(testing::await(cubit.burnCoins(user, 1000, QStringLiteral("fix"))).value(QStringLiteral("new_balance")).toInteger(), 2000);

    const CoinSellerPolicyView flagged = testing::await(repo->getSellerPolicy(QStringLiteral("65a000000000000000000002")));
    EXPECT_TRUE(flagged.flagged());
    EXPECT_EQ(flagged.dailyRewardLimit(), 1000);
    // A seller without a stored policy still has a limit: the view falls back to 5000, against
    // 1000 for the flagged seller above.
    const CoinSellerPolicyView defaults = testing::await(repo->getSellerPolicy(QStringLiteral("65a000000000000000000001")));
    EXPECT_FALSE(defaults.policy);
    EXPECT_EQ(defaults.dailyRewardLimit(), 5000);
    EXPECT_TRUE(testing::await(repo->getSellerActivity(QStringLiteral("65a000000000000000000002"))).flagged);
}

} // namespace
} // namespace zv
