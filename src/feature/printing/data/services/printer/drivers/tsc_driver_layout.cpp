// Khmer text of TSPL jobs painted as bitmaps, and the shortening of label texts.
#include "feature/printing/data/services/printer/drivers/tsc_driver.h"

#include "feature/printing/data/services/printer/drivers/esc_pos_driver.h"
#include "feature/printing/data/services/printer/drivers/khmer_raster_font.h"

#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QtDebug>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace zv {

namespace {

// Shares its name with the category in tsc_driver.cpp, so one logging rule controls both.
Q_LOGGING_CATEGORY(lcTscLayout, "zv.tsc", QtInfoMsg)

// Khmer is painted at twice the printer resolution and reduced back.
constexpr int kScale = 2;

// The content is joined on after the arg calls, so a "%1" in it is kept. The line end is left to
// encodedTextFallback.
QString textCommand(int x, int y, const QString &font, const QString &content)
{
    return QStringLiteral("TEXT %1,%2,\"%3\",0,1,1,\"").arg(x).arg(y).arg(font) + content + QLatin1Char('"');
}

// One line laid out in the Khmer font at twice the size and width, "..." where it runs
// over.
struct KhmerParagraph {
    // Points to const, so a finished layout can be drawn but not laid out again.
    std::shared_ptr<const QTextLayout> layout;
    // In canvas pixels, thus kScale times the dots; 0 when the layout has no line.
    qreal height = 0;
};

// Sizes are in canvas pixels: 24 dots become 48. The letter spacing of one pixel is half a dot
// after the reduction.
QFont khmerFont(double fontSize)
{
    QFont font(khmerRasterFontFamily());
    font.setPixelSize(qMax(1, qRound(kScale * fontSize)));
    font.setWeight(QFont::Normal);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    return font;
}

// NoWrap keeps the whole text on the single line created here, so its natural width shows whether
// it runs over. The line needs its width for the centring to take effect.
std::unique_ptr<QTextLayout> layOutLine(const QString &text, const QFont &font, qreal width)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    return layout;
}

// The width of the text itself, not the width the line was given for centring.
qreal naturalWidth(const QTextLayout &layout)
{
    return layout.lineCount() > 0 ? layout.lineAt(0).naturalTextWidth() : 0;
}

// Lays the text out once and returns that when it fits. Otherwise it searches for the longest
// beginning that fits together with the ellipsis.
KhmerParagraph buildKhmerParagraph(const QString &text, int widthDots, double fontSize)
{
    const QFont font = khmerFont(fontSize);
    const qreal width = qreal(kScale) * widthDots;
    std::unique_ptr<QTextLayout> layout = layOutLine(text, font, width);
    if (naturalWidth(*layout) > width) {
        // The longest run of whole clusters that leaves room for the ellipsis.
        QList<qsizetype> cuts;
        // Cutting at grapheme boundaries keeps a consonant together with its marks. The start and
        // the full length are not among the cuts.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary())
            cuts.append(at);
        const QString ellipsis = QStringLiteral("...");
        qsizetype low = 0;
        qsizetype high = cuts.size() - 1;
        // The bare ellipsis is the result when there are no cuts or none of them fits.
        std::unique_ptr<QTextLayout> best = layOutLine(ellipsis, font, width);
        // Binary search, relying on the width growing with the length: cuts before low fit, cuts
        // after high do not. Seven cuts need at most three layouts.
        while (low <= high) {
            const qsizetype mid = (low + high) / 2;
            auto candidate = layOutLine(text.left(cuts.at(mid)) + ellipsis, font, width);
            if (naturalWidth(*candidate) <= width) {
                best = std::move(candidate);
                low = mid + 1;
            } else {
                high = mid - 1;
            }
        }
        layout = std::move(best);
    }
    // Read before the layout is moved into the result, after which the pointer is empty.
    const qreal height = layout->lineCount() > 0 ? layout->lineAt(0).height() : 0;
    return {std::move(layout), height};
}

// The canvas of a Khmer line: the paragraph with room above for marks and below for
// subscripts, in pixels at twice the printer resolution.
int khmerSpaceAbove(double fontSize)
{
    // Size 24 gives 0.15 * 2 * 24 = 7.2, rounded up to 8 pixels.
    return int(std::ceil(0.15 * kScale * fontSize));
}

int khmerCanvasHeight(const KhmerParagraph &paragraph, double fontSize)
{
    return qMax(1, int(std::ceil(paragraph.height))) + khmerSpaceAbove(fontSize) +
           int(std::ceil(0.4 * kScale * fontSize));
}

// The dot rows the line's bitmap takes on the label.
int khmerBitmapRows(const KhmerParagraph &paragraph, double fontSize)
{
    // Rounded up, so an odd last pixel row still gets a dot row: 88 pixels give 44 rows and 89
    // give 45.
    return (khmerCanvasHeight(paragraph, fontSize) + kScale - 1) / kScale;
}

