#pragma once

#include "feature/warehouse/presentation/pages/warehouse_page_links.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace zv {

class WarehouseDetailBloc;

// One warehouse: its header, stock figures and contact, quick ways into its stock, and its
// zones as an editable tree. Loads at once.
class WarehouseDetailPage final : public QWidget {
    Q_OBJECT
public:
    // No holder: a new one over the registry's repository.
    explicit WarehouseDetailPage(QString warehouseId, WarehousePageLinks links,
                                 std::shared_ptr<WarehouseDetailBloc> bloc = nullptr, QWidget *parent = nullptr);
    ~WarehouseDetailPage() override;

    WarehouseDetailBloc *bloc() const;

    // The detail pushed on the navigator holding `context`.
    static Job<> push(QWidget *context, QString warehouseId, WarehousePageLinks links);

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
