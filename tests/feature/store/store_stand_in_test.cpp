#include "core/errors/app_exception.h"
#include "stand_in_routes.h"
#include "store_fixture.h"

#include <algorithm>

namespace zv {
namespace {

using testing::FakeResponse;

class StoreStandInTest : public testing::StoreServiceFixture {
protected:
    void SetUp() override
    {
        standin::installRoutes(service);
        StoreServiceFixture::SetUp();
        // A real sign-in, so that the stand-in knows the token and its store.
        auto request = client->post(QStringLiteral("auth/login"),
                                    RequestBody(QJsonValue(QJsonObject{{QStringLiteral("identifier"), QStringLiteral("demo@zv.local")},
                                                                       {QStringLiteral("password"), QStringLiteral("Demo1234!")},
                                                                       {QStringLiteral("store_id"), QStringLiteral("65a000000000000000000001")}})));
        const auto answer = testing::await(std::move(request));
        ASSERT_TRUE(answer.data.has_value());
        testing::await(session->saveAuthResponse(answer.data->toObject()));
    }
};

TEST_F(StoreStandInTest, DemoStoreVerificationAndAccountsAreServed)
{
    const StoreModel riverside = testing::await(stores->getStore(QStringLiteral("65a000000000000000000001")));
    EXPECT_EQ(riverside.name, QStringLiteral("ZV Mart Riverside"));
    ASSERT_TRUE(riverside.bannerUrl.has_value());
    EXPECT_TRUE(riverside.bannerUrl->startsWith(service.origin()));
    EXPECT_TRUE(testing::await(stores->getKycStatus(QStringLiteral("65a000000000000000000001"))).has_value());
    EXPECT_FALSE(testing::await(stores->getKycStatus(QStringLiteral("65a000000000000000000002"))).has_value());
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("stores/revenue")), 0);
    const auto accounts = testing::await(bakong->listAccounts());
    ASSERT_EQ(accounts.size(), 3);
}

TEST_F(StoreStandInTest, ChangesNeedTheWindowOfThatToken)
{
    const auto accounts = testing::await(bakong->listAccounts());
    StoreBakongAccountUpdateBody body;
    body.accountId = accounts.first().accountId;
    body.email = accounts.first().email;
    EXPECT_THROW(testing::await(bakong->updateAccount(accounts.first().id, body)), AppException);
    StoreBakongAccountCreateBody create;
    create.accountId = QStringLiteral("new_default@aclb");
    create.email = QStringLiteral("new@zvmart.local");
    create.isDefault = true;
    EXPECT_THROW(testing::await(bakong->createAccount(create)), AppException);

    auto verify = client->post(QStringLiteral("auth/verify-password"),
                               RequestBody(QJsonValue(QJsonObject{{QStringLiteral("password"), QStringLiteral("Demo1234!")}})));
    const auto answer = testing::await(std::move(verify));
    ASSERT_TRUE(answer.data.has_value());
    EXPECT_TRUE(answer.data->toObject().value(QStringLiteral("verified")).toBool());
    EXPECT_EQ(testing::await(bakong->updateAccount(accounts.first().id, body)).id, accounts.first().id);
    testing::await(bakong->createAccount(create));
    const auto after = testing::await(bakong->listAccounts());
    EXPECT_EQ(after.size(), 4);
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const StoreBakongAccountModel &a) { return a.isDefault; }), 1);
    // One of the three is unknown to Bakong.
    int failed = 0;
    for (const auto &account : accounts) {
        try {
            testing::await(bakong->verifyAccount(BakongVerifyAccountBody{account.accountId, account.phoneNumber, account.fullName,
                                                                          account.email, account.currency}));
        } catch (const std::exception &) {
            ++failed;
        }
    }
    EXPECT_EQ(failed, 1);
}

} // namespace
} // namespace zv
