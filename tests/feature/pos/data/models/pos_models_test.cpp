/*
 * Feeds small JSON texts to the point of sale models and checks the values they read, partly on
 * the model and partly after conversion to its entity. The cases fix how lenient each reader is:
 * numbers fall back to zero, a price out of range is flagged, and text of the wrong kind throws.
 * They also fix which source wins when several keys could supply the same value, as with ids,
 * stock, images and prices. Each test stands alone, with no shared state and no order between
 * them.
 */
#include "core/utils/json_read.h"
#include "feature/pos/data/models/pos_models.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Text that does not parse gives an empty object without any error, so a typing mistake in a case
// would be read as if all its keys were missing.
QJsonObject posModelsObj(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Points are whole numbers and the value is a decimal. The text "7" is read as 7 but "7.9" gives
// 0, while the number 7.9 is cut to 7 and -7.9 to -7, towards zero. Booleans, null and missing
// keys give 0.
TEST(PosModelReaders, IntegersAndDecimalsFollowTheirOwnRules)
{
    struct Row {
        const char *json;
        qint64 points;
        double value;
    };
    const Row rows[] = {
        {R"({"loyalty_points": "7", "points_value": "2.5"})", 7, 2.5},
        {R"({"loyalty_points": "7.9", "points_value": "abc"})", 0, 0.0},
        {R"({"loyalty_points": 7.9, "points_value": 3})", 7, 3.0},
        {R"({"loyalty_points": -7.9})", -7, 0.0},
        {R"({"loyalty_points": true, "points_value": true})", 0, 0.0},
        {R"({"loyalty_points": null})", 0, 0.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.json);
        const PosCustomerModel m = PosCustomerModel::fromJson(posModelsObj(row.json));
        EXPECT_EQ(m.loyaltyPoints, row.points);
        EXPECT_DOUBLE_EQ(m.pointsValue, row.value);
    }
}

// A missing price and a price of 0 both read as 0 and readable. The last three rows also give 0
// cents, so only the flag tells them from a free product. "-1e20" would be -1e22 cents, far beyond
// the roughly 9.2e18 that a qint64 holds.
TEST(PosModelReaders, APriceThatIsNoAmountOfCentsIsMarkedUnreadableNeverFree)
{
    struct Row {
        const char *json;
        qint64 cents;
        bool unreadable;
    };
    const Row rows[] = {
        {R"({"_id": "p1", "name": "Tea", "price": 2.25})", 225, false},
        {R"({"_id": "p1", "name": "Tea", "price": 0})", 0, false},
        {R"({"_id": "p1", "name": "Tea"})", 0, false},
        {R"({"_id": "p1", "name": "Tea", "price": 1e300})", 0, true},
        {R"({"_id": "p1", "name": "Tea", "selling_price": "inf"})", 0, true},
        {R"({"_id": "p1", "name": "Tea", "price": "-1e20"})", 0, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.json);
        const PosProductEntity product = PosProductModel::fromJson(posModelsObj(row.json)).toEntity();
        EXPECT_EQ(product.priceCents, row.cents);
        EXPECT_EQ(product.priceUnreadable, row.unreadable);
    }
    const PosVariantEntity variant = PosVariantModel::fromJson(posModelsObj(R"({"_id": "v1", "price": 1e300})")).toEntity();
    EXPECT_TRUE(variant.priceUnreadable);
}

// Unlike the numbers above, text and flags of another kind are not replaced by a default.
TEST(PosModelReaders, StrictTextOfAnotherKindMakesTheRecordUnreadable)
{
    EXPECT_THROW(PosCustomerModel::fromJson(posModelsObj(R"({"name": 5})")), json::JsonReadError);
    EXPECT_THROW(PosTerminalModel::fromJson(posModelsObj(R"({"status": 1})")), json::JsonReadError);
    EXPECT_THROW(PosProductModel::fromJson(posModelsObj(R"({"has_variants": "yes"})")), json::JsonReadError);
    // The wrong kind sits inside a nested row here, and it still makes the whole product
    // unreadable.
    EXPECT_THROW(PosProductModel::fromJson(posModelsObj(R"({"inventories": [{"quantity": 1, "variant_id": 3}]})")),
                 json::JsonReadError);
    EXPECT_THROW(PosSaleModel::fromJson(posModelsObj(R"({"payment": {"split_payments": [{"method": 1}]}})")),
                 json::JsonReadError);
    EXPECT_EQ(PosCustomerModel::fromJson(posModelsObj(R"({"id": "c1"})")).id, QStringLiteral("c1"));
    // With both keys present, "_id" wins over "id".
    EXPECT_EQ(PosCustomerModel::fromJson(posModelsObj(R"({"_id": "a", "id": "b"})")).id, QStringLiteral("a"));
}

// A missing status means open. Otherwise only the exact text "open" does, so even a trailing space
// reads as closed.
TEST(PosModelReaders, ShiftStatusAndClosingCash)
{
    struct Row {
        const char *json;
        PosShiftStatus status;
    };
    const Row rows[] = {
        {R"({})", PosShiftStatus::open},
        {R"({"status": "open"})", PosShiftStatus::open},
        {R"({"status": "closed"})", PosShiftStatus::closed},
        {R"({"status": "cancelled"})", PosShiftStatus::closed},
        {R"({"status": "open "})", PosShiftStatus::closed},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.json);
        EXPECT_EQ(PosShiftModel::fromJson(posModelsObj(row.json)).toEntity().status, row.status);
    }
    // Unreadable cash counts as an amount of 0, while null means that no amount was given. The
    // optional keeps the two apart.
    EXPECT_EQ(PosShiftModel::fromJson(posModelsObj(R"({"closing_cash": "x"})")).closingCash, std::optional<double>(0.0));
    EXPECT_EQ(PosShiftModel::fromJson(posModelsObj(R"({"closing_cash": null})")).closingCash, std::nullopt);
    // The opening time is valid even when the record has none.
    EXPECT_TRUE(PosShiftModel::fromJson(posModelsObj("{}")).openedAt.isValid());
}

