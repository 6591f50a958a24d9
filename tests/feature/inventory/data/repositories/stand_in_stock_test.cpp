/*
 * Runs the real inventory repository and API client against the fake service, to check that the
 * service's stock routes agree with each other. A test reads quantities first, records a stock-in
 * or transfer through the repository, then reads again and compares with the earlier numbers, not
 * with fixed seed values where it can. The same change is also looked for in the movement history,
 * the selling screen's product list and the catalogue detail. The fixture has to start the service
 * and sign in before such a call is made.
 */
#include "core/errors/app_exception.h"
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/inventory/data/repositories/inventory_repository_impl.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

// The stand-in service's own stock routes behind the real client, signed in as its demo seller.
class StandInStockTest : public ::testing::Test {
protected:
    // The service is started before its base URL is read, and the shared stores are set before the
    // login is saved. The client holds the same auth object that receives the session, so later
    // calls go out signed in. A failed ASSERT here makes the test body be skipped, but TearDown
    // still runs.
    void SetUp() override
    {
        standin::installRoutes(service);
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        client = std::make_shared<ApiClient>(auth, settings);
        repository = std::make_shared<InventoryRepositoryImpl>(client);
        const auto signedIn = testing::await(client->post<QJsonValue>(
            QStringLiteral("auth/login"),
            QJsonObject{{QStringLiteral("identifier"), QStringLiteral("demo@zv.local")},
                        {QStringLiteral("password"), QStringLiteral("Demo1234!")},
                        {QStringLiteral("store_id"), QStringLiteral("65a000000000000000000001")}}));
        ASSERT_TRUE(signedIn.data && signedIn.data->isObject());
        testing::await(auth->saveAuthResponse(signedIn.data->toObject()));
    }
    void TearDown() override
    {
        // Both stores are shared by the whole process, so they are cleared here, before the
        // temporary directory holding the preferences is removed with the fixture.
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    // Finds the product's own row in a warehouse, or nothing when there is none on the first 20
    // rows. Rows of variants are skipped, since they share the product id and carry their own
    // quantity.
    std::optional<InventoryItem> row(const QString &productId, const QString &warehouseId)
    {
        const auto rows = testing::await(repository->listInventory(1, 20, warehouseId, QStringList{productId}));
        for (const InventoryItem &item : rows)
            if (!item.variantId)
                return item;
        return std::nullopt;
    }

    // Members are destroyed in reverse order, so the repository and client go before the service
    // they call, and the directory goes last.
    QTemporaryDir dir;
    testing::FakeService service;
    // Created with the fixture, and so before SetUp puts the shared stores in place.
    std::shared_ptr<AuthService> auth = std::make_shared<AuthService>();
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<InventoryRepositoryImpl> repository;
};

TEST_F(StandInStockTest, TheSeededStockReadsWholeWithItsDraftAndItsExpiringBatch)
{
    int rows = 0;
    bool draft = false;
    bool expiring = false;
    // Reads on until a page comes back short. With 45 rows the pages hold 20, 20 and 5; with
    // exactly 40 a third, empty page ends the loop. The 20 in the test must match the limit passed
    // in the call.
    for (int page = 1;; ++page) {
        const auto items = testing::await(repository->listInventory(page, 20, std::nullopt, std::nullopt));
        rows += int(items.size());
        for (const InventoryItem &item : items) {
            draft = draft || item.isDraftProduct();
            expiring = expiring || item.isExpiringSoon();
        }
        if (items.size() < 20)
            break;
    }
    EXPECT_GT(rows, 40);
    EXPECT_TRUE(draft);
    EXPECT_TRUE(expiring);
    const auto history = testing::await(repository->listTransactions(TransactionListQuery{}));
    // The total counts the whole history, while the items are only its first page of 20.
    EXPECT_GE(history.meta.total, 60);
    EXPECT_EQ(history.items.size(), 20);
    EXPECT_TRUE(history.items.first().productName);
}

TEST_F(StandInStockTest, AStockInRaisesTheRowAndAddsAnInMovement)
{
    const auto before = row(QStringLiteral("p-iced-coffee"), QStringLiteral("wh-main"));
    ASSERT_TRUE(before);
    // The total is taken before the stock-in, so the check below does not depend on how many
    // movements are seeded.
    const int movements = testing::await(repository->listTransactions(TransactionListQuery{})).meta.total;
    const InventoryItem after = testing::await(repository->stockIn(
        StockInRequest{QStringLiteral("p-iced-coffee"), QStringLiteral("wh-main"), 5, QStringLiteral("Supplier"), 0.8, {}, {}, {}, {}}));
    EXPECT_EQ(after.quantity, before->quantity + 5);
    // The row is read again because the value returned by stockIn alone would not prove that the
    // change was stored.
    EXPECT_EQ(row(QStringLiteral("p-iced-coffee"), QStringLiteral("wh-main"))->quantity, before->quantity + 5);
    const auto history = testing::await(repository->listTransactions(TransactionListQuery{}));
    EXPECT_EQ(history.meta.total, movements + 1);
    // The new movement is expected first, so the history has to come newest first.
    EXPECT_EQ(history.items.first().transactionType, QStringLiteral("IN"));
    EXPECT_EQ(history.items.first().quantity, 5);
    EXPECT_EQ(history.items.first().productId, QStringLiteral("p-iced-coffee"));

    // Asks for one unit more than is on hand, the smallest amount that must be refused.
    EXPECT_THROW(testing::await(repository->stockOut(StockOutRequest{QStringLiteral("p-iced-coffee"), QStringLiteral("wh-main"),
                                                                     after.quantity + 1, QStringLiteral("sale"), {}, {}, {}})),
                 AppException);
}

TEST_F(StandInStockTest, AStockInShowsInTheSellingScreenAndTheCatalogue)
{
    // Returns -1 when the product is not in the reply, so a missing product cannot pass for one
    // with a stock of 0.
    auto posStock = [this] {
        const auto page = testing::await(client->get<QJsonValue>(
            QStringLiteral("pos/products"), {}, {}, QVariantMap{{QStringLiteral("q"), QStringLiteral("Spring Rolls")}}));
        const QJsonArray products = page.data.value_or(QJsonValue()).toArray();
        for (const QJsonValue &p : products)
            if (p.toObject().value(QLatin1String("_id")).toString() == u"p-spring-rolls")
                return p.toObject().value(QLatin1String("stock_qty")).toInt();
        return -1;
    };
    // The detail lists stock as separate inventory entries, so they are summed to compare with the
    // single figure of the selling screen.
    auto catalogueStock = [this] {
        const auto detail = testing::await(client->get<QJsonValue>(
            QStringLiteral("products/detail"), {}, {}, QVariantMap{{QStringLiteral("id"), QStringLiteral("p-spring-rolls")}}));
        int sum = 0;
        for (const QJsonValue &i : detail.data.value_or(QJsonValue()).toObject().value(QLatin1String("inventories")).toArray())
            sum += i.toObject().value(QLatin1String("quantity")).toInt();
        return sum;
    };
    EXPECT_EQ(posStock(), 0);
    EXPECT_EQ(catalogueStock(), 0);
    // One stock-in through the inventory route has to move both figures from 0 to 5.
    testing::await(repository->stockIn(
        StockInRequest{QStringLiteral("p-spring-rolls"), QStringLiteral("wh-main"), 5, {}, {}, {}, {}, {}, {}}));
    EXPECT_EQ(posStock(), 5);
    EXPECT_EQ(catalogueStock(), 5);
}

TEST_F(StandInStockTest, ATransferWithOneLineAboveTheSourceMovesNothing)
{
    const auto coffeeMain = row(QStringLiteral("p-iced-coffee"), QStringLiteral("wh-main"));
    const auto waterMain = row(QStringLiteral("p-water"), QStringLiteral("wh-main"));
    const auto coffeeShop = row(QStringLiteral("p-iced-coffee"), QStringLiteral("wh-toul-kork"));
    ASSERT_TRUE(coffeeMain && waterMain && coffeeShop);
    // The first line would fit by itself; only the second asks for one more than the source holds.
    // Should lines be applied one by one, the 2 coffees would already have moved when the water is
    // refused.
    const StockTransfer transfer{QStringLiteral("wh-main"), QStringLiteral("wh-toul-kork"), QStringLiteral("WH-MAIN-Z1-A1-B1-S1-01"),
                                 {{QStringLiteral("p-iced-coffee"), 2, {}}, {QStringLiteral("p-water"), waterMain->quantity + 1, {}}},
                                 {}};
    EXPECT_THROW(testing::await(repository->createStockTransfer(transfer)), AppException);
    // Both ends of the coffee line are checked, as a partial transfer could show at either the
    // source or the destination.
    EXPECT_EQ(row(QStringLiteral("p-iced-coffee"), QStringLiteral("wh-main"))->quantity, coffeeMain->quantity);
    EXPECT_EQ(row(QStringLiteral("p-water"), QStringLiteral("wh-main"))->quantity, waterMain->quantity);
    EXPECT_EQ(row(QStringLiteral("p-iced-coffee"), QStringLiteral("wh-toul-kork"))->quantity, coffeeShop->quantity);

    // The same transfer with the water line lowered to 1 goes through, which ties the refusal
    // above to that quantity and not to the warehouses or the other fields.
    StockTransfer fits = transfer;
    fits.items[1].quantity = 1;
    testing::await(repository->createStockTransfer(fits));
    EXPECT_EQ(row(QStringLiteral("p-iced-coffee"), QStringLiteral("wh-toul-kork"))->quantity, coffeeShop->quantity + 2);
    EXPECT_EQ(row(QStringLiteral("p-water"), QStringLiteral("wh-main"))->quantity, waterMain->quantity - 1);
    // The water row at the destination was not read beforehand, so only its presence is checked,
    // not a difference.
    ASSERT_TRUE(row(QStringLiteral("p-water"), QStringLiteral("wh-toul-kork")));
}

} // namespace
} // namespace zv
