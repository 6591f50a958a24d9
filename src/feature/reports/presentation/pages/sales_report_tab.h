#pragma once

#include "feature/reports/domain/entities/sales_report_filter.h"
#include "feature/reports/domain/entities/sales_report_record.h"
#include "feature/reports/presentation/pages/reports_page.h"
#include "feature/reports/presentation/widgets/report_table.h"
#include "shared/widgets/date_range_picker.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace zv {

class SalesReportCubit;

// The sales filter panel's choices, kept by the tab view and made anew with it.
struct SalesPanelChoice {
    QString periodKey;
    std::optional<DateRange> customRange;
    SalesChannelFilter channel = SalesChannelFilter::all;
    std::optional<QString> orderStatus;
    std::optional<QString> paymentStatus;
    std::optional<QString> posStatus;

    static SalesPanelChoice initial(QDate today);
    // Statuses that do not belong to the channel are cleared.
    SalesPanelChoice withChannel(SalesChannelFilter next) const;
    DateRange effectiveRange(QDate today) const;
    int activeFilterCount(QDate today) const;
    SalesReportFilter toFilter(QDate today) const;
    // The picker's first range: the custom one, else the effective one, cut at today.
    DateRange pickerInitial(QDate today) const;
    bool operator==(const SalesPanelChoice &) const = default;
};

// The sales table's columns and cells.
QList<ReportColumn> salesTableColumns();
ReportCell salesTableCell(const SalesReportRecord &record, int column);
// "31 Jan 2024 • 23:05" in local time; a text that is no date stays as it is.
QString salesDateText(const QString &date);

// The sales tab: filter panel, summary strip, table and bottom bar over its holder.
// Made again for a language switch, it keeps the panel's choices and the holder's records
// rather than starting over at the current month.
class SalesReportTab final : public QWidget, public ReportTabCarry {
    Q_OBJECT
public:
    SalesReportTab(SalesReportCubit *cubit, ReportTabContext context, QWidget *parent = nullptr);
    ~SalesReportTab() override;

    const SalesPanelChoice &choice() const;
    std::any carried() const override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

// Registers the sales tab with the reports page.
void registerSalesReportTab(ReportTabRegistry &registry);

} // namespace zv
