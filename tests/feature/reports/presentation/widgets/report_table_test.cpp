#include "feature/reports/presentation/widgets/report_table.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace zv {
namespace {

QString rt(const char *text) { return QString::fromUtf8(text); }

// Short names everywhere but where a case puts a long one.
QStringList tableNames(int count, int longAt)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(i == longAt ? rt("ទឹកដោះគោស្រស់ Fresh milk, family size") : rt("Tea %1").arg(i));
    return names;
}

ReportTableModel::CellOf tableCells(const QStringList &names)
{
    return [names](int row, int column) {
        return column == 0 ? ReportCell{names.at(row)} : ReportCell{QString::number(row * 7)};
    };
}

QList<int> tableWidths(const ReportTableView &view)
{
    QList<int> widths;
    for (int c = 0; c < view.model()->columnCount(); ++c)
        widths.append(view.columnWidth(c));
    return widths;
}

QList<ReportColumn> tableColumns() { return {{rt("Product")}, {rt("Qty"), true}}; }

// A view on a shown window, so that a new geometry reaches it at once. It is narrower than its
// columns, so each column keeps the width it measured.
struct TableOnScreen {
    TableOnScreen() : model(tableColumns()), view(new ReportTableView(&model, &window))
    {
        window.resize(400, 300);
        window.show();
        view->setGeometry(0, 0, 100, 300);
    }
    void fit(const QStringList &names)
    {
        model.setRows(int(names.size()), tableCells(names));
        view->setGeometry(0, 0, 110, 300);
    }

    ReportTableModel model;
    QWidget window;
    ReportTableView *view;
};

// The columns fit the headings and the first 200 rows, whether those came page by page or at
// once: while pages arrive nothing moves, a page within the first 200 rows counts at the next
// fit (a resize), one after them never does, and a filter's rows are measured anew.
TEST(ReportTableColumns, PagedRowsFitAsTheSameRowsShownAtOnce)
{
    struct Case {
        const char *what;
        int rows;
        int longAt;
        bool wider; // than the same rows without the long name
    };
    const Case cases[] = {
        {"a long name on page 2", 60, 25, true},
        {"a long name on the last sampled row", 220, 199, true},
        {"a long name past the sample", 260, 230, false},
    };
    for (const Case &c : cases) {
        const QStringList names = tableNames(c.rows, c.longAt);
        TableOnScreen paged;
        paged.model.setRows(20, tableCells(names));
        const QList<int> firstPage = tableWidths(*paged.view);
        for (int shown = 40; shown <= c.rows; shown += 20)
            paged.model.appendRows(shown, tableCells(names));
        EXPECT_EQ(tableWidths(*paged.view), firstPage) << c.what;
        paged.view->setGeometry(0, 0, 110, 300);

        TableOnScreen atOnce;
        atOnce.fit(names);
        EXPECT_EQ(tableWidths(*paged.view), tableWidths(*atOnce.view)) << c.what;
        TableOnScreen plain;
        plain.fit(tableNames(c.rows, -1));
        EXPECT_EQ(tableWidths(*paged.view).at(0) > tableWidths(*plain.view).at(0), c.wider) << c.what;

        const QStringList filtered = tableNames(20, -1);
        paged.model.setRows(int(filtered.size()), tableCells(filtered));
        TableOnScreen fresh;
        fresh.fit(filtered);
        EXPECT_EQ(tableWidths(*paged.view), tableWidths(*fresh.view)) << c.what;
    }
}

TEST(ReportTableColumns, ALargerFontIsMeasuredAgain)
{
    TableOnScreen table;
    table.model.setRows(40, tableCells(tableNames(40, 30)));
    const int before = table.view->columnWidth(0);
    QFont larger = table.view->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    table.view->setFont(larger);
    EXPECT_GT(table.view->columnWidth(0), before);
}

} // namespace
} // namespace zv
