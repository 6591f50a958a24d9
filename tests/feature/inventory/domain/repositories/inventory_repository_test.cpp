/*
 * Checks what InventoryRepositoryImpl puts on the wire and what it makes of the replies, through
 * an ApiClient and a local server. repo() starts the fake service on first use; a test registers a
 * reply for a method and path, awaits a repository call, then looks at the result or at the
 * recorded request. Registering the same path again changes the reply for the calls that follow.
 * The dropped-connection test goes round repo() and points a second repository at a
 * DroppingServer.
 */
#include "core/errors/app_exception.h"
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/inventory/data/repositories/inventory_repository_impl.h"
#include "support/dropping_server.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace zv {
namespace {

using testing::FakeResponse;

// Text that does not parse gives a null document and so an empty object here, not an error; a
// typing slip in a test's JSON shows up later, as missing rows or a failed read.
QJsonValue inventoryJson(const char *text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text));
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

class InventoryRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
    }
    void TearDown() override
    {
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    std::unique_ptr<InventoryRepositoryImpl> repositoryAt(const QString &baseUrl)
    {
        AppSettings settings;
        settings.apiBaseUrl = baseUrl;
        settings.serviceToken = QStringLiteral("svc");
        return std::make_unique<InventoryRepositoryImpl>(
            std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings));
    }
    // Built on first use, then kept, so calls within a test share one client. The start is checked
    // with EXPECT because ASSERT needs a function that returns void.
    InventoryRepositoryImpl &repo()
    {
        if (!m_repo) {
            EXPECT_TRUE(service.start());
            m_repo = repositoryAt(service.baseUrl());
        }
        return *m_repo;
    }

    QTemporaryDir dir;
    testing::FakeService service;

private:
    // Declared after service and dir, so it is destroyed before them.
    std::unique_ptr<InventoryRepositoryImpl> m_repo;
};

TEST_F(InventoryRepositoryTest, ListingSendsItsQueryInOrderWithRepeatedProductIds)
{
    service.on(QStringLiteral("GET"), QStringLiteral("inventory"), FakeResponse::ok(QJsonArray{}));
    testing::await(repo().listInventory(1, 20, QStringLiteral("w"), QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    testing::await(repo().listInventory(2, 20, std::nullopt, QStringList{}));
    const auto requests = service.requestsTo(QStringLiteral("GET"), QStringLiteral("inventory"));
    ASSERT_EQ(requests.size(), 2);
    // Each product id gets its own product_ids key, and the ids come before warehouse_id although
    // the warehouse is the earlier argument. In the second request an empty list and a missing
    // warehouse leave no key at all.
    EXPECT_EQ(requests[0].query.toString(QUrl::FullyDecoded),
              QStringLiteral("page=1&limit=20&product_ids=a&product_ids=b&warehouse_id=w"));
    EXPECT_EQ(requests[1].query.toString(QUrl::FullyDecoded), QStringLiteral("page=2&limit=20"));
}

TEST_F(InventoryRepositoryTest, ListingReadsNestedRowsAndTreatsOtherShapesAsEmpty)
{
    service.on(QStringLiteral("GET"), QStringLiteral("inventory"), FakeResponse::ok(inventoryJson(R"([
        {"_id": "r1", "store_id": "s", "product_id": "p", "warehouse_id": "w", "quantity": 4,
         "product": {"name": "Iced Coffee"}, "warehouse": {"name": "Main"}}])")));
    const auto rows = testing::await(repo().listInventory(1, 20, std::nullopt, std::nullopt));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].productName, QStringLiteral("Iced Coffee"));
    EXPECT_EQ(rows[0].warehouseName, QStringLiteral("Main"));

    // An object where the list should be counts as no rows and does not throw.
    service.on(QStringLiteral("GET"), QStringLiteral("inventory"), FakeResponse::ok(QJsonObject{{QStringLiteral("rows"), 1}}));
    EXPECT_TRUE(testing::await(repo().listInventory(1, 20, std::nullopt, std::nullopt)).isEmpty());

    // One bad row is skipped; its neighbours stay, in order.
    service.on(QStringLiteral("GET"), QStringLiteral("inventory"),
               FakeResponse::ok(inventoryJson(R"([
        {"_id": "r1", "store_id": "s", "product_id": "p", "warehouse_id": "w", "quantity": 4},
        {"_id": 1, "store_id": "s", "product_id": "p", "warehouse_id": "w", "quantity": 4},
        {"_id": "r3", "store_id": "s", "product_id": "p", "warehouse_id": "w", "quantity": 2}])")));
    const auto kept = testing::await(repo().listInventory(1, 20, std::nullopt, std::nullopt));
    // The middle row has a number as its _id instead of a string, so two of the three are kept.
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].id, QStringLiteral("r1"));
    EXPECT_EQ(kept[1].id, QStringLiteral("r3"));
}

