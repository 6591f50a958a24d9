// Khmer text and image files as ESC/POS raster bitmaps.
#include "feature/printing/data/services/printer/drivers/esc_pos_driver.h"

#include "feature/printing/data/services/printer/drivers/khmer_raster_font.h"

#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace zv {

namespace {

// Turns text and image files into one-bit raster commands as wide as the paper or the requested
// box. Text holding Khmer is laid out and painted black on white on an enlarged canvas, then each
// block of canvas pixels is averaged into one printer dot; image files are decoded at their final
// size and thresholded pixel by pixel. An empty result from the painting step means failure, and
// the text methods then send plain characters, while a failed image yields no bytes. The only
// shared state is a per-thread map of painted rasters, which exists while a scope object is alive
// on that thread.
Q_LOGGING_CATEGORY(lcEscPos, "zv.escpos", QtInfoMsg)

// Text is painted this many times larger in both directions and reduced back, which
// keeps thin Khmer strokes and subscripts legible after thresholding.
constexpr int kSupersample = 4;

// 0.299 R + 0.587 G + 0.114 B rounded half up, in integers: exact, and a grey pixel keeps
// its own value.
int luma(const uchar *px)
{
    // The weights add up to 1000, so a grey of 90 gives (90000 + 500) / 1000 = 90. Pure red gives
    // (76245 + 500) / 1000 = 76.
    return (299 * px[0] + 587 * px[1] + 114 * px[2] + 500) / 1000;
}

// The pixel's value over white paper.
int overWhite(const uchar *px)
{
    // Blends with 255 by alpha: a fully transparent pixel counts as white whatever its colour, and
    // black at alpha 128 gives 255 * 127 / 255 = 127.
    const int a = px[3];
    // Grey pixels, the bulk of black-on-white text, skip the luma sum; the result is the same
    // because luma returns a grey unchanged.
    if (px[0] == px[1] && px[1] == px[2])
        return (px[0] * a + 255 * (255 - a)) / 255;
    return (luma(px) * a + 255 * (255 - a)) / 255;
}

// Four pixels of opaque white: the paper around the text, most of every canvas.
bool whiteQuad(const uchar *px)
{
    // Reads 16 bytes, so the caller must have four whole pixels left in the row. The memcpy avoids
    // any alignment demand on the pixel pointer.
    quint64 a;
    quint64 b;
    std::memcpy(&a, px, 8);
    std::memcpy(&b, px + 8, 8);
    // The AND is all ones only when every byte of both halves is 255, so one test covers colour
    // and alpha of all four pixels.
    return (a & b) == ~quint64(0);
}

Qt::Alignment escPosDriverRasterQtAlign(EscPosAlign align)
{
    switch (align) {
    case EscPosAlign::center:
        return Qt::AlignHCenter;
    case EscPosAlign::right:
        return Qt::AlignRight;
    case EscPosAlign::left:
        break;
    }
    return Qt::AlignLeft;
}

// Two pixels of opaque white.
bool whitePair(const uchar *px)
{
    quint64 a;
    std::memcpy(&a, px, 8);
    return a == ~quint64(0);
}

// Reduces a source of srcWidth x srcHeight pixels, rows `stride` bytes apart, Factor to
// one in both directions, to dots firstDot .. firstDot + dots - 1 of a one-bit image of
// dotRows rows, rowBytes a row. Dots that cover no source pixel stay white.
template<int Factor>
void reduceInto(uchar *bits, int rowBytes, int firstDot, const uchar *rgba, qsizetype stride, int srcWidth,
                int srcHeight, int dots, int dotRows)
{
    // The white shortcut below knows only blocks two or four pixels wide, so other factors are
    // refused at compile time.
    static_assert(Factor == 2 || Factor == 4);
    for (int y = 0; y < dotRows; ++y) {
        const int y0 = y * Factor;
        // The last dot row may cover fewer source rows than Factor. With 126 rows and Factor 4,
        // dot row 31 covers rows 124 and 125 only.
        const int y1 = qMin(y0 + Factor, srcHeight);
        if (y0 >= y1)
            break;
        const uchar *rows = rgba + qsizetype(y0) * stride;
        uchar *dotRow = bits + qsizetype(y) * rowBytes;
        for (int x = 0; x < dots; ++x) {
            const int x0 = x * Factor;
            const int x1 = qMin(x0 + Factor, srcWidth);
            if (x0 >= x1)
                break;
            const uchar *block = rows + qsizetype(x0) * 4;
            // Only a full-width block may take the shortcut: the white tests read Factor pixels at
            // once and would run past the source at a narrower right edge.
            if (x1 - x0 == Factor) {
                bool white = true;
                for (int sy = y0; sy < y1 && white; ++sy)
                    white = Factor == 4 ? whiteQuad(block + (sy - y0) * stride) : whitePair(block + (sy - y0) * stride);
                // Skipping relies on the target starting zeroed, since a zero bit is white and
                // this function only ever sets bits.
                if (white)
                    continue;
            }
            int sum = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const uchar *px = block + (sy - y0) * stride;
                for (int sx = x0; sx < x1; ++sx, px += 4)
                    sum += overWhite(px);
            }
            // Divides by the pixels really covered, so clipped edge blocks are not biased. In a
            // full 4 x 4 block, 6 black pixels average 2550 / 16 = 159 and print, while 5 average
            // 175 and stay white.
            if (sum / ((x1 - x0) * (y1 - y0)) < 160) {
                const int dot = firstDot + x;
                // The leftmost dot is the highest bit of its byte: dot 10 sets 0x20 in byte 1.
                dotRow[dot / 8] |= uchar(0x80 >> (dot % 8));
            }
        }
    }
}

