#include "feature/reports/domain/entities/sales_report_record.h"

#include "core/utils/json_read.h"

#include <QHash>
#include <QLatin1StringView>

#include <string>

namespace zv {

namespace {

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

const QHash<QString, SalesRecordField> &salesRecordFields()
{
    static const QHash<QString, SalesRecordField> fields{
        {QStringLiteral("transaction_id"), SalesRecordField::transactionId},
        {QStringLiteral("reference_number"), SalesRecordField::referenceNumber},
        {QStringLiteral("channel"), SalesRecordField::channel},
        {QStringLiteral("date"), SalesRecordField::date},
        {QStringLiteral("subtotal"), SalesRecordField::subtotal},
        {QStringLiteral("discount_amount"), SalesRecordField::discountAmount},
        {QStringLiteral("tax_amount"), SalesRecordField::taxAmount},
        {QStringLiteral("total_amount"), SalesRecordField::totalAmount},
        {QStringLiteral("payment_mode"), SalesRecordField::paymentMode},
        {QStringLiteral("payment_method"), SalesRecordField::paymentMethod},
        {QStringLiteral("order_status"), SalesRecordField::orderStatus},
        {QStringLiteral("payment_status"), SalesRecordField::paymentStatus},
        {QStringLiteral("platform_fee"), SalesRecordField::platformFee},
        {QStringLiteral("seller_payout"), SalesRecordField::sellerPayout},
        {QStringLiteral("customer_id"), SalesRecordField::extraText},
        {QStringLiteral("fulfillment_status"), SalesRecordField::extraText},
        {QStringLiteral("cashier_id"), SalesRecordField::extraText},
        {QStringLiteral("terminal_id"), SalesRecordField::extraText},
        {QStringLiteral("store_id"), SalesRecordField::extraText},
        {QStringLiteral("exchange_rate"), SalesRecordField::extraNumber},
        {QStringLiteral("coins_earned"), SalesRecordField::extraNumber},
    };
    return fields;
}

[[noreturn]] void salesRecordWrongType(const QString &key, const char *kind)
{
    throw json::JsonReadError("field \"" + key.toStdString() + "\" must be " + kind);
}

std::optional<QString> salesRecordText(const QString &key, const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    salesRecordWrongType(key, "a string");
}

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
    const auto &fields = salesRecordFields();
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        const auto field = fields.constFind(it.key());
        if (field == fields.constEnd())
            continue;
        const QJsonValue value = it.value();
        if (value.isNull())
            continue;
        const QString key = it.key();
        switch (*field) {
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
        case SalesRecordField::extraText: salesRecordText(key, value); break;
        case SalesRecordField::extraNumber: salesRecordNumber(key, value); break;
        }
    }
    return r;
}

} // namespace zv
