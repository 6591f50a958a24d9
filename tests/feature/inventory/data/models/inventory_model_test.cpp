/*
 * Pins down how inventory rows and stock movements are read from API JSON and how request bodies
 * and report queries are written. Most cases build a JSON object from literal text, pass it
 * through a fromApiJson or fromJson reader, and compare the entity or model that comes out; the
 * request and filter cases go the other way and compare bytes, keys or parameter pairs. The
 * results that depend on local time run under a fixture that sets the process time zone for the
 * test and puts the old one back.
 */
#include "core/utils/json_read.h"
#include "feature/inventory/data/models/inventory_models.h"
#include "feature/inventory/data/models/inventory_transaction_model.h"
#include "feature/inventory/domain/entities/inventory.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace zv {
namespace {

// Text that does not parse gives an empty object rather than an error, because fromJson then
// returns a null document. A typo in a literal therefore shows up as absent keys in the reader
// under test.
QJsonObject inventoryObject(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

constexpr const char *kRowKeys = R"("_id": "r1", "store_id": "s1", "product_id": "p1", "warehouse_id": "w1")";

// Wraps the four id keys and the caller's members in one object, so rest must be bare members
// without outer braces. The comma is added only when rest has text; an empty rest leaves an object
// with just the ids.
QJsonObject stockRow(const char *rest)
{
    return inventoryObject((std::string("{") + kRowKeys + (rest[0] ? ", " : "") + rest + "}").c_str());
}

TEST(InventoryModelTest, AListingRowTakesItsEmbeddedProductWarehouseAndVariant)
{
    // The flat x_ names are set beside the embedded objects to show that the embedded ones win.
    // The product's code is padded with spaces and the variant's is blank, so the expected "8471"
    // needs both trimming and passing over the blank one.
    const InventoryItem item = inventoryItemFromApiJson(stockRow(
        R"("quantity": 5.9, "reorder_level": null, "x_product_name": "flat", "x_warehouse_name": "flat",
           "product": {"name": "Iced Coffee", "thumbnail_url": "https://img/1.png", "status": "Draft", "hs_code": " 8471 "},
           "warehouse": {"name": "Main Warehouse"},
           "product_variant": {"options": {"size": 42, "colour": "red"}, "hs_code": ""})"));
    // Fractions are cut, not rounded: 5.9 reads as 5. A null reorder level reads as 0, whereas the
    // absent reserved quantity stays unset.
    EXPECT_EQ(item.quantity, 5);
    EXPECT_EQ(item.reorderLevel, 0);
    EXPECT_FALSE(item.quantityReserved);
    EXPECT_EQ(item.productName, QStringLiteral("Iced Coffee"));
    EXPECT_EQ(item.productThumbnailUrl, QStringLiteral("https://img/1.png"));
    EXPECT_EQ(item.warehouseName, QStringLiteral("Main Warehouse"));
    // Embedded option values are turned into text, so the number 42 becomes "42". The flat
    // x_variant_options key is stricter and rejects the same number in the wrong-kind test below.
    const QMap<QString, QString> options{{QStringLiteral("size"), QStringLiteral("42")},
                                         {QStringLiteral("colour"), QStringLiteral("red")}};
    EXPECT_EQ(item.variantOptions, options);
    EXPECT_EQ(item.hsCode, QStringLiteral("8471"));
    EXPECT_EQ(item.productStatus, QStringLiteral("Draft"));
    EXPECT_TRUE(item.isDraftProduct());
}

TEST(InventoryModelTest, FlatKeysSurviveWhereTheirSourceIsAbsentAndOddShapesAreDropped)
{
    // The options here are a list, not an object, so they are ignored without failing the row and
    // the flat map is used. With no product object, the flat name stands and the trimmed code
    // comes from the variant.
    const InventoryItem item = inventoryItemFromApiJson(stockRow(
        R"("quantity": 3, "x_product_name": "Flat name", "x_variant_options": {"size": "M"},
           "product_variant": {"options": ["M"], "hs_code": " 6109 "})"));
    EXPECT_EQ(item.productName, QStringLiteral("Flat name"));
    EXPECT_EQ(item.variantOptions, (QMap<QString, QString>{{QStringLiteral("size"), QStringLiteral("M")}}));
    EXPECT_EQ(item.hsCode, QStringLiteral("6109"));
    EXPECT_FALSE(item.productStatus);
    EXPECT_FALSE(item.isDraftProduct());

    // With no flat key to fall back on, a code of only spaces and a list of options both end as
    // unset values, not as an empty string or an empty map.
    const InventoryItem bare = inventoryItemFromApiJson(
        stockRow(R"("quantity": 1, "product": {"hs_code": "  "}, "product_variant": {"options": ["M"]})"));
    EXPECT_FALSE(bare.hsCode);
    EXPECT_FALSE(bare.variantOptions);
}

TEST(InventoryModelTest, AValueOfTheWrongKindFailsTheRow)
{
    // Quantity is not coerced from text, so "5" fails, and it is also required: the last entry
    // leaves it out and fails too. Printing rest on failure tells which entry did not throw.
    const char *rows[] = {
        R"("quantity": "5")",
        R"("quantity": 1, "variant_sku": 12)",
        R"("quantity": 1, "expiry_date": "next week")",
        R"("quantity": 1, "x_variant_options": {"size": 42})",
        R"("quantity": 1, "product": {"name": 7}})",
        R"("reorder_level": 4)",
    };
    for (const char *rest : rows)
        EXPECT_THROW(inventoryItemFromApiJson(stockRow(rest)), json::JsonReadError) << rest;
    EXPECT_THROW(inventoryItemFromApiJson(inventoryObject(R"({"_id": 5, "store_id": "s", "product_id": "p",
                                                              "warehouse_id": "w", "quantity": 1})")),
                 json::JsonReadError);
}

TEST(InventoryModelTest, TimesAreReadAsTheyStandAndWrittenBackInOrder)
{
    // The expiry carries a Z and the creation time has no zone, which gives the two readings
    // checked below: UTC for the first and local time for the second.
    const InventoryItemModel model = InventoryItemModel::fromJson(
        stockRow(R"("quantity": 2, "expiry_date": "2026-05-01T03:04:05.006Z", "created_at": "2026-05-01T10:00:00",
                    "x_product_name": "n")"));
    ASSERT_TRUE(model.expiryDate);
    EXPECT_EQ(model.expiryDate->timeSpec(), Qt::UTC);
    ASSERT_TRUE(model.createdAt);
    EXPECT_EQ(model.createdAt->timeSpec(), Qt::LocalTime);
    const json::OrderedObject out = model.toJson();
    // The list is compared in order, so adding, dropping or moving a written key breaks it. The
    // x_product_name given in the input is not written back, while unset fields such as
    // quantity_reserved keep their key with a null value.
    EXPECT_EQ(out.keys(), (QStringList{QStringLiteral("_id"), QStringLiteral("store_id"), QStringLiteral("product_id"),
                                       QStringLiteral("warehouse_id"), QStringLiteral("quantity"),
                                       QStringLiteral("reorder_level"), QStringLiteral("quantity_reserved"),
                                       QStringLiteral("quantity_incoming"), QStringLiteral("last_count_date"),
                                       QStringLiteral("variant_id"), QStringLiteral("variant_sku"),
                                       QStringLiteral("batch_number"), QStringLiteral("serial_number"),
                                       QStringLiteral("expiry_date"), QStringLiteral("bin_location"),
                                       QStringLiteral("created_at"), QStringLiteral("updated_at")}));
    EXPECT_EQ(out.value(QStringLiteral("expiry_date")).toString(), QStringLiteral("2026-05-01T03:04:05.006Z"));
    EXPECT_TRUE(out.value(QStringLiteral("quantity_reserved")).isNull());
}

// The zone matters: the expiry is a wall-clock time of Phnom Penh and the clock is fixed.
class InventoryPhnomPenhTest : public ::testing::Test {
protected:
    // The old value is copied before TZ is changed, since the pointer from getenv may not stay
    // valid once the environment is modified. tzset makes the C library take up the new zone.
    void SetUp() override
    {
        const char *old = std::getenv("TZ");
        m_oldTz = old ? QByteArray(old) : QByteArray();
        m_hadTz = old != nullptr;
        qputenv("TZ", "Asia/Phnom_Penh");
        tzset();
    }
    // TZ belongs to the whole process, so it must be restored or later tests would run in Phnom
    // Penh time. tzset is needed again after the change.
    void TearDown() override
    {
        if (m_hadTz)
            qputenv("TZ", m_oldTz);
        else
            qunsetenv("TZ");
        tzset();
    }
    QByteArray m_oldTz;
    // Tells a TZ that was unset from one set to an empty string; both leave m_oldTz empty, but
    // they are restored differently.
    bool m_hadTz = false;
};

TEST_F(InventoryPhnomPenhTest, ExpiringSoonCountsWholeDaysUpToThirtyAndTheLastDayPast)
{
    // Without a zone in the text this is local time, hence Phnom Penh time under this fixture.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-05-01T12:00:00"), Qt::ISODate);
    // Part days do not count: 30 days and 23 hours is still 30 and soon, while 31 full days is
    // not. Looking back, 10 hours past is less than a whole day and still soon, but two days past
    // is not.
    const struct {
        qint64 secondsAhead;
        bool soon;
    } cases[] = {
        {30LL * 86400 + 23 * 3600, true},
        {31LL * 86400, false},
        {-10LL * 3600, true},
        {-2LL * 86400, false},
        {0, true},
    };
    for (const auto &c : cases) {
        InventoryItem item;
        // Going through ISO text drops the zone, so the expiry is read back as a plain wall-clock
        // time, the way a date without an offset arrives.
        item.expiryDate = QDateTime::fromString(now.addSecs(c.secondsAhead).toString(Qt::ISODate), Qt::ISODate);
        EXPECT_EQ(item.isExpiringSoon(now), c.soon) << c.secondsAhead;
    }
    // An item without an expiry date is never expiring soon.
    EXPECT_FALSE(InventoryItem{}.isExpiringSoon(now));
}

TEST(InventoryModelTest, AMovementTakesItsEmbeddedProductButNoImageFromAFlatKey)
{
    // The id fields hold objects here and plain strings in the second movement; both forms are
    // accepted. The embedded id may be under "id" (p9) or "_id" (w2, v3), and 4.7 is cut to 4.
    const InventoryTransaction movement = InventoryTransactionModel::fromApiJson(inventoryObject(R"({
        "_id": "t1", "transaction_type": "IN", "quantity": 4.7, "x_product_image_url": "https://img/flat.png",
        "product_id": {"id": "p9", "name": "Num Pang", "sku": "NP-01"},
        "warehouse_id": {"_id": "w2", "name": "Cold Room", "code": "CR"},
        "variant_id": {"_id": "v3"}, "performed_by": {"name": "Dara"}, "unit_cost": 2})")).toEntity();
    EXPECT_EQ(movement.productId, QStringLiteral("p9"));
    EXPECT_EQ(movement.productName, QStringLiteral("Num Pang"));
    EXPECT_EQ(movement.productSku, QStringLiteral("NP-01"));
    EXPECT_FALSE(movement.productImageUrl);
    EXPECT_EQ(movement.warehouseId, QStringLiteral("w2"));
    EXPECT_EQ(movement.warehouseCode, QStringLiteral("CR"));
    EXPECT_EQ(movement.variantId, QStringLiteral("v3"));
    EXPECT_EQ(movement.performedByName, QStringLiteral("Dara"));
    EXPECT_EQ(movement.quantity, 4);
    EXPECT_EQ(movement.unitCost, 2.0);

    const InventoryTransaction plain = InventoryTransactionModel::fromApiJson(inventoryObject(R"({
        "_id": "t2", "transaction_type": "OUT", "quantity": 1, "product_id": "p1", "warehouse_id": "w1",
        "x_product_image_url": "https://img/flat.png", "x_product_name": "Flat"})")).toEntity();
    // The flat image key is ignored even when no product is embedded, although the flat name
    // beside it is used.
    EXPECT_FALSE(plain.productImageUrl);
    EXPECT_EQ(plain.productName, QStringLiteral("Flat"));
    // An embedded product without an id fails the whole movement, since there is nothing to take
    // productId from.
    EXPECT_THROW(InventoryTransactionModel::fromApiJson(inventoryObject(
                     R"({"_id": "t3", "transaction_type": "IN", "quantity": 1, "product_id": {"name": "x"},
                         "warehouse_id": "w1"})")),
                 json::JsonReadError);
}

TEST(InventoryModelTest, RequestBodiesWriteOptionalKeysAsTheirTypesAsk)
{
    // Stock-out writes unset remarks as null but leaves out its other unset fields; stock-in below
    // leaves out unset remarks as well. The comparison is on bytes, so key order counts too.
    const StockOutRequest out{QStringLiteral("p1"), QStringLiteral("w1"), 2, QStringLiteral("sale"), {}, {}, {}};
    EXPECT_EQ(out.toJson().toJson(),
              QByteArray(R"({"product_id":"p1","warehouse_id":"w1","quantity":2,"reason":"sale","remarks":null})"));
    StockInRequest in{QStringLiteral("p1"), QStringLiteral("w1"), 5, {}, {}, {}, {}, {}, {}};
    EXPECT_EQ(in.toJson().toJson(), QByteArray(R"({"product_id":"p1","warehouse_id":"w1","quantity":5})"));
    in.remarks = QStringLiteral("restock");
    in.variantId = QStringLiteral("v1");
    EXPECT_EQ(in.toJson().keys(), (QStringList{QStringLiteral("product_id"), QStringLiteral("warehouse_id"),
                                               QStringLiteral("quantity"), QStringLiteral("remarks"),
                                               QStringLiteral("variant_id")}));
}

TEST_F(InventoryPhnomPenhTest, TheReportFilterSendsTheZoneOnlyWithADate)
{
    // Only dateTo is set, which is enough to add tz as the last pair. Its +07:00 is the offset of
    // the zone set by the fixture.
    InventoryTransactionFilter filter;
    filter.dateTo = QStringLiteral("2026-05-31");
    const auto params = filter.toQueryParams();
    ASSERT_EQ(params.size(), 4);
    EXPECT_EQ(params[0].first, QStringLiteral("page"));
    EXPECT_EQ(params[1].first, QStringLiteral("limit"));
    EXPECT_EQ(params[2], std::make_pair(QStringLiteral("date_to"), QStringLiteral("2026-05-31")));
    EXPECT_EQ(params[3], std::make_pair(QStringLiteral("tz"), QStringLiteral("+07:00")));

    InventoryTransactionFilter typed;
    typed.transactionType = InventoryTransactionType::ADJUST;
    // copyWith(3) changes the page and keeps the type. With no date the list ends at three pairs,
    // so tz is not sent.
    const auto typedParams = typed.copyWith(3).toQueryParams();
    ASSERT_EQ(typedParams.size(), 3);
    EXPECT_EQ(typedParams[0].second, QStringLiteral("3"));
    EXPECT_EQ(typedParams[2], std::make_pair(QStringLiteral("transaction_type"), QStringLiteral("ADJUST")));
}

} // namespace
} // namespace zv