// The canvas columns [first, second) that ink can reach: the laid-out lines widened by
// `margin` on each side for bearings and marks, in whole reduction blocks. Everything
// outside stays white paper, so it is neither painted nor read.
std::pair<int, int> inkColumns(const std::vector<std::unique_ptr<QTextLayout>> &layouts, int width, int margin)
{
    // Starts as an inverted range, so text with no visible width leaves right <= left and yields
    // the empty range.
    qreal left = width;
    qreal right = 0;
    for (const auto &layout : layouts) {
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QRectF rect = layout->lineAt(i).naturalTextRect();
            if (rect.width() <= 0)
                continue;
            left = qMin(left, rect.left());
            right = qMax(right, rect.right());
        }
    }
    if (right <= left)
        return {0, 0};
    // Rounds the left edge down and the right edge up to multiples of kSupersample. With a margin
    // of 64, ink from 101.5 to 300.2 becomes columns 36 to 368. Unwrapped text may run past the
    // paper, hence the clamping to 0 and `width`.
    const int from = qMax(0, int(std::floor(left)) - margin) / kSupersample * kSupersample;
    const int to = qMin(width, (int(std::ceil(right)) + margin + kSupersample - 1) / kSupersample * kSupersample);
    // Keeps the range from turning negative when the ink lies beyond the right edge; the caller
    // treats equal ends as nothing to paint.
    return {from, qMax(from, to)};
}

// Lays `text` out as one paragraph per line break, wrapping within `width`, starting at
// `y`; returns the height taken.
qreal layoutParagraphs(std::vector<std::unique_ptr<QTextLayout>> &layouts, const QString &text, const QFont &font,
                       Qt::Alignment align, qreal width, bool wrap)
{
    QTextOption option(align);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    // Each call counts from 0 and appends to `layouts`, so two calls into one vector place their
    // texts over the same rows. The label and value row depends on this.
    qreal y = 0;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            // The width must be set before the height is read, because setting it is what fills
            // the line with text. All paragraphs share one origin, so `y` runs on from one layout
            // to the next.
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout->endLayout();
        layouts.push_back(std::move(layout));
    }
    return y;
}

} // namespace

// Justified text becomes left-aligned, as EscPosAlign has no justified value.
EscPosAlign EscPosDriver::alignFor(TextAlignLabel align)
{
    switch (align) {
    case TextAlignLabel::center:
        return EscPosAlign::center;
    case TextAlignLabel::right:
        return EscPosAlign::right;
    case TextAlignLabel::left:
    case TextAlignLabel::justify:
        break;
    }
    return EscPosAlign::left;
}

