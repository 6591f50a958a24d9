/*
 * Carries out the inventory operations through the API client: two paged listings and four changes
 * to stock. The listings hand the client a function that turns the answer's data into entities.
 * The changes send a body, wait for the answer and only then announce which stock and products
 * changed, so an exception on the way skips the notices. Arguments are taken by value because a
 * coroutine can still be running after the caller's own objects are gone.
 */
#include "feature/inventory/data/repositories/inventory_repository_impl.h"

#include "core/network/api_client.h"
#include "core/network/list_answer.h"
#include "core/services/change_notice.h"
#include "core/utils/api_date_time.h"
#include "feature/inventory/data/models/inventory_models.h"
#include "feature/inventory/data/models/inventory_transaction_model.h"

#include <QJsonArray>

#include <stdexcept>
#include <vector>

namespace zv {

namespace {

// A stock row that cannot be read is skipped and logged; the page keeps the others.
QList<InventoryItem> inventoryRowsOf(const QJsonValue &data)
{
    // Uses the entity reader rather than the model's, so that the customs code and product status
    // come along.
    return readListRows(data, inventoryItemFromApiJson, "[InventoryRepository] stock row");
}

// Parsing and conversion run inside the per-row function, so an exception from a bad row reaches
// readListRows for that row, as with stock rows.
QList<InventoryTransaction> inventoryMovementsOf(const QJsonValue &data)
{
    return readListRows(
        data, [](const QJsonObject &row) { return InventoryTransactionModel::fromApiJson(row).toEntity(); },
        "[InventoryRepository] movement");
}

} // namespace

InventoryRepositoryImpl::InventoryRepositoryImpl(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<QList<InventoryItem>> InventoryRepositoryImpl::listInventory(int page, int limit,
                                                                         std::optional<QString> warehouseId,
                                                                         std::optional<QStringList> productIds)
{
    QueryItems query{{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("limit"), QString::number(limit)}};
    // The key is repeated for each id: "a" and "b" give product_ids=a and product_ids=b. A set but
    // empty list adds nothing, which makes the request the same as with no list at all.
    if (productIds)
        for (const QString &id : *productIds)
            query.append({QStringLiteral("product_ids"), id});
    if (warehouseId)
        query.append({QStringLiteral("warehouse_id"), *warehouseId});
    const auto response = co_await m_client->getOrdered<QList<InventoryItem>>(QStringLiteral("inventory"), query,
                                                                              inventoryRowsOf);
    // An answer without data gives an empty list, not an error.
    co_return response.data.value_or(QList<InventoryItem>());
}

QCoro::Task<InventoryTransactionPage> InventoryRepositoryImpl::listTransactions(TransactionListQuery q)
{
    // The page size is a fixed 20 whatever q.limit holds. The fallback meta below repeats the
    // number, so the two must change together.
    QueryItems query{{QStringLiteral("page"), QString::number(q.page)}, {QStringLiteral("limit"), QStringLiteral("20")}};
    // Leaves out unset filters only; a set but empty text is still sent.
    const auto add = [&query](const char *key, const std::optional<QString> &value) {
        if (value)
            query.append({QString::fromLatin1(key), *value});
    };
    add("warehouse_id", q.warehouseId);
    add("transaction_type", q.transactionType);
    add("from_date", q.fromDate);
    add("to_date", q.toDate);
    const auto response = co_await m_client->getOrdered<QList<InventoryTransaction>>(
        QStringLiteral("inventory/transactions"), query, inventoryMovementsOf);
    InventoryTransactionPage page;
    page.items = response.data.value_or(QList<InventoryTransaction>());
    // Without paging details the rows count as the only page: 7 rows give a total of 7, page 1,
    // limit 20 and one page. Both initialisers go by position: total, page, limit, total pages.
    if (response.meta)
        page.meta = PaginationMeta{response.meta->total, response.meta->page, response.meta->limit,
                                   response.meta->totalPages};
    else
        page.meta = PaginationMeta{int(page.items.size()), 1, 20, 1};
    co_return page;
}

QCoro::Task<InventoryItem> InventoryRepositoryImpl::stockIn(StockInRequest request)
{
    const auto response = co_await m_client->post(QStringLiteral("inventory/stock-in"), request.toJson());
    // The row sits under "inventory" in the data. Missing data turns into a null value, then an
    // empty object, then an undefined row, so the single test below covers each of these cases.
    const QJsonValue row = response.data.value_or(QJsonValue()).toObject().value(QLatin1String("inventory"));
    // The request has already been answered when this throws, so the error does not prove that
    // nothing was booked.
    if (!row.isObject())
        throw std::runtime_error("stock-in answer carries no inventory row");
    InventoryItem item = InventoryItemModel::fromJson(row.toObject()).toEntity();
    // The row is parsed before this point, so an unreadable one announces nothing. The stock
    // notice goes by warehouse and carries the new row; the product notice carries only the id.
    announceChange(RecordKind::stock, request.warehouseId, ChangeType::updated, {QStringLiteral("quantity")}, item);
    announceChange(RecordKind::product, request.productId, ChangeType::updated, {QStringLiteral("stock")});
    co_return item;
}

QCoro::Task<InventoryItem> InventoryRepositoryImpl::stockOut(StockOutRequest request)
{
    // Here the data itself is the row, with no "inventory" key around it. Data that is not an
    // object becomes an empty one, and fromJson then fails on the missing "_id".
    const FromJson<InventoryItem> read = [](const QJsonValue &data) {
        return InventoryItemModel::fromJson(data.toObject()).toEntity();
    };
    const auto response = co_await m_client->post<InventoryItem>(QStringLiteral("inventory/stock-out"),
                                                                 request.toJson(), read);
    // As with stock-in, this comes after the answer and before the notices.
    if (!response.data)
        throw std::runtime_error("stock-out answer carries no inventory row");
    announceChange(RecordKind::stock, request.warehouseId, ChangeType::updated, {QStringLiteral("quantity")},
                   *response.data);
    announceChange(RecordKind::product, request.productId, ChangeType::updated, {QStringLiteral("stock")});
    co_return *response.data;
}

QCoro::Task<void> InventoryRepositoryImpl::submitStockAdjustment(StockAdjustment adjustment)
{
    json::OrderedObject body;
    body.insert(QStringLiteral("inventory_item_id"), adjustment.inventoryItemId);
    body.insert(QStringLiteral("type"), toWire(adjustment.type));
    body.insert(QStringLiteral("quantity_change"), adjustment.quantityChange);
    body.insert(QStringLiteral("reason"), adjustment.reason);
    // An absent number is written as null, so the key is there either way.
    body.insert(QStringLiteral("reference_number"),
                adjustment.referenceNumber ? QJsonValue(*adjustment.referenceNumber) : QJsonValue(QJsonValue::Null));
    body.insert(QStringLiteral("proof_image_urls"), QJsonArray::fromStringList(adjustment.proofImageUrls));
    body.insert(QStringLiteral("timestamp"), toApiUtcString(adjustment.timestamp));
    body.insert(QStringLiteral("user_id"), adjustment.userId);
    co_await m_client->post(QStringLiteral("inventory/adjustments"), body);
    // The adjustment names the stock row, not its warehouse: every warehouse shown takes it.
    announceChange(RecordKind::stock, {}, ChangeType::updated, {QStringLiteral("quantity")});
}

QCoro::Task<void> InventoryRepositoryImpl::createStockTransfer(StockTransfer transfer)
{
    // The check and the body use the same trimmed text: " A-1 " is sent as "A-1", and "   " is
    // refused.
    const QString locationId = transfer.locationId.trimmed();
    // Inside a coroutine this does not throw at the call itself; the caller gets the exception on
    // awaiting the task.
    if (locationId.isEmpty())
        throw std::invalid_argument("locationId is required");
    std::vector<json::OrderedObject> items;
    items.reserve(std::size_t(transfer.items.size()));
    for (const StockTransferItem &item : transfer.items) {
        json::OrderedObject line;
        line.insert(QStringLiteral("product_id"), item.productId);
        // An absent variant leaves the key out, as do absent remarks below, instead of writing
        // null.
        if (item.productVariantId)
            line.insert(QStringLiteral("product_variant_id"), *item.productVariantId);
        line.insert(QStringLiteral("quantity"), item.quantity);
        items.push_back(std::move(line));
    }
    json::OrderedObject body;
    body.insert(QStringLiteral("source_warehouse_id"), transfer.sourceWarehouseId);
    body.insert(QStringLiteral("destination_warehouse_id"), transfer.destinationWarehouseId);
    body.insert(QStringLiteral("location_id"), locationId);
    body.insert(QStringLiteral("items"), items);
    if (transfer.remarks)
        body.insert(QStringLiteral("remarks"), *transfer.remarks);
    co_await m_client->post(QStringLiteral("warehouses/transfer-stock"), body);
    // Both warehouses changed, so each gets its own notice. No row goes with them, because the
    // answer is not read.
    announceChange(RecordKind::stock, transfer.sourceWarehouseId, ChangeType::updated, {QStringLiteral("quantity")});
    announceChange(RecordKind::stock, transfer.destinationWarehouseId, ChangeType::updated, {QStringLiteral("quantity")});
    // One notice per line, not per product: two variants of the same product announce it twice.
    for (const StockTransferItem &item : transfer.items)
        announceChange(RecordKind::product, item.productId, ChangeType::updated, {QStringLiteral("stock")});
}

} // namespace zv
