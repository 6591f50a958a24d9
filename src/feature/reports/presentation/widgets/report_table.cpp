/*
 * Shows report rows in a table that makes each cell on request. The model keeps the headings, a
 * row count, a callback that builds a cell and the last cell built. The view takes column widths
 * and one shared row height from the headings and at most the first 200 rows, then spreads spare
 * width over the columns. Its delegate asks the model for a cell's kind and draws either a pill or
 * wrapped text, keeping finished text layouts for later repaints. New rows reach the view through
 * the model's signals: a reset measures and fits again, while an insertion after the sample's rows
 * only extends the sample.
 */
#include "feature/reports/presentation/widgets/report_table.h"
#include "shared/widgets/font_size.h"

#include <QApplication>
#include <QCache>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <memory>
#include <utility>

namespace zv {

namespace {

// Paints every cell of one table view. Badges are drawn directly with the painter and text cells
// go through paintText, so the view needs no child widgets.
class ReportBadgeDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A model that gives no kind yields 0 here, which is ReportCellKind::text, so such a cell
        // is painted as ordinary text.
        const auto kind = ReportCellKind(index.data(ReportTableModel::kindRole).toInt());
        if (kind == ReportCellKind::text) {
            paintText(painter, option, index);
            return;
        }
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &plain, painter, widget); // background only
        const QString raw = index.data(Qt::DisplayRole).toString();
        const ReportBadgeLook look =
            kind == ReportCellKind::statusBadge    ? reportStatusBadge(raw)
            : kind == ReportCellKind::channelBadge ? reportChannelBadge(raw)
                                                   : ReportBadgeLook{raw, ReportTone(index.data(ReportTableModel::toneRole).toInt())};
        const ReportTone tone = look.tone;
        const QString text = look.text;
        QFont small = option.font;
        small = scaledFont(small, 0.8);
        small.setBold(true);
        const QFontMetrics metrics(small);
        // The pill is the text plus 8 pixels on each side, but never passes the cell's right edge.
        // A 60 pixel text in a 100 pixel cell gets min(76, 92) = 76; in a 50 pixel cell it gets
        // 42, and the text is elided to the 34 pixels left inside.
        const int w = std::min(metrics.horizontalAdvance(text) + 16, option.rect.width() - 8);
        const int h = metrics.height() + 6;
        const QRect pill(option.rect.left() + 8, option.rect.center().y() - h / 2, w, h);
        // The view uses one painter for many cells, so the pen, brush, font and antialiasing set
        // for a pill must be undone before the next cell is drawn.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(reportToneBackground(tone));
        painter->drawRoundedRect(pill, h / 2.0, h / 2.0);
        painter->setFont(small);
        painter->setPen(reportToneText(tone));
        painter->drawText(pill, Qt::AlignCenter, metrics.elidedText(text, Qt::ElideRight, pill.width() - 8));
        painter->restore();
    }

