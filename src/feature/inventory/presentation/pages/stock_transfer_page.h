#pragma once

#include "core/utils/job.h"
#include "feature/inventory/domain/entities/inventory.h"
#include "feature/inventory/domain/entities/inventory_item.h"
#include "feature/inventory/presentation/widgets/stock_form_services.h"
#include "feature/warehouse/data/models/warehouse_location_model.h"
#include "feature/warehouse/data/models/warehouse_model.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class InventoryCubit;
class InventoryRepository;
class ProductSearchSheet;
class StockTransferItemEditor;

// Where a transfer starts: a stock row (its warehouse, bin and one line), or a preset source
// warehouse; with neither the source is chosen on the page.
struct StockTransferArgs {
    std::optional<InventoryItem> inventoryItem;
    std::optional<QString> sourceWarehouseId;
};

// Moves the stock of one or more products from a source warehouse and one of its locations to
// another warehouse, as one request. Nothing shown changes until the service accepts it; then
// "Transfer submitted." and a pop with true. A refusal is toasted and every entry stays.
class StockTransferPage final : public QWidget {
    Q_OBJECT
public:
    StockTransferPage(std::shared_ptr<InventoryRepository> repository, StockFormServices services,
                      StockTransferArgs args, QWidget *parent = nullptr);
    ~StockTransferPage() override;

    InventoryCubit &cubit() const { return *m_cubit; }
    const QList<StockTransferItem> &items() const { return m_items; }
    bool warehousesLoading() const { return m_warehousesLoading; }
    bool locationsLoading() const { return m_locationsLoading; }
    const QList<WarehouseLocation> &locations() const { return m_locations; }
    std::optional<QString> sourceLocationId() const { return m_sourceLocationId; }
    ProductSearchSheet *searchSheet() const;
    StockTransferItemEditor *itemEditor() const;

    void addItem();
    void editItem(int index);
    void removeItem(int index);
    void submit();

Q_SIGNALS:
    void transferred();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts;

    Job<> loadWarehouses();
    Job<> loadLocations(QString warehouseId);
    void openEditor(std::optional<StockTransferItem> line, const QString &productId, const QString &sku,
                    const QString &name, std::function<void(const StockTransferItem &)> onSaved);
    bool validate();
    void onState();
    void renderWarehouses();
    void renderLocations();
    void renderItems();
    void arrangeSelectors();
    QString lineTitle(const StockTransferItem &item) const;
    QString lineSubtitle(const StockTransferItem &item) const;

    std::unique_ptr<InventoryCubit> m_cubit;
    StockFormServices m_services;
    std::optional<InventoryItem> m_row;
    bool m_sourceFixed;
    std::optional<QString> m_sourceWarehouseId;
    std::optional<QString> m_destinationWarehouseId;
    std::optional<QString> m_sourceLocationId;
    QList<StockTransferItem> m_items;
    QHash<QString, QString> m_names;
    QHash<QString, QString> m_skus;
    QList<Warehouse> m_warehouses;
    bool m_warehousesLoading = false;
    std::optional<QString> m_warehouseError;
    QList<WarehouseLocation> m_locations;
    bool m_locationsLoading = false;
    Newest m_locationLoads;
    bool m_waiting = false;
    QPointer<ProductSearchSheet> m_sheet;
    QPointer<StockTransferItemEditor> m_editor;
    std::unique_ptr<Parts> m_d;
};

// The locations a transfer may leave from: the active ones, by code.
QList<WarehouseLocation> stockTransferSourceLocations(QList<WarehouseLocation> locations);

} // namespace zv