// Tests for the Unicode Khmer block, U+1780 to U+17FF. Checking single UTF-16 units is enough,
// since surrogates lie outside that range. One such character sends the whole text down the raster
// path.
bool EscPosDriver::hasKhmerChars(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x1780 && c.unicode() <= 0x17FF)
            return true;
    }
    return false;
}

QByteArray EscPosDriver::renderTextSmart(const PrinterConfig &config, const QString &text,
                                         const ReceiptTemplateElement &element, double defaultFontSize) const
{
    if (text.trimmed().isEmpty())
        return {};
    // Only a size set on the element is clamped: 40 becomes 34 and 8 becomes 12, while
    // defaultFontSize is used as given. The size matters to the raster path alone.
    const double size = element.fontSize ? std::clamp(*element.fontSize, 12.0, 34.0) : defaultFontSize;
    // The plain branch adds no size, bold or alignment commands; the element's settings for these
    // are applied here only when the text is painted.
    if (!hasKhmerChars(text))
        return cmdText(text + QLatin1Char('\n'));
    return renderKhmerAsImage(config, text, size, element.bold, alignFor(element.alignment));
}

QByteArray EscPosDriver::renderKhmerAsImage(const PrinterConfig &config, const QString &text, double fontSize,
                                            bool bold, EscPosAlign align) const
{
    QString error;
    const QByteArray raster = paintText(config, text, QString(), fontSize, bold, align, &error);
    if (!raster.isEmpty())
        return raster;
    qWarning().noquote() << "[EscPos] Khmer rendering failed:" << error
                         << QStringLiteral("\u2014 falling back to ASCII");
    // In this fallback the Khmer characters come out as "?", because cmdText replaces code points
    // above U+00FF. The line still prints and keeps its place.
    return cmdText(text + QLatin1Char('\n'));
}

QByteArray EscPosDriver::renderDataRow(const PrinterConfig &config, const QString &text, double fontSize, bool bold,
                                       EscPosAlign align) const
{
    if (!hasKhmerChars(text))
        return cmdText(text + QLatin1Char('\n'));
    return renderKhmerAsImage(config, text, fontSize, bold, align);
}

// An empty `value` makes paintText treat the label as ordinary wrapping text; otherwise both texts
// stay on one row without wrapping.
QByteArray EscPosDriver::renderRasterRow(const PrinterConfig &config, const QString &label, const QString &value,
                                         double fontSize, bool bold) const
{
    QString error;
    const QByteArray raster = paintText(config, label, value, fontSize, bold, EscPosAlign::left, &error);
    if (!raster.isEmpty())
        return raster;
    qWarning().noquote() << "[EscPos] Khmer rendering failed:" << error
                         << QStringLiteral("\u2014 falling back to ASCII");
    const int w = paperCharsPerLine(config.paperWidth);
    // The label is cut or padded to what the value leaves over, which puts the value against the
    // right edge. On a 48-character line, a 6-character value leaves 42 for the label.
    return cmdText(col(label, w - charCount(value), true) + value + QLatin1Char('\n'));
}

namespace {
// The rasters painted on this thread within the current scope, by what was painted.
thread_local QHash<QString, QByteArray> *tPaintedRasters = nullptr;
} // namespace

// Only the scope that finds no map creates one and becomes its owner. A scope must end on the
// thread where it began, because the pointer is thread-local and the destructor sees just its own
// thread's copy.
EscPosDriver::PaintedRastersScope::PaintedRastersScope()
{
    if (!tPaintedRasters) {
        tPaintedRasters = new QHash<QString, QByteArray>;
        m_owner = true;
    }
}

EscPosDriver::PaintedRastersScope::~PaintedRastersScope()
{
    if (m_owner) {
        delete tPaintedRasters;
        tPaintedRasters = nullptr;
    }
}

