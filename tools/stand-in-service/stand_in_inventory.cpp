// Stock rows and movements: listings with filters and paging, stock in and out, adjustments and
// transfers between warehouses. A stock-out above the stock is refused, a transfer is all or nothing
// and shows in the history of both warehouses.
#include "stand_in_routes.h"
#include "stand_in_stock.h"

#include "support/fake_service.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// Cuts one page out of the rows that already passed a handler's filters, so total counts the
// matches and not just the rows sent. A missing page counts as 1; an empty list gives total 0 and
// total_pages 0.
FakeResponse inventoryPaged(const QJsonArray &all, const FakeRequest &r)
{
    const int page = qMax(1, r.queryValue(QStringLiteral("page")).toInt());
    // A missing limit means 20; any other value is forced into 1 to 500, so 1000 becomes 500 and
    // unreadable text, which toInt turns into 0, becomes 1. The lower bound also keeps the
    // division for total_pages away from zero.
    const int limit = qBound(1, r.queryValue(QStringLiteral("limit")).isEmpty() ? 20 : r.queryValue(QStringLiteral("limit")).toInt(), 500);
    QJsonArray slice;
    // Page 3 with limit 20 covers indexes 40 to 59. Widening to qsizetype before multiplying keeps
    // a huge page number from overflowing int, and a page past the end simply yields an empty
    // slice.
    for (qsizetype i = qsizetype(page - 1) * limit; i < all.size() && i < qsizetype(page) * limit; ++i)
        slice.append(all[i]);
    // total_pages rounds up: 41 rows at limit 20 give (41 + 19) / 20 = 3.
    return FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true},
                                               {QStringLiteral("data"), slice},
                                               {QStringLiteral("meta"), QJsonObject{{QStringLiteral("page"), page},
                                                                                    {QStringLiteral("limit"), limit},
                                                                                    {QStringLiteral("total"), all.size()},
                                                                                    {QStringLiteral("total_pages"), (all.size() + limit - 1) / limit}}}});
}

// A whole, positive quantity of a body, or 0.
int inventoryQuantityOf(const QJsonObject &body, const char *key = "quantity")
{
    // The number must be a JSON number, so the text "5" gives 0, and so does 2.5, which differs
    // from its truncated value 2.
    const QJsonValue v = body.value(QLatin1String(key));
    if (!v.isDouble() || v.toDouble() != double(qint64(v.toDouble())))
        return 0;
    // A negative whole number comes through with its sign, which is why callers test for <= 0 and
    // not for == 0.
    return int(v.toDouble());
}

// Fetches the store once and hands the same one to both installers, so the warehouse routes and
// the inventory routes work on the same rows, movements and locations.
void installStockRoutes(zv::testing::FakeService &service)
{
    const auto store = stockStoreOf(service);
    installWarehouseRoutes(service, store);
    installInventoryRoutes(service, store);
}

} // namespace