TEST_F(InventoryRepositoryTest, MovementsWithoutPagingGetAPageOfTheirOwn)
{
    QJsonArray rows;
    for (int i = 0; i < 5; ++i)
        rows.append(QJsonObject{{QStringLiteral("_id"), QString::number(i)}, {QStringLiteral("product_id"), QStringLiteral("p")},
                                {QStringLiteral("warehouse_id"), QStringLiteral("w")},
                                {QStringLiteral("transaction_type"), QStringLiteral("IN")}, {QStringLiteral("quantity"), 1}});
    service.on(QStringLiteral("GET"), QStringLiteral("inventory/transactions"), FakeResponse::ok(rows));
    TransactionListQuery query;
    query.page = 3;
    query.transactionType = QStringLiteral("IN");
    query.toDate = QStringLiteral("2026-05-01T00:00:00.000Z");
    const InventoryTransactionPage page = testing::await(repo().listTransactions(query));
    EXPECT_EQ(page.items.size(), 5);
    // The fields are total, page, limit and page count. Without a meta object they are made from
    // the reply: 5 rows, page 1 of 1 at 20 a page, even though the query asked for page 3.
    EXPECT_EQ(page.meta, (PaginationMeta{5, 1, 20, 1}));
    EXPECT_EQ(service.requests().last().query.toString(QUrl::FullyDecoded),
              QStringLiteral("page=3&limit=20&transaction_type=IN&to_date=2026-05-01T00:00:00.000Z"));

    QJsonObject envelope{{QStringLiteral("success"), true}, {QStringLiteral("data"), rows},
                         {QStringLiteral("meta"), QJsonObject{{QStringLiteral("total"), 45}, {QStringLiteral("page"), 3},
                                                              {QStringLiteral("limit"), 20}}}};
    service.on(QStringLiteral("GET"), QStringLiteral("inventory/transactions"), FakeResponse::body(200, envelope));
    // The envelope gives total, page and limit; the page count is worked out, 45 / 20 = 2.25,
    // rounded up to 3.
    EXPECT_EQ(testing::await(repo().listTransactions(query)).meta, (PaginationMeta{45, 3, 20, 3}));

    // A movement that cannot be read is skipped; the others stay.
    rows[2] = QJsonObject{{QStringLiteral("_id"), QStringLiteral("bad")}, {QStringLiteral("product_id"), QStringLiteral("p")}};
    // Two kinds of bad entry now stand in the list: an object without warehouse, type and quantity
    // in place of id 2, and a bare string at the end.
    rows.append(QStringLiteral("not a row"));
    service.on(QStringLiteral("GET"), QStringLiteral("inventory/transactions"), FakeResponse::ok(rows));
    QStringList ids;
    for (const InventoryTransaction &tx : testing::await(repo().listTransactions(query)).items)
        ids << tx.id;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")}));
}

TEST_F(InventoryRepositoryTest, AnAdjustmentSendsEveryKeyInOrderWithTheTimeInUtc)
{
    service.on(QStringLiteral("POST"), QStringLiteral("inventory/adjustments"), FakeResponse::ok(QJsonValue()));
    StockAdjustment adjustment;
    adjustment.inventoryItemId = QStringLiteral("r1");
    adjustment.type = AdjustmentType::damage;
    adjustment.quantityChange = -2;
    adjustment.reason = QStringLiteral("Broken");
    // 10:04:05.006 at UTC+7 is 03:04:05.006 UTC, which the body below carries with its
    // milliseconds and a Z.
    adjustment.timestamp = QDateTime(QDate(2026, 5, 1), QTime(10, 4, 5, 6), QTimeZone(7 * 3600));
    adjustment.userId = QStringLiteral("u1");
    testing::await(repo().submitStockAdjustment(adjustment));
    // The comparison is byte for byte, so key order counts. The unset reference number is sent as
    // null and the absent images as an empty array; neither key is left out.
    EXPECT_EQ(service.requests().last().body,
              QByteArray(R"({"inventory_item_id":"r1","type":"damage","quantity_change":-2,"reason":"Broken",)"
                         R"("reference_number":null,"proof_image_urls":[],"timestamp":"2026-05-01T03:04:05.006Z",)"
                         R"("user_id":"u1"})"));
}

