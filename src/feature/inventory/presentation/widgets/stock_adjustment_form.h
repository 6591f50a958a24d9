#pragma once

#include "feature/inventory/domain/entities/inventory.h"
#include "feature/inventory/domain/entities/inventory_item.h"
#include "feature/inventory/presentation/widgets/stock_form_services.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

// The adjustment form of one stock row: it checks its fields and hands the built adjustment,
// naming `userId`, to `onSubmit`. The host tells it while the adjustment is on its way.
class StockAdjustmentForm final : public QWidget {
    Q_OBJECT
public:
    StockAdjustmentForm(InventoryItem inventoryItem, QString userId,
                        std::function<void(const StockAdjustment &)> onSubmit, StockFormServices services,
                        QWidget *parent = nullptr);
    ~StockAdjustmentForm() override;

    void submit();
    // While set, the button is disabled with a spinner and submit() does nothing.
    void setSubmitting(bool submitting);

private:
    struct Parts;
    InventoryItem m_row;
    QString m_userId;
    std::function<void(const StockAdjustment &)> m_onSubmit;
    std::unique_ptr<Parts> m_d;
};

// The message under the quantity change, or none when it is a whole number other than 0.
std::optional<QString> stockAdjustmentQuantityError(const QString &text);
// "Min 10 chars required" below ten characters, blanks counted.
std::optional<QString> stockAdjustmentReasonError(const QString &text);

} // namespace zv
