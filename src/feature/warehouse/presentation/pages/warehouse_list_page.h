#pragma once

#include "core/enums/status.h"
#include "feature/warehouse/presentation/pages/warehouse_page_links.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace zv {

class AppSearchTextField;
class RefreshBloc;
class WarehouseListBloc;

// How the list is laid out for a window width: a grid of 2 columns from 600 up (outer
// spacing 32 from 950, 24 below), a single column with 16 below 600.
struct WarehouseListLayout {
    int columns = 1;
    int outer = 16;
    bool operator==(const WarehouseListLayout &) const = default;
};
WarehouseListLayout warehouseListLayoutFor(int width);

// The store's warehouses as cards, searched by name or code and filtered by status, with
// creating, editing, deleting and choosing the default warehouse.
class WarehouseListPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int gridGap = 14;

    // No holder: a new one over the registry's repository.
    explicit WarehouseListPage(WarehousePageLinks links, std::shared_ptr<WarehouseListBloc> bloc = nullptr,
                               QWidget *parent = nullptr);
    ~WarehouseListPage() override;

    WarehouseListBloc *bloc() const;
    RefreshBloc *refreshBloc() const;
    AppSearchTextField *searchField() const;
    std::optional<Status> statusFilter() const;
    WarehouseListLayout currentLayout() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