private:
    // The toolkit's item drawing lays a cell's text out five times, three of them only to find
    // that a wrapped cell without icon or check box gives its text the whole cell. A plain text
    // cell is drawn here with the same steps and pixels from one layout (two when it is cut
    // short); any other cell goes the toolkit's way.
    void paintText(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        constexpr auto plainFeatures =
            QStyleOptionViewItem::WrapText | QStyleOptionViewItem::Alternate | QStyleOptionViewItem::HasDisplay;
        // Only wrapped text with nothing else to draw counts as plain. An icon or a check box adds
        // a feature outside plainFeatures, and a focused, selected or edited cell needs the
        // style's own frame or highlight, so these all fall back to drawControl.
        const bool plain = (opt.features & QStyleOptionViewItem::WrapText) && !(opt.features & ~plainFeatures) &&
                           !(opt.state & (QStyle::State_HasFocus | QStyle::State_Selected | QStyle::State_Editing)) &&
                           opt.decorationPosition == QStyleOptionViewItem::Left;
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        if (!plain) {
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
            return;
        }
        painter->save();
        // Wrapped lines can be taller than the row; without the clip they would paint over the
        // neighbouring cells.
        painter->setClipRect(opt.rect);
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
        if (!opt.text.isEmpty()) {
            QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
            if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
                group = QPalette::Inactive;
            // The cell's own colour from ForegroundRole is already in this palette, put there by
            // initStyleOption. The pen has to be set before drawing, because the layout carries no
            // colour of its own.
            painter->setPen(opt.palette.color(group, QPalette::Text));
            drawWrappedText(painter, opt, style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1);
        }
        painter->restore();
    }

    static void layOutText(QTextLayout &layout, int lineWidth, int maxHeight, int *lastVisibleLine)
    {
        if (lastVisibleLine)
            *lastVisibleLine = -1;
        qreal height = 0;
        layout.beginLayout();
        for (int i = 0;; ++i) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(0, height));
            height += line.height();
            // The next line is taken to be as high as this one.
            if (maxHeight > 0 && lastVisibleLine && height + line.height() > maxHeight) {
                // This extra line is made only to learn whether text is left over. It stays in the
                // layout and counts in lineCount, which is how the caller sees that line i is not
                // the last one.
                const QTextLine next = layout.createLine();
                *lastVisibleLine = next.isValid() ? i : -1;
                break;
            }
        }
        layout.endLayout();
    }

    // A cell's text as drawn, and where from the text rectangle's corner.
    struct ShownText {
        std::unique_ptr<QTextLayout> layout;
        QPointF offset;
    };

    // Lays the text out once to see which lines fit, builds the string that will really show, lays
    // that out again only if it differs, then draws it and stores it. The key holds what shapes
    // the layout: text, font, size, alignment, direction and elide mode. Colour and position stay
    // out of it, since the pen and the corner are applied at each draw, so equal cells in
    // different rows share one entry.
    void drawWrappedText(QPainter *painter, const QStyleOptionViewItem &opt, int margin) const
    {
        const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
        // A repaint (a page appended below, a scroll back) draws the texts it laid out before.
        const QString key = opt.text + QChar(0) + opt.font.key() + QChar(0) +
                            QString::number(textRect.width()) + QLatin1Char('x') + QString::number(textRect.height()) +
                            QLatin1Char('/') + QString::number(opt.displayAlignment.toInt()) + QLatin1Char('/') +
                            QString::number(int(opt.direction)) + QLatin1Char('/') + QString::number(int(opt.textElideMode));
        if (const ShownText *known = m_shown.object(key)) {
            known->layout->draw(painter, QPointF(textRect.topLeft()) + known->offset);
            return;
        }
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::WordWrap);
        textOption.setTextDirection(opt.direction);
        textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
        auto layout = std::make_unique<QTextLayout>(opt.text, opt.font);
        layout->setTextOption(textOption);
        const bool centred = opt.displayAlignment.testFlag(Qt::AlignVCenter);
        int lastVisibleLine = -1;
        // Only vertically centred text is limited to the cell's height here; other alignments are
        // laid out in full and cut by the loop below.
        layOutText(*layout, textRect.width(), centred ? textRect.height() : -1, &lastVisibleLine);
        const QRect layoutRect = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                                     layout->boundingRect().size().toSize(), textRect);
        QPointF at(textRect.x(), layoutRect.top());
        QString shown;
        qreal height = 0;
        const int lines = layout->lineCount();
        for (int i = 0; i < lines; ++i) {
            const QTextLine line = layout->lineAt(i);
            height += line.height();
            // With the cell's top at 100, the layout's top at 80 and 16 pixel lines, the first
            // line ends at 96 and is skipped. The start then moves down to 96, so the next line
            // keeps its place.
            if (height + layoutRect.top() <= textRect.top()) { // above the cell
                at.ry() += line.height();
                continue;
            }
            const bool tooWide = line.naturalTextWidth() > textRect.width();
            bool cutHere = lastVisibleLine == i;
            if (!tooWide && i + 1 < lines) {
                // If this line ends 32 pixels down and the next is 16 high, its middle lies at 40.
                // In a 36 pixel cell that is out of sight, so the text ends here with an ellipsis.
                const int nextHeight = int(height + layout->lineAt(i + 1).height() / 2);
                if (nextHeight + layoutRect.top() > textRect.height() + textRect.top())
                    cutHere = true; // less than half of the next line would show
            }
            QString text = layout->text().mid(line.textStart(), line.textLength());
            if (tooWide || cutHere) {
                if (cutHere) {
                    // A trailing line break would push the ellipsis onto a line of its own, so it
                    // goes first.
                    if (text.endsWith(QChar::LineSeparator))
                        text.chop(1);
                    text += QChar(0x2026);
                }
                // The ellipsis added above may itself make the line too wide; eliding again brings
                // it back within the cell.
                shown += QFontMetrics(opt.font).elidedText(text, opt.textElideMode, textRect.width());
                // An elided line is shorter than the original, so without a forced break the
                // following text would flow up into it in the second layout.
                if (i < lines - 1)
                    shown += QChar::LineSeparator;
            } else {
                shown += text;
            }
            if (height + layoutRect.top() >= textRect.bottom() || (lastVisibleLine >= 0 && lastVisibleLine == i))
                break;
        }
        if (shown != opt.text) { // cut short: the shorter text is laid out again
            layout = std::make_unique<QTextLayout>(shown, opt.font);
            layout->setTextOption(textOption);
            layOutText(*layout, textRect.width(), -1, nullptr);
        }
        layout->setCacheEnabled(true); // keeps its glyphs after drawing, for the next time
        layout->draw(painter, at);
        // The cache takes ownership of the entry and drops old ones past 1000. The offset is
        // stored relative to the text rectangle's corner, so the layout can be drawn wherever an
        // equal cell appears.
        m_shown.insert(key, new ShownText{std::move(layout), at - QPointF(textRect.topLeft())});
    }

    // About eight screens of cells.
    mutable QCache<QString, ShownText> m_shown{1000};
};

