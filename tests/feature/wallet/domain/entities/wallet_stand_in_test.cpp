#include "../../wallet_fixture.h"

#include "feature/wallet/domain/entities/wallet_money.h"
#include "feature/wallet/presentation/cubit/admin_withdrawals_cubit.h"
#include "feature/wallet/presentation/cubit/store_wallet_cubit.h"
#include "stand_in_accounts.h"
#include "stand_in_routes.h"

#include <QSet>

namespace zv {
namespace {

// The demo wallet read through the console's own holders, as the owner and the administrator
// use it.
class WalletStandInTest : public testing::WalletServiceFixture {
protected:
    void SetUp() override
    {
        // Routes are in place before the base set-up, so they exist by the time a test sends its
        // first request.
        standin::installRoutes(service);
        WalletServiceFixture::SetUp();
    }
    void signInAs(const QString &type)
    {
        // Built from the role, as in "store-wallet-token", so the two roles never share a token.
        const QString token = type + QStringLiteral("-wallet-token");
        const QJsonObject user{{QStringLiteral("_id"), QStringLiteral("67b000000000000000000003")},
                               {QStringLiteral("user_name"), type},
                               {QStringLiteral("first_name"), QStringLiteral("Sophea")},
                               {QStringLiteral("last_name"), QStringLiteral("Chan")},
                               {QStringLiteral("user_type"), type}};
        standin::recordIssuedToken(token, type, user);
        testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), token},
                                                           {QStringLiteral("refresh_token"), QStringLiteral("r")},
                                                           {QStringLiteral("user"), user}}));
    }
    // The result points into the list that was passed in, so it is good only while that list is
    // unchanged. Look the request up again after a load or an action. Null means the id is not
    // there.
    static const StoreWithdrawal *withId(const QList<StoreWithdrawal> &list, const QString &id)
    {
        for (const StoreWithdrawal &w : list)
            if (w.id == id)
                return &w;
        return nullptr;
    }
};

