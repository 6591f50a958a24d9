/*
 * Turns a draft sale into JSON and back, and describes it in one short text. Amounts of money are
 * whole cents in memory and decimal dollars in JSON, and they are converted on the way in and on
 * the way out. toJson() writes absent optional values as null, through one helper for each nested
 * part; fromJson() has a matching reader for each and throws JsonReadError when a part has the
 * wrong shape. A key changed in a writer must change in its reader as well.
 */
#include "feature/pos/data/models/pos_draft_sale_model.h"

#include "core/utils/json_read.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace zv {

namespace pj = printing_json;

namespace {

// Has no zone suffix, so toJson() converts to local time before using it, and requireTime() reads
// such a text back as local time.
const QString kIsoLocal = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

QJsonValue orNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QDateTime requireTime(const QJsonObject &o, const char *key)
{
    const QString text = json::requireString(o, key);
    // Milliseconds may be missing. A text that ends in "Z" or an offset is read in that zone
    // instead of the local one.
    const QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        throw json::JsonReadError(std::string("field \"") + key + "\" must be a date-time");
    return t;
}

// Cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
qint64 truncated(double value)
{
    const double t = std::trunc(value);
    // NaN, infinities and sizes from 9.0e15 up give 0, because casting a double that does not fit
    // into qint64 is undefined. Below this bound a double still holds whole numbers exactly.
    return std::isfinite(t) && std::fabs(t) < 9.0e15 ? qint64(t) : 0;
}

// The price and the line total become dollars, while the discount is a percentage and is written
// as it stands.
pj::OrderedObject lineJson(const PosCartItemEntity &l)
{
    pj::OrderedObject o;
    o.add(QStringLiteral("product_id"), l.productId)
        .add(QStringLiteral("variant_id"), orNull(l.variantId))
        .add(QStringLiteral("name"), l.name)
        .add(QStringLiteral("variant_name"), orNull(l.variantName))
        .add(QStringLiteral("sku"), orNull(l.sku))
        .add(QStringLiteral("qty"), QJsonValue(l.qty))
        .addDecimal(QStringLiteral("unit_price"), money::dollarsFromCents(l.unitPriceCents))
        .addDecimal(QStringLiteral("discount_pct"), l.discountPct)
        .addDecimal(QStringLiteral("line_total"), money::dollarsFromCents(l.lineTotalCents))
        .add(QStringLiteral("image_url"), orNull(l.imageUrl));
    return o;
}

// One bad line throws and so ends the reading of the whole draft; lines are not skipped.
PosCartItemEntity lineFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        throw json::JsonReadError("a draft line must be an object");
    const QJsonObject o = value.toObject();
    PosCartItemEntity l;
    l.productId = json::requireString(o, "product_id");
    l.variantId = json::strictString(o, "variant_id");
    l.name = json::requireString(o, "name");
    l.variantName = json::strictString(o, "variant_name");
    l.sku = json::strictString(o, "sku");
    // JSON numbers are read as doubles, so a quantity of 2.5 is cut to 2.
    l.qty = truncated(json::requireDouble(o, "qty"));
    l.unitPriceCents = money::centsFromDollars(json::requireDouble(o, "unit_price"));
    l.discountPct = json::requireDouble(o, "discount_pct");
    // Taken as stored, not worked out again from quantity, price and discount.
    l.lineTotalCents = money::centsFromDollars(json::requireDouble(o, "line_total"));
    // Two keys are accepted for the picture, though lineJson() writes just "image_url".
    l.imageUrl = json::strictString(o, {"image_url", "thumbnail_url"});
    return l;
}

// Unlike the sale's amounts, the points value is not held in cents, so it is written and read
// without conversion.
pj::OrderedObject customerJson(const PosCustomerEntity &c)
{
    pj::OrderedObject o;
    o.add(QStringLiteral("id"), c.id)
        .add(QStringLiteral("name"), c.name)
        .add(QStringLiteral("phone"), orNull(c.phone))
        .add(QStringLiteral("email"), orNull(c.email))
        .add(QStringLiteral("tier"), orNull(c.tier))
        .add(QStringLiteral("loyalty_points"), QJsonValue(c.loyaltyPoints))
        .addDecimal(QStringLiteral("points_value"), c.pointsValue);
    return o;
}

PosCustomerEntity customerFromJson(const QJsonObject &o)
{
    PosCustomerEntity c;
    c.id = json::requireString(o, "id");
    c.name = json::requireString(o, "name");
    c.phone = json::strictString(o, "phone");
    c.email = json::strictString(o, "email");
    c.tier = json::strictString(o, "tier");
    // Missing points and a missing points value both count as 0, so a customer without them can
    // still be read.
    c.loyaltyPoints = truncated(json::strictDouble(o, "loyalty_points").value_or(0.0));
    c.pointsValue = json::strictDouble(o, "points_value").value_or(0.0);
    return c;
}

} // namespace

