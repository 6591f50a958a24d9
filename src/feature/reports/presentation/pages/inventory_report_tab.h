#pragma once

#include "feature/reports/domain/entities/inventory_report.h"
#include "feature/reports/presentation/pages/reports_page.h"
#include "feature/reports/presentation/widgets/report_table.h"

#include <QWidget>

#include <memory>

namespace zv {

class InventoryReportCubit;

// The inventory table's columns and cells.
QList<ReportColumn> inventoryTableColumns();
ReportCell inventoryTableCell(const InventoryReportRecord &record, int column);

// The inventory tab: the low-stock panel, the summary strip, the paged table and the bottom
// bar over its holder.
class InventoryReportTab final : public QWidget {
    Q_OBJECT
public:
    InventoryReportTab(InventoryReportCubit *cubit, ReportTabContext context, QWidget *parent = nullptr);
    ~InventoryReportTab() override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

// Registers the inventory tab with the reports page.
void registerInventoryReportTab(ReportTabRegistry &registry);

} // namespace zv
