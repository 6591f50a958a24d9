#include "core/errors/app_exception.h"
#include "stand_in_routes.h"
#include "store_fixture.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>

namespace zv {
namespace {

using testing::FakeResponse;

class StoreStandInTest : public testing::StoreServiceFixture {
protected:
    void SetUp() override
    {
        // The routes have to be in place before the login below, which is the first request that
        // counts on them.
        standin::installRoutes(service);
        StoreServiceFixture::SetUp();
        // A real sign-in, so that the stand-in knows the token and its store.
        auto request = client->post(QStringLiteral("auth/login"),
                                    RequestBody(QJsonValue(QJsonObject{{QStringLiteral("identifier"), QStringLiteral("demo@zv.local")},
                                                                       {QStringLiteral("password"), QStringLiteral("Demo1234!")},
                                                                       {QStringLiteral("store_id"), QStringLiteral("65a000000000000000000001")}})));
        const auto answer = testing::await(std::move(request));
        // A failed assertion here also keeps the test body from running, and the line below reads
        // the value without a further check.
        ASSERT_TRUE(answer.data.has_value());
        // The session is filled before a test body starts; the requests there depend on this
        // sign-in.
        testing::await(session->saveAuthResponse(answer.data->toObject()));
    }
};

TEST_F(StoreStandInTest, DemoStoreVerificationAndAccountsAreServed)
{
    const StoreModel riverside = testing::await(stores->getStore(QStringLiteral("65a000000000000000000001")));
    EXPECT_EQ(riverside.name, QStringLiteral("ZV Mart Riverside"));
    ASSERT_TRUE(riverside.bannerUrl.has_value());
    EXPECT_TRUE(riverside.bannerUrl->startsWith(service.origin()));
    // The first store has a verification record and the second has none. A missing record must
    // read as an empty optional, not as an exception.
    EXPECT_TRUE(testing::await(stores->getKycStatus(QStringLiteral("65a000000000000000000001"))).has_value());
    EXPECT_FALSE(testing::await(stores->getKycStatus(QStringLiteral("65a000000000000000000002"))).has_value());
    // Counted after the store and both verification reads, so it shows that none of them brings a
    // revenue request along.
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("stores/revenue")), 0);
    // The three accounts here are the starting point for the counts in
    // ChangesNeedTheWindowOfThatToken, where one more makes four.
    const auto accounts = testing::await(bakong->listAccounts());
    ASSERT_EQ(accounts.size(), 3);
}

// A new logo and banner are kept and served at the addresses the saved store answers with.
TEST_F(StoreStandInTest, ASavedLogoAndBannerAreServedAtTheirNewAddresses)
{
    const QString id = QStringLiteral("65a000000000000000000001");
    // Read before the update, as the new addresses are judged by being different from these.
    const StoreModel before = testing::await(stores->getStore(id));
    UpdateStorePayload payload;
    payload.name = QStringLiteral("ZV Mart Riverside");
    // The file names must match the two paths put in the payload below.
    const struct {
        const char *file;
        QColor colour;
    } pictures[] = {{"logo.jpg", QColor(0x1E, 0x88, 0xE5)}, {"banner.jpg", QColor(0x43, 0xA0, 0x47)}};
    for (const auto &picture : pictures) {
        // The width of 64 is what the served pictures are measured against at the end. Their
        // colours are not compared there.
        QImage image(64, 40, QImage::Format_RGB32);
        image.fill(picture.colour);
        ASSERT_TRUE(image.save(dir.filePath(QLatin1String(picture.file)), "JPEG"));
    }
    payload.logoPath = dir.filePath(QStringLiteral("logo.jpg"));
    payload.bannerPath = dir.filePath(QStringLiteral("banner.jpg"));
    const StoreModel saved = testing::await(stores->updateStore(id, payload));
    // Both are optionals and are dereferenced in the loop below.
    ASSERT_TRUE(saved.logo && saved.bannerUrl);
    EXPECT_NE(saved.logo, before.logo);
    EXPECT_NE(saved.bannerUrl, before.bannerUrl);
    // The update could merely echo the new addresses; a second read shows that the store has kept
    // them.
    const StoreModel read = testing::await(stores->getStore(id));
    EXPECT_EQ(read.logo, saved.logo);
    EXPECT_EQ(read.bannerUrl, saved.bannerUrl);

    // The pictures are fetched with a plain manager, not the API client, so the addresses must
    // answer a request that carries no token.
    QNetworkAccessManager network;
    for (const QString &address : {*saved.logo, *saved.bannerUrl}) {
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(address)));
        ASSERT_TRUE(testing::waitUntil([&] { return reply->isFinished(); })) << address.toStdString();
        const QByteArray bytes = reply->readAll();
        // Deletion is only queued here, so reply->error() on the next line still reads a living
        // object. No event loop runs in between.
        reply->deleteLater();
        EXPECT_EQ(reply->error(), QNetworkReply::NoError) << address.toStdString();
        QImage served;
        // The first 40 bytes go into the failure message, because a text answer in place of a
        // picture explains itself there.
        EXPECT_TRUE(served.loadFromData(bytes)) << address.toStdString() << " answered " << bytes.left(40).toStdString();
        EXPECT_EQ(served.width(), 64);
    }
}

