#pragma once

#include "feature/inventory/domain/entities/inventory_item.h"
#include "feature/inventory/presentation/widgets/stock_form_services.h"

#include <QWidget>

#include <memory>

namespace zv {

class InventoryCubit;
class InventoryRepository;
class StockAdjustmentForm;

// The adjustment page of one stock row over a stock holder of its own. It waits for the
// service: "Adjustment submitted" and a pop with true once accepted; a refusal shows its text
// and keeps the form.
class StockAdjustmentPage final : public QWidget {
    Q_OBJECT
public:
    StockAdjustmentPage(std::shared_ptr<InventoryRepository> repository, StockFormServices services,
                        InventoryItem inventoryItem, QString userId, QWidget *parent = nullptr);
    ~StockAdjustmentPage() override;

    InventoryCubit &cubit() const { return *m_cubit; }

Q_SIGNALS:
    void adjusted();

private:
    void onState();

    std::unique_ptr<InventoryCubit> m_cubit;
    StockAdjustmentForm *m_form;
    bool m_waiting = false;
};

} // namespace zv
