#pragma once

#include "feature/reports/domain/entities/inventory_transaction_record.h"
#include "feature/reports/presentation/pages/reports_page.h"
#include "feature/reports/presentation/widgets/report_table.h"

#include <QWidget>

#include <memory>

namespace zv {

class InventoryTransactionsCubit;

// The movement pill: IN green, OUT red, TRANSFER orange, ADJUST purple, anything else grey.
ReportBadgeLook reportTransactionTypeBadge(const QString &type);
// "02 Mar 2024" from the time as written, not moved to local time; unreadable text as it is.
QString transactionDateText(const QString &date);
QList<ReportColumn> transactionTableColumns();
ReportCell transactionTableCell(const InventoryTransactionRecord &record, int column);

// The stock-movement tab: type chips and a date range, the summary strip, the paged table and
// the bottom bar over its holder.
class InventoryTransactionsTab final : public QWidget {
    Q_OBJECT
public:
    InventoryTransactionsTab(InventoryTransactionsCubit *cubit, ReportTabContext context, QWidget *parent = nullptr);
    ~InventoryTransactionsTab() override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

void registerInventoryTransactionsTab(ReportTabRegistry &registry);

} // namespace zv
