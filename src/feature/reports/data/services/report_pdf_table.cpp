#include "feature/reports/data/services/report_pdf_table.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zv {

namespace {

const QColor reportPdfRule(0xE0, 0xE0, 0xE0);

QString layoutText(QString text)
{
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

// Lays the text out in lines of `width`, each placed for the alignment; answers the height.
qreal reportPdfLayout(QTextLayout &layout, bool header, qreal width, Qt::Alignment align)
{
    QTextOption option;
    option.setWrapMode(header ? QTextOption::WordWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const qreal spare = width - line.naturalTextWidth();
        qreal x = 0;
        if (align & Qt::AlignHCenter)
            x = spare / 2;
        else if (align & Qt::AlignRight)
            x = spare;
        line.setPosition(QPointF(x, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

} // namespace

bool ReportPdfTable::isFigure(const QString &word)
{
    bool digit = false;
    for (const QChar c : word) {
        if (c.isLetter())
            return false;
        digit = digit || c.isDigit();
    }
    return digit;
}

ReportPdfTable::ReportPdfTable(QStringList headers, QList<QStringList> rows, Style style, qreal width,
                               QPaintDevice *device)
    : m_headers(std::move(headers)), m_rows(std::move(rows)), m_style(std::move(style)), m_device(device)
{
    qreal points = m_style.points;
    Measure m = measure(points);
    for (;;) {
        qreal least = 0;
        for (qreal w : m.least)
            least += w;
        if (least <= width || points <= m_style.floorPoints)
            break;
        // Widths shrink with the size, so one step usually lands; quarter points keep it even.
        qreal next = std::floor(points * width / least * 4) / 4;
        if (next >= points)
            next = points - 0.25;
        points = std::max(m_style.floorPoints, next);
        m = measure(points);
    }
    m_points = points;
    m_headerFont = m_style.font(true, points);
    m_cellFont = m_style.font(false, points);
    spread(m, width);

    const QFontMetricsF cellMetrics(m_cellFont, m_device);
    const QFontMetricsF headerMetrics(m_headerFont, m_device);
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
    // A short word ("TRANSFER", a status) stays whole; a longer one (a reference, a name) may
    // break, but a column is never narrower than a few characters.
    const qreal textFloor = cellMetrics.horizontalAdvance(QLatin1Char('0')) * 8;
    constexpr qsizetype wholeWord = 12;
    const size_t columns = size_t(m_headers.size());
    Measure m{std::vector<qreal>(columns, 0), std::vector<qreal>(columns, 0)};
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const auto words = [](const QString &text) { return text.split(spaces, Qt::SkipEmptyParts); };
    for (size_t k = 0; k < columns; ++k) {
        const QString &header = m_headers.at(qsizetype(k));
        for (const QString &line : header.split(QLatin1Char('\n')))
            m.natural[k] = std::max(m.natural[k], headerMetrics.horizontalAdvance(line));
        for (const QString &word : words(header))
            m.least[k] = std::max(m.least[k], headerMetrics.horizontalAdvance(word));
    }
    for (const QStringList &row : m_rows) {
        for (size_t k = 0; k < std::min(columns, size_t(row.size())); ++k) {
            const QString &text = row.at(qsizetype(k));
            for (const QString &line : text.split(QLatin1Char('\n')))
                m.natural[k] = std::max(m.natural[k], cellMetrics.horizontalAdvance(line));
            for (const QString &word : words(text)) {
                const qreal w = cellMetrics.horizontalAdvance(word);
                const bool whole = isFigure(word) || word.size() <= wholeWord;
                m.least[k] = std::max(m.least[k], whole ? w : std::min(w, textFloor));
            }
        }
    }
    // One point more than measured: the layout's sums of advances may round the other way.
    for (size_t k = 0; k < columns; ++k) {
        m.least[k] += 2 * m_style.padX + 1;
        m.natural[k] = std::max(m.natural[k] + 2 * m_style.padX + 1, m.least[k]);
    }
    return m;
}

void ReportPdfTable::spread(const Measure &m, qreal width)
{
    qreal least = 0, natural = 0;
    for (size_t k = 0; k < m.least.size(); ++k) {
        least += m.least[k];
        natural += m.natural[k];
    }
    m_widths.assign(m.least.size(), 0);
    for (size_t k = 0; k < m.least.size(); ++k) {
        if (natural <= width)
            m_widths[k] = m.natural[k] * width / natural;
        else if (least <= width)
            m_widths[k] = m.least[k] + (width - least) * (m.natural[k] - m.least[k]) / (natural - least);
        else
            m_widths[k] = m.least[k] * width / least;
    }
}

qreal ReportPdfTable::cellHeight(const QString &text, bool header, qreal columnWidth) const
{
    QTextLayout layout(layoutText(text), header ? m_headerFont : m_cellFont, m_device);
    return reportPdfLayout(layout, header, std::max<qreal>(1, columnWidth - 2 * m_style.padX), Qt::AlignLeft);
}

void ReportPdfTable::paintCells(QPainter &painter, const QStringList &cells, bool header, qreal left, qreal top,
                                qreal height, const std::optional<QColor> &fill) const
{
    const Qt::Alignment align = header ? m_style.headerAlign : m_style.cellAlign;
    qreal x = left;
    for (size_t k = 0; k < m_widths.size(); ++k) {
        const QRectF box(x, top, m_widths[k], height);
        if (fill)
            painter.fillRect(box, *fill);
        painter.setPen(QPen(reportPdfRule, 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
        if (qsizetype(k) < cells.size()) {
            const QRectF inner = box.adjusted(m_style.padX, m_style.padY, -m_style.padX, -m_style.padY);
            QTextLayout layout(layoutText(cells.at(qsizetype(k))), header ? m_headerFont : m_cellFont, m_device);
            const qreal textHeight = reportPdfLayout(layout, header, std::max<qreal>(1, inner.width()), align);
            qreal y = inner.top();
            if (align & Qt::AlignVCenter)
                y += (inner.height() - textHeight) / 2;
            else if (align & Qt::AlignBottom)
                y += inner.height() - textHeight;
            painter.setPen(Qt::black);
            layout.draw(&painter, QPointF(inner.left(), y));
        }
        x += m_widths[k];
    }
}

void ReportPdfTable::paintHeader(QPainter &painter, qreal left, qreal top, const std::optional<QColor> &fill) const
{
    paintCells(painter, m_headers, true, left, top, m_headerHeight, fill);
}

void ReportPdfTable::paintRow(QPainter &painter, qsizetype row, qreal left, qreal top,
                              const std::optional<QColor> &fill) const
{
    paintCells(painter, m_rows.at(row), false, left, top, m_rowHeights.at(size_t(row)), fill);
}

} // namespace zv
