/*
 * Checks how the Bakong account repository turns calls into requests and answers into values. A
 * test scripts a route, awaits the call, and then looks at the result or at the last request the
 * service received. Scripting the same route again changes its answer for the next call, so one
 * test can go through several replies.
 */
#include "core/utils/json_read.h"
#include "store_fixture.h"

namespace zv {
namespace {

using testing::bakongJson;
using testing::FakeResponse;

class BakongRepositoryTest : public testing::StoreServiceFixture {};

TEST_F(BakongRepositoryTest, ListAsksTheFirstFiftyAndReadsEachAccount)
{
    // The second row is given no name, which must be read as absent and not as an empty text.
    service.on(QStringLiteral("GET"), QStringLiteral("store/bakong/accounts"),
               FakeResponse::ok(QJsonArray{bakongJson(QStringLiteral("a1"), QStringLiteral("acc_one@aclb"), QStringLiteral("Sok Dara")),
                                           bakongJson(QStringLiteral("a2"), QStringLiteral("acc_two@wing"))}));
    const auto accounts = testing::await(bakong->listAccounts());
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_EQ(accounts.at(0).fullName, QStringLiteral("Sok Dara"));
    EXPECT_FALSE(accounts.at(1).fullName.has_value());
    const testing::FakeRequest request = service.requests().last();
    EXPECT_EQ(request.query.toString(), QStringLiteral("page=1&limit=50"));

    // Null data means no accounts, while an object in place of the list, at the end of this test,
    // is an error.
    service.on(QStringLiteral("GET"), QStringLiteral("store/bakong/accounts"), FakeResponse::ok(QJsonValue::Null));
    EXPECT_TRUE(testing::await(bakong->listAccounts()).isEmpty());

    QJsonObject odd = bakongJson(QStringLiteral("a3"), QStringLiteral("acc"));
    odd.insert(QStringLiteral("currency"), QStringLiteral("EUR"));
    // One unreadable account (or a row that is no object) is left out; the others still show.
    service.on(QStringLiteral("GET"), QStringLiteral("store/bakong/accounts"),
               FakeResponse::ok(QJsonArray{odd, 7, bakongJson(QStringLiteral("a4"), QStringLiteral("acc_four@aclb"))}));
    const auto readable = testing::await(bakong->listAccounts());
    // Of the three rows one is left: the first fails on its currency and the second is a bare
    // number.
    ASSERT_EQ(readable.size(), 1);
    EXPECT_EQ(readable.at(0).id, QStringLiteral("a4"));
    service.on(QStringLiteral("GET"), QStringLiteral("store/bakong/accounts"), FakeResponse::ok(QJsonObject{}));
    EXPECT_THROW(testing::await(bakong->listAccounts()), std::exception);
}

TEST_F(BakongRepositoryTest, BodiesCarryEveryKeyInOrderWithNulls)
{
    service.on(QStringLiteral("POST"), QStringLiteral("store/bakong/accounts"),
               FakeResponse::ok(bakongJson(QStringLiteral("a9"), QStringLiteral("acc_new@aclb"))));
    // The star stands for the id, so the route also matches the encoded form of an id with a blank
    // in it.
    service.on(QStringLiteral("PUT"), QStringLiteral("store/bakong/accounts/*"),
               FakeResponse::ok(bakongJson(QStringLiteral("a 1"), QStringLiteral("acc_new@aclb"))));
    StoreBakongAccountCreateBody create;
    create.accountId = QStringLiteral("acc_new@aclb");
    create.email = QStringLiteral("new@bank.example");
    create.currency = BakongAccountCurrency::khr;
    create.isDefault = false;
    testing::await(bakong->createAccount(create));
    // Compared byte for byte, so the order of the keys counts. Fields that were not set are sent
    // as null and not left out.
    EXPECT_EQ(service.requests().last().body,
              QByteArray(R"({"account_id":"acc_new@aclb","phone_number":null,"full_name":null,"email":"new@bank.example",)"
                         R"("status":null,"currency":"KHR","is_default":false,"metadata":null})"));
    StoreBakongAccountUpdateBody update;
    update.accountId = QStringLiteral("acc_new@aclb");
    update.email = QStringLiteral("new@bank.example");
    testing::await(bakong->updateAccount(QStringLiteral("a 1"), update));
    // The id goes into the path percent-encoded: the blank in "a 1" becomes %20. Unencoded, the
    // path would hold a raw blank.
    EXPECT_EQ(service.requests().last().path, QStringLiteral("store/bakong/accounts/a%201"));
    const json::OrderedObject sent = update.toJson();
    // Two fields were set, yet all eight keys are there, as in the create body.
    EXPECT_EQ(sent.keys().size(), 8);
    EXPECT_TRUE(sent.value(QStringLiteral("currency")).isNull());
}

TEST_F(BakongRepositoryTest, DeleteAnswersTheAskedIdWhenTheServiceGivesNone)
{
    service.on(QStringLiteral("DELETE"), QStringLiteral("store/bakong/accounts/a1"), FakeResponse::ok(QJsonObject{}));
    // The empty answer names no id, so the caller gets back the one it asked for; in the next case
    // the id in the answer wins over it.
    EXPECT_EQ(testing::await(bakong->deleteAccount(QStringLiteral("a1"))), QStringLiteral("a1"));
    service.on(QStringLiteral("DELETE"), QStringLiteral("store/bakong/accounts/a1"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("id"), QStringLiteral("a1-old")}}));
    EXPECT_EQ(testing::await(bakong->deleteAccount(QStringLiteral("a1"))), QStringLiteral("a1-old"));
    // An empty id must end in an exception and not in an empty answer.
    EXPECT_THROW(testing::await(bakong->deleteAccount(QString())), std::exception);
}

TEST_F(BakongRepositoryTest, VerifyPostsFiveKeysAndFailsOnlyOnAFailure)
{
    // Null data still counts as a successful check, because the call has no value to hand back.
    service.on(QStringLiteral("POST"), QStringLiteral("bakong/verify"), FakeResponse::ok(QJsonValue::Null));
    // Filled by position: the missing second value is the phone number, which the body below sends
    // as null.
    BakongVerifyAccountBody body{QStringLiteral("acc_one@aclb"), std::nullopt, QStringLiteral("Sok Dara"),
                                 QStringLiteral("d@bank.example"), BakongAccountCurrency::usd};
    testing::await(bakong->verifyAccount(body));
    EXPECT_EQ(service.requests().last().body,
              QByteArray(R"({"account_id":"acc_one@aclb","phone_number":null,"full_name":"Sok Dara","email":"d@bank.example","currency":"USD"})"));
    service.on(QStringLiteral("POST"), QStringLiteral("bakong/verify"), FakeResponse::failure(422, QStringLiteral("Unknown account")));
    // The same body now fails, so the exception comes from the service's 422 and not from the
    // input.
    EXPECT_THROW(testing::await(bakong->verifyAccount(body)), std::exception);
}

} // namespace
} // namespace zv
