#include "feature/reports/presentation/widgets/report_table.h"

#include "core/theme/app_theme.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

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

// Headings written in another language are measured again: "Qty" becoming a longer word kept
// its width and was cut after a language switch.
TEST(ReportTableColumns, HeadingsWrittenAgainAreMeasuredAgain)
{
    TableOnScreen table;
    table.model.setRows(3, tableCells(tableNames(3, -1)));
    const QString longer = rt("Quantity on hand");
    ASSERT_LT(table.view->columnWidth(1), QFontMetrics(table.view->font()).horizontalAdvance(longer));
    table.model.retranslate([&](const QString &heading) -> std::optional<QString> {
        return heading == u"Qty" ? std::optional<QString>(longer) : std::nullopt;
    });
    QFont bold = table.view->font();
    bold.setBold(true);
    EXPECT_GE(table.view->columnWidth(1), QFontMetrics(bold).horizontalAdvance(longer));
    EXPECT_EQ(table.model.rowCount(), 3);
}

QImage viewportPicture(QAbstractItemView &view)
{
    QImage picture(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::magenta);
    QPainter painter(&picture);
    view.viewport()->render(&painter);
    return picture;
}

// Text cells look as the toolkit's own item drawing makes them: wrapped onto two lines and cut
// with an ellipsis, Khmer and Latin, bold, coloured, right-aligned, empty; in the plain style and
// in the console's theme, and again when drawn a second time.
TEST(ReportTableText, CellsMatchTheToolkitsOwnDrawing)
{
    const QStringList names = {rt("ទឹកដោះគោស្រស់ Fresh milk, family size bottle of two litres"), rt("Iced Coffee"),
                               rt("កាហ្វេទឹកកក"), QString(), rt("Num Pang with pâté and pickled vegetables, extra"),
                               rt("SKU-0042"), rt("averyveryverylongwordthatcannotwrapanywhereatall")};
    ReportTableModel model({{rt("Product"), false, 120}, {rt("Code")}, {rt("Qty"), true}});
    model.setRows(int(names.size()) * 3, [names](int row, int column) {
        const QString text = names.at(row % names.size());
        if (column == 0)
            return ReportCell{text};
        if (column == 1) {
            ReportCell c{text.left(9), ReportCellKind::text, row % 2 ? std::optional<QColor>(QColor(0xD32F2F)) : std::nullopt};
            c.bold = row % 3 == 0;
            c.semiBold = row % 3 == 1;
            return c;
        }
        return ReportCell{QString::number(row * 1234.5, 'f', 2)};
    });
    const QString styleName = QApplication::style()->name();
    const QPalette palette = QApplication::palette();
    const QFont font = QApplication::font();
    for (const bool themed : {false, true}) {
        if (themed)
            AppTheme::apply(*qApp, AppTheme::light());
        QWidget window;
        window.resize(600, 900);
        auto *ours = new ReportTableView(&model, &window);
        auto *toolkit = new QTableView(&window);
        toolkit->setModel(&model);
        toolkit->setItemDelegate(new QStyledItemDelegate(toolkit));
        toolkit->setWordWrap(true);
        toolkit->setTextElideMode(Qt::ElideRight);
        toolkit->setSelectionMode(QAbstractItemView::NoSelection);
        toolkit->setEditTriggers(QAbstractItemView::NoEditTriggers);
        toolkit->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        toolkit->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        toolkit->setAlternatingRowColors(true);
        toolkit->setShowGrid(false);
        toolkit->verticalHeader()->hide();
        toolkit->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        toolkit->verticalHeader()->setDefaultSectionSize(ours->verticalHeader()->defaultSectionSize());
        toolkit->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        toolkit->horizontalHeader()->setHighlightSections(false);
        ours->setGeometry(0, 0, 400, 880);
        toolkit->setGeometry(0, 0, 400, 880);
        ours->setFocusPolicy(Qt::NoFocus); // the current cell's focus frame is the toolkit's in both
        toolkit->setFocusPolicy(Qt::NoFocus);
        window.show();
        QApplication::processEvents();
        for (int c = 0; c < model.columnCount(); ++c)
            toolkit->setColumnWidth(c, ours->columnWidth(c));
        ASSERT_EQ(ours->viewport()->size(), toolkit->viewport()->size());
        const QImage mine = viewportPicture(*ours);
        const QImage theirs = viewportPicture(*toolkit);
        int differing = 0;
        for (int y = 0; y < mine.height(); ++y)
            for (int x = 0; x < mine.width(); ++x)
                differing += mine.pixel(x, y) != theirs.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << (themed ? "themed" : "plain");
        EXPECT_TRUE(viewportPicture(*ours) == mine) << "drawn again from the texts laid out before";
        if (differing) {
            mine.save(rt("/tmp/report_table_ours_%1.png").arg(themed));
            theirs.save(rt("/tmp/report_table_toolkit_%1.png").arg(themed));
        }
    }
    qApp->setStyleSheet(QString());
    QApplication::setStyle(styleName);
    QApplication::setPalette(palette);
    QApplication::setFont(font);
}

} // namespace
} // namespace zv
