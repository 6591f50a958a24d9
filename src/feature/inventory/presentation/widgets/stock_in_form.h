#pragma once

#include "feature/inventory/domain/entities/inventory.h"
#include "feature/inventory/domain/entities/inventory_item.h"
#include "feature/inventory/presentation/widgets/stock_form_services.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class StockInCubit;

struct StockInFormArgs {
    std::optional<InventoryItem> inventoryItem;
    std::optional<QString> productId;
    bool autoSelectWarehouse = false;
    std::function<void(const InventoryItem &)> onSuccess;
};

// The stock-in form over a holder its host owns. It shows refusals itself as a toast, calls
// `onSuccess` once per recorded receipt and then resets the holder; it never closes itself.
class StockInForm final : public QWidget {
    Q_OBJECT
public:
    StockInForm(StockInCubit *cubit, StockInFormArgs args, StockFormServices services, QWidget *parent = nullptr);
    ~StockInForm() override;

    void submit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Parts;
    void onState();
    void pickExpiryDate();

    StockInCubit *m_cubit;
    StockInFormArgs m_args;
    StockFormServices m_services;
    std::unique_ptr<Parts> m_d;
};

// The unit cost a filtered text sends: none when empty or not a number on its own (".").
std::optional<double> stockInUnitCost(const QString &text);
// The message under the quantity, or none when it is valid.
std::optional<QString> stockInQuantityError(const QString &text);
// Empty → none; otherwise trimmed (blanks only → "").
std::optional<QString> stockInOptionalText(const QString &text);

} // namespace zv
