/*
 * Takes the service's JSON answer for a recorded sale apart and turns it into lines for the
 * details sheet and a full receipt for the reprint. readSaleReceiptAnswer settles where the sale
 * and its lines sit; saleDetailsLine and reprintLine then read a single line, and
 * buildReprintReceipt drives the whole reprint. The small readers at the top give none for a
 * missing or wrongly typed field, so callers chain fallbacks with value_or. No state is kept
 * between calls.
 */
#include "feature/pos/presentation/pages/sale_receipt_answer.h"

#include "core/utils/store_clock.h"
#include "core/utils/json_read.h"
#include "core/utils/money.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/pos/domain/entities/pos_entities.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace zv {

namespace {

// A missing key reads as undefined and a quoted number such as "12.50" is a string, so both give
// none rather than 0.
std::optional<double> number(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}

// An empty string counts as present and therefore stops a fallback chain; a number is not turned
// into text here.
std::optional<QString> text(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

// A count from a JSON number; a value past the int range is clamped rather than overflowed.
std::optional<int> count(const QJsonObject &o, const char *key)
{
    const std::optional<double> v = number(o, key);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    // The fraction is dropped toward zero: 2.9 gives 2 and -2.9 gives -2.
    const double truncated = std::trunc(*v);
    // The limits are compared as doubles before the cast, because casting a double outside the int
    // range is undefined. 3000000000 ends here as the largest int.
    if (truncated >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (truncated <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(truncated);
}

// An amount of the answer in whole cents, as the receipt and the sheet show it.
std::optional<double> saleReceiptAmount(const QJsonObject &o, const char *key)
{
    const std::optional<double> v = number(o, key);
    if (!v)
        return std::nullopt;
    return money::dollarsFromCents(money::centsFromDollars(*v));
}

// A scalar as text; a list, an object or null is no text.
QString valueText(const QJsonValue &v)
{
    return v.isArray() || v.isObject() ? QString() : json::valueText(v).value_or(QString());
}

// The option values of a variant object, in the order the answer's map holds them.
QStringList optionValues(const QJsonObject &variant)
{
    QStringList values;
    const QJsonValue options = variant.value(QLatin1String("options"));
    if (!options.isObject())
        return values;
    // The object is held in a local so that both iterators of the loop belong to the same map; two
    // toObject() calls would yield iterators of two temporaries.
    const QJsonObject map = options.toObject();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        values.append(valueText(it.value()));
    return values;
}

// The match is exact and case-sensitive. No name, "Card" or an unknown method all end as cash.
PosPaymentMethod methodFromText(const std::optional<QString> &name)
{
    if (name == u"card")
        return PosPaymentMethod::card;
    if (name == u"qr")
        return PosPaymentMethod::qr;
    if (name == u"split")
        return PosPaymentMethod::split;
    return PosPaymentMethod::cash;
}

} // namespace

SaleReceiptAnswer readSaleReceiptAnswer(const QJsonObject &answer)
{
    SaleReceiptAnswer out;
    const QJsonValue data = answer.value(QLatin1String("data"));
    out.root = data.isObject() ? data.toObject() : answer;
    const QJsonValue sale = out.root.value(QLatin1String("sale"));
    // The sale is looked up in the root just found, not in the answer, so the order of these steps
    // matters. For {"data":{"sale":{"items":[...]}}} the root is the data object, the sale the
    // inner object and the lines its items; a flat {"items":[...]} serves as root and sale at
    // once.
    out.sale = sale.isObject() ? sale.toObject() : out.root;
    const QJsonValue lines = out.root.value(QLatin1String("lines"));
    const QJsonValue items = out.sale.value(QLatin1String("items"));
    // The type alone decides, so an empty "lines" array still wins over a filled "items".
    if (lines.isArray())
        out.lines = lines.toArray();
    else if (items.isArray())
        out.lines = items.toArray();
    return out;
}

SaleDetailsLine saleDetailsLine(const QJsonObject &line)
{
    SaleDetailsLine out;
    // A quantity that is missing or no number counts as 1, while a sent 0 stays 0.
    out.quantity = count(line, "quantity").value_or(1);
    const QJsonValue product = line.value(QLatin1String("product_id"));
    // "product_id" may hold the product itself or a bare reference. With an object its own name is
    // the one source, and "product_name" is not consulted.
    const std::optional<QString> name = product.isObject() ? text(product.toObject(), "name") : text(line, "product_name");
    out.name = name.value_or(QStringLiteral("Item"));
    const QJsonValue variant = line.value(QLatin1String("variant_id"));
    if (variant.isObject()) {
        out.variantText = optionValues(variant.toObject()).join(QStringLiteral(", "));
        out.unitPrice = saleReceiptAmount(variant.toObject(), "price").value_or(0.0);
    } else {
        out.unitPrice = saleReceiptAmount(line, "unit_price").value_or(0.0);
    }
    // A sent total wins even where it differs from price times quantity. The fallback multiplies
    // in cents: 2.50 times 3 is 250 * 3 = 750, so 7.50.
    out.amount = saleReceiptAmount(line, "line_total")
                     .value_or(money::dollarsFromCents(money::centsFromDollars(out.unitPrice) * out.quantity));
    return out;
}

ReceiptLineItem reprintLine(const QJsonObject &line)
{
    ReceiptLineItem out;
    const QJsonValue product = line.value(QLatin1String("product_id"));
    std::optional<QString> name;
    if (product.isObject())
        name = text(product.toObject(), "name");
    else
        name = text(line, "product_name") ? text(line, "product_name") : text(line, "name");
    // Trimmed before the variant is appended, so that no stray blank lands between the name and
    // the bracket.
    out.name = name.value_or(QStringLiteral("Item")).trimmed();

    const QJsonValue variant = line.value(QLatin1String("variant_id"));
    if (variant.isObject()) {
        const QStringList options = optionValues(variant.toObject());
        // The variant becomes part of the name: "Shirt" with the options Red and L reads
        // "Shirt(Red,L)". Without options the brackets are left out.
        if (!options.isEmpty())
            out.name += QLatin1Char('(') + options.join(QLatin1Char(',')) + QLatin1Char(')');
    } else if (const std::optional<QString> variantName = text(line, "variant_name"); variantName && !variantName->isEmpty()) {
        out.name += QStringLiteral(" (") + *variantName + QLatin1Char(')');
    }

    // Two spellings of the same figure are accepted, "quantity" first, then "qty", then 1.
    out.qty = count(line, "quantity").value_or(count(line, "qty").value_or(1));
    const std::optional<double> linePrice = saleReceiptAmount(line, "unit_price");
    // The variant's own price goes before the line's "unit_price"; 0.0 is left when neither can be
    // read.
    out.unitPrice = variant.isObject() ? saleReceiptAmount(variant.toObject(), "price").value_or(linePrice.value_or(0.0))
                                       : linePrice.value_or(0.0);
    out.lineTotal = saleReceiptAmount(line, "line_total")
                        .value_or(saleReceiptAmount(line, "total")
                                      .value_or(money::dollarsFromCents(money::centsFromDollars(out.unitPrice) * out.qty)));
    // A discount of zero or less is not copied, so the field keeps its default.
    if (const std::optional<double> pct = number(line, "item_discount_pct"); pct && *pct > 0)
        out.itemDiscountPct = pct;
    return out;
}

std::optional<QString> reprintCashierName(const QJsonObject &sale)
{
    const QJsonValue cashierId = sale.value(QLatin1String("cashier_id"));
    // An object here settles the matter: "cashier" below is read only when "cashier_id" is no
    // object.
    if (cashierId.isObject()) {
        const QJsonObject cashier = cashierId.toObject();
        const QString first = text(cashier, "first_name").value_or(QString());
        const QString last = text(cashier, "last_name").value_or(QString());
        // One of the two names is enough, and the trim removes the joining space when the other is
        // empty. With both empty the user name is taken.
        if (!first.isEmpty() || !last.isEmpty())
            return QString(first + QLatin1Char(' ') + last).trimmed();
        return text(cashier, "user_name");
    }
    const QJsonValue cashier = sale.value(QLatin1String("cashier"));
    if (cashier.isObject())
        return text(cashier.toObject(), "name");
    return std::nullopt;
}

ReceiptData buildReprintReceipt(const QJsonObject &answer, const PosSaleEntity &listedSale,
                                const CurrencySettingsEntity &settings)
{
    const SaleReceiptAnswer read = readSaleReceiptAnswer(answer);
    const QJsonObject &sale = read.sale;
    const QJsonValue paymentValue = sale.value(QLatin1String("payment"));
    // An empty object stands in for a missing payment, so the reads below give none without a
    // check of their own.
    const QJsonObject payment = paymentValue.isObject() ? paymentValue.toObject() : QJsonObject();

    ReceiptData out;
    out.receiptNumber = text(sale, "receipt_number").value_or(listedSale.receiptNumber);
    out.id = text(sale, "_id").value_or(text(sale, "id").value_or(listedSale.saleId));
    out.createdAt = localIsoDateTime(sale.value(QLatin1String("created_at"))).value_or(StoreClock::inStoreZone(listedSale.createdAt));
    // Entries that are no objects are skipped, so the receipt can have fewer lines than the list.
    for (const QJsonValue &line : read.lines) {
        if (line.isObject())
            out.items.append(reprintLine(line.toObject()));
    }
    out.subtotal = saleReceiptAmount(sale, "subtotal").value_or(0.0);
    out.discount = saleReceiptAmount(sale, "discount_total").value_or(0.0);
    out.tax = saleReceiptAmount(sale, "tax_total").value_or(0.0);
    // The total has the listed sale to fall back on, while a missing subtotal, discount or tax is
    // 0.0.
    out.total = saleReceiptAmount(sale, "total")
                    .value_or(money::dollarsFromCents(money::centsFromDollars(listedSale.total)));
    const std::optional<QString> method = text(payment, "method");
    // A method in the payment object wins even if it is unknown, in which case it reads as cash;
    // the sale's "payment_method" is tried only when the payment has no method text.
    out.paymentMethod = methodFromText(method ? method : text(sale, "payment_method"));
    out.cashReceived = saleReceiptAmount(payment, "cash_received");
    out.changeGiven = saleReceiptAmount(payment, "change_given");
    const QJsonValue customer = sale.value(QLatin1String("customer"));
    if (customer.isObject())
        out.customerName = text(customer.toObject(), "name");
    out.cashierName = reprintCashierName(sale);
    // The riel total is worked out from the final dollar total with the settings passed in, not
    // read from the answer. It stays unset when the settings give none.
    if (const std::optional<qint64> riel = settings.khrTotalForCents(money::centsFromDollars(out.total)))
        out.khrTotal = double(*riel);
    return out;
}

std::optional<QDateTime> localIsoDateTime(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // A text without a zone is the store's wall time; any other is the same instant there.
    if (parsed.timeSpec() == Qt::LocalTime)
        return QDateTime(parsed.date(), parsed.time(), StoreClock::zone());
    return StoreClock::inStoreZone(parsed);
}

bool isRefundAllowed(const QDateTime &createdAt, const QDateTime &now, const QTimeZone &zone)
{
    // The calendar day counts, not the hours passed: a sale at 23:50 is refused at 00:10, one at
    // 00:05 is still allowed at 23:55. An invalid sale time is refused.
    return createdAt.isValid() && createdAt.toTimeZone(zone).date() == now.toTimeZone(zone).date();
}

QString dollarText(double amount)
{
    return money::usdText(money::centsFromDollars(amount));
}

} // namespace zv
