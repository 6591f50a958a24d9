#pragma once

#include "feature/reports/domain/entities/report_page.h"
#include "shared/widgets/date_range_picker.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace zv {

class PermissionCubit;

// "$1,234.50", "-$1,234,567.89": the sales and financial tabs' amounts, grouped after rounding.
QString reportMoney(double amount);

// Month periods of the period choices, in local days.
QString reportMonthKey(int year, int month);
// Every month of `today`'s year up to its month, oldest first, then "custom".
QStringList reportMonthPeriodKeys(QDate today);
// "custom" as the custom-range text, "2025-03" as "March 2025", anything else as it is.
QString reportPeriodLabel(const QString &key);
// The first and last day of the month.
DateRange reportRangeForMonth(int year, int month);

// The range picker's first range: the custom one, else the effective one, cut at today (the
// picker offers no later day).
DateRange reportPickerInitial(const std::optional<DateRange> &custom, const DateRange &effective, QDate today);

// A range button's label: "03 Mar – 09 Mar 2025", or the all-dates text without a range.
QString reportRangeLabel(const std::optional<DateRange> &range);

enum class ReportTone { green, red, orange, blue, grey, purple };

struct ReportBadgeLook {
    QString text;
    ReportTone tone = ReportTone::grey;
    bool operator==(const ReportBadgeLook &) const = default;
};

// The status pill: "partially_paid" reads "PARTIALLY PAID" in blue.
ReportBadgeLook reportStatusBadge(const QString &status);
// The channel pill: online in blue, any other channel in green.
ReportBadgeLook reportChannelBadge(const QString &channel);
// The low-stock pill: "Low" in red, else "OK" in green.
ReportBadgeLook reportLowStockBadge(bool isLowStock);
QColor reportToneBackground(ReportTone tone);
QColor reportToneText(ReportTone tone);

// A choice of a report's filters (a segment or a chip): the chosen one filled with `fill` and
// its label bold in `text`, the others plain on the surface, so that the choice reads at once.
void styleReportChoice(QPushButton *button, const QColor &fill, const QColor &text, int radius);

// One segment of a report's exclusive choice: its id in the group, the part of its object name
// after the prefix, its label and, optionally, its icon's name.
struct ReportSegment {
    int id = 0;
    QString name;
    QString label;
    QString icon;
};
// The segments side by side in `row`, styled as one choice; the group makes them exclusive.
QButtonGroup *addReportSegments(QHBoxLayout *row, QWidget *parent, const QString &prefix,
                                const QList<ReportSegment> &segments);

// A pill painted from its look; the table's delegate paints the same pill.
class ReportBadge final : public QWidget {
    Q_OBJECT
public:
    explicit ReportBadge(ReportBadgeLook look, QWidget *parent = nullptr);
    const ReportBadgeLook &look() const { return m_look; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ReportBadgeLook m_look;
};

// A small muted label above a small bold value.
class ReportSummaryChip final : public QWidget {
    Q_OBJECT
public:
    ReportSummaryChip(const QString &label, const QString &value, QWidget *parent = nullptr);
};

struct ReportBottomBarInputs {
    int shown = 0;
    int total = 0;
    bool hasMore = false;
    bool isLoadingMore = false;
    bool isExporting = false;
    bool exportDisabled = false;
};

// The filled export button with the save icon, inside the guard that hides it from a user
// without ("analytics", "export"), and the spinner that stands in for its icon while exporting.
struct ReportExportButton {
    QPushButton *button = nullptr;
    QWidget *guard = nullptr;
    QWidget *spinner = nullptr;
    void setExporting(bool exporting, bool disabled);
};
ReportExportButton makeReportExportButton(const QString &name, PermissionCubit *permissions, QWidget *parent);

// The line under a report: how many records show, load more, and the export button, which a
// user without ("analytics", "export") does not see.
class ReportBottomBar final : public QWidget {
    Q_OBJECT
public:
    ReportBottomBar(PermissionCubit *permissions, std::function<void()> onLoadMore, std::function<void()> onExport,
                    QWidget *parent = nullptr);
    void setInputs(const ReportBottomBarInputs &inputs);

private:
    std::function<void()> m_onLoadMore;
    std::function<void()> m_onExport;
    QLabel *m_showing;
    QPushButton *m_loadMore;
    QWidget *m_loadMoreSpinner;
    ReportExportButton m_export;
};

// The toasts of a paged report: the exported path, or the failure.
void showReportMessage(QWidget *context, ReportStatus status, const std::optional<QString> &errorMessage,
                       const std::optional<QString> &exportedFilePath);

} // namespace zv