TEST_F(StoreStandInTest, ChangesNeedTheWindowOfThatToken)
{
    const auto accounts = testing::await(bakong->listAccounts());
    StoreBakongAccountUpdateBody body;
    // The body repeats the account's own values and is sent again, unchanged, after the password
    // check. Its refusal here and its success there therefore cannot come from the values.
    body.accountId = accounts.first().accountId;
    body.email = accounts.first().email;
    EXPECT_THROW(testing::await(bakong->updateAccount(accounts.first().id, body)), AppException);
    StoreBakongAccountCreateBody create;
    create.accountId = QStringLiteral("new_default@aclb");
    create.email = QStringLiteral("new@zvmart.local");
    create.isDefault = true;
    EXPECT_THROW(testing::await(bakong->createAccount(create)), AppException);

    // This request makes the difference: the update and the create refused above go through once
    // it has answered verified.
    auto verify = client->post(QStringLiteral("auth/verify-password"),
                               RequestBody(QJsonValue(QJsonObject{{QStringLiteral("password"), QStringLiteral("Demo1234!")}})));
    const auto answer = testing::await(std::move(verify));
    ASSERT_TRUE(answer.data.has_value());
    EXPECT_TRUE(answer.data->toObject().value(QStringLiteral("verified")).toBool());
    EXPECT_EQ(testing::await(bakong->updateAccount(accounts.first().id, body)).id, accounts.first().id);
    testing::await(bakong->createAccount(create));
    // Three accounts and the new one make four. Had the refused create left something behind,
    // there would be five.
    const auto after = testing::await(bakong->listAccounts());
    EXPECT_EQ(after.size(), 4);
    // The new account asks to be the default, and exactly one default may remain, so the former
    // one has to lose the mark.
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const StoreBakongAccountModel &a) { return a.isDefault; }), 1);
    // One of the three is unknown to Bakong.
    int failed = 0;
    // Goes over the list read at the start, so the newly created account is not verified and
    // cannot add to the failures.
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

namespace zv {
namespace {

// Takes over the sign-in of StoreStandInTest's set-up. Deriving from the fixture does not repeat
// the tests written for it.
class TelegramStandInTest : public StoreStandInTest {
protected:
    // A method other than GET, POST or PUT is sent as DELETE, and the body is used for POST and
    // PUT alone. An answer with no data, or with data that is not an object, becomes an empty
    // object, so absent fields read as their defaults. A refused request still throws, which the
    // check with chat -42 needs.
    QJsonObject call(const char *method, const char *path, const QJsonObject &body = {})
    {
        const QString route = QLatin1String(path);
        ApiResponse<QJsonValue> answer;
        if (qstrcmp(method, "GET") == 0)
            answer = testing::await(client->get(route));
        else if (qstrcmp(method, "POST") == 0)
            answer = testing::await(client->post(route, RequestBody(QJsonValue(body))));
        else if (qstrcmp(method, "PUT") == 0)
            answer = testing::await(client->put(route, RequestBody(QJsonValue(body))));
        else
            answer = testing::await(client->del(route));
        return answer.data.value_or(QJsonValue()).toObject();
    }
};

TEST_F(TelegramStandInTest, AGroupLinksOnTheSecondSyncAfterItsLink)
{
    EXPECT_FALSE(call("GET", "my/telegram/store-status").value(QStringLiteral("linked")).toBool());
    const QJsonObject verified = call("POST", "my/telegram/store-verify-chat", {{QStringLiteral("chat_id"), QStringLiteral("-1001234567890")}});
    EXPECT_EQ(verified.value(QStringLiteral("title")).toString(), QStringLiteral("ZV Mart Team · ក្រុមហាង"));
    EXPECT_EQ(verified.value(QStringLiteral("chat_type")).toString(), QStringLiteral("supergroup"));
    EXPECT_THROW(call("POST", "my/telegram/store-verify-chat", {{QStringLiteral("chat_id"), QStringLiteral("-42")}}), NotFoundException);

    const QJsonObject link = call("POST", "my/telegram/generate-store-group-link");
    const QString botLink = link.value(QStringLiteral("bot_link")).toString();
    ASSERT_TRUE(botLink.startsWith(QStringLiteral("https://t.me/zvshop_bot?startgroup="))) << botLink.toStdString();
    // section() from index 1 keeps what follows the first equals sign. A link ending in
    // startgroup=abc must thus come with the command "/link abc".
    EXPECT_EQ(link.value(QStringLiteral("link_command")).toString(), QStringLiteral("/link ") + botLink.section(u'=', 1));
    EXPECT_FALSE(call("POST", "my/telegram/sync-store-group-link").value(QStringLiteral("linked")).toBool());
    EXPECT_TRUE(call("POST", "my/telegram/sync-store-group-link").value(QStringLiteral("linked")).toBool());

    call("PUT", "my/telegram/store-routing-mode", {{QStringLiteral("mode"), QStringLiteral("separate")}});
    call("POST", "my/telegram/generate-category-link", {{QStringLiteral("category"), QStringLiteral("order")}});
    // The category link also gets two syncs, like the group link above. Their answers are not
    // looked at, since the status read below shows the result.
    call("POST", "my/telegram/sync-store-group-link");
    call("POST", "my/telegram/sync-store-group-link");
    const QJsonObject status = call("GET", "my/telegram/store-status");
    EXPECT_EQ(status.value(QStringLiteral("routing_mode")).toString(), QStringLiteral("separate"));
    EXPECT_FALSE(status.value(QStringLiteral("categories")).toObject().value(QStringLiteral("order")).toObject()
                     .value(QStringLiteral("chat_id")).toString().isEmpty());

    call("PUT", "my/telegram/notifications", {{QStringLiteral("enable_low_stock"), false}});
    // The default of true makes a missing key fail as well: false has to be stored. It is written
    // through the Telegram route and read through the preferences route, so both must share one
    // setting.
    EXPECT_FALSE(call("GET", "my/notifications/preferences").value(QStringLiteral("enable_low_stock")).toBool(true));
    call("DELETE", "my/telegram/store-unlink");
    EXPECT_FALSE(call("GET", "my/telegram/store-status").value(QStringLiteral("linked")).toBool());
}

} // namespace
} // namespace zv
