#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QPaintDevice;
class QPainter;

namespace zv {

// Where a report PDF is painted: the PDF writer, or a device that watches the painting.
struct ReportPdfCanvas {
    QPaintDevice *device = nullptr;
    std::function<void()> newPage;
};

// A table of a report PDF with its column widths taken from the content. A word (amounts,
// dates, codes, references, statuses, names) is never broken: text wraps only between words,
// and Khmer where its line-break rules allow. When the narrowest columns that keep every word
// whole do not fit the width, the table is set in a smaller size, down to a floor; only there
// may a word too wide for its column be cut. A little smaller still keeps every row on one line
// where that is enough. What is measured is what is painted.
class ReportPdfTable {
public:
    using FontOf = std::function<QFont(bool bold, qreal points)>;
    struct Style {
        FontOf font;
        qreal points = 9;
        qreal floorPoints = 5.5;
        // How far the size may step down so that every row takes one line.
        qreal lineFloorPoints = 7.5;
        qreal padX = 4;
        qreal padY = 4;
        Qt::Alignment headerAlign = Qt::AlignCenter;
        Qt::Alignment cellAlign = Qt::AlignLeft | Qt::AlignVCenter;
    };

    ReportPdfTable(QStringList headers, QList<QStringList> rows, Style style, qreal width, QPaintDevice *device);

    qreal points() const { return m_points; }
    const std::vector<qreal> &widths() const { return m_widths; }
    qreal headerHeight() const { return m_headerHeight; }
    qreal rowHeight(qsizetype row) const { return m_rowHeights.at(size_t(row)); }
    qsizetype rowCount() const { return m_rows.size(); }

    void paintHeader(QPainter &painter, qreal left, qreal top, const std::optional<QColor> &fill) const;
    void paintRow(QPainter &painter, qsizetype row, qreal left, qreal top, const std::optional<QColor> &fill) const;

private:
    // Per column: the widest unbroken word, the widest data line, the widest line of all.
    struct Measure {
        std::vector<qreal> least;
        std::vector<qreal> rows;
        std::vector<qreal> natural;
    };
    Measure measure(qreal points) const;
    void spread(const Measure &m, qreal width);
    qreal cellHeight(const QString &text, bool header, qreal columnWidth) const;
    void paintCells(QPainter &painter, const QStringList &cells, bool header, qreal left, qreal top, qreal height,
                    const std::optional<QColor> &fill) const;

    QStringList m_headers;
    QList<QStringList> m_rows;
    Style m_style;
    QPaintDevice *m_device;
    qreal m_points = 9;
    QFont m_headerFont;
    QFont m_cellFont;
    std::vector<qreal> m_widths;
    qreal m_headerHeight = 0;
    std::vector<qreal> m_rowHeights;
};

} // namespace zv
