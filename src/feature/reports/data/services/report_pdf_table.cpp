/*
 * Lays out and paints a table whose column widths and font size come from its text. The
 * constructor does the whole layout: measure finds what each column needs at one size, smaller
 * sizes are tried while that is too wide, spread fixes the widths, and cellHeight gives the row
 * heights. Painting works from these stored numbers. cellHeight and paintCells both break text
 * with wrapLines, using the same fonts, device and inner width, and must stay in step or text
 * leaves its box. The device is kept as a bare pointer and has to outlive the table.
 */
#include "feature/reports/data/services/report_pdf_table.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zv {

namespace {

const QColor reportPdfRule(0xE0, 0xE0, 0xE0);

bool isKhmer(QChar c) { return c.unicode() >= 0x1780 && c.unicode() <= 0x17FF; }

// The zero-width space is named on its own because isSpace does not count it as a space.
bool endsRun(QChar c) { return c.isSpace() || c.unicode() == 0x200B; }

// Where a line of the paragraph may start: after a run of spaces (or a zero-width space), and
// inside Khmer where its line-break rules allow. A word of any other script never breaks.
std::vector<qsizetype> breakPositions(const QString &paragraph)
{
    std::vector<qsizetype> breaks;
    // The loop below starts at the second character, so the first is looked at here.
    bool khmer = !paragraph.isEmpty() && isKhmer(paragraph.at(0));
    for (qsizetype i = 1; i < paragraph.size(); ++i) {
        khmer = khmer || isKhmer(paragraph.at(i));
        // Only the first character after a run of spaces is a break: "a  b" with two spaces gives
        // 3 and not 2 as well.
        if (endsRun(paragraph.at(i - 1)) && !paragraph.at(i).isSpace())
            breaks.push_back(i);
    }
    if (khmer) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, paragraph);
        // The finder also offers breaks in other scripts, such as after a hyphen. Asking for Khmer
        // on both sides drops those. It returns -1 past the end, which stops the loop.
        for (qsizetype at = finder.toNextBoundary(); at > 0 && at < paragraph.size(); at = finder.toNextBoundary())
            if (isKhmer(paragraph.at(at - 1)) && isKhmer(paragraph.at(at)))
                breaks.push_back(at);
        // The Khmer positions were added after the others and may lie before them. The callers
        // walk the list from front to back and need it ascending.
        std::sort(breaks.begin(), breaks.end());
        breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    }
    return breaks;
}

// Spaces at the end are cut off so that they neither count towards the width nor push a word to
// the next line. Spaces at the start are kept.
QString piece(const QString &paragraph, qsizetype from, qsizetype to)
{
    QString text = paragraph.mid(from, to - from);
    while (!text.isEmpty() && endsRun(text.back()))
        text.chop(1);
    return text;
}

// The widest run of the text that is never broken, and the widest line it has unbroken.
std::pair<qreal, qreal> leastAndNatural(const QString &text, const QFontMetricsF &metrics)
{
    qreal least = 0, natural = 0;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        const qreal whole = metrics.horizontalAdvance(paragraph);
        natural = std::max(natural, whole);
        const std::vector<qsizetype> breaks = breakPositions(paragraph);
        if (breaks.empty()) {
            least = std::max(least, whole);
            continue;
        }
        qsizetype from = 0;
        // With n breaks there are n + 1 runs, hence the <=; the last one goes to the end of the
        // paragraph. "Net Sales" has one break, at 4: least is the wider of "Net" and "Sales", and
        // natural is the width of both with the space.
        for (size_t k = 0; k <= breaks.size(); ++k) {
            const qsizetype to = k < breaks.size() ? breaks[k] : paragraph.size();
            least = std::max(least, metrics.horizontalAdvance(piece(paragraph, from, to)));
            from = to;
        }
    }
    return {least, natural};
}

