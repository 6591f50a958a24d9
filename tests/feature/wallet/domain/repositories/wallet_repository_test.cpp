/*
 * Checks the wallet repository at the wire: which path, query and body a call sends, and which
 * answers it accepts. The first two tests run tables of calls against a catch-all route and
 * compare the recorded request as exact text, so parameter order and number format count. The
 * others cover ids that must not reach the network and answers whose data is missing or of the
 * wrong kind. Awaiting a call is what turns its failure into an exception.
 */
#include "../../wallet_fixture.h"

#include <functional>

namespace zv {
namespace {

using testing::FakeResponse;
using WalletRepositoryTest = testing::WalletServiceFixture;

// Just enough of a withdrawal for a write to succeed; the tests using it look at what was sent.
QJsonObject walletAnswer()
{
    return QJsonObject{{QStringLiteral("_id"), QStringLiteral("w1")}, {QStringLiteral("status"), QStringLiteral("pending")}};
}

TEST_F(WalletRepositoryTest, ReadsAskForTheirPagesInOrder)
{
    // An empty object is a valid answer for all these reads, as absent fields take defaults.
    service.on(QStringLiteral("GET"), QStringLiteral("**"), FakeResponse::ok(QJsonObject{}));
    struct Case {
        std::function<void()> run;
        const char *path;
        const char *query;
    };
    // Wallet reads take 20 a page and the administrators' list 50. Without a status the parameter
    // is left out altogether, not sent empty; with one it comes first.
    const Case cases[] = {
        {[this] { testing::await(repo->getStoreWallet(3)); }, "my/wallet/store", "page=3&limit=20"},
        {[this] { testing::await(repo->getMyWithdrawals()); }, "my/wallet/withdrawals", "page=1&limit=20"},
        {[this] { testing::await(repo->getAdminWithdrawals(std::nullopt)); }, "admin/store-withdrawals", "page=1&limit=50"},
        {[this] { testing::await(repo->getAdminWithdrawals(QStringLiteral("pending"))); }, "admin/store-withdrawals",
         "status=pending&page=1&limit=50"},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so request 0 below belongs to the call just made.
        service.clearRequests();
        c.run();
        // Fatal on purpose: with no request recorded, the index below would be out of range.
        ASSERT_EQ(service.requests().size(), 1) << c.path;
        EXPECT_EQ(service.requests()[0].path, QLatin1String(c.path));
        EXPECT_EQ(service.requests()[0].query.toString(), QLatin1String(c.query)) << c.path;
    }
}

TEST_F(WalletRepositoryTest, WritesSendTheirBodiesToTheEncodedId)
{
    service.on(QStringLiteral("POST"), QStringLiteral("**"), FakeResponse::ok(walletAnswer()));
    struct Case {
        std::function<void()> run;
        const char *path;
        const char *body; // nullptr: no body at all
    };
    // Amounts go in as cents and out as decimal units: 1250 is sent as 12.5 and 2500 as 25.0. A
    // missing note or reference leaves its key out, giving "{}". The slash in the id "a/b" must
    // become %2F, or it would split the path into an extra segment.
    const Case cases[] = {
        {[this] { testing::await(repo->requestWithdrawal(1250, QStringLiteral("rent"))); }, "my/wallet/withdrawals",
         R"({"amount":12.5,"note":"rent"})"},
        {[this] { testing::await(repo->requestWithdrawal(2500, std::nullopt)); }, "my/wallet/withdrawals", R"({"amount":25.0})"},
        {[this] { testing::await(repo->cancelWithdrawal(QStringLiteral("a/b"))); }, "my/wallet/withdrawals/a%2Fb/cancel", nullptr},
        {[this] { testing::await(repo->approveWithdrawal(QStringLiteral("w1"))); }, "admin/store-withdrawals/w1/approve", "{}"},
        {[this] { testing::await(repo->rejectWithdrawal(QStringLiteral("w1"), std::nullopt)); }, "admin/store-withdrawals/w1/reject", "{}"},
        {[this] { testing::await(repo->rejectWithdrawal(QStringLiteral("w1"), QStringLiteral("late"))); },
         "admin/store-withdrawals/w1/reject", R"({"note":"late"})"},
        {[this] { testing::await(repo->markWithdrawalPaid(QStringLiteral("w1"), std::nullopt)); }, "admin/store-withdrawals/w1/paid", "{}"},
        {[this] { testing::await(repo->markWithdrawalPaid(QStringLiteral("w1"), QStringLiteral("KHR-1"))); },
         "admin/store-withdrawals/w1/paid", R"({"payout_reference":"KHR-1"})"},
    };
    for (const Case &c : cases) {
        service.clearRequests();
        c.run();
        // Kept in a local list because the reference below points into it.
        const QList<testing::FakeRequest> requests = service.requests();
        ASSERT_EQ(requests.size(), 1) << c.path;
        const testing::FakeRequest &sent = requests[0];
        EXPECT_EQ(sent.path, QLatin1String(c.path));
        // No body and an empty object are different on the wire: the cancel call sends nothing,
        // while approve sends "{}".
        if (c.body)
            EXPECT_EQ(sent.body, QByteArray(c.body)) << c.path;
        else
            EXPECT_TRUE(sent.body.isEmpty()) << c.path;
    }
}

TEST_F(WalletRepositoryTest, AnEmptyIdFailsBeforeSending)
{
    // Any POST would be answered with success, so a throw below cannot come from a missing route.
    service.on(QStringLiteral("POST"), QStringLiteral("**"), FakeResponse::ok(walletAnswer()));
    EXPECT_ANY_THROW(testing::await(repo->cancelWithdrawal(QString())));
    EXPECT_ANY_THROW(testing::await(repo->approveWithdrawal(QString())));
    // Two dots are not empty but are just as unusable as an id: as a path segment they mean the
    // parent.
    EXPECT_ANY_THROW(testing::await(repo->rejectWithdrawal(QStringLiteral(".."), std::nullopt)));
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(WalletRepositoryTest, AnswersWithoutDataFailAndOtherDataReadsAsDefaults)
{
    // A 200 that reports success but has no data still counts as a failure.
    service.on(QStringLiteral("GET"), QStringLiteral("my/wallet/store"),
               FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}));
    EXPECT_ANY_THROW(testing::await(repo->getStoreWallet(1)));
    // Data of another shape is tolerated here: an array where an object belongs reads as a page
    // without items.
    service.on(QStringLiteral("GET"), QStringLiteral("my/wallet/withdrawals"), FakeResponse::ok(QJsonArray{1, 2}));
    EXPECT_TRUE(testing::await(repo->getMyWithdrawals()).items.isEmpty());
    // Replaces the answer given earlier for this path. The object has the right shape now, but its
    // amount is text, and that throws instead of reading as 0.
    service.on(QStringLiteral("GET"), QStringLiteral("my/wallet/store"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("wallet"), QJsonObject{{QStringLiteral("available"), QStringLiteral("9")}}}}));
    EXPECT_ANY_THROW(testing::await(repo->getStoreWallet(1)));
}

} // namespace
} // namespace zv
