#pragma once

#include "feature/reports/presentation/widgets/report_widgets.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QTableView>

#include <functional>
#include <optional>
#include <utility>

namespace zv {

// `badge` paints the cell's text in a pill of the cell's tone.
enum class ReportCellKind { text, statusBadge, channelBadge, badge };

struct ReportCell {
    ReportCell() = default;
    ReportCell(QString cellText, ReportCellKind cellKind = ReportCellKind::text, std::optional<QColor> cellColor = {})
        : text(std::move(cellText)), kind(cellKind), color(std::move(cellColor))
    {
    }

    QString text;
    ReportCellKind kind = ReportCellKind::text;
    std::optional<QColor> color;
    bool bold = false;
    bool medium = false;
    bool semiBold = false;
    ReportTone tone = ReportTone::grey; // of a `badge` cell

    static ReportCell ofBadge(const ReportBadgeLook &look)
    {
        ReportCell c{look.text, ReportCellKind::badge};
        c.tone = look.tone;
        return c;
    }
};

struct ReportColumn {
    ReportColumn(QString columnHeading, bool isNumeric = false, int widthCap = 0)
        : heading(std::move(columnHeading)), numeric(isNumeric), maxWidth(widthCap)
    {
    }

    QString heading;
    bool numeric = false;
    int maxWidth = 0; // 0: the table's own cap; a capped column wraps onto its second line
};

// The rows of a report table, each cell asked for when it is shown, so a long report costs
// nothing until scrolled to.
class ReportTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using CellOf = std::function<ReportCell(int row, int column)>;
    static constexpr int kindRole = Qt::UserRole + 1;
    static constexpr int toneRole = Qt::UserRole + 2;

    explicit ReportTableModel(QList<ReportColumn> columns, QObject *parent = nullptr);
    void setRows(int rowCount, CellOf cellOf);
    // The rows of a next page after the shown ones, which stay as they are: the view keeps its
    // column widths and measures nothing.
    void appendRows(int rowCount, CellOf cellOf);
    ReportCell cell(int row, int column) const;
    const ReportColumn &column(int index) const { return m_columns.at(index); }
    // After a language switch: the headings in the new language, the rows painted again.
    void retranslate(const std::function<std::optional<QString>(const QString &)> &translate);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<ReportColumn> m_columns;
    int m_rows = 0;
    CellOf m_cellOf;
    // The view asks for several roles of one cell in a row; the cell is made once for them.
    mutable int m_cachedRow = -1;
    mutable int m_cachedColumn = -1;
    mutable ReportCell m_cached;
};

// What a paged report's table shows: which list of records, and of which page. The list is held,
// so that a later answer can never land in its storage and pass for it.
template <class Record> struct ShownReportRows {
    QList<Record> data;
    int page = 0;
};

// Puts a paged report's records in the table when another list arrives: a list that grew by the
// next page is appended after the shown rows, any other list replaces them.
template <class Record, class CellFn>
void showReportRows(ReportTableModel &model, ShownReportRows<Record> &shown, const QList<Record> &records, int page,
                    CellFn cellOf)
{
    if (shown.data.isSharedWith(records) && model.rowCount() == records.size())
        return;
    const bool nextPage = page == shown.page + 1 && model.rowCount() > 0 && records.size() > model.rowCount();
    shown.data = records;
    shown.page = page;
    ReportTableModel::CellOf cells = [records, cellOf](int row, int col) { return cellOf(records.at(row), col); };
    if (nextPage)
        model.appendRows(int(records.size()), std::move(cells));
    else
        model.setRows(int(records.size()), std::move(cells));
}

// The one table of every report tab: at least as wide as the view, scrolling sideways when
// wider, numbers right-aligned, badges painted by its delegate (no widget per cell).
class ReportTableView final : public QTableView {
    Q_OBJECT
public:
    explicit ReportTableView(ReportTableModel *model, QWidget *parent = nullptr);
    // Column widths from the headings and the first rows, then spread over the view.
    void fitColumns();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int columnCap(int column) const;
    // Measures the sampled rows not measured yet: a resize or a next page measures nothing
    // once the sample is full.
    void measureColumns();
    void forgetMeasures();

    ReportTableModel *m_model;
    QList<int> m_natural; // widest heading or sampled cell of each column, capped
    int m_measuredRows = 0;
    bool m_twoLines = false; // a sampled cell is wider than its capped column
};

} // namespace zv