QByteArray EscPosDriver::paintText(const PrinterConfig &config, const QString &text, const QString &rightText,
                                   double fontSize, bool bold, EscPosAlign align, QString *error)
{
    QString key;
    if (tPaintedRasters) {
        // The key must hold everything that changes the painted result; of the config,
        // paintTextOnce reads only the paper width. Seventeen digits keep different font sizes
        // apart, and the length of `text` keeps "ab" + "c" distinct from "a" + "bc".
        key = QString::number(paperDots(config.paperWidth)) + QLatin1Char('|') + QString::number(fontSize, 'g', 17)
            + QLatin1Char('|') + QLatin1Char(bold ? '1' : '0') + QString::number(int(align)) + QLatin1Char('|')
            + QString::number(text.size()) + QLatin1Char('|') + text + rightText;
        if (const auto hit = tPaintedRasters->constFind(key); hit != tPaintedRasters->cend())
            return *hit;
    }
    QByteArray raster = paintTextOnce(config, text, rightText, fontSize, bold, align, error);
    // Failures are not stored, so a repeated call paints again and sets `error` again for its
    // caller's warning.
    if (tPaintedRasters && !raster.isEmpty())
        tPaintedRasters->insert(key, raster);
    return raster;
}

// `error` is written without a null check, so callers must pass a valid pointer. Standard
// exceptions end here as an empty result with their message.
QByteArray EscPosDriver::paintTextOnce(const PrinterConfig &config, const QString &text, const QString &rightText,
                                       double fontSize, bool bold, EscPosAlign align, QString *error)
{
    try {
        const int dots = paperDots(config.paperWidth);
        const int width = dots * kSupersample;
        const double scaled = fontSize * kSupersample;
        // Blank space above and below, for marks that rise over or hang under the line. At font
        // size 18 the scaled size is 72, giving 11 canvas rows on top and 15 at the bottom.
        const int top = int(std::ceil(0.15 * scaled));
        const int bottom = int(std::ceil(0.2 * scaled));

        QFont font(khmerRasterFontFamily());
        font.setPixelSize(qMax(1, qRound(scaled)));
        font.setWeight(bold ? QFont::Bold : QFont::Normal);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        font.setKerning(true);

        std::vector<std::unique_ptr<QTextLayout>> layouts;
        qreal textHeight = 0;
        if (rightText.isEmpty()) {
            textHeight = layoutParagraphs(layouts, text, font, escPosDriverRasterQtAlign(align), width, true);
        } else {
            // One row: the label from the left edge, the value against the right one.
            textHeight = qMax(layoutParagraphs(layouts, text, font, Qt::AlignLeft, width, false),
                              layoutParagraphs(layouts, rightText, font, Qt::AlignRight, width, false));
        }

        const int height = top + qMax(int(std::ceil(textHeight)), 1) + bottom;
        // Rounds up so a partial last block still gets a dot row: 126 canvas rows give 32.
        const int rows = (height + kSupersample - 1) / kSupersample;
        const int rowBytes = (dots + 7) / 8;
        // Spans the full paper width even when the ink is narrow, so the text keeps its aligned
        // position. Zeroed bytes are white, as reduceInto needs.
        QByteArray mono(qsizetype(rowBytes) * rows, '\0');

        // Only the columns the text can reach are painted; the shift is whole blocks, so
        // every painted pixel and every dot is what the full-width canvas would give.
        const auto [from, to] = inkColumns(layouts, width, font.pixelSize());
        // With no ink the white raster is still sent, so the text takes up its height on paper and
        // does not count as a failure.
        if (to > from) {
            QImage canvas(to - from, height, QImage::Format_RGBA8888);
            if (canvas.isNull()) {
                *error = QStringLiteral("no canvas of %1x%2 px").arg(to - from).arg(height);
                return {};
            }
            // A new QImage has undefined pixels. Opaque white also lets the reduction skip empty
            // blocks quickly.
            canvas.fill(Qt::white);
            {
                // The inner block destroys the painter before the canvas bits are read.
                QPainter painter(&canvas);
                painter.setRenderHint(QPainter::TextAntialiasing);
                painter.setPen(Qt::black);
                for (const auto &layout : layouts)
                    layout->draw(&painter, QPointF(-from, top));
            }
            // The start column is a multiple of kSupersample, so dividing gives the exact first
            // dot and undoes the shift used in drawing.
            reduceInto<kSupersample>(reinterpret_cast<uchar *>(mono.data()), rowBytes, from / kSupersample, canvas.constBits(),
                       canvas.bytesPerLine(), canvas.width(), height, canvas.width() / kSupersample, rows);
        }
        qCDebug(lcEscPos).noquote()
            << QStringLiteral("[EscPos] Khmer rendered: \"%1\" \u2192 %2x%3px (%4x%5 @%6x), %7 bytes")
                   .arg(rightText.isEmpty() ? text : text + QLatin1Char(' ') + rightText)
                   .arg(dots)
                   .arg(rows)
                   .arg(width)
                   .arg(height)
                   .arg(kSupersample)
                   .arg(mono.size());
        return cmdRasterImage(mono, rowBytes, rows);
    } catch (const std::exception &e) {
        *error = QString::fromLocal8Bit(e.what());
        return {};
    }
}