// Adds up quantities, not lines: two lines with 2 and 3 pieces give 5, and an empty draft gives 0.
qint64 PosDraftSaleModel::itemCount() const
{
    qint64 count = 0;
    for (const PosCartItemEntity &line : items)
        count += line.qty;
    return count;
}

QString PosDraftSaleModel::summary() const
{
    const qint64 count = itemCount();
    // A count of 1 gives "1 item"; 0 and 2 give "0 items" and "2 items".
    return QString::number(count) + QStringLiteral(" item") + (count == 1 ? QString() : QStringLiteral("s"))
           + QStringLiteral(" \u2013 $") + money::decimalText(totalCents);
}

// The totals are written from their own fields and not summed from the lines, so they must be up
// to date before the call.
pj::OrderedObject PosDraftSaleModel::toJson() const
{
    std::vector<pj::OrderedObject> lines;
    lines.reserve(size_t(items.size()));
    for (const PosCartItemEntity &line : items)
        lines.push_back(lineJson(line));
    pj::OrderedObject o;
    o.add(QStringLiteral("id"), id)
        .add(QStringLiteral("created_at"), createdAt.toLocalTime().toString(kIsoLocal))
        .add(QStringLiteral("updated_at"), updatedAt.toLocalTime().toString(kIsoLocal))
        .addList(QStringLiteral("items"), std::move(lines));
    // The key is written even for a sale without a customer, with null as its value.
    if (customer)
        o.addObject(QStringLiteral("customer"), customerJson(*customer));
    else
        o.add(QStringLiteral("customer"), QJsonValue(QJsonValue::Null));
    o.add(QStringLiteral("coupon_code"), orNull(couponCode))
        .add(QStringLiteral("loyalty_points_used"), QJsonValue(loyaltyPointsUsed))
        .addDecimal(QStringLiteral("subtotal"), money::dollarsFromCents(subtotalCents))
        .addDecimal(QStringLiteral("discount_amount"), money::dollarsFromCents(discountCents))
        .addDecimal(QStringLiteral("tax_amount"), money::dollarsFromCents(taxCents))
        .addDecimal(QStringLiteral("total"), money::dollarsFromCents(totalCents))
        .add(QStringLiteral("cashier_id"), orNull(cashierId))
        .add(QStringLiteral("cashier_name"), orNull(cashierName))
        .add(QStringLiteral("terminal_id"), orNull(terminalId))
        .add(QStringLiteral("shift_id"), orNull(shiftId))
        .add(QStringLiteral("notes"), orNull(notes));
    return o;
}

QString PosDraftSaleModel::toJsonString() const
{
    return QString::fromUtf8(toJson().toJsonText());
}

// Fills a local draft and returns it at the end, so an exception on the way leaves the caller
// without a half-read one.
PosDraftSaleModel PosDraftSaleModel::fromJson(const QJsonObject &o)
{
    PosDraftSaleModel d;
    d.id = json::requireString(o, "id");
    d.createdAt = requireTime(o, "created_at");
    d.updatedAt = requireTime(o, "updated_at");
    const QJsonValue items = json::pick(o, "items");
    // A draft without "items" is read as one with no lines, but a value that is not a list throws.
    if (!items.isUndefined()) {
        if (!items.isArray())
            throw json::JsonReadError("field \"items\" must be a list");
        for (const QJsonValue &line : items.toArray())
            d.items.append(lineFromJson(line));
    }
    const QJsonValue customer = json::pick(o, "customer");
    // An undefined value means no customer. toJson() writes null in that case, so reading it back
    // depends on pick() reporting null as undefined.
    if (!customer.isUndefined()) {
        if (!customer.isObject())
            throw json::JsonReadError("field \"customer\" must be an object");
        d.customer = customerFromJson(customer.toObject());
    }
    d.couponCode = json::strictString(o, "coupon_code");
    d.loyaltyPointsUsed = truncated(json::strictDouble(o, "loyalty_points_used").value_or(0.0));
    // The four amounts are required, whereas missing loyalty points above count as 0.
    d.subtotalCents = money::centsFromDollars(json::requireDouble(o, "subtotal"));
    d.discountCents = money::centsFromDollars(json::requireDouble(o, "discount_amount"));
    d.taxCents = money::centsFromDollars(json::requireDouble(o, "tax_amount"));
    d.totalCents = money::centsFromDollars(json::requireDouble(o, "total"));
    d.cashierId = json::strictString(o, "cashier_id");
    d.cashierName = json::strictString(o, "cashier_name");
    d.terminalId = json::strictString(o, "terminal_id");
    d.shiftId = json::strictString(o, "shift_id");
    d.notes = json::strictString(o, "notes");
    return d;
}

PosDraftSaleModel PosDraftSaleModel::fromJsonString(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Broken JSON and valid JSON of another shape, such as a list, end in the same exception.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw json::JsonReadError("a draft must be a JSON object");
    return fromJson(doc.object());
}

} // namespace zv
