/*
 * Writes report tables, given as headers and rows of text, to CSV, JSON or PDF files, and sheets
 * to workbooks. `writeToFile` picks the format and hands copies of the data to a worker, which
 * builds the whole content in memory and then writes it. For a PDF the fonts and the time are
 * settled before the worker starts; `buildPdf` then prepares the device and `paintPdf` measures
 * all pages before it paints the first. The font families found are kept in one process-wide pair
 * of slots behind a mutex.
 */
#include "feature/reports/data/services/data_export_service.h"

#include "core/theme/bundled_fonts.h"
#include "core/utils/worker.h"
#include "feature/reports/data/services/report_file_writer.h"
#include "feature/reports/data/services/report_pdf_table.h"
#include "core/utils/store_clock.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMutex>
#include <QMutexLocker>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zv {

namespace {

// Candidate font assets of the report PDFs, tried in order.
const char *const exportBaseFontCandidates[] = {"fonts/KantumruyPro-Regular.ttf", "fonts/NotoSansKhmer-Regular.ttf",
                                                "fonts/Hanuman-SemiBold.ttf"};
// The last bold candidate is a regular face, so a Khmer font is still preferred to the system's
// sans when no bold one loads.
const char *const exportBoldFontCandidates[] = {"fonts/KantumruyPro-Bold.ttf", "fonts/Hanuman-ExtraBold.ttf",
                                                "fonts/NotoSansKhmer-Regular.ttf"};

// Where a candidate is missing from the assets, the bundled Noto Sans Khmer faces stand in.
QString exportFontAlias(const QString &candidate)
{
    if (candidate == QLatin1String("fonts/KantumruyPro-Regular.ttf"))
        return QStringLiteral("fonts/NotoSansKhmer-Regular.ttf");
    if (candidate == QLatin1String("fonts/KantumruyPro-Bold.ttf"))
        return QStringLiteral("fonts/NotoSansKhmer-Bold.ttf");
    return {};
}

// A slot without a value has not been resolved yet. The mutex guards both slots and must be held
// while either is read or filled.
struct ExportFontSlots {
    QMutex mutex;
    std::optional<QString> base;
    std::optional<QString> bold;
};

// A function-local static is created on first use, and C++ guarantees that this happens once even
// with several threads.
ExportFontSlots &exportFontSlots()
{
    static ExportFontSlots slots;
    return slots;
}

QString exportDefaultSans()
{
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    return font.defaultFamily();
}

// The family of the font at `path`, or empty. The bundled faces are registered at start-up;
// registering again would clear every font cache, so they are only looked up.
QString exportFamilyAt(const QString &path)
{
    if (path.startsWith(QLatin1String(":/assets/fonts/NotoSansKhmer-")))
        return bundledFonts().khmer;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The id is -1 when the data is not a usable font. A registered font stays with the
    // application, so loading the same file repeatedly would add it again; `fonts()` prevents that
    // by caching the family.
    const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return id < 0 || families.isEmpty() ? QString() : families.constFirst();
}

QString exportLoadFont(const QString &root, const char *const (&candidates)[3])
{
    // With no asset root the candidates are skipped and the system's sans family is used.
    if (!root.isEmpty()) {
        for (const char *candidate : candidates) {
            const QString name = QString::fromLatin1(candidate);
            QString path = root + QLatin1Char('/') + name;
            if (!QFile::exists(path) && !exportFontAlias(name).isEmpty())
                path = root + QLatin1Char('/') + exportFontAlias(name);
            const QString family = exportFamilyAt(path);
            if (!family.isEmpty())
                return family;
        }
    }
    return exportDefaultSans();
}

// Spreadsheet programs run a cell starting with these as a formula.
bool exportLooksLikeFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.at(0);
    if (first != QLatin1Char('=') && first != QLatin1Char('+') && first != QLatin1Char('-') &&
        first != QLatin1Char('@') && first != QLatin1Char('\t') && first != QLatin1Char('\r'))
        return false;
    // Plain signed numbers are let through so that amounts stay numeric: "-12.50" and "+3e5" are
    // not formulas, while "-5+3" and "=1" are.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    return !number.match(text).hasMatch();
}

// Appends `text` as a quoted JSON string. Quotes, backslashes and control characters are escaped,
// as JSON requires; everything else, Khmer included, goes in as it is and becomes UTF-8 in
// `buildJson`.
void exportAppendJsonString(QString &out, const QString &text)
{
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
}

