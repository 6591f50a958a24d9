#pragma once

#include "feature/inventory/domain/entities/inventory_item.h"
#include "feature/inventory/presentation/widgets/stock_form_services.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class StockOutCubit;

// The stock-out form of one stock row over a holder its host owns. Refusals are toasted by the
// form; `onSuccess` runs once per recorded issue, before the holder is reset.
class StockOutForm final : public QWidget {
    Q_OBJECT
public:
    StockOutForm(StockOutCubit *cubit, InventoryItem inventoryItem, std::function<void()> onSuccess,
                 StockFormServices services, QWidget *parent = nullptr);
    ~StockOutForm() override;

    void submit();

private:
    struct Parts;
    void onState();

    StockOutCubit *m_cubit;
    InventoryItem m_row;
    std::function<void()> m_onSuccess;
    std::unique_ptr<Parts> m_d;
};

// "Remarks is required" for an empty or blank text.
std::optional<QString> stockOutRemarksError(const QString &text);

} // namespace zv