TEST_F(InventoryRepositoryTest, ATransferNeedsALocationAndSendsOnlyTheKeysItHas)
{
    service.on(QStringLiteral("POST"), QStringLiteral("warehouses/transfer-stock"), FakeResponse::ok(QJsonValue()));
    StockTransfer transfer{QStringLiteral("w1"), QStringLiteral("w2"), QStringLiteral("  "),
                           {{QStringLiteral("p1"), 2, {}}, {QStringLiteral("p2"), 1, QStringLiteral("v2")}}, {}};
    // Caught by hand because the message is checked as well as the type.
    try {
        testing::await(repo().createStockTransfer(transfer));
        ADD_FAILURE() << "a blank location must be refused";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "locationId is required");
    }
    // The refusal comes before the request, so the service has seen no transfer.
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("warehouses/transfer-stock")), 0);

    transfer.locationId = QStringLiteral(" L1 ");
    testing::await(repo().createStockTransfer(transfer));
    // The location is trimmed from " L1 " to "L1". p1 has no variant, so its item lacks
    // product_variant_id; p2's stands between product_id and quantity.
    EXPECT_EQ(service.requests().last().body,
              QByteArray(R"({"source_warehouse_id":"w1","destination_warehouse_id":"w2","location_id":"L1",)"
                         R"("items":[{"product_id":"p1","quantity":2},{"product_id":"p2","product_variant_id":"v2",)"
                         R"("quantity":1}]})"));
}

TEST_F(InventoryRepositoryTest, StockInAndOutReadTheirRowsAndFailWithoutThem)
{
    const char *row = R"({"_id": "r1", "store_id": "s", "product_id": "p", "warehouse_id": "w", "quantity": 9})";
    // A stock-in row is read from the inventory key inside the reply's payload, a stock-out row
    // from the payload itself. The quantity 9 is the service's figure, not one worked out from the
    // 5 or the 1 sent.
    service.on(QStringLiteral("POST"), QStringLiteral("inventory/stock-in"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("inventory"), inventoryJson(row)}}));
    service.on(QStringLiteral("POST"), QStringLiteral("inventory/stock-out"), FakeResponse::ok(inventoryJson(row)));
    const StockInRequest in{QStringLiteral("p"), QStringLiteral("w"), 5, {}, {}, {}, {}, {}, {}};
    const StockOutRequest out{QStringLiteral("p"), QStringLiteral("w"), 1, QStringLiteral("sale"), {}, {}, {}};
    EXPECT_EQ(testing::await(repo().stockIn(in)).quantity, 9);
    EXPECT_EQ(testing::await(repo().stockOut(out)).quantity, 9);

    // The bare row lacks the inventory key that stock-in needs, and null holds no row for
    // stock-out. Both calls throw, so a caller is not handed an empty item as if it had succeeded.
    service.on(QStringLiteral("POST"), QStringLiteral("inventory/stock-in"), FakeResponse::ok(inventoryJson(row)));
    service.on(QStringLiteral("POST"), QStringLiteral("inventory/stock-out"), FakeResponse::ok(QJsonValue()));
    EXPECT_THROW(testing::await(repo().stockIn(in)), std::runtime_error);
    EXPECT_THROW(testing::await(repo().stockOut(out)), std::runtime_error);
}

// A post that is sent twice could move the stock twice, so one arrival per call is the rule
// checked here.
TEST_F(InventoryRepositoryTest, AMovementWhoseConnectionDropsArrivesOnceAndFails)
{
    testing::DroppingServer dropping;
    ASSERT_TRUE(dropping.start());
    const auto cut = repositoryAt(dropping.baseUrl());
    StockAdjustment adjustment;
    adjustment.timestamp = QDateTime::currentDateTimeUtc();
    struct Row {
        const char *arrival;
        std::function<QCoro::Task<void>()> call;
    };
    // The lambdas for stock in and stock out are coroutines that drop the returned item to fit a
    // void task. They reach cut through their closure, which has to outlive the task; rows keeps
    // it alive while await runs.
    const QList<Row> rows{
        {"POST /api/v1/inventory/stock-in",
         [&]() -> QCoro::Task<void> { co_await cut->stockIn(StockInRequest{QStringLiteral("p"), QStringLiteral("w"), 1, {}, {}, {}, {}, {}, {}}); }},
        {"POST /api/v1/inventory/stock-out",
         [&]() -> QCoro::Task<void> { co_await cut->stockOut(StockOutRequest{QStringLiteral("p"), QStringLiteral("w"), 1, QStringLiteral("sale"), {}, {}, {}}); }},
        {"POST /api/v1/inventory/adjustments", [&] { return cut->submitStockAdjustment(adjustment); }},
        {"POST /api/v1/warehouses/transfer-stock",
         [&] { return cut->createStockTransfer(StockTransfer{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("L"), {{QStringLiteral("p"), 1, {}}}, {}}); }},
    };
    for (const Row &row : rows) {
        EXPECT_THROW(testing::await(row.call()), NetworkException) << row.arrival;
        EXPECT_EQ(dropping.arrivalsOf(QString::fromLatin1(row.arrival)), 1) << row.arrival;
    }
    // A read is no movement: it fails the same way, whatever Qt resends.
    EXPECT_THROW(testing::await(cut->listInventory(1, 20, std::nullopt, std::nullopt)), NetworkException);
    // At least one, since Qt may send a GET again after a dropped connection; the exact count is
    // not fixed.
    EXPECT_GE(dropping.arrivalsOf(QStringLiteral("GET /api/v1/inventory?page=1&limit=20")), 1);
}

} // namespace
} // namespace zv