// Each handler captures its own shared_ptr copy, so the store lives as long as the handlers do.
// The posting handlers finish their checks before the first change to rows or movements, so a
// refused request leaves the stock as it was; keep new checks above the first write.
void installInventoryRoutes(zv::testing::FakeService &service, const std::shared_ptr<StockStore> &store)
{
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST");

    service.onHandler(get, QStringLiteral("inventory"), [store](const FakeRequest &r) {
        const QString warehouseId = r.queryValue(QStringLiteral("warehouse_id"));
        // product_ids may be repeated in the query, one id per occurrence. With none given the set
        // stays empty, and an empty set means no product filter.
        const QStringList ids = r.query.allQueryItemValues(QStringLiteral("product_ids"), QUrl::FullyDecoded);
        const QSet<QString> wanted(ids.begin(), ids.end());
        QJsonArray all;
        for (const QJsonObject &row : store->rows) {
            if (!warehouseId.isEmpty() && row.value(QStringLiteral("warehouse_id")).toString() != warehouseId)
                continue;
            if (!wanted.isEmpty() && !wanted.contains(row.value(QStringLiteral("product_id")).toString()))
                continue;
            // Filters look at the stored row, while the answer carries what rowListing makes of
            // it.
            all.append(store->rowListing(row));
        }
        return inventoryPaged(all, r);
    });

    service.onHandler(get, QStringLiteral("inventory/transactions"), [store](const FakeRequest &r) {
        const QString warehouseId = r.queryValue(QStringLiteral("warehouse_id"));
        const QString type = r.queryValue(QStringLiteral("transaction_type"));
        const QString from = r.queryValue(QStringLiteral("from_date"));
        const QString to = r.queryValue(QStringLiteral("to_date"));
        // A missing or unreadable date parses to an invalid QDateTime, which switches that bound
        // off below instead of failing the request.
        const QDateTime fromTime = QDateTime::fromString(from, Qt::ISODateWithMs);
        const QDateTime toTime = QDateTime::fromString(to, Qt::ISODateWithMs);
        QJsonArray all;
        // Walks from the back of the list, so the movement stored last is listed first and page 1
        // shows the latest entries.
        for (auto it = store->movements.crbegin(); it != store->movements.crend(); ++it) {
            const QJsonObject &m = *it;
            if (!warehouseId.isEmpty() && m.value(QStringLiteral("warehouse_id")).toString() != warehouseId)
                continue;
            if (!type.isEmpty() && m.value(QStringLiteral("transaction_type")).toString() != type)
                continue;
            const QDateTime at = QDateTime::fromString(m.value(QStringLiteral("created_at")).toString(), Qt::ISODateWithMs);
            // Both bounds are inclusive: a movement made exactly at from_date or to_date stays in
            // the listing.
            if (fromTime.isValid() && at < fromTime)
                continue;
            if (toTime.isValid() && at > toTime)
                continue;
            all.append(store->movementListing(m));
        }
        return inventoryPaged(all, r);
    });

    service.onHandler(post, QStringLiteral("inventory/stock-in"), [store](const FakeRequest &r) {
        const QJsonObject body = r.jsonObject();
        const QString productId = body.value(QStringLiteral("product_id")).toString();
        const QString warehouseId = body.value(QStringLiteral("warehouse_id")).toString();
        const QString variantId = body.value(QStringLiteral("variant_id")).toString();
        const int quantity = inventoryQuantityOf(body);
        // A negative index means the warehouse is unknown. The product id is only checked for
        // being non-empty, so a product without any stock yet can be received.
        if (productId.isEmpty() || store->warehouseIndex(warehouseId) < 0)
            return FakeResponse::failure(400, QStringLiteral("product_id and a known warehouse_id are required"));
        if (quantity <= 0)
            return FakeResponse::failure(400, QStringLiteral("quantity must be a positive whole number"));
        qsizetype i = store->rowIndex(productId, variantId, warehouseId);
        // The first delivery of a product and variant to a warehouse creates its row with quantity
        // 0. The shared code further down then adds the delivered amount: a first delivery of 12
        // gives 0 + 12, a second of 3 gives 15.
        if (i < 0) {
            QJsonObject row{{QStringLiteral("_id"), store->newId("inv")},
                            {QStringLiteral("store_id"), QStringLiteral("65a000000000000000000001")},
                            {QStringLiteral("product_id"), productId},
                            {QStringLiteral("warehouse_id"), warehouseId},
                            {QStringLiteral("quantity"), 0},
                            {QStringLiteral("reorder_level"), 5},
                            {QStringLiteral("created_at"), store->now()}};
            if (!variantId.isEmpty()) {
                row.insert(QStringLiteral("variant_id"), variantId);
                // If the body has no variant_sku, value() yields Undefined, and inserting
                // Undefined into a QJsonObject leaves the key out.
                row.insert(QStringLiteral("variant_sku"), body.value(QStringLiteral("variant_sku")));
            }
            store->rows.append(row);
            // The row is addressed by index from here on, whether it was found or just appended.
            i = store->rows.size() - 1;
        }
        // These go on existing rows too, so a row holds the batch and expiry of the latest
        // delivery that named them; a delivery without them keeps the old values.
        for (const char *key : {"batch_number", "expiry_date"})
            if (body.value(QLatin1String(key)).isString())
                store->rows[i].insert(QLatin1String(key), body.value(QLatin1String(key)));
        // The quantity changes before the movement is recorded, so addMovement receives the row
        // with its new stock.
        store->setQuantity(i, store->rows[i].value(QStringLiteral("quantity")).toInt() + quantity);
        QJsonObject movement = store->addMovement(QStringLiteral("IN"), store->rows[i], quantity,
                                                  body.value(QStringLiteral("remarks")).toString(), QString(), store->now());
        if (body.value(QStringLiteral("unit_cost")).isDouble()) {
            movement.insert(QStringLiteral("unit_cost"), body.value(QStringLiteral("unit_cost")));
            // movement is a local copy, so adding unit_cost to it does not reach the history. The
            // last entry is overwritten with the extended copy, which must happen before another
            // movement is added.
            store->movements.last() = movement;
        }
        return FakeResponse::ok(QJsonObject{{QStringLiteral("inventory"), store->rows[i]}, {QStringLiteral("transaction"), movement}});
    });

    service.onHandler(post, QStringLiteral("inventory/stock-out"), [store](const FakeRequest &r) {
        const QJsonObject body = r.jsonObject();
        const int quantity = inventoryQuantityOf(body);
        const qsizetype i = store->rowIndex(body.value(QStringLiteral("product_id")).toString(),
                                            body.value(QStringLiteral("variant_id")).toString(),
                                            body.value(QStringLiteral("warehouse_id")).toString());
        // The row is looked up before the quantity is judged, so an unknown product with a bad
        // quantity gets 404 and not 400.
        if (i < 0)
            return FakeResponse::failure(404, QStringLiteral("No stock of this product in this warehouse"));
        if (quantity <= 0)
            return FakeResponse::failure(400, QStringLiteral("quantity must be a positive whole number"));
        const int onHand = store->rows[i].value(QStringLiteral("quantity")).toInt();
        // Taking exactly what is there is allowed: 5 out of 5 leaves a row with quantity 0, which
        // is kept.
        if (quantity > onHand)
            return FakeResponse::failure(400, QStringLiteral("Insufficient stock: %1 on hand").arg(onHand));
        store->setQuantity(i, onHand - quantity);
        const QString reason = body.value(QStringLiteral("reason")).toString();
        const QString remarks = body.value(QStringLiteral("remarks")).toString();
        // The reason leads the remark: "Damaged" with remarks "wet box" is recorded as "Damaged:
        // wet box", and without remarks just as "Damaged".
        store->addMovement(QStringLiteral("OUT"), store->rows[i], quantity,
                           remarks.isEmpty() ? reason : reason + QStringLiteral(": ") + remarks, QString(), store->now());
        return FakeResponse::ok(store->rows[i]);
    });

    service.onHandler(post, QStringLiteral("inventory/adjustments"), [store](const FakeRequest &r) {
        const QJsonObject body = r.jsonObject();
        // An adjustment names the stock row by its own id, unlike stock-in and stock-out, which
        // find it by product, variant and warehouse.
        const qsizetype i = store->rowIndexById(body.value(QStringLiteral("inventory_item_id")).toString());
        if (i < 0)
            return FakeResponse::failure(404, QStringLiteral("Stock row not found"));
        const QJsonValue change = body.value(QStringLiteral("quantity_change"));
        // Here the sign matters: negative changes are valid and only 0, fractions and non-numbers
        // are refused.
        if (!change.isDouble() || change.toDouble() != double(qint64(change.toDouble())) || change.toDouble() == 0)
            return FakeResponse::failure(400, QStringLiteral("quantity_change must be a non-zero whole number"));
        // With 8 in stock, a change of -8 gives 0 and is accepted, while -10 gives -2 and is
        // refused below.
        const int next = store->rows[i].value(QStringLiteral("quantity")).toInt() + int(change.toDouble());
        if (next < 0)
            return FakeResponse::failure(400, QStringLiteral("Adjustment would leave negative stock"));
        store->setQuantity(i, next);
        store->rows[i].insert(QStringLiteral("last_count_date"), store->now());
        // The movement keeps the signed change, so a loss of 3 is stored as -3. Stock-in,
        // stock-out and transfers record a positive amount and leave the direction to the type or
        // the warehouse.
        const QJsonObject movement =
            store->addMovement(QStringLiteral("ADJUST"), store->rows[i], int(change.toDouble()),
                               body.value(QStringLiteral("type")).toString() + QStringLiteral(": ")
                                   + body.value(QStringLiteral("reason")).toString(),
                               body.value(QStringLiteral("reference_number")).toString(), store->now());
        return FakeResponse::ok(movement);
    });

    service.onHandler(post, QStringLiteral("warehouses/transfer-stock"), [store](const FakeRequest &r) {
        const QJsonObject body = r.jsonObject();
        const QString source = body.value(QStringLiteral("source_warehouse_id")).toString();
        const QString destination = body.value(QStringLiteral("destination_warehouse_id")).toString();
        if (store->warehouseIndex(source) < 0 || store->warehouseIndex(destination) < 0)
            return FakeResponse::failure(400, QStringLiteral("Unknown source or destination warehouse"));
        if (source == destination)
            return FakeResponse::failure(400, QStringLiteral("Source and destination must differ"));
        const QString locationId = body.value(QStringLiteral("location_id")).toString().trimmed();
        if (locationId.isEmpty())
            return FakeResponse::failure(400, QStringLiteral("location_id is required"));
        // A stock row names its bin by code, the location list by id: either is a place in the source.
        const bool inSource = std::any_of(store->locations.cbegin(), store->locations.cend(), [&](const QJsonObject &l) {
            // The warehouse test applies to all three ways of naming the place, so a code that
            // exists only in another warehouse does not match.
            return l.value(QStringLiteral("warehouse_id")).toString() == source
                && (l.value(QStringLiteral("_id")).toString() == locationId
                    || l.value(QStringLiteral("code")).toString() == locationId
                    || l.value(QStringLiteral("bin_location")).toString() == locationId);
        });
        if (!inSource)
            return FakeResponse::failure(400, QStringLiteral("Location %1 is not in the source warehouse").arg(locationId));
        const QJsonArray items = body.value(QStringLiteral("items")).toArray();
        if (items.isEmpty())
            return FakeResponse::failure(400, QStringLiteral("items must not be empty"));
        // Check every line (a row named twice counts twice) before anything moves.
        QHash<qsizetype, int> taken;
        // First pass, which only reads. Any bad line ends the request here with nothing moved yet,
        // and that is what makes the transfer all or nothing.
        for (const QJsonValue &value : items) {
            const QJsonObject item = value.toObject();
            const int quantity = inventoryQuantityOf(item);
            const qsizetype i = store->rowIndex(item.value(QStringLiteral("product_id")).toString(),
                                                item.value(QStringLiteral("product_variant_id")).toString(), source);
            if (i < 0 || quantity <= 0)
                return FakeResponse::failure(400, QStringLiteral("No stock to move for %1")
                                                      .arg(item.value(QStringLiteral("product_id")).toString()));
            // A new key starts at 0, so the sum per source row builds up across lines. With 10 in
            // stock, two lines of 6 for the same product pass at 6 and fail at 12, though each
            // alone would fit.
            taken[i] += quantity;
            if (taken[i] > store->rows[i].value(QStringLiteral("quantity")).toInt())
                return FakeResponse::failure(400, QStringLiteral("Insufficient stock of %1 in the source warehouse")
                                                      .arg(item.value(QStringLiteral("product_id")).toString()));
        }
        // Drawn once per request and after the checks, so the lines of a transfer share one
        // reference.
        const QString reference = store->newId("TRF");
        const QString remarks = body.value(QStringLiteral("remarks")).toString();
        // Second pass, which writes. The lookups in the source succeed again because the first
        // pass found the same rows and this loop only appends rows.
        for (const QJsonValue &value : items) {
            const QJsonObject item = value.toObject();
            const int quantity = inventoryQuantityOf(item);
            const QString productId = item.value(QStringLiteral("product_id")).toString();
            const QString variantId = item.value(QStringLiteral("product_variant_id")).toString();
            const qsizetype from = store->rowIndex(productId, variantId, source);
            store->setQuantity(from, store->rows[from].value(QStringLiteral("quantity")).toInt() - quantity);
            qsizetype to = store->rowIndex(productId, variantId, destination);
            if (to < 0) {
                // The new destination row starts as a copy of the source row, so fields such as
                // the variant and reorder level carry over. The fields that belong to one place
                // are then replaced; quantity must be reset, since the copy holds what is left in
                // the source.
                QJsonObject row = store->rows[from];
                row.insert(QStringLiteral("_id"), store->newId("inv"));
                row.insert(QStringLiteral("warehouse_id"), destination);
                row.insert(QStringLiteral("quantity"), 0);
                // The bin is a place in the source warehouse and means nothing in the destination.
                row.remove(QStringLiteral("bin_location"));
                row.insert(QStringLiteral("created_at"), store->now());
                store->rows.append(row);
                // Appending may move the list's storage, so both rows are held as indexes; from
                // stays valid because rows are added only at the end.
                to = store->rows.size() - 1;
            }
            store->setQuantity(to, store->rows[to].value(QStringLiteral("quantity")).toInt() + quantity);
            // One movement in each warehouse under the same reference, so both histories show the move.
            store->addMovement(QStringLiteral("TRANSFER"), store->rows[from], quantity, remarks, reference, store->now());
            store->addMovement(QStringLiteral("TRANSFER"), store->rows[to], quantity, remarks, reference, store->now());
        }
        // items is the number of request lines, not the number of units moved.
        return FakeResponse::ok(QJsonObject{{QStringLiteral("reference"), reference}, {QStringLiteral("items"), items.size()}});
    });
}

namespace {
// installStockRoutes is not called here but handed over together with the name of its area.
const RouteArea stockArea{"stock", installStockRoutes};
} // namespace

} // namespace zv::standin
