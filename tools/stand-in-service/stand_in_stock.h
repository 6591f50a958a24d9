#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

namespace zv::testing {
class FakeService;
}

namespace zv::standin {

// The warehouses, their zone-to-bin trees, the stock rows and the movement history of one
// running stand-in. A movement changes rows and adds history; all of it lives in memory.
struct StockStore {
    QList<QJsonObject> warehouses;
    QList<QJsonObject> locations;
    QList<QJsonObject> rows;      // flat stock rows
    QList<QJsonObject> movements; // flat movements, newest last
    QDateTime seededAt = QDateTime::currentDateTimeUtc();
    int nextId = 1;

    QString newId(const char *prefix);
    QString now() const;
    qsizetype warehouseIndex(const QString &id) const;
    qsizetype rowIndex(const QString &productId, const QString &variantId, const QString &warehouseId) const;
    qsizetype rowIndexById(const QString &id) const;
    // The warehouse as the service answers it, with its counts and stock value.
    QJsonObject warehouseAnswer(const QJsonObject &warehouse) const;
    // A stock row with its product, warehouse and variant embedded, as the listing answers it.
    QJsonObject rowListing(const QJsonObject &row) const;
    QJsonObject movementListing(const QJsonObject &movement) const;
    void setQuantity(qsizetype row, int quantity);
    // A counter sale of `quantity`: taken from the first warehouse that holds enough (or the most),
    // never below zero, with its OUT movement.
    void sell(const QString &productId, const QString &variantId, int quantity, const QString &reference);
    // A refunded line back on the shelf it was sold from (the sale's reference tells), else on
    // the product's first row.
    void restock(const QString &productId, const QString &variantId, int quantity, const QString &reference);
    // An order's line promised to the customer: the reserved quantity of the product's row that
    // holds the most grows; the row's id, or empty when the product has no stock row.
    QString reserve(const QString &productId, const QString &variantId, int quantity);
    // A promised line given back (cancelled), or gone out (shipped: also an OUT movement of
    // what the row holds, never below zero).
    void release(const QString &rowId, int quantity);
    void ship(const QString &rowId, int quantity, const QString &reference);
    QJsonObject addMovement(const QString &type, const QJsonObject &row, int quantity, const QString &remarks,
                            const QString &reference, const QString &when);
};

std::shared_ptr<StockStore> seededStockStore();
// The one store of a running stand-in, seeded on first use, shared by the stock, selling and
// catalogue routes so that a movement shows everywhere; it goes with the service.
std::shared_ptr<StockStore> stockStoreOf(zv::testing::FakeService &service);
// The stock of a product (a variant when `variantId` is given) over every warehouse.
int stockOnHand(const StockStore &store, const QString &productId, const QString &variantId = {});
// A selling-screen product with its (and its variants') stock from the store's rows.
QJsonObject withPosStock(const StockStore &store, QJsonObject product);
// A catalogue product whose "inventories" are its rows in the store, when it has any.
QJsonObject withCatalogueStock(const StockStore &store, QJsonObject product);
void installWarehouseRoutes(zv::testing::FakeService &service, const std::shared_ptr<StockStore> &store);
void installInventoryRoutes(zv::testing::FakeService &service, const std::shared_ptr<StockStore> &store);

} // namespace zv::standin