// Rows beyond this many never influence the column widths or the row height, however long the
// report is.
constexpr int reportTableSampleRows = 200;
// In pixels, for columns that set no maxWidth of their own.
constexpr int reportTableMaxColumn = 320;

} // namespace

// The placeholder callback returns empty cells, so m_cellOf can be called even before the first
// setRows.
ReportTableModel::ReportTableModel(QList<ReportColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)), m_cellOf([](int, int) { return ReportCell{}; })
{
}

// Does no range check: the row and column go straight to the callback, so callers must stay within
// rowCount and columnCount. The cache holds one cell, and whatever changes the rows or their
// wording must invalidate it.
ReportCell ReportTableModel::cell(int row, int column) const
{
    if (row != m_cachedRow || column != m_cachedColumn) {
        m_cached = m_cellOf(row, column);
        m_cachedRow = row;
        m_cachedColumn = column;
    }
    return m_cached;
}

void ReportTableModel::setRows(int rowCount, CellOf cellOf)
{
    beginResetModel();
    // The remembered cell must go before endResetModel, because the view measures cells from
    // inside that signal and would get the old one for the same row and column.
    m_cachedRow = m_cachedColumn = -1;
    m_rows = rowCount;
    m_cellOf = std::move(cellOf);
    endResetModel();
}

// rowCount is the new total, not the number of added rows, and cellOf must answer for the old rows
// too. Going from 50 to 100 announces rows 50 to 99. A total that does not grow cannot be
// announced as an insertion, so it becomes a full reset.
void ReportTableModel::appendRows(int rowCount, CellOf cellOf)
{
    if (rowCount <= m_rows) {
        setRows(rowCount, std::move(cellOf));
        return;
    }
    beginInsertRows(QModelIndex(), m_rows, rowCount - 1);
    m_cachedRow = m_cachedColumn = -1;
    m_rows = rowCount;
    m_cellOf = std::move(cellOf);
    endInsertRows();
}

int ReportTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

int ReportTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ReportTableModel::data(const QModelIndex &index, int role) const
{
    // Keeps stale or foreign indexes away from the callback, which may index straight into a list
    // of records.
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return cell(index.row(), index.column()).text;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignVCenter) |
                                   (m_columns.at(index.column()).numeric ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::ForegroundRole: {
        const ReportCell c = cell(index.row(), index.column());
        return c.color ? QVariant(*c.color) : QVariant();
    }
    case Qt::FontRole: {
        const ReportCell c = cell(index.row(), index.column());
        if (!c.bold && !c.medium && !c.semiBold)
            return {};
        // Only the weight is set on this font, so the delegate takes family and size from the
        // view's font. Bold wins over semi-bold, and semi-bold over medium.
        QFont f;
        f.setWeight(c.bold ? QFont::Bold : c.semiBold ? QFont::DemiBold : QFont::Medium);
        return f;
    }
    case kindRole: return int(cell(index.row(), index.column()).kind);
    case toneRole: {
        const ReportCell c = cell(index.row(), index.column());
        if (c.kind == ReportCellKind::statusBadge)
            return int(reportStatusBadge(c.text).tone);
        if (c.kind == ReportCellKind::channelBadge)
            return int(reportChannelBadge(c.text).tone);
        if (c.kind == ReportCellKind::badge)
            return int(c.tone);
        return {};
    }
    default: return {};
    }
}

