/*
 * Builds the bodies of stock-in and stock-out requests, the form labels for stock-out reasons, and
 * the next-page copies and query parameters of the movement lists. Keys are inserted in a fixed
 * order, and most optional values get a key only when set. Nothing here checks the values; they
 * are passed on as the caller set them.
 */
#include "feature/inventory/domain/entities/inventory.h"

#include "core/utils/api_date_time.h"
#include "core/utils/store_clock.h"

#include <QJsonValue>

namespace zv {

namespace {
// Goes by presence, not content: a set but empty text is still written.
void inventoryInsertIfPresent(json::OrderedObject &body, const QString &key, const std::optional<QString> &value)
{
    if (value)
        body.insert(key, *value);
}
} // namespace

QString stockOutReasonLabel(StockOutReason reason)
{
    // Without a default case, compilers that check enum switches can point out a newly added
    // reason that has no label.
    switch (reason) {
    case StockOutReason::sale:
        return QStringLiteral("Sale");
    case StockOutReason::damaged:
        return QStringLiteral("Damaged");
    case StockOutReason::expired:
        // The label differs from the wire value, which is "expired", so labels cannot be used to
        // look up a reason.
        return QStringLiteral("Expiry");
    case StockOutReason::count_adjustment:
        return QStringLiteral("Count Adjustment");
    case StockOutReason::other:
        return QStringLiteral("Other");
    }
    // Reached only by a value outside the named reasons, which gets an empty label.
    return {};
}

json::OrderedObject StockInRequest::toJson() const
{
    json::OrderedObject body;
    body.insert(QStringLiteral("product_id"), productId);
    body.insert(QStringLiteral("warehouse_id"), warehouseId);
    body.insert(QStringLiteral("quantity"), quantity);
    inventoryInsertIfPresent(body, QStringLiteral("remarks"), remarks);
    // The helper takes texts only, so the number has its own test. A set cost of 0 is written.
    if (unitCost)
        body.insert(QStringLiteral("unit_cost"), *unitCost);
    inventoryInsertIfPresent(body, QStringLiteral("batch_number"), batchNumber);
    inventoryInsertIfPresent(body, QStringLiteral("expiry_date"), expiryDate);
    inventoryInsertIfPresent(body, QStringLiteral("variant_sku"), variantSku);
    inventoryInsertIfPresent(body, QStringLiteral("variant_id"), variantId);
    return body;
}

json::OrderedObject StockOutRequest::toJson() const
{
    json::OrderedObject body;
    body.insert(QStringLiteral("product_id"), productId);
    body.insert(QStringLiteral("warehouse_id"), warehouseId);
    body.insert(QStringLiteral("quantity"), quantity);
    body.insert(QStringLiteral("reason"), reason);
    body.insert(QStringLiteral("remarks"), remarks ? QJsonValue(*remarks) : QJsonValue(QJsonValue::Null));
    inventoryInsertIfPresent(body, QStringLiteral("variant_sku"), variantSku);
    inventoryInsertIfPresent(body, QStringLiteral("variant_id"), variantId);
    return body;
}

TransactionListQuery TransactionListQuery::copyWith(int newPage) const
{
    TransactionListQuery next = *this;
    next.page = newPage;
    // The page size goes back to 20 while the filters are kept: a copy of page 1 with limit 50 for
    // page 2 has limit 20.
    next.limit = 20;
    return next;
}

InventoryTransactionFilter InventoryTransactionFilter::copyWith(int newPage) const
{
    // Here the limit is kept, so a limit of 50 stays 50 on the next page.
    InventoryTransactionFilter next = *this;
    next.page = newPage;
    return next;
}

QList<std::pair<QString, QString>> InventoryTransactionFilter::toQueryParams() const
{
    QList<std::pair<QString, QString>> params{{QStringLiteral("page"), QString::number(page)},
                                             {QStringLiteral("limit"), QString::number(limit)}};
    if (transactionType)
        params.append({QStringLiteral("transaction_type"), toWire(*transactionType)});
    if (dateFrom)
        params.append({QStringLiteral("date_from"), *dateFrom});
    if (dateTo)
        params.append({QStringLiteral("date_to"), *dateTo});
    // Added once even when both dates are set. With only dateFrom "2024-03-01" the list is page,
    // limit, date_from, tz.
    if (dateFrom || dateTo)
        params.append({QStringLiteral("tz"), StoreClock::tzOffset()});
    return params;
}

} // namespace zv
