/*
 * Feeds short JSON texts through SaleOrderModel::fromJson and toEntity and compares the resulting
 * entity, which pins down how missing, mistyped and nested values are read. Two helpers turn a
 * literal first into a QJsonObject and then into a SaleOrderEntity; the status and address tests
 * also call the wire conversions and OrderAddress directly. Money is expected in hundredths, so
 * "12.30" becomes 1230. The tests share no state and can run in any order.
 */
#include "core/utils/json_read.h"
#include "feature/order/data/models/order_model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace zv {
namespace {

// A literal that is not valid JSON does not fail here: QJsonDocument::fromJson gives a null
// document and its object() is empty, so the case would silently test {}.
QJsonObject orderModelJson(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

SaleOrderEntity orderModelRead(const char *text)
{
    return SaleOrderModel::fromJson(orderModelJson(text)).toEntity();
}

TEST(OrderModelTest, StatusesReadInAnyCase)
{
    EXPECT_EQ(saleOrderStatusFromWire(QStringLiteral("partially_shipped")), SaleOrderStatus::partiallyShipped);
    // Text that matches no status lands on draft instead of raising an error; the loop streams the
    // text so that a failure names it.
    for (const char *other : {"SHIPPED", "", "whatever"})
        EXPECT_EQ(saleOrderStatusFromWire(QString::fromLatin1(other)), SaleOrderStatus::draft) << other;
    EXPECT_EQ(orderModelRead("{}").status, SaleOrderStatus::draft);
    EXPECT_EQ(paymentStatusFromWire(QStringLiteral("PAYMENT_FAILED")), PaymentStatus::failed);
    EXPECT_EQ(paymentStatusFromWire(QStringLiteral("Paid")), PaymentStatus::paid);
    EXPECT_EQ(paymentStatusFromWire(QStringLiteral("unpaid")), PaymentStatus::pending);
    EXPECT_EQ(fulfillmentStatusFromWire(QStringLiteral("fulfilled")), FulfillmentStatus::fulfilled);
    // Fulfillment has no fallback value: an unknown word or a missing key leaves the optional
    // empty, whereas a missing order status reads as draft.
    EXPECT_FALSE(fulfillmentStatusFromWire(QStringLiteral("done")).has_value());
    EXPECT_FALSE(orderModelRead("{}").fulfillmentStatus.has_value());
    EXPECT_EQ(shipmentStatusFromWire(QStringLiteral("in_transit")), ShipmentStatus::inTransit);
    EXPECT_EQ(toWire(SaleOrderStatus::partiallyShipped), QStringLiteral("partially_shipped"));
}

struct OrderReadCase {
    const char *json;
    std::function<void(const SaleOrderEntity &)> check;
};

TEST(OrderModelTest, ToleratesNumbersTextsAndShapes)
{
    const OrderReadCase cases[] = {
        {R"({"delivery_fee": null, "shipping_amount": "2.5"})", [](const SaleOrderEntity &o) { EXPECT_EQ(o.deliveryFee, 250); }},
        {R"({"delivery_fee": "x"})", [](const SaleOrderEntity &o) { EXPECT_EQ(o.deliveryFee, 0); }},
        {R"({})", [](const SaleOrderEntity &o) { EXPECT_FALSE(o.deliveryFee.has_value()); EXPECT_EQ(o.totalAmount, 0); }},
        {R"({"total_amount": "12.30"})", [](const SaleOrderEntity &o) { EXPECT_EQ(o.totalAmount, 1230); }},
        {R"({"total_amount": true})", [](const SaleOrderEntity &o) { EXPECT_EQ(o.totalAmount, 0); }},
        {R"({"total_amount": 19.995})", [](const SaleOrderEntity &o) { EXPECT_EQ(o.totalAmount, 2000); }},
        {R"({"is_cod": "true"})", [](const SaleOrderEntity &o) { EXPECT_FALSE(o.isCod); }},
        {R"({"is_cod": true})", [](const SaleOrderEntity &o) { EXPECT_TRUE(o.isCod); }},
        {R"({"shipping_images": ["a.jpg", " ", null, " b"]})",
         [](const SaleOrderEntity &o) { EXPECT_EQ(o.shippingImages, QStringList({QStringLiteral("a.jpg"), QStringLiteral(" b")})); }},
        {R"({"shipping_images": "a.jpg"})", [](const SaleOrderEntity &o) { EXPECT_TRUE(o.shippingImages.isEmpty()); }},
        {R"({"shipping_address": {"city": "Kampot", "country_code": "KH"}})",
         [](const SaleOrderEntity &o) { EXPECT_FALSE(o.shippingAddress.has_value()); }},
        {R"({"shipping_address": {"address_line_kh": "  ភូមិ ក  "}})",
         [](const SaleOrderEntity &o) {
             // ASSERT returns from this lambda alone, which is enough to keep the dereferences
             // below off an empty optional.
             ASSERT_TRUE(o.shippingAddress.has_value());
             EXPECT_EQ(o.shippingAddress->displayLine(), QStringLiteral("ភូមិ ក"));
             // KH is filled in although the JSON names no country. The row before shows that a
             // city and a country code by themselves do not make an address.
             EXPECT_EQ(o.shippingAddress->countryCode, QStringLiteral("KH"));
         }},
        {R"({"lines": "x"})", [](const SaleOrderEntity &o) { EXPECT_FALSE(o.lines.has_value()); }},
        {R"({"lines": []})", [](const SaleOrderEntity &o) { ASSERT_TRUE(o.lines.has_value()); EXPECT_TRUE(o.lines->isEmpty()); }},
        {R"({"payment_proof": {"paid_amount": 5}})", [](const SaleOrderEntity &o) { EXPECT_FALSE(o.paymentProof.has_value()); }},
        {R"({"payment_proof": {"transaction_id": "t1"}})",
         [](const SaleOrderEntity &o) {
             ASSERT_TRUE(o.paymentProof.has_value());
             // The currency defaults to USD once a transaction id makes the proof count; a
             // paid_amount alone, as in the row before, yields no proof.
             EXPECT_EQ(o.paymentProof->currency, QStringLiteral("USD"));
             EXPECT_FALSE(o.paymentProof->paidAt.has_value());
         }},
        {R"({"id": "only-id", "customer_id": 42, "store_id": {"_id": "s"}})",
         [](const SaleOrderEntity &o) {
             // The plain "id" key serves when "_id" is missing, and a numeric customer_id is
             // turned into text.
             EXPECT_EQ(o.id, QStringLiteral("only-id"));
             EXPECT_EQ(o.customerId, QStringLiteral("42"));
             EXPECT_FALSE(o.storeId.isEmpty());
         }},
        {R"({"created_at": "not a date", "printed_at": "2026-12-01T10:00:00Z"})",
         [](const SaleOrderEntity &o) {
             // A date that cannot be parsed leaves the field unset and does not fail the order.
             EXPECT_FALSE(o.createdAt.has_value());
             EXPECT_TRUE(o.printedAt.has_value());
         }},
    };
    for (const OrderReadCase &c : cases) {
        // All rows share the same call below, so the trace is what tells which JSON a failure
        // belongs to.
        SCOPED_TRACE(c.json);
        c.check(orderModelRead(c.json));
    }
}

// Draws the line of tolerance: a number or object where a text belongs, or a list element that is
// no object, makes the whole order throw.
TEST(OrderModelTest, WrongKindsOfTextAndLineElementsFailTheOrder)
{
    for (const char *bad : {R"({"lines": [1]})", R"({"shipments": ["s"]})", R"({"_id": 7})", R"({"order_number": 12})",
                            R"({"customer_name": {}})", R"({"lines": [{"sku": 5}]})"})
        EXPECT_THROW(SaleOrderModel::fromJson(orderModelJson(bad)), json::JsonReadError) << bad;
    // At list level the reader skips what is not an object: of these three elements the 3 and the
    // "x" drop out and one order remains.
    const QJsonArray list{orderModelJson(R"({"_id": "a"})"), 3, QStringLiteral("x")};
    EXPECT_EQ(SaleOrderModel::fromJsonList(list).size(), 1);
}

TEST(OrderModelTest, LinesTakeProductAndVariantFromReferences)
{
    const SaleOrderEntity order = orderModelRead(R"({"lines": [
        {"_id": "l1", "product_id": {"_id": "p1"}, "product_name": "ignored",
         "variant_id": {"_id": "v1", "sku": "S-1", "hs_code": "HSV", "options": {"c": " Red ", "s": "XL"},
                        "product_id": {"_id": "p-inner", "name": "Inner name", "hs_code": "HSP"}},
         "quantity": 2.9, "unit_price": "1.25", "line_total": 2.5},
        {"product_id": "p2", "product_name": "Bare", "variant_id": "",
         "quantity_ordered": 4, "total_price": "x"},
        {"product_id": "p3", "quantity": "3",
         "variant_id": {"_id": "v3", "options": {}, "option_values": [{"value": "Blue"}, "M", {"value": ""}]}},
        {"product_id": "p4", "variant_id": {"_id": "v4", "name": "  "}, "hs_code": "HSL"}
    ]})");
    ASSERT_TRUE(order.lines.has_value());
    ASSERT_EQ(order.lines->size(), 4);
    // The nested product's name wins over product_name, and the variant's HSV over the product's
    // HSP. Quantity 2.9 is cut to 2, not rounded, and " Red " is trimmed before joining.
    const OrderLineItem &a = (*order.lines)[0];
    EXPECT_EQ(a.productId, QStringLiteral("p1"));
    EXPECT_EQ(a.productName, QStringLiteral("Inner name"));
    EXPECT_EQ(a.variantId, QStringLiteral("v1"));
    EXPECT_EQ(a.variantLabel, QStringLiteral("Red / XL"));
    EXPECT_EQ(a.sku, QStringLiteral("S-1"));
    EXPECT_EQ(a.hsCode, QStringLiteral("HSV"));
    EXPECT_EQ(a.quantity, 2);
    EXPECT_EQ(a.unitPrice, 125);
    EXPECT_EQ(a.totalPrice, 250);
    // Bare id texts work as references too. The empty variant_id counts as no variant,
    // quantity_ordered stands in for quantity, and the unreadable total becomes 0.
    const OrderLineItem &b = (*order.lines)[1];
    EXPECT_EQ(b.productId, QStringLiteral("p2"));
    EXPECT_EQ(b.productName, QStringLiteral("Bare"));
    EXPECT_FALSE(b.variantId.has_value());
    EXPECT_FALSE(b.variantLabel.has_value());
    EXPECT_EQ(b.quantity, 4);
    EXPECT_EQ(b.totalPrice, 0);
    // With options empty the label comes from option_values, where "Blue" is taken and neither the
    // bare "M" nor the empty value shows up.
    EXPECT_EQ((*order.lines)[2].variantLabel, QStringLiteral("Blue"));
    EXPECT_EQ((*order.lines)[2].quantity, 3);
    // A blank variant name gives no label, and the line's own hs_code is used when the variant
    // brings none.
    EXPECT_FALSE((*order.lines)[3].variantLabel.has_value());
    EXPECT_EQ((*order.lines)[3].hsCode, QStringLiteral("HSL"));
}

TEST(OrderModelTest, AddressLines)
{
    OrderAddress a;
    a.addressLine1 = QStringLiteral("House 3");
    // A blank part must vanish with its comma, giving "House 3, Kampot".
    a.addressLine2 = QStringLiteral("  ");
    a.city = QStringLiteral("Kampot");
    EXPECT_EQ(a.fullLine(), QStringLiteral("House 3, Kampot"));
    EXPECT_EQ(a.displayLine(), a.fullLine());
    EXPECT_FALSE(a.isEmpty());
    // City and postal code do not count as content, so this address is still empty.
    OrderAddress onlyCity;
    onlyCity.city = QStringLiteral("Kampot");
    onlyCity.postalCode = QStringLiteral("0700");
    EXPECT_TRUE(onlyCity.isEmpty());
}

} // namespace
} // namespace zv