// The longest start of the text, in whole characters, that fits the width (at least one).
qsizetype fittingCharacters(const QString &text, const QFontMetricsF &metrics, qreal width)
{
    // Grapheme boundaries keep a base letter and its combining marks together, so a cut does not
    // tear them apart.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype fit = graphemes.toNextBoundary();
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        if (metrics.horizontalAdvance(text.left(at)) > width)
            break;
        fit = at;
    }
    // Empty text has no boundary and gives -1. Raising it to 1 makes sure that wrapLines moves on.
    return std::max<qsizetype>(1, fit);
}

// The text set in lines of `width`: each line takes as many unbroken runs as fit. Only a run
// wider than the whole width (a table squeezed to its floor) is cut between characters.
QStringList wrapLines(const QString &text, const QFontMetricsF &metrics, qreal width)
{
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        // Empty text takes this way too and gives one empty line, so a blank cell still counts as
        // one line high.
        if (metrics.horizontalAdvance(paragraph) <= width) {
            lines.append(paragraph);
            continue;
        }
        std::vector<qsizetype> breaks = breakPositions(paragraph);
        // With the paragraph's end as a last break, the final run is treated like the others, and
        // breaks[next] exists as long as text is left.
        breaks.push_back(paragraph.size());
        qsizetype from = 0;
        size_t next = 0;
        while (from < paragraph.size()) {
            qsizetype fit = from;
            // Each try is measured from the start of the line and not added up run by run, so
            // spaces between words count and those at the end do not.
            for (size_t k = next; k < breaks.size(); ++k) {
                if (metrics.horizontalAdvance(piece(paragraph, from, breaks[k])) > width)
                    break;
                fit = breaks[k];
            }
            // Not even the first run fits, so it is cut at the last whole character that does.
            if (fit == from) {
                const QString run = piece(paragraph, from, breaks[next]);
                fit = from + fittingCharacters(run, metrics, width);
                // If the cut takes in the whole run, as with a single character wider than the
                // column, go on to the next break. Otherwise the spaces that piece dropped would
                // start the following line.
                if (fit >= from + run.size())
                    fit = breaks[next];
            }
            lines.append(piece(paragraph, from, fit));
            from = fit;
            // Breaks already passed are skipped. After a cut inside a run, its end is still ahead,
            // so the rest of the run comes next.
            while (next < breaks.size() && breaks[next] <= from)
                ++next;
        }
    }
    return lines;
}

} // namespace

ReportPdfTable::ReportPdfTable(QStringList headers, QList<QStringList> rows, Style style, qreal width,
                               QPaintDevice *device)
    : m_headers(std::move(headers)), m_rows(std::move(rows)), m_style(std::move(style)), m_device(device)
{
    const auto sum = [](const std::vector<qreal> &v) {
        qreal total = 0;
        for (qreal w : v)
            total += w;
        return total;
    };
    // Steps down from `points` until the columns' `need` fits, or the floor is reached.
    const auto shrink = [&](qreal points, qreal floor, std::vector<qreal> Measure::*need) {
        Measure m = measure(points);
        // For example, at 9 points with a need of 800 in a width of 700: 9 * 700 / 800 is 7.875,
        // which rounds down to 7.75. The columns are then measured again, as padding does not
        // shrink with the font. At the floor the loop ends even if the columns are still too wide.
        while (sum(m.*need) > width && points > floor) {
            // Widths shrink with the size, so one step usually lands; quarter points keep it even.
            qreal next = std::floor(points * width / sum(m.*need) * 4) / 4;
            if (next >= points)
                next = points - 0.25;
            points = std::max(floor, next);
            m = measure(points);
        }
        return std::pair{points, m};
    };
    // Every word whole first; then, a little smaller if that keeps every row on one line.
    auto [points, m] = shrink(m_style.points, m_style.floorPoints, &Measure::least);
    // Skipped when the rows already fit or the first pass has gone down to the line floor or below
    // it.
    if (sum(m.rows) > width && points > m_style.lineFloorPoints) {
        auto [linePoints, lineMeasure] = shrink(points, m_style.lineFloorPoints, &Measure::rows);
        // The smaller size is taken only if it reaches its goal. If rows would wrap anyway, the
        // larger text of the first pass stays.
        if (sum(lineMeasure.rows) <= width) {
            points = linePoints;
            m = std::move(lineMeasure);
        }
    }
    // The fonts and then the widths must be set before the row heights, because cellHeight reads
    // both.
    m_points = points;
    m_headerFont = m_style.font(true, points);
    m_cellFont = m_style.font(false, points);
    spread(m, width);

    const QFontMetricsF cellMetrics(m_cellFont, m_device);
    const QFontMetricsF headerMetrics(m_headerFont, m_device);
    // Cells beyond the last column are ignored, and a row with too few cells or none is still one
    // line high.
    const auto rowHeight = [this](const QStringList &cells, bool header, qreal least) {
        qreal h = least;
        for (qsizetype k = 0; k < std::min<qsizetype>(cells.size(), qsizetype(m_widths.size())); ++k)
            h = std::max(h, cellHeight(cells.at(k), header, m_widths[size_t(k)]));
        return h + 2 * m_style.padY;
    };
    m_headerHeight = rowHeight(m_headers, true, headerMetrics.height());
    m_rowHeights.reserve(size_t(m_rows.size()));
    for (const QStringList &row : std::as_const(m_rows))
        m_rowHeights.push_back(rowHeight(row, false, cellMetrics.height()));
}