// Only "inactive", in whatever case, switches a terminal off. Other words, such as "disabled", and
// a missing status read as active.
TEST(PosModelReaders, TerminalStatus)
{
    EXPECT_EQ(PosTerminalModel::fromJson(posModelsObj(R"({"status": "INACTIVE"})")).status, PosTerminalStatus::inactive);
    EXPECT_EQ(PosTerminalModel::fromJson(posModelsObj(R"({"status": "Inactive"})")).status, PosTerminalStatus::inactive);
    EXPECT_EQ(PosTerminalModel::fromJson(posModelsObj(R"({"status": "disabled"})")).status, PosTerminalStatus::active);
    EXPECT_EQ(PosTerminalModel::fromJson(posModelsObj(R"({})")).status, PosTerminalStatus::active);
}

TEST(PosModelReaders, VariantNameFallsBackToAttributesThenSku)
{
    const PosVariantModel named = PosVariantModel::fromJson(posModelsObj(R"({"attributes": {"Color": "Red", "Size": "M"}})"));
    EXPECT_EQ(named.name, QStringLiteral("Color: Red \u2022 Size: M"));
    // A blank name counts as missing. The SKU is trimmed when it stands in as the name, but the
    // sku field keeps its spaces.
    const PosVariantModel bySku = PosVariantModel::fromJson(posModelsObj(R"({"name": "  ", "sku": "  AB-1 "})"));
    EXPECT_EQ(bySku.name, QStringLiteral("AB-1"));
    EXPECT_EQ(bySku.sku, QStringLiteral("  AB-1 "));
    // "options" serves as the attributes when those are missing, and a null value is written out
    // as the word null.
    const PosVariantModel options = PosVariantModel::fromJson(posModelsObj(R"({"options": {"k": null}, "stock": "4"})"));
    EXPECT_EQ(options.name, QStringLiteral("k: null"));
    EXPECT_EQ(options.stockQty, 4);
}

