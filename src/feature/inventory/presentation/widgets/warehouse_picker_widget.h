#pragma once

#include "feature/warehouse/data/models/warehouse_model.h"
#include "shared/widgets/bottom_sheet.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace zv {

class WarehouseListBloc;
class WarehouseRepository;

// The warehouse field of the stock forms over a list holder of its own, which asks once for the
// first 20 warehouses. When that list arrives it may choose by itself (`onResolved`): the
// warehouse of `initialWarehouseId`, else with `autoSelectFirst` the first one. Each pick in
// the sheet reaches `onChanged`, the chosen one included.
class WarehousePickerWidget final : public QWidget {
    Q_OBJECT
public:
    using OnWarehouse = std::function<void(const Warehouse &)>;

    struct Options {
        OnWarehouse onChanged;
        OnWarehouse onResolved;
        std::optional<QString> initialWarehouseId;
        QString label = QStringLiteral("Warehouse *");
        bool autoSelectFirst = false;
    };

    WarehousePickerWidget(std::shared_ptr<WarehouseRepository> repository, Options options, QWidget *parent = nullptr);
    ~WarehousePickerWidget() override;

    void showPicker();
    const std::optional<Warehouse> &selectedWarehouse() const { return m_selected; }
    WarehouseListBloc &bloc() const { return *m_bloc; }
    BottomSheet *sheet() const { return m_sheet; }

private:
    void onListState();
    void renderField();
    void pick(const Warehouse &warehouse);

    Options m_options;
    std::unique_ptr<WarehouseListBloc> m_bloc;
    std::optional<Warehouse> m_selected;
    QPushButton *m_field;
    QLabel *m_value;
    QPointer<BottomSheet> m_sheet;
};

} // namespace zv