// The page geometry of the report PDFs, in points: A4 landscape with 2 cm margins.
constexpr qreal exportPageWidth = 842.0;
constexpr qreal exportPageHeight = 595.0;
// Taken off both sides, this leaves 842 - 113.38 = 728.62 points for the table's width.
constexpr qreal exportMargin = 56.69;

// A half-open range of row indices: `endRow` is the first row of the next page, and equal values
// mean a page without rows.
struct ExportPdfPage {
    qsizetype firstRow = 0;
    qsizetype endRow = 0;
};

} // namespace

// An empty `clock` falls back to the store clock, so `m_clock` can be called unchecked.
DataExportService::DataExportService(QString assetRoot, Clock clock)
    : m_assetRoot(std::move(assetRoot)), m_clock(clock ? std::move(clock) : Clock([] { return StoreClock::now(); }))
{
}

// Resolves both families on the first call and returns the kept ones afterwards, so the asset root
// of the first service to ask decides for the whole process. The lock is held while loading, which
// stops two callers from registering the same files twice.
ReportPdfFonts DataExportService::fonts() const
{
    ExportFontSlots &slots = exportFontSlots();
    QMutexLocker lock(&slots.mutex);
    if (!slots.base)
        slots.base = exportLoadFont(m_assetRoot, exportBaseFontCandidates);
    if (!slots.bold)
        slots.bold = exportLoadFont(m_assetRoot, exportBoldFontCandidates);
    return {*slots.base, *slots.bold};
}

bool DataExportService::containsKhmer(const QString &text)
{
    // The whole range lies in the basic plane, so looking at single UTF-16 units is enough.
    for (const QChar c : text)
        if (c.unicode() >= 0x1780 && c.unicode() <= 0x17FF)
            return true;
    return false;
}

QString DataExportService::cell(const QString &text)
{
    // The apostrophe makes a spreadsheet take the cell as text. It is added before the quoting so
    // that it ends up inside the quotes: =SUM(A1,B1) becomes "'=SUM(A1,B1)".
    const QString safe = exportLooksLikeFormula(text) ? QLatin1Char('\'') + text : text;
    const bool quote = safe.contains(QLatin1Char(',')) || safe.contains(QLatin1Char('"')) ||
                       safe.contains(QLatin1Char('\n')) || safe.contains(QLatin1Char('\r')) || containsKhmer(safe);
    if (!quote)
        return safe;
    // Inside a quoted cell a quote is written twice, so a"b comes out as "a""b".
    QString out = safe;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString DataExportService::buildCsv(const QStringList &headers, const QList<QStringList> &rows)
{
    // The leading byte order mark lets spreadsheet programs recognise the file as UTF-8; without
    // it Khmer text may open garbled.
    QString out(QChar(0xFEFF));
    const auto appendLine = [&out](const QStringList &cells) {
        for (qsizetype k = 0; k < cells.size(); ++k) {
            if (k > 0)
                out += QLatin1Char(',');
            // Cells are written as they come: a row shorter than the headers is not padded.
            out += cell(cells.at(k));
        }
        out += QLatin1Char('\n');
    };
    appendLine(headers);
    for (const QStringList &row : rows)
        appendLine(row);
    return out;
}

// Builds an array with one object per row, keyed by the headers. Every value present is written as
// a string, numbers included.
QByteArray DataExportService::buildJson(const QStringList &headers, const QList<QStringList> &rows)
{
    if (rows.isEmpty())
        return QByteArrayLiteral("[]");
    QString out = QStringLiteral("[\n");
    for (qsizetype j = 0; j < rows.size(); ++j) {
        const QStringList &row = rows.at(j);
        // Without headers there are no keys, so each row still yields an object, but an empty one.
        if (headers.isEmpty()) {
            out += QLatin1String("  {}");
        } else {
            out += QLatin1String("  {\n");
            for (qsizetype k = 0; k < headers.size(); ++k) {
                out += QLatin1String("    ");
                exportAppendJsonString(out, headers.at(k));
                out += QLatin1String(": ");
                // The headers set the length: a short row is filled up with null, and cells beyond
                // the last header are left out.
                if (k < row.size())
                    exportAppendJsonString(out, row.at(k));
                else
                    out += QLatin1String("null");
                out += k + 1 < headers.size() ? QLatin1String(",\n") : QLatin1String("\n");
            }
            out += QLatin1String("  }");
        }
        out += j + 1 < rows.size() ? QLatin1String(",\n") : QLatin1String("\n");
    }
    out += QLatin1Char(']');
    return out.toUtf8();
}

QString DataExportService::shortDate(const QString &dateText)
{
    // Two readings are tried, with and without milliseconds; a text that fits neither is returned
    // unchanged, so the reader still sees what was sent.
    QDateTime moment = QDateTime::fromString(dateText, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(dateText, Qt::ISODate);
    if (!moment.isValid())
        return dateText;
    const QDateTime local = StoreClock::fromService(moment);
    // The year goes in as a plain number, so it is not padded to four digits.
    return local.toString(QStringLiteral("dd/MM/")) + QString::number(local.date().year()) +
           local.toString(QStringLiteral(" HH:mm"));
}

QString DataExportService::dayKey(const QString &dateText)
{
    // Checks only the shape of the first ten characters and returns them as written, so the day is
    // not shifted to the store's time zone. Anything else falls under the one key "Undated".
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (dateText.size() < 10)
        return QStringLiteral("Undated");
    const QString head = dateText.left(10);
    return day.match(head).hasMatch() ? head : QStringLiteral("Undated");
}

QByteArray DataExportService::buildPdf(const QString &title, const QStringList &headers,
                                       const QList<QStringList> &rows, const ReportPdfFonts &fonts,
                                       const QDateTime &now)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    // At 72 dots per inch one device unit is one point, so the page constants can be used as
    // coordinates directly.
    pdf.setResolution(72);
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("ZV Console"));
    // The layout itself has no margins because `paintPdf` keeps its own; margins here would be
    // added on top of those.
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(), QPageLayout::Point));
    paintPdf({&pdf, [&pdf] { pdf.newPage(); }}, title, headers, rows, fonts, now);
    // `paintPdf` has ended its painter by now, which completes the document, so the buffer can be
    // closed and the bytes handed out.
    buffer.close();
    return bytes;
}

