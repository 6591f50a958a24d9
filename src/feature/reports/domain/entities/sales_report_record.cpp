/*
 * Reads one sale from JSON by walking the object's members and a sorted key table side by side,
 * instead of looking up each field. The table says which field a key fills, or that its value is
 * only type-checked. Both sides move forward only, so the table's order is what makes the matching
 * correct. A wrong type throws out of the walk, and no partly filled record is returned.
 */
#include "feature/reports/domain/entities/sales_report_record.h"

#include "core/utils/json_read.h"

#include <QLatin1StringView>

#include <iterator>
#include <string>

namespace zv {

namespace {

// Where a matched value goes. The two extra members mark keys whose type is checked but whose
// value is dropped.
enum class SalesRecordField {
    transactionId,
    referenceNumber,
    channel,
    date,
    subtotal,
    discountAmount,
    taxAmount,
    totalAmount,
    paymentMode,
    paymentMethod,
    orderStatus,
    paymentStatus,
    platformFee,
    sellerPayout,
    extraText,
    extraNumber,
};

// A new key must go into the table at its sorted place; out of order, it or its neighbours could
// be passed over without an error.
struct SalesRecordKey {
    QLatin1StringView name;
    SalesRecordField field;
};

// In the order QJsonObject walks its members (sorted keys), so one pass matches them.
constexpr SalesRecordKey salesRecordKeys[] = {
    {QLatin1StringView("cashier_id"), SalesRecordField::extraText},
    {QLatin1StringView("channel"), SalesRecordField::channel},
    {QLatin1StringView("coins_earned"), SalesRecordField::extraNumber},
    {QLatin1StringView("customer_id"), SalesRecordField::extraText},
    {QLatin1StringView("date"), SalesRecordField::date},
    {QLatin1StringView("discount_amount"), SalesRecordField::discountAmount},
    {QLatin1StringView("exchange_rate"), SalesRecordField::extraNumber},
    {QLatin1StringView("fulfillment_status"), SalesRecordField::extraText},
    {QLatin1StringView("order_status"), SalesRecordField::orderStatus},
    {QLatin1StringView("payment_method"), SalesRecordField::paymentMethod},
    {QLatin1StringView("payment_mode"), SalesRecordField::paymentMode},
    {QLatin1StringView("payment_status"), SalesRecordField::paymentStatus},
    {QLatin1StringView("platform_fee"), SalesRecordField::platformFee},
    {QLatin1StringView("reference_number"), SalesRecordField::referenceNumber},
    {QLatin1StringView("seller_payout"), SalesRecordField::sellerPayout},
    {QLatin1StringView("store_id"), SalesRecordField::extraText},
    {QLatin1StringView("subtotal"), SalesRecordField::subtotal},
    {QLatin1StringView("tax_amount"), SalesRecordField::taxAmount},
    {QLatin1StringView("terminal_id"), SalesRecordField::extraText},
    {QLatin1StringView("total_amount"), SalesRecordField::totalAmount},
    {QLatin1StringView("transaction_id"), SalesRecordField::transactionId},
};

// Never returns, which is why the two readers below can end in a call to it without a return
// value.
[[noreturn]] void salesRecordWrongType(const QString &key, const char *kind)
{
    throw json::JsonReadError("field \"" + key.toStdString() + "\" must be " + kind);
}

// Returns a value or throws, never an empty optional, so callers may dereference the result
// directly.
std::optional<QString> salesRecordText(const QString &key, const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    salesRecordWrongType(key, "a string");
}

// Accepts JSON numbers only: 5 passes, while "5" in quotes throws with the field's name in the
// message.
std::optional<double> salesRecordNumber(const QString &key, const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    salesRecordWrongType(key, "a number");
}

} // namespace

SalesReportRecord SalesReportRecord::fromJson(const QJsonObject &json)
{
    SalesReportRecord r;
    constexpr qsizetype keyCount = qsizetype(std::size(salesRecordKeys));
    qsizetype next = 0;
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        const QString key = it.key();
        int order = 1;
        // Skips table names that sort before this member, which are fields the object lacks. For
        // "discount_reason" it passes "discount_amount" and stops at "exchange_rate", where the
        // next member resumes.
        while (next < keyCount && (order = key.compare(salesRecordKeys[next].name)) > 0)
            ++next;
        // Members are sorted too, so everything after this point is unknown as well.
        if (next == keyCount)
            break;
        // The member is not in the table and is ignored; `next` stays, since its name may still
        // match a later member.
        if (order != 0)
            continue;
        // Moving on at once is fine because an object holds each key only once.
        const SalesRecordField field = salesRecordKeys[next++].field;
        const QJsonValue value = it.value();
        // Must come before the readers, which would reject null; the field keeps its default.
        if (value.isNull())
            continue;
        switch (field) {
        case SalesRecordField::transactionId: r.transactionId = *salesRecordText(key, value); break;
        case SalesRecordField::referenceNumber: r.referenceNumber = *salesRecordText(key, value); break;
        case SalesRecordField::channel: r.channel = *salesRecordText(key, value); break;
        case SalesRecordField::date: r.date = *salesRecordText(key, value); break;
        case SalesRecordField::subtotal: r.subtotal = *salesRecordNumber(key, value); break;
        case SalesRecordField::discountAmount: r.discountAmount = *salesRecordNumber(key, value); break;
        case SalesRecordField::taxAmount: r.taxAmount = *salesRecordNumber(key, value); break;
        case SalesRecordField::totalAmount: r.totalAmount = *salesRecordNumber(key, value); break;
        case SalesRecordField::paymentMode: r.paymentMode = salesRecordText(key, value); break;
        case SalesRecordField::paymentMethod: r.paymentMethod = salesRecordText(key, value); break;
        case SalesRecordField::orderStatus: r.orderStatus = salesRecordText(key, value); break;
        case SalesRecordField::paymentStatus: r.paymentStatus = salesRecordText(key, value); break;
        case SalesRecordField::platformFee: r.platformFee = salesRecordNumber(key, value); break;
        case SalesRecordField::sellerPayout: r.sellerPayout = salesRecordNumber(key, value); break;
        // Called only for the exception it may throw.
        case SalesRecordField::extraText: salesRecordText(key, value); break;
        case SalesRecordField::extraNumber: salesRecordNumber(key, value); break;
        }
    }
    return r;
}

} // namespace zv