ReportPdfTable::Measure ReportPdfTable::measure(qreal points) const
{
    const QFontMetricsF headerMetrics(m_style.font(true, points), m_device);
    const QFontMetricsF cellMetrics(m_style.font(false, points), m_device);
    const size_t columns = size_t(m_headers.size());
    // All three start at 0, so a table without rows gets its widths from the headers alone.
    Measure m{std::vector<qreal>(columns, 0), std::vector<qreal>(columns, 0), std::vector<qreal>(columns, 0)};
    for (const QStringList &row : m_rows)
        for (size_t k = 0; k < std::min(columns, size_t(row.size())); ++k) {
            const auto [least, natural] = leastAndNatural(row.at(qsizetype(k)), cellMetrics);
            m.least[k] = std::max(m.least[k], least);
            m.rows[k] = std::max(m.rows[k], natural);
        }
    // One point more than measured: sums of advances may round the other way.
    for (size_t k = 0; k < columns; ++k) {
        const auto [least, natural] = leastAndNatural(m_headers.at(qsizetype(k)), headerMetrics);
        m.least[k] = std::max(m.least[k], least) + 2 * m_style.padX + 1;
        // Each figure is raised to at least the one before, so least <= rows <= natural holds in
        // every column, and spread relies on it. With padX 4, a data line of 30, and a header 60
        // wide whose longest word is 38: least is 38 + 8 + 1 = 47, rows is 39 raised to 47, and
        // natural is 69.
        m.rows[k] = std::max(m.rows[k] + 2 * m_style.padX + 1, m.least[k]);
        m.natural[k] = std::max(natural + 2 * m_style.padX + 1, m.rows[k]);
    }
    return m;
}

// Every column gets its widest word; then the rows take what keeps each on one line, and
// the headers what keeps theirs; what is left widens every column alike.
void ReportPdfTable::spread(const Measure &m, qreal width)
{
    const auto sum = [](const std::vector<qreal> &v) {
        qreal total = 0;
        for (qreal w : v)
            total += w;
        return total;
    };
    const qreal least = sum(m.least), rows = sum(m.rows), natural = sum(m.natural);
    const auto between = [width](const std::vector<qreal> &from, qreal fromSum, const std::vector<qreal> &to,
                                 qreal toSum, size_t k) {
        // Shares out the spare width by how much each column still wants. From {50, 50} towards
        // {50, 150} in a width of 160, the spare 60 all goes to the second column, giving {50,
        // 110}. The divisor is not zero, since the branches that call this have fromSum <= width <
        // toSum.
        return from[k] + (width - fromSum) * (to[k] - from[k]) / (toSum - fromSum);
    };
    m_widths.assign(m.least.size(), 0);
    for (size_t k = 0; k < m.least.size(); ++k) {
        // The first case scales everything up: natural widths adding to 400 in a width of 800 are
        // doubled. In the last case even the widest words do not fit, the columns end up narrower
        // than them, and wrapLines has to cut. In each case the widths add up to the given width.
        if (natural <= width)
            m_widths[k] = m.natural[k] * width / natural;
        else if (rows <= width)
            m_widths[k] = between(m.rows, rows, m.natural, natural, k);
        else if (least <= width)
            m_widths[k] = between(m.least, least, m.rows, rows, k);
        else
            m_widths[k] = m.least[k] * width / least;
    }
}

