/*
 * Turns the JSON of orders, their line items and their shipments into wire models, and those into
 * entities. Reading takes two steps: fromJson picks and converts the values but keeps statuses as
 * received text, and toEntity then maps those texts and unpacks the nested lists. The small
 * helpers settle how a missing or oddly typed value is treated, so each record reader states
 * little more than its keys and defaults. An error thrown while one nested line or shipment is
 * read also ends the reading of the order that holds it.
 */
#include "feature/order/data/models/order_model.h"

#include "core/network/list_answer.h"
#include "core/utils/api_date_time.h"
#include "core/utils/json_number.h"
#include "core/utils/json_read.h"
#include "core/utils/money.h"

namespace zv {

namespace {

QJsonValue orderValue(const QJsonObject &o, const json::Keys &keys)
{
    return json::pick(o, keys);
}

// A reference: a bare id, or an embedded object's "_id" else "id".
QString orderIdOf(const QJsonValue &v)
{
    // A missing or null reference becomes an empty id, so callers test for emptiness and not for a
    // kind of JSON value.
    if (v.isUndefined() || v.isNull())
        return {};
    if (v.isString())
        return v.toString();
    if (v.isObject()) {
        // Only one level is opened: a picked value that is itself an object goes to valueText and
        // is not searched again.
        const QJsonValue inner = json::pick(v.toObject(), {"_id", "id"});
        return json::valueText(inner).value_or(QString());
    }
    return json::valueText(v).value_or(QString());
}

QString orderAnyText(const QJsonObject &o, const char *key)
{
    return json::valueText(orderValue(o, key)).value_or(QString());
}

std::optional<QString> orderOptAnyText(const QJsonObject &o, const char *key)
{
    return json::valueText(orderValue(o, key));
}

money::Cents orderCents(const QJsonValue &v)
{
    return money::centsFromDollars(json::decimalOrZero(v));
}

std::optional<money::Cents> orderOptCents(const QJsonObject &o, const json::Keys &keys)
{
    // Keeps an amount that was not sent apart from an amount of zero: an undefined value gives
    // nullopt, anything else goes through orderCents.
    const QJsonValue v = orderValue(o, keys);
    if (v.isUndefined())
        return std::nullopt;
    return orderCents(v);
}

std::optional<QDateTime> orderDate(const QJsonObject &o, const char *key)
{
    const QJsonValue v = orderValue(o, key);
    // Only an undefined value is answered here; any other value, readable or not, is left to
    // parseApiDateTime.
    if (v.isUndefined())
        return std::nullopt;
    return parseApiDateTime(v);
}

std::optional<QString> orderNonEmpty(const QString &text)
{
    // Folds an empty text into nullopt, so an id or label that is set holds at least one
    // character.
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Tries three sources and stops at the first that yields text: the values of "options", the
// "value" of each object in "option_values", then "name". Texts are trimmed and blank ones
// dropped. {"size": "M", "color": "Red"} gives "Red / M", because QJsonObject iterates in key
// order and only the values are used.
std::optional<QString> orderVariantLabel(const QJsonObject &variant)
{
    QStringList parts;
    const QJsonValue options = variant.value(QStringLiteral("options"));
    if (options.isObject() && !options.toObject().isEmpty()) {
        for (const QJsonValue &v : options.toObject())
            if (const QString text = json::valueText(v).value_or(QString()).trimmed(); !text.isEmpty())
                parts.append(text);
        // When every value was blank, parts is still empty here, so nothing carries over into the
        // join of the next source.
        if (!parts.isEmpty())
            return parts.join(QStringLiteral(" / "));
    }
    const QJsonValue values = variant.value(QStringLiteral("option_values"));
    if (values.isArray() && !values.toArray().isEmpty()) {
        for (const QJsonValue &v : values.toArray()) {
            if (!v.isObject())
                continue;
            const QString text = json::valueText(v.toObject().value(QStringLiteral("value"))).value_or(QString()).trimmed();
            if (!text.isEmpty())
                parts.append(text);
        }
        if (!parts.isEmpty())
            return parts.join(QStringLiteral(" / "));
    }
    const QString name = json::valueText(variant.value(QStringLiteral("name"))).value_or(QString()).trimmed();
    return orderNonEmpty(name);
}

std::optional<OrderAddress> orderAddressFrom(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    OrderAddress a;
    a.recipientName = json::strictString(o, "recipient_name").value_or(QString());
    a.phone = json::strictString(o, "phone").value_or(QString());
    a.addressLine1 = json::strictString(o, "address_line1").value_or(QString());
    // addressLine2 and addressLineKh stay optional, so a text that was not sent differs from an
    // empty one; the other texts fall back to empty, and the country to KH.
    a.addressLine2 = json::strictString(o, "address_line2");
    a.addressLineKh = json::strictString(o, "address_line_kh");
    a.city = json::strictString(o, "city").value_or(QString());
    a.postalCode = json::strictString(o, "postal_code").value_or(QString());
    a.countryCode = json::strictString(o, "country_code").value_or(QStringLiteral("KH"));
    if (a.isEmpty())
        return std::nullopt;
    return a;
}

std::optional<OrderPaymentProof> orderProofFrom(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    OrderPaymentProof p;
    p.transactionId = json::strictString(o, "transaction_id");
    p.paidAmount = orderCents(orderValue(o, "paid_amount"));
    p.currency = json::strictString(o, "currency").value_or(QStringLiteral("USD"));
    p.paidAt = orderDate(o, "paid_at");
    p.paymentMethod = json::strictString(o, "payment_method");
    // A proof needs a payment time or a non-empty transaction id. An object with only a
    // paid_amount of 5 gives nullopt, so an amount alone does not count as a proof.
    if (!p.paidAt && p.transactionId.value_or(QString()).isEmpty())
        return std::nullopt;
    return p;
}

// Every element must be an object; anything but an array gives none.
template <class Model> std::optional<QList<Model>> orderListOf(const QJsonValue &v, const char *what)
{
    // Nullopt means that no list was received, while an empty array gives an empty list;
    // SaleOrderModel::toEntity assigns the entity's list only in the second case.
    if (!v.isArray())
        return std::nullopt;
    QList<Model> out;
    for (const QJsonValue &e : v.toArray()) {
        // One bad element fails the whole list, because a list that was quietly shortened would
        // pass for the complete order.
        if (!e.isObject())
            throw json::JsonReadError(std::string("an element of \"") + what + "\" is not an object");
        out.append(Model::fromJson(e.toObject()));
    }
    return out;
}

} // namespace

// Gathers one line from up to four places: the line itself, the object under product_id, the
// object under variant_id and the product embedded in that variant. The order of the blocks is the
// precedence, as a later source fills only what is still missing. For hsCode that means product,
// variant, the variant's product, then the line; for sku it means the line, then the variant.
OrderLineItemModel OrderLineItemModel::fromJson(const QJsonObject &json)
{
    OrderLineItem l;
    const QJsonValue product = orderValue(json, "product_id");
    const QJsonValue variant = orderValue(json, "variant_id");
    l.sku = json::strictString(json, {"sku", "variant_sku"});
    if (product.isObject()) {
        const QJsonObject p = product.toObject();
        l.productId = orderIdOf(product);
        l.productName = json::valueText(orderValue(p, "name")).value_or(QString());
        l.hsCode = json::strictString(p, "hs_code");
    } else {
        l.productId = orderIdOf(product);
        // A bare id carries no name, so the line's own product_name is read; if that is absent
        // too, the product inside the variant can still supply one below.
        l.productName = json::strictString(json, "product_name").value_or(QString());
    }
    if (variant.isObject()) {
        const QJsonObject v = variant.toObject();
        l.variantId = orderNonEmpty(orderIdOf(variant));
        l.variantLabel = orderVariantLabel(v);
        if (!l.sku)
            l.sku = json::strictString(v, "sku");
        if (!l.hsCode)
            l.hsCode = json::strictString(v, "hs_code");
        const QJsonValue inner = orderValue(v, "product_id");
        if (inner.isObject()) {
            const QJsonObject p = inner.toObject();
            if (!l.hsCode)
                l.hsCode = json::strictString(p, "hs_code");
            if (l.productName.isEmpty())
                l.productName = json::valueText(orderValue(p, "name")).value_or(QString());
            if (l.productId.isEmpty())
                l.productId = orderIdOf(inner);
        }
    } else {
        l.variantId = orderNonEmpty(orderIdOf(variant));
    }
    if (!l.hsCode)
        l.hsCode = json::strictString(json, "hs_code");
    l.id = orderIdOf(orderValue(json, {"_id", "id"}));
    l.quantity = json::wholeNumberOrZero(orderValue(json, {"quantity", "quantity_ordered"}));
    l.quantityShipped = json::wholeNumberOrZero(orderValue(json, "quantity_shipped"));
    l.unitPrice = orderCents(orderValue(json, "unit_price"));
    l.totalPrice = orderCents(orderValue(json, {"total_price", "line_total"}));
    return OrderLineItemModel{l};
}

ShipmentModel ShipmentModel::fromJson(const QJsonObject &json)
{
    ShipmentModel m;
    m.fields.id = json::strictString(json, {"_id", "id"}).value_or(QString());
    m.fields.trackingNumber = json::strictString(json, "tracking_number");
    m.fields.carrierId = json::strictString(json, "carrier_id");
    // Held as text until toEntity maps it; a shipment sent without a status counts as PENDING.
    m.status = json::strictString(json, "status").value_or(QStringLiteral("PENDING"));
    m.fields.createdAt = orderDate(json, "created_at");
    return m;
}

ShipmentEntity ShipmentModel::toEntity() const
{
    // fromJson leaves fields.status at its default, so the received status reaches a caller only
    // through this conversion.
    ShipmentEntity e = fields;
    e.status = shipmentStatusFromWire(status);
    return e;
}

SaleOrderModel SaleOrderModel::fromJson(const QJsonObject &json)
{
    SaleOrderModel m;
    SaleOrderEntity &f = m.fields;
    f.id = json::strictString(json, {"_id", "id"}).value_or(QString());
    f.orderNumber = json::strictString(json, "order_number").value_or(QString());
    // These ids go through valueText and not strictString, so an id of another kind, such as a
    // number, becomes text instead of failing the order.
    f.customerId = orderOptAnyText(json, "customer_id");
    f.createdBy = orderOptAnyText(json, "created_by");
    f.customerName = json::strictString(json, "customer_name");
    f.customerPhone = json::strictString(json, "customer_phone");
    f.storeId = orderAnyText(json, "store_id");
    // An order without these two texts counts as a DRAFT whose payment is PENDING. Fulfillment has
    // no default, so its absence carries over into the entity.
    m.saleOrderStatus = json::strictString(json, "sale_order_status").value_or(QStringLiteral("DRAFT"));
    m.paymentStatus = json::strictString(json, "payment_status").value_or(QStringLiteral("PENDING"));
    m.fulfillmentStatus = json::strictString(json, "fulfillment_status");
    f.totalAmount = orderCents(orderValue(json, "total_amount"));
    f.subTotalAmount = orderOptCents(json, "sub_total_amount");
    f.taxAmount = orderOptCents(json, "tax_amount");
    f.deliveryFee = orderOptCents(json, {"delivery_fee", "shipping_amount"});
    f.discountAmount = orderOptCents(json, "discount_amount");
    f.paymentMethodType = json::strictString(json, "payment_method_type");
    f.paymentProof = orderProofFrom(orderValue(json, "payment_proof"));
    f.shippingAddress = orderAddressFrom(orderValue(json, "shipping_address"));
    const QJsonValue cod = orderValue(json, "is_cod");
    // Only a JSON true counts: the text "true" or the number 1 leaves isCod false.
    f.isCod = cod.isBool() && cod.toBool();
    f.orderSource = json::strictString(json, "order_source");
    f.createdAt = orderDate(json, "created_at");
    f.updatedAt = orderDate(json, "updated_at");
    f.printedAt = orderDate(json, "printed_at");
    m.lines = orderListOf<OrderLineItemModel>(orderValue(json, "lines"), "lines");
    m.shipments = orderListOf<ShipmentModel>(orderValue(json, "shipments"), "shipments");
    // Blankness is tested on a trimmed copy, while the kept text is stored exactly as received.
    // Anything but an array adds no images.
    const QJsonValue images = orderValue(json, "shipping_images");
    if (images.isArray())
        for (const QJsonValue &v : images.toArray())
            if (const QString text = json::valueText(v).value_or(QString()); !text.trimmed().isEmpty())
                f.shippingImages.append(text);
    return m;
}

QList<SaleOrderModel> SaleOrderModel::fromJsonList(const QJsonArray &array)
{
    return readListRows(array, [](const QJsonObject &o) { return fromJson(o); }, "order");
}

SaleOrderEntity SaleOrderModel::toEntity() const
{
    SaleOrderEntity e = fields;
    e.status = saleOrderStatusFromWire(saleOrderStatus);
    e.paymentStatus = paymentStatusFromWire(paymentStatus);
    e.fulfillmentStatus = fulfillmentStatus ? fulfillmentStatusFromWire(*fulfillmentStatus) : std::nullopt;
    // Assigned only when a list was received, so an order whose answer had no lines stays distinct
    // from an order with an empty list.
    if (lines) {
        QList<OrderLineItem> out;
        for (const OrderLineItemModel &l : *lines)
            out.append(l.toEntity());
        e.lines = out;
    }
    if (shipments) {
        QList<ShipmentEntity> out;
        for (const ShipmentModel &s : *shipments)
            out.append(s.toEntity());
        e.shipments = out;
    }
    return e;
}

} // namespace zv
