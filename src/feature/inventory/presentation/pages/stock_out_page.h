#pragma once

#include "feature/inventory/domain/entities/inventory_item.h"
#include "feature/inventory/presentation/widgets/stock_form_services.h"

#include <QWidget>

#include <memory>

namespace zv {

class InventoryRepository;
class StockOutCubit;

// The full stock-out page of one stock row. A recorded issue shows "Stock-out recorded
// successfully" and pops the page with true; the back button pops it without a result.
class StockOutPage final : public QWidget {
    Q_OBJECT
public:
    StockOutPage(std::shared_ptr<InventoryRepository> repository, StockFormServices services,
                 InventoryItem inventoryItem, QWidget *parent = nullptr);
    ~StockOutPage() override;

    StockOutCubit &cubit() const { return *m_cubit; }

Q_SIGNALS:
    void recorded();

private:
    std::unique_ptr<StockOutCubit> m_cubit;
};

} // namespace zv