// The inner width is held at 1 or more, as in paintCells, so that a column narrower than its
// padding can still be wrapped.
qreal ReportPdfTable::cellHeight(const QString &text, bool header, qreal columnWidth) const
{
    const QFontMetricsF metrics(header ? m_headerFont : m_cellFont, m_device);
    return wrapLines(text, metrics, std::max<qreal>(1, columnWidth - 2 * m_style.padX)).size() * metrics.height();
}

void ReportPdfTable::paintCells(QPainter &painter, const QStringList &cells, bool header, qreal left, qreal top,
                                qreal height, const std::optional<QColor> &fill) const
{
    const Qt::Alignment align = header ? m_style.headerAlign : m_style.cellAlign;
    qreal x = left;
    // Goes by columns and not by cells, so a short row still gets its fill and borders across the
    // full width.
    for (size_t k = 0; k < m_widths.size(); ++k) {
        const QRectF box(x, top, m_widths[k], height);
        if (fill)
            painter.fillRect(box, *fill);
        // Set again for each cell because the text below changes the pen to black. The fill comes
        // first and the brush is off, so the border lies on top and does not cover the fill.
        painter.setPen(QPen(reportPdfRule, 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
        if (qsizetype(k) < cells.size()) {
            const QRectF inner = box.adjusted(m_style.padX, m_style.padY, -m_style.padX, -m_style.padY);
            const QFont &font = header ? m_headerFont : m_cellFont;
            const QFontMetricsF metrics(font, m_device);
            const QStringList lines = wrapLines(cells.at(qsizetype(k)), metrics, std::max<qreal>(1, inner.width()));
            const qreal textHeight = lines.size() * metrics.height();
            qreal y = inner.top();
            // Without a vertical flag for the centre or bottom, the text stays at the top.
            if (align & Qt::AlignVCenter)
                y += (inner.height() - textHeight) / 2;
            else if (align & Qt::AlignBottom)
                y += inner.height() - textHeight;
            painter.setPen(Qt::black);
            painter.setFont(font);
            for (const QString &line : lines) {
                const qreal spare = inner.width() - metrics.horizontalAdvance(line);
                qreal lineX = inner.left();
                if (align & Qt::AlignHCenter)
                    lineX += spare / 2;
                else if (align & Qt::AlignRight)
                    lineX += spare;
                // drawText at a point expects the baseline, so the ascent is added to the top of
                // the line.
                painter.drawText(QPointF(lineX, y + metrics.ascent()), line);
                y += metrics.height();
            }
        }
        x += m_widths[k];
    }
}

void ReportPdfTable::paintHeader(QPainter &painter, qreal left, qreal top, const std::optional<QColor> &fill) const
{
    paintCells(painter, m_headers, true, left, top, m_headerHeight, fill);
}

// The row must be from 0 to rowCount() - 1. Nothing is remembered between calls: the caller moves
// top on by rowHeight(row).
void ReportPdfTable::paintRow(QPainter &painter, qsizetype row, qreal left, qreal top,
                              const std::optional<QColor> &fill) const
{
    paintCells(painter, m_rows.at(row), false, left, top, m_rowHeights.at(size_t(row)), fill);
}

} // namespace zv