// Paints the report on a canvas measured in points whose first page is already open; `newPage` is
// called only between pages. Works in two passes, page breaks first and drawing second, and both
// must use the same heights.
void DataExportService::paintPdf(const ReportPdfCanvas &canvas, const QString &title, const QStringList &headers,
                                 const QList<QStringList> &rows, const ReportPdfFonts &fonts, const QDateTime &now)
{
    const auto font = [&fonts](bool bold, qreal points) {
        QFont f;
        // The wanted face comes first and the other families follow as fallbacks for characters it
        // lacks.
        f.setFamilies({bold ? fonts.bold : fonts.base, fonts.base, fonts.bold});
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    };

    // A single Khmer character in any header or cell gives the whole table the larger type and
    // padding, so that rows do not differ in size. The title is not looked at.
    bool khmer = std::any_of(headers.cbegin(), headers.cend(), containsKhmer);
    for (qsizetype j = 0; j < rows.size() && !khmer; ++j)
        khmer = std::any_of(rows.at(j).cbegin(), rows.at(j).cend(), containsKhmer);

    const QFont titleFont = font(true, 22);
    const QFont smallFont = font(false, 9);
    const QFont footerFont = font(false, 8);
    // Metrics are taken for the target device, so the heights measured here match what is painted
    // on it.
    const QFontMetricsF titleMetrics(titleFont, canvas.device);
    const QFontMetricsF smallMetrics(smallFont, canvas.device);
    const QFontMetricsF footerMetrics(footerFont, canvas.device);

    const qreal left = exportMargin;
    const qreal top = exportMargin;
    const qreal width = exportPageWidth - 2 * exportMargin;
    const qreal bottom = exportPageHeight - exportMargin;
    const qreal footerHeight = 8 + footerMetrics.height();
    const qreal bodyBottom = bottom - footerHeight;
    const qreal pageHeaderHeight = smallMetrics.height() + 8;
    const qreal ruleGap = 2.83;
    // Must equal the sum of the steps taken when the first page is painted: title, generated line,
    // rule and the gaps between. If one changes without the other, rows run into the footer or
    // leave a hole.
    const qreal headingHeight = titleMetrics.height() + 2 + smallMetrics.height() + ruleGap + 1 + 14.17;

    const qsizetype columns = headers.size();
    ReportPdfTable::Style style;
    style.font = font;
    style.points = khmer ? 10 : 9;
    style.padY = khmer ? 6 : 4;
    const ReportPdfTable table(headers, rows, style, width, canvas.device);

    // Laid out before painting, so that every footer knows the page count.
    QList<ExportPdfPage> pages;
    {
        qsizetype j = 0;
        qreal y = top + headingHeight;
        // Runs at least once, so a report without rows or columns still gets a page with its
        // heading.
        do {
            ExportPdfPage page{j, j};
            if (columns > 0) {
                y += table.headerHeight();
                // The first row of a page is taken even if it is too tall to fit. Otherwise such a
                // row would never be placed and the loop would add empty pages without end.
                while (j < rows.size() && (page.endRow == page.firstRow || y + table.rowHeight(j) <= bodyBottom)) {
                    y += table.rowHeight(j);
                    page.endRow = ++j;
                }
            }
            pages.append(page);
            // Later pages carry only the small title line, so their rows begin higher than on the
            // first.
            y = top + pageHeaderHeight;
        } while (j < rows.size() && columns > 0);
    }

    QPainter painter(canvas.device);
    // Passed through `shortDate` so that the stamp has the same form as the other moments it
    // formats.
    const QString stamp = shortDate(now.toString(Qt::ISODate));
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p > 0)
            canvas.newPage();
        qreal y = top;
        if (p == 0) {
            painter.setPen(Qt::black);
            painter.setFont(titleFont);
            painter.drawText(QRectF(left, y, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
            y += titleMetrics.height() + 2;
            painter.setFont(smallFont);
            painter.setPen(QColor(0x61, 0x61, 0x61));
            painter.drawText(QRectF(left, y, width, smallMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("Generated: ") + stamp + QStringLiteral("  |  ") +
                                 QString::number(rows.size()) + QStringLiteral(" records"));
            y += smallMetrics.height() + ruleGap;
            painter.setPen(QPen(Qt::black, 1));
            // A line one point thick is centred on its coordinate; the half point keeps it within
            // the one point set aside for it.
            painter.drawLine(QPointF(left, y + 0.5), QPointF(left + width, y + 0.5));
            y += 1 + 14.17;
        } else {
            painter.setFont(smallFont);
            painter.setPen(QColor(0x75, 0x75, 0x75));
            painter.drawText(QRectF(left, y, width, smallMetrics.height()), Qt::AlignRight | Qt::AlignVCenter, title);
            y += pageHeaderHeight;
        }
        if (columns > 0) {
            table.paintHeader(painter, left, y, QColor(0xEE, 0xEE, 0xEE));
            y += table.headerHeight();
            // `j` counts over the whole table, so the striping carries on across a page break
            // instead of starting again.
            for (qsizetype j = pages.at(p).firstRow; j < pages.at(p).endRow; ++j) {
                table.paintRow(painter, j, left, y,
                               j % 2 == 1 ? std::optional<QColor>(QColor(0xF5, 0xF5, 0xF5)) : std::nullopt);
                y += table.rowHeight(j);
            }
        }
        painter.setFont(footerFont);
        painter.setPen(QColor(0x75, 0x75, 0x75));
        // Sits on the bottom margin; the 8 points in `footerHeight` above it keep the last row
        // clear of it.
        painter.drawText(QRectF(left, bottom - footerMetrics.height(), width, footerMetrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Page %1 / %2").arg(p + 1).arg(pages.size()));
    }
    // Ends the painting before the caller closes the device's buffer.
    painter.end();
}

// The arguments are taken by value and copied again into the worker's lambdas, so neither depends
// on the caller's data while the work runs. The format is matched exactly, in lower case.
QCoro::Task<void> DataExportService::writeToFile(QString path, QString format, QStringList headers,
                                                 QList<QStringList> rows, QString title)
{
    if (format == QLatin1String("csv")) {
        co_await worker::run(nullptr, [path, headers, rows] {
            ReportFileWriter::writeBytesNow(path, buildCsv(headers, rows).toUtf8());
        });
    } else if (format == QLatin1String("json")) {
        co_await worker::run(nullptr, [path, headers, rows] { ReportFileWriter::writeBytesNow(path, buildJson(headers, rows)); });
    } else if (format == QLatin1String("pdf")) {
        // Resolved before the switch to the worker, so the lambda needs only these copies and not
        // the service. The stamp therefore shows when the export was asked for, not when it
        // finished.
        const ReportPdfFonts pdfFonts = fonts();
        const QDateTime now = m_clock();
        co_await worker::run(nullptr, [path, headers, rows, title, pdfFonts, now] {
            ReportFileWriter::writeBytesNow(path, buildPdf(title, headers, rows, pdfFonts, now));
        });
    } else {
        // Thrown inside the coroutine, so it reaches whoever awaits the task; no file has been
        // touched by then.
        throw std::runtime_error(QString(QStringLiteral("Unsupported format: ") + format).toStdString());
    }
}

QCoro::Task<void> DataExportService::writeWorkbook(QString path, QList<XlsxSheet> sheets)
{
    // The lambda holds its own copies of the path and sheets, and the task completes only after
    // the write.
    co_await worker::run(nullptr, [path, sheets] { XlsxWriter::write(path, sheets); });
}

} // namespace zv
