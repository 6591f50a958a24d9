#pragma once

#include "feature/reports/domain/entities/shift_report.h"
#include "feature/reports/presentation/pages/reports_page.h"
#include "feature/reports/presentation/widgets/report_table.h"

#include <QColor>
#include <QWidget>

#include <memory>
#include <optional>

namespace zv {

class ShiftReportCubit;

// A variance in the table: "+$12.50" green, "$-3.00" red, "$0.00" plain. The exact value
// decides, so 0.004 reads "+$0.00" in green.
struct ShiftVarianceLook {
    QString text;
    std::optional<QColor> color;
    bool operator==(const ShiftVarianceLook &) const = default;
};
ShiftVarianceLook shiftVarianceLook(double variance);

// "01 Mar, 18:30" in local time; text that is no ISO time as it is.
QString shiftTimeText(const QString &iso);
// "01 Mar 2025, 18:30" in local time; "—" for none or an unreadable time.
QString shiftDetailTime(const std::optional<QString> &iso);

struct ShiftDetailLine {
    QString label; // empty for a separator
    QString value;
    bool bold = false;
    bool operator==(const ShiftDetailLine &) const = default;
};
// The detail sheet's lines under its title and terminal line, separators included.
QList<ShiftDetailLine> shiftDetailLines(const ShiftReportRecord &record);

QList<ReportColumn> shiftTableColumns();
ReportCell shiftTableCell(const ShiftReportRecord &record, int column);

// The shifts tab: the status and range bar, the summary strip, the paged table whose rows open
// the detail sheet, and the bottom bar over its holder.
class ShiftReportTab final : public QWidget {
    Q_OBJECT
public:
    ShiftReportTab(ShiftReportCubit *cubit, ReportTabContext context, QWidget *parent = nullptr);
    ~ShiftReportTab() override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

void registerShiftReportTab(ReportTabRegistry &registry);

} // namespace zv