// The %1 is filled in by each use and lets a case add further keys to the product. The rows hold 5
// without a variant and 3 + 2 for A. B has no row, only its own stock of 4.
const char *kInventoryProduct = R"({
  "_id": "p1", "name": "Tea",
  "inventories": [{"quantity": 5}, {"quantity": 3, "variant_id": "A"}, {"quantity": "2", "variant_id": "A"}],
  "variants": [{"_id": "A", "stock_qty": 0}, {"_id": "B", "stock_qty": 4}] %1
})";

TEST(PosModelReaders, ProductStockSumsInventoriesPerVariant)
{
    const PosProductModel p = PosProductModel::fromJson(posModelsObj(QString::fromLatin1(kInventoryProduct).arg(QString()).toUtf8()));
    ASSERT_EQ(p.variants.size(), 2);
    // A's rows, 3 + 2, replace its own stock of 0. B has no rows and keeps its 4.
    EXPECT_EQ(p.variants[0].stockQty, 5);
    EXPECT_EQ(p.variants[1].stockQty, 4);
    EXPECT_TRUE(p.hasVariants);
    // 5 without a variant, 5 for A and 4 for B make 14.
    EXPECT_EQ(p.stockQty, 14);

    const PosProductModel flat = PosProductModel::fromJson(
        posModelsObj(QString::fromLatin1(kInventoryProduct).arg(QStringLiteral(R"(, "has_variants": false)")).toUtf8()));
    EXPECT_FALSE(flat.hasVariants);
    // With variants switched off only the inventory rows count: 5 + 3 + 2 = 10, without B's 4.
    EXPECT_EQ(flat.stockQty, 10);

    // An inventory list that is present but empty means no stock, and the plain stock of 12 is
    // ignored. That number counts only when the list is missing.
    EXPECT_EQ(PosProductModel::fromJson(posModelsObj(R"({"inventories": [], "stock": 12})")).stockQty, 0);
    EXPECT_EQ(PosProductModel::fromJson(posModelsObj(R"({"stock": 12})")).stockQty, 12);
    EXPECT_FALSE(PosProductModel::fromJson(posModelsObj(R"({"stock": 12})")).hasVariants);
}

// A scanned variant takes its stock from its inventory rows first (3, not its own 99), then from
// its own stock (2, not 7), and last from the product (7).
TEST(PosModelReaders, ScannedVariantTakesItsInventoryOrTheProductStock)
{
    const PosProductModel byInventory = PosProductModel::fromJson(
        posModelsObj(R"({"inventories": [{"quantity": 3, "variant_id": "A"}], "variant": {"id": "A", "stock_qty": 99}})"));
    ASSERT_TRUE(byInventory.scannedVariant);
    EXPECT_EQ(byInventory.scannedVariant->stockQty, 3);
    const PosProductModel byProduct = PosProductModel::fromJson(posModelsObj(R"({"stock": 7, "variant": {"id": "Z"}})"));
    EXPECT_EQ(byProduct.scannedVariant->stockQty, 7);
    const PosProductModel own = PosProductModel::fromJson(posModelsObj(R"({"stock": 7, "variant": {"id": "Z", "stock": 2}})"));
    EXPECT_EQ(own.scannedVariant->stockQty, 2);
}

TEST(PosModelReaders, ProductImageWalksImagesForTheFirstNonEmptyUrl)
{
    // The first entry has an empty address and is passed over. In the second the thumbnail is
    // preferred to the full picture, and the third is not reached.
    const PosProductModel p = PosProductModel::fromJson(
        posModelsObj(R"({"images": [{"url": ""}, {"thumbnail_url": "t.png", "url": "u.png"}, {"url": "late.png"}]})"));
    EXPECT_EQ(p.imageUrl, QStringLiteral("t.png"));
    EXPECT_EQ(PosProductModel::fromJson(posModelsObj(R"({"image_url": "i.png", "images": [{"url": "u"}]})")).imageUrl,
              QStringLiteral("i.png"));
    EXPECT_EQ(PosProductModel::fromJson(posModelsObj(R"({"images": [{"url": ""}]})")).imageUrl, QString());
    EXPECT_EQ(PosProductModel::fromJson(posModelsObj(R"({"selling_price": "2.5", "price": 9})")).priceCents, 250);
    // A price becomes whole cents as it is read: 2.225 is typed as a half.
    EXPECT_EQ(PosProductModel::fromJson(posModelsObj(R"({"selling_price": 2.225})")).priceCents, 223);
    // 1.005 times 100 comes out just under 100.5 in binary floating point, so plain rounding would
    // give 100. The expected 101 follows the digits as written.
    EXPECT_EQ(PosVariantModel::fromJson(posModelsObj(R"({"price": "1.005"})")).priceCents, 101);
}