QByteArray EscPosDriver::downsampleToMono(const uchar *rgba, int srcWidth, int srcHeight, int dstWidth, int dstHeight,
                                          int factor)
{
    const int rowBytes = (dstWidth + 7) / 8;
    QByteArray out(qsizetype(rowBytes) * dstHeight, '\0');
    auto *bits = reinterpret_cast<uchar *>(out.data());
    const qsizetype stride = qsizetype(srcWidth) * 4;
    // Any factor other than 2 is treated as 4.
    if (factor == 2)
        reduceInto<2>(bits, rowBytes, 0, rgba, stride, srcWidth, srcHeight, dstWidth, dstHeight);
    else
        reduceInto<kSupersample>(bits, rowBytes, 0, rgba, stride, srcWidth, srcHeight, dstWidth, dstHeight);
    return out;
}

// Rows must be packed without padding. A QImage in RGBA8888 fits, as its four-byte pixels already
// meet the 32-bit row alignment.
QByteArray EscPosDriver::convertRgbaToMono(const uchar *rgba, int width, int height)
{
    const int rowBytes = (width + 7) / 8;
    QByteArray out(qsizetype(rowBytes) * height, '\0');
    auto *bits = reinterpret_cast<uchar *>(out.data());
    for (int y = 0; y < height; ++y) {
        const uchar *px = rgba + qsizetype(y) * width * 4;
        for (int x = 0; x < width; ++x, px += 4) {
            // Alpha only decides whether a pixel counts; it is not blended. Black at alpha 20
            // prints here, while overWhite would make it 235, which is white.
            if (px[3] >= 16 && luma(px) <= 128)
                bits[qsizetype(y) * rowBytes + x / 8] |= uchar(0x80 >> (x % 8));
        }
    }
    return out;
}

QByteArray EscPosDriver::renderImagePathAsRaster(const QString &path, int heightDots, int widthDots) const
{
    // A blank path or absent file gives no output and no warning; failures after this point are
    // logged.
    if (path.trimmed().isEmpty() || !QFileInfo::exists(path))
        return {};
    try {
        QImageReader reader(path);
        // The image is stretched to exactly this size without keeping its proportions. Sizes below
        // 1 are raised to 1.
        reader.setScaledSize(QSize(qMax(1, widthDots), qMax(1, heightDots)));
        QImage image = reader.read();
        if (image.isNull()) {
            qWarning().noquote() << "[EscPos] Failed to render image:" << reader.errorString();
            return {};
        }
        // The decoded format depends on the file, while convertRgbaToMono expects four bytes per
        // pixel in R, G, B, A order.
        image = image.convertToFormat(QImage::Format_RGBA8888);
        if (image.isNull()) {
            qWarning().noquote() << "[EscPos] Failed to render image: conversion failed";
            return {};
        }
        const QByteArray mono = convertRgbaToMono(image.constBits(), image.width(), image.height());
        // Uses the decoded image's own size, so the command's dimensions always match the bytes in
        // `mono`.
        return cmdRasterImage(mono, (image.width() + 7) / 8, image.height());
    } catch (const std::exception &e) {
        qWarning().noquote() << "[EscPos] Failed to render image:" << e.what();
        return {};
    }
}

} // namespace zv