QByteArray encodedTextFallback(const PrinterConfig &config, const QString &text, int x, int y)
{
    return TscDriver::encodeCommand(textCommand(x, y, QStringLiteral("2"), text) + QStringLiteral("\r\n"), config);
}

// Paints on a white canvas, reduces it to one bit a dot and wraps the bits in a BITMAP command. A
// failure on the way is logged and gives the plain text command at the same position.
QByteArray paintKhmer(const PrinterConfig &config, const KhmerParagraph &paragraph, const QString &text, int x,
                      int y, int widthDots, double fontSize)
{
    try {
        const int dots = qMax(1, widthDots);
        const int above = khmerSpaceAbove(fontSize);
        const int canvasWidth = kScale * dots;
        const int canvasHeight = khmerCanvasHeight(paragraph, fontSize);
        // Four bytes a pixel leave no padding at the row ends, so the canvas can be read below as
        // one continuous array.
        QImage canvas(canvasWidth, canvasHeight, QImage::Format_RGBA8888);
        if (canvas.isNull())
            throw std::runtime_error(
                QStringLiteral("no canvas of %1x%2 px").arg(canvasWidth).arg(canvasHeight).toStdString());
        // A new QImage holds undefined pixels, which would otherwise print as stray dots.
        canvas.fill(Qt::white);
        {
            // The block ends the painter before the pixels are read.
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setPen(Qt::black);
            paragraph.layout->draw(&painter, QPointF(0, above));
        }
        if (canvas.sizeInBytes() == 0)
            return {};
        const int rows = khmerBitmapRows(paragraph, fontSize);
        // Eight dots to a byte, rounded up: 100 dots take 13 bytes.
        const int rowBytes = (dots + 7) / 8;
        const QByteArray mono = TscDriver::downsampleToMono(canvas.constBits(), canvasWidth, canvasHeight, dots, rows);
        qCDebug(lcTscLayout).noquote()
            << QStringLiteral("[TSC] Khmer rendered: \"%1\" \u2192 %2x%3px (%4x%5 @%6x), %7 bytes")
                   .arg(text)
                   .arg(dots)
                   .arg(rows)
                   .arg(canvasWidth)
                   .arg(canvasHeight)
                   .arg(kScale)
                   .arg(mono.size());
        QByteArray out = TscDriver::encodeCommand(
            QStringLiteral("BITMAP %1,%2,%3,%4,0,").arg(x).arg(y).arg(rowBytes).arg(rows), config);
        // Raw bits, added without encoding; their number has to match the row bytes and rows
        // announced in the command.
        out += mono;
        out += TscDriver::encodeCommand(QStringLiteral("\r\n"), config);
        return out;
    } catch (const std::exception &e) {
        qCritical().noquote() << "[TSC] Khmer rendering failed:" << e.what();
        return encodedTextFallback(config, text, x, y);
    }
}

} // namespace

QString TscDriver::truncateSmart(const QString &text, int n)
{
    if (n < 1)
        return {};
    const QString trimmed = text.trimmed();
    if (n >= trimmed.size())
        return trimmed;
    // With a single place there is only room for the full stop.
    if (n == 1)
        return QStringLiteral(".");
    QString head = trimmed.left(n - 1);
    const qsizetype space = head.lastIndexOf(QLatin1Char(' '));
    // With n at 12, "Organic Orange Juice" is first cut to "Organic Ora"; its last space is at 7,
    // so "Organic." remains. For "Fresh Orange Juice" the space is at 5, and "Fresh Orang." is cut
    // inside the word.
    if (space > 5)
        head.truncate(space);
    // Keeps the full stop directly behind a visible character.
    while (!head.isEmpty() && head.back().isSpace())
        head.chop(1);
    return head + QLatin1Char('.');
}

// The factor is fixed at kScale, so the source has to be painted at that scale.
QByteArray TscDriver::downsampleToMono(const uchar *rgba, int srcWidth, int srcHeight, int dstWidth, int dstHeight)
{
    return EscPosDriver::downsampleToMono(rgba, srcWidth, srcHeight, dstWidth, dstHeight, kScale);
}

QByteArray TscDriver::renderKhmerAsImage(const PrinterConfig &config, const QString &text, int x, int y,
                                         int widthDots, double fontSize)
{
    // paintKhmer handles its own exceptions; this catch covers those thrown while the paragraph is
    // laid out.
    try {
        const KhmerParagraph paragraph = buildKhmerParagraph(text, qMax(1, widthDots), fontSize);
        return paintKhmer(config, paragraph, text, x, y, widthDots, fontSize);
    } catch (const std::exception &e) {
        qCritical().noquote() << "[TSC] Khmer rendering failed:" << e.what();
        return encodedTextFallback(config, text, x, y);
    }
}

} // namespace zv