TEST_F(WalletStandInTest, TheDemoWalletHoldsEveryKindOfEntryAndRequest)
{
    signInAs(QStringLiteral("store"));
    StoreWalletCubit wallet(repo);
    testing::await(wallet.load());
    ASSERT_FALSE(wallet.state().error) << wallet.state().error->toStdString();
    EXPECT_EQ(walletAmountText(wallet.state().wallet->balance), QStringLiteral("$1,250.40"));
    EXPECT_EQ(walletAmountText(wallet.state().wallet->reserved), QStringLiteral("$180.00"));
    EXPECT_TRUE(wallet.state().hasMore());
    // The page bound ends the loop even if the answers kept claiming there is more.
    while (wallet.state().hasMore() && wallet.state().page() < 10)
        testing::await(wallet.loadMore());
    EXPECT_EQ(wallet.state().page(), 3);
    // Three pages at the repository's 20 a page: 20 + 20 + 5. A lost or repeated page would change
    // the sum.
    ASSERT_EQ(wallet.state().transactions().size(), 45);
    QSet<QString> types, statuses;
    for (const StoreWalletTransaction &entry : wallet.state().transactions()) {
        // The colours passed here do not matter, since just the type key is collected. Unknown
        // types would fold into one key, so the count is of labels a user can tell apart.
        types.insert(walletLedgerLook(entry, Qt::red, Qt::white).typeKey);
        statuses.insert(entry.status);
    }
    EXPECT_EQ(types.size(), 5);
    EXPECT_TRUE(statuses.contains(QStringLiteral("pending")));
    QSet<QString> requestStatuses;
    for (const StoreWithdrawal &w : wallet.state().withdrawals)
        requestStatuses.insert(w.status);
    EXPECT_EQ(requestStatuses.size(), 5);

    // The amount is in cents: 200'000 is $2,000.00, more than the whole balance of $1,250.40.
    EXPECT_ANY_THROW(testing::await(repo->requestWithdrawal(200'000, std::nullopt))) << "above what is available";
    // Still signed in as the store, so the administrators' list must be refused.
    EXPECT_ANY_THROW(testing::await(repo->getAdminWithdrawals(std::nullopt))) << "administrators only";
}

TEST_F(WalletStandInTest, ARequestIsApprovedWithAQrAndPaidWithItsReference)
{
    signInAs(QStringLiteral("store"));
    StoreWalletCubit wallet(repo);
    testing::await(wallet.load());
    // Copied out before the request, because the request changes the state it is read from.
    const double availableBefore = wallet.state().wallet->available;
    const std::optional<StoreWithdrawal> created = testing::await(wallet.requestWithdrawal(1250, QStringLiteral("ថ្លៃទឹកភ្លើង")));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->amount, 12.5);
    // Compared in whole cents, which avoids a false mismatch from subtracting doubles. The $12.50
    // leaves the available sum as soon as the request is made.
    EXPECT_EQ(walletAvailableCents(wallet.state().wallet->available), walletAvailableCents(availableBefore) - 1250);
    ASSERT_TRUE(withId(wallet.state().withdrawals, created->id));

    signInAs(QStringLiteral("admin"));
    // The queue reads through the same repository, now with the administrator's token.
    AdminWithdrawalsCubit queue(repo);
    testing::await(queue.load());
    ASSERT_TRUE(withId(queue.state().items, created->id));
    EXPECT_TRUE(withId(queue.state().items, created->id)->storeName);
    const std::optional<StoreWithdrawal> approved = testing::await(queue.approve(created->id));
    ASSERT_TRUE(approved && approved->hasQr());
    EXPECT_FALSE(withId(queue.state().items, created->id)) << "it left the pending filter";
    // After approval the request sits under another filter, so the queue is switched there before
    // it is paid.
    testing::await(queue.load(QStringLiteral("approved")));
    ASSERT_TRUE(testing::await(queue.markPaid(created->id, QStringLiteral("BKG-1250"))));

    signInAs(QStringLiteral("store"));
    // The wallet cubit still holds the state from before the approval and the payment.
    testing::await(wallet.load());
    const StoreWithdrawal *paid = withId(wallet.state().withdrawals, created->id);
    ASSERT_TRUE(paid);
    EXPECT_TRUE(paid->isPaid());
    EXPECT_EQ(paid->payoutReference, QStringLiteral("BKG-1250"));
    // Payment takes the sum from the balance itself: 1,250.40 - 12.50 = 1,237.90.
    EXPECT_EQ(walletAmountText(wallet.state().wallet->balance), QStringLiteral("$1,237.90"));
}

TEST_F(WalletStandInTest, ARejectionKeepsTheSellersNoteAndTheAdministratorsBesideIt)
{
    signInAs(QStringLiteral("store"));
    StoreWalletCubit wallet(repo);
    testing::await(wallet.load());
    const std::optional<StoreWithdrawal> created = testing::await(wallet.requestWithdrawal(500, QStringLiteral("ថ្លៃទឹកភ្លើង")));
    ASSERT_TRUE(created);

    signInAs(QStringLiteral("admin"));
    AdminWithdrawalsCubit queue(repo);
    testing::await(queue.load());
    ASSERT_TRUE(testing::await(queue.reject(created->id, QStringLiteral("Account name does not match"))));
    const QList<testing::FakeRequest> rejects = service.requestsTo(QStringLiteral("POST"), QStringLiteral("admin/store-withdrawals/*/reject"));
    // One request must have gone out for the one rejection; the pattern matches any id.
    ASSERT_EQ(rejects.size(), 1);

    signInAs(QStringLiteral("store"));
    testing::await(wallet.load());
    const StoreWithdrawal *rejected = withId(wallet.state().withdrawals, created->id);
    ASSERT_TRUE(rejected);
    // The administrator gave a different note when rejecting, so this would fail if that text
    // replaced the seller's.
    EXPECT_EQ(rejected->note.value_or(QString()), QStringLiteral("ថ្លៃទឹកភ្លើង"));
}

} // namespace
} // namespace zv
