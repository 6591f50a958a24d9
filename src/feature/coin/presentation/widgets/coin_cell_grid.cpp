/*
 * Two containers that position their child widgets by arithmetic instead of a QLayout. The grid
 * splits its width into equal columns and takes its row height either from a width-to-height ratio
 * or from the tallest cell of each row; the flow row starts a further line when the next item no
 * longer fits. In both, what heightForWidth reports and what the placing sets come from the same
 * sums, so a change to one side has to be made on the other too. Resizes and layout requests from
 * the content run the placing again.
 */
#include "feature/coin/presentation/widgets/coin_cell_grid.h"

#include <QEvent>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace zv {

// A column count below one becomes one, because the count divides widths and cell indexes in the
// methods below.
CoinCellGrid::CoinCellGrid(int columns, Ratio ratio, int gap, QWidget *parent)
    : QWidget(parent), m_columns(std::max(1, columns)), m_ratio(std::move(ratio)), m_gap(gap)
{
    setObjectName(QStringLiteral("coinCellGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

CoinCellGrid *CoinCellGrid::fittingContent(int columns, int gap, QWidget *parent)
{
    // The ratio stays empty because this mode measures its rows instead. The flag is set before
    // the grid is handed out, so addCell watches each cell from the first on.
    auto *grid = new CoinCellGrid(columns, {}, gap, parent);
    grid->m_fitContent = true;
    return grid;
}

void CoinCellGrid::addCell(QWidget *cell)
{
    cell->setParent(this);
    m_cells.append(cell);
    // Only content-sized rows depend on what a cell holds, so the ratio grid has no need to watch
    // its cells.
    if (m_fitContent)
        cell->installEventFilter(this);
    // Taking a new parent hides a widget, so the cell has to be shown again.
    cell->show();
    updateGeometry();
    place();
}

double CoinCellGrid::cellWidthFor(int width) const
{
    // 600 wide with 3 columns and a gap of 12 gives (600 - 24) / 3 = 192. A width smaller than the
    // gaps gives a negative result, which the callers that size cells raise to 0.
    return double(width - m_gap * (m_columns - 1)) / m_columns;
}

double CoinCellGrid::ratioFor(int width) const
{
    const double r = m_ratio ? m_ratio(cellWidthFor(width)) : 1.0;
    // The result divides a width, so zero or less falls back to 1, a square cell.
    return r > 0 ? r : 1.0;
}

QList<int> CoinCellGrid::rowHeights(int width) const
{
    QList<int> rows;
    const int w = int(std::lround(std::max(0.0, cellWidthFor(width))));
    for (int i = 0; i < m_cells.size(); ++i) {
        const QWidget *cell = m_cells[i];
        const int h = cell->hasHeightForWidth() ? cell->heightForWidth(w) : cell->sizeHint().height();
        // The first cell of each row opens its entry, so rows.last() exists below: 5 cells in 2
        // columns give 3 entries.
        if (i % m_columns == 0)
            rows.append(0);
        rows.last() = std::max({rows.last(), h, cell->minimumSizeHint().height()});
    }
    return rows;
}

bool CoinCellGrid::eventFilter(QObject *watched, QEvent *event)
{
    // A cell whose content changed (a language switch, a longer title) takes its new height.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    // The event is passed on, not swallowed, so the cell still handles its own layout request.
    return QWidget::eventFilter(watched, event);
}

int CoinCellGrid::heightForWidth(int width) const
{
    if (m_cells.isEmpty())
        return 0;
    if (m_fitContent) {
        const QList<int> rows = rowHeights(width);
        int total = int(rows.size() - 1) * m_gap;
        for (int h : rows)
            total += h;
        return total;
    }
    // Division rounded up, so a part-filled last row counts: 7 cells in 3 columns give (7 + 2) / 3
    // = 3 rows. At 192 wide and a ratio of 1.5 a cell is 128 high, the grid 3 * 128 + 2 * 12 =
    // 408.
    const int rows = int((m_cells.size() + m_columns - 1) / m_columns);
    const int cell = int(std::lround(std::max(0.0, cellWidthFor(width)) / ratioFor(width)));
    return rows * cell + (rows - 1) * m_gap;
}

QSize CoinCellGrid::sizeHint() const
{
    const int w = width() > 0 ? width() : 600;
    return QSize(w, heightForWidth(w));
}

QSize CoinCellGrid::minimumSizeHint() const
{
    return QSize(0, 0);
}

void CoinCellGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void CoinCellGrid::place()
{
    const double w = std::max(0.0, cellWidthFor(width()));
    if (m_fitContent) {
        const QList<int> rows = rowHeights(width());
        int y = 0;
        for (int i = 0; i < m_cells.size(); ++i) {
            const int row = i / m_columns;
            const int col = i % m_columns;
            if (col == 0 && row > 0)
                y += rows[row - 1] + m_gap;
            m_cells[i]->setGeometry(int(std::lround(col * (w + m_gap))), y, int(std::lround(w)), rows[row]);
        }
        return;
    }
    const int h = int(std::lround(w / ratioFor(width())));
    for (int i = 0; i < m_cells.size(); ++i) {
        const int row = i / m_columns;
        const int col = i % m_columns;
        // Each x is rounded from the exact offset, so the error does not add up: 100 wide in 3
        // columns without a gap starts the cells at 0, 33 and 67.
        const int x = int(std::lround(col * (w + m_gap)));
        m_cells[i]->setGeometry(x, row * (h + m_gap), int(std::lround(w)), h);
    }
}

CoinFlowRow::CoinFlowRow(QWidget *parent, int gap) : QWidget(parent), m_gap(gap)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CoinFlowRow::add(QWidget *item)
{
    // The item is not placed here; that is left to the next layout request or resize.
    item->setParent(this);
    m_items.append(item);
    item->show();
    updateGeometry();
}

int CoinFlowRow::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize CoinFlowRow::sizeHint() const
{
    int w = 0;
    for (QWidget *item : m_items)
        w += std::clamp(item->sizeHint().width(), item->minimumWidth(), item->maximumWidth()) + m_gap;
    return QSize(w, arrange(width() > 0 ? width() : w, false));
}

QSize CoinFlowRow::minimumSizeHint() const
{
    int widest = 0;
    for (QWidget *item : m_items)
        widest = std::max(widest, item->minimumSizeHint().width());
    // Capped at 120 so that one wide item does not hold the parent open; arrange narrows an item
    // to the room there is.
    return QSize(std::min(widest, 120), arrange(width(), false));
}

bool CoinFlowRow::event(QEvent *event)
{
    // An item whose text changed (a language switch) asks for room: lay the row out again at
    // the new hints, and let the card take the height that needs.
    if (event->type() == QEvent::LayoutRequest) {
        arrange(width(), true);
        updateGeometry();
    }
    return QWidget::event(event);
}

void CoinFlowRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(width(), true);
}

// Walks the items once, and moves them only when place is set; otherwise it just measures. At
// width 300 and gap 12, three items of 140 by 40 go to x 0, x 152 and, as 304 + 140 is too wide,
// to a second line at y 46, for a height of 86.
int CoinFlowRow::arrange(int width, bool place) const
{
    int x = 0, y = 0, line = 0;
    for (QWidget *item : m_items) {
        // A fixed or bounded width holds over the content's hint, as a layout would keep it.
        const QSize hint = item->sizeHint().expandedTo(item->minimumSize()).boundedTo(item->maximumSize());
        // The test on x keeps an item wider than the row on the line it starts, instead of leaving
        // an empty line above it.
        if (x > 0 && x + hint.width() > width) {
            x = 0;
            y += line + 6;
            line = 0;
        }
        const int w = std::min(hint.width(), std::max(0, width));
        // A tile with wrapping text is as tall as its text needs at the width it gets.
        const int h = item->hasHeightForWidth() ? std::max(hint.height(), item->heightForWidth(w)) : hint.height();
        if (place)
            item->setGeometry(x, y, w, h);
        x += hint.width() + m_gap;
        line = std::max(line, h);
    }
    return m_items.isEmpty() ? 0 : y + line;
}

} // namespace zv