TEST(PosModelReaders, PromotionTypeAndProductIds)
{
    const PosPromotionEntity bxgy =
        PosPromotionModel::fromJson(posModelsObj(R"({"type": "BXGY", "applicable_product_ids": [1, "x"]})")).toEntity();
    EXPECT_EQ(bxgy.type, PosPromotionType::buyXGetY);
    // Ids may arrive as numbers and are turned into text, so 1 becomes "1".
    EXPECT_EQ(bxgy.applicableProductIds, (QList<QString>{QStringLiteral("1"), QStringLiteral("x")}));
    EXPECT_EQ(PosPromotionModel::fromJson(posModelsObj("{}")).toEntity().type, PosPromotionType::fixed);
    EXPECT_EQ(PosPromotionModel::fromJson(posModelsObj(R"({"type": "Percentage"})")).toEntity().type,
              PosPromotionType::percentage);
}

TEST(PosModelReaders, SalePaymentMethodAndIds)
{
    // The method inside the payment object wins over the flat key beside it.
    const PosSaleEntity qr =
        PosSaleModel::fromJson(posModelsObj(R"({"payment": {"method": "QR"}, "payment_method": "cash"})")).toEntity();
    EXPECT_EQ(qr.paymentMethod, PosPaymentMethod::qr);
    EXPECT_TRUE(qr.payment.has_value());
    const PosSaleModel byUnderscore = PosSaleModel::fromJson(posModelsObj(R"({"_id": "s1"})"));
    EXPECT_EQ(byUnderscore.saleId, QStringLiteral("s1"));
    EXPECT_EQ(byUnderscore.rawPaymentMethod, QStringLiteral("cash"));
    const PosSaleModel byId = PosSaleModel::fromJson(posModelsObj(R"({"id": "s2", "payment_method": "card"})"));
    EXPECT_EQ(byId.id, QStringLiteral("s2"));
    // Only "_id" stands in for a missing sale id. A plain "id" fills the id field and leaves the
    // sale id empty.
    EXPECT_EQ(byId.saleId, QString());
    EXPECT_EQ(byId.toEntity().paymentMethod, PosPaymentMethod::card);
}

TEST(PosModelReaders, ZReportPrefersCamelCaseUnlessNull)
{
    EXPECT_EQ(PosZReportModel::fromJson(posModelsObj(R"({"totalRevenue": 10, "total_revenue": 20})")).totalRevenue, 10);
    // A null under the camel case key counts as missing, so the snake case value is used.
    EXPECT_EQ(PosZReportModel::fromJson(posModelsObj(R"({"totalRevenue": null, "total_revenue": 20})")).totalRevenue, 20);
    const PosZReportEntity z =
        PosZReportModel::fromJson(posModelsObj(R"({"top_products": [{"product_name": "Tea", "qtySold": "3"}, 1],
                                           "hourlySales": [{"hour": 9, "count": 2, "revenue": "4.5"}]})"))
            .toEntity();
    ASSERT_EQ(z.topProducts.size(), 1);
    EXPECT_EQ(z.topProducts[0].productName, QStringLiteral("Tea"));
    EXPECT_EQ(z.topProducts[0].qtySold, 3);
    ASSERT_EQ(z.hourlySales.size(), 1);
    EXPECT_DOUBLE_EQ(z.hourlySales[0].revenue, 4.5);
}

} // namespace
} // namespace zv
