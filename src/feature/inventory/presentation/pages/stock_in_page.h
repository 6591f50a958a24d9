#pragma once

#include "feature/inventory/domain/entities/inventory_item.h"
#include "feature/inventory/presentation/widgets/stock_form_services.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace zv {

class InventoryRepository;
class StockInCubit;
class StockInForm;

// The full stock-in page: the form over a holder of its own. A recorded receipt shows
// "Stock-in recorded successfully" and pops the page with true; the back button pops it
// without a result.
class StockInPage final : public QWidget {
    Q_OBJECT
public:
    StockInPage(std::shared_ptr<InventoryRepository> repository, StockFormServices services,
                std::optional<InventoryItem> inventoryItem, std::optional<QString> productId,
                QWidget *parent = nullptr);
    ~StockInPage() override;

    StockInCubit &cubit() const { return *m_cubit; }
    StockInForm *form() const { return m_form; }

Q_SIGNALS:
    // A receipt was recorded; the page's navigator pops it with true.
    void recorded();

private:
    std::unique_ptr<StockInCubit> m_cubit;
    StockInForm *m_form;
};

} // namespace zv