// The translate function receives the heading as it stands now and may return nothing to leave it
// unchanged. The heading signal makes the view measure and fit again; the data signal repaints the
// rows.
void ReportTableModel::retranslate(const std::function<std::optional<QString>(const QString &)> &translate)
{
    for (ReportColumn &column : m_columns) {
        if (auto heading = translate(column.heading))
            column.heading = *heading;
    }
    // Row -1 matches no real cell, so clearing the row alone is enough. It must happen before the
    // signals, which make the view read cells at once.
    m_cachedRow = -1;
    if (!m_columns.isEmpty())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
    if (m_rows > 0 && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).heading;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignVCenter) |
                                   (m_columns.at(section).numeric ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

// The model must outlive its use here, since the view keeps a plain pointer to it. The model is
// set before the handlers below are connected, so Qt's own view slots run ahead of them, and the
// first fit comes last, when all the settings it depends on are in place.
ReportTableView::ReportTableView(ReportTableModel *model, QWidget *parent) : QTableView(parent), m_model(model)
{
    setObjectName(QStringLiteral("reportTable"));
    setModel(model);
    setItemDelegate(new ReportBadgeDelegate(this));
    setWordWrap(true);
    setTextElideMode(Qt::ElideRight);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAlternatingRowColors(true);
    setShowGrid(false);
    verticalHeader()->hide();
    // Fixed heights: a row is never measured, so ten thousand rows cost what the visible ones do.
    // One line, unless a sampled cell needs the second line its capped column allows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 8);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        forgetMeasures();
        fitColumns();
    });
    // Headings written again (a language switch) no longer fit the widths measured for the old ones.
    connect(model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation orientation) {
        if (orientation != Qt::Horizontal)
            return;
        forgetMeasures();
        fitColumns();
    });
    // Rows put before or among the measured ones change the sample. A next page is measured as
    // it arrives (only while the sample is not full), so no later resize measures a backlog; the
    // widths themselves change only when the view is fitted again, as before.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int) {
        // With 50 rows measured, a page starting at row 50 only adds its own rows to the sample,
        // up to 200. An insertion at row 10 shifts measured rows, so everything is dropped and
        // measured anew at the next fit.
        if (first < m_measuredRows)
            forgetMeasures();
        else if (m_measuredRows < reportTableSampleRows)
            measureColumns();
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int) {
        if (first < m_measuredRows)
            forgetMeasures();
    });
    fitColumns();
}

void ReportTableView::forgetMeasures()
{
    m_natural.clear();
    m_measuredRows = 0;
    m_twoLines = false;
}

// Continues from m_measuredRows, so rows already sampled are not read again. An empty or
// mismatched m_natural starts over from the bold heading widths. It also sets the row height, so a
// later page can make rows taller without changing any column width.
void ReportTableView::measureColumns()
{
    const QFontMetrics metrics(font());
    QFont boldFont = font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    const int columns = m_model->columnCount();
    if (m_natural.size() != columns) {
        m_natural.clear();
        m_measuredRows = 0;
        for (int c = 0; c < columns; ++c)
            m_natural.append(std::min(bold.horizontalAdvance(m_model->headerData(c, Qt::Horizontal).toString()) + 24,
                                      columnCap(c)));
    }
    const int rows = std::min(m_model->rowCount(), reportTableSampleRows);
    for (int c = 0; c < columns; ++c) {
        int w = m_natural.at(c);
        for (int r = m_measuredRows; r < rows; ++r) {
            const ReportCell cell = m_model->cell(r, c);
            const int extra = cell.kind == ReportCellKind::text ? 20 : 36;
            w = std::max(w, (cell.bold ? bold : metrics).horizontalAdvance(cell.text) + extra);
        }
        // A 400 pixel text with 20 extra in a column capped at 320 gives 420, so all rows become
        // two lines high and the width is kept at 320. The flag must stick, because later calls
        // start from the capped width and no longer see the overflow.
        m_twoLines = m_twoLines || w > columnCap(c);
        m_natural[c] = std::min(w, columnCap(c));
    }
    m_measuredRows = std::max(m_measuredRows, rows);
    verticalHeader()->setDefaultSectionSize(m_twoLines ? metrics.height() * 2 + 12 : metrics.height() + 8);
}

// Shares spare width in proportion to the natural widths. For 100, 200 and 100 in a 600 pixel
// view, 200 are spare and the columns get 150, 300 and 150. When the columns need more than the
// view has, they keep their natural widths and the table scrolls sideways.
void ReportTableView::fitColumns()
{
    measureColumns();
    const int available = viewport()->width();
    int sum = 0;
    for (int w : m_natural)
        sum += w;
    const int spare = sum > 0 && sum < available ? available - sum : 0;
    int given = 0;
    for (int c = 0; c < m_natural.size(); ++c) {
        int w = std::min(m_natural.at(c) + (sum > 0 ? int(qint64(spare) * m_natural.at(c) / sum) : 0), columnCap(c));
        // The last column takes whatever rounding and caps left over, even past its own cap, so no
        // gap remains at the right edge.
        if (c + 1 == m_natural.size() && spare > 0)
            w = std::max(m_natural.at(c), available - given);
        setColumnWidth(c, w);
        given += w;
    }
}

int ReportTableView::columnCap(int column) const
{
    const int cap = m_model->column(column).maxWidth;
    return cap > 0 ? cap : reportTableMaxColumn;
}

// Fitting on each resize stays cheap: once the sample is measured, only the spread over the
// columns is computed again.
void ReportTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

void ReportTableView::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // Widths measured in another font no longer hold.
    if (event->type() == QEvent::FontChange) {
        // The row height also comes from the font and is set again by the fit. The delegate's
        // stored layouts need no clearing, as the font is part of their key.
        forgetMeasures();
        fitColumns();
    }
}

} // namespace zv
