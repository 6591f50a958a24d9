// Khmer text and image files as ESC/POS raster bitmaps.
#include "feature/pos/data/services/printer/drivers/esc_pos_driver.h"

#include "feature/pos/data/services/printer/drivers/khmer_raster_font.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <memory>
#include <vector>

namespace zv {

namespace {

// The QtInfoMsg level keeps this category's debug lines, which contain the printed text, off until
// a logging rule enables them.
Q_LOGGING_CATEGORY(lcEscPos, "zv.escpos", QtInfoMsg)

// Text is painted this many times larger in both directions and reduced back, which
// keeps thin Khmer strokes and subscripts legible after thresholding.
constexpr int kSupersample = 4;

// Weighs red, green and blue with the Rec. 601 factors and rounds to the nearest integer: pure red
// gives 76. Alpha is not looked at, so both callers deal with px[3] themselves.
int luma(const uchar *px)
{
    return int(std::floor(0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2] + 0.5));
}

Qt::Alignment qtAlign(EscPosAlign align)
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

// Lays `text` out as one paragraph per line break, wrapping within `width`, starting at
// `y`; returns the height taken.
qreal layoutParagraphs(std::vector<std::unique_ptr<QTextLayout>> &layouts, const QString &text, const QFont &font,
                       Qt::Alignment align, qreal width, bool wrap)
{
    QTextOption option(align);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    // Every call starts at height 0, so the label and the value of a row, laid out by two calls,
    // end up side by side.
    qreal y = 0;
    // split keeps empty parts, so a blank line in the text still gets a layout of its own.
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            // Setting the width decides how much text the line takes. It has to come before
            // height() is read and before the next createLine, which goes on where this line ends.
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

// Justified text is printed left-aligned.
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

// Tests for the Unicode block U+1780 to U+17FF; one such character is enough. The riel sign U+17DB
// lies in it, so an amount that carries the sign is also drawn as an image.
bool EscPosDriver::hasKhmerChars(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x1780 && c.unicode() <= 0x17FF)
            return true;
    }
    return false;
}

// Blank text gives no bytes, not even a line feed. The element's size, weight and alignment reach
// only the raster path; text without Khmer goes out as a plain text line.
QByteArray EscPosDriver::renderTextSmart(const PrinterConfig &config, const QString &text,
                                         const ReceiptTemplateElement &element, double defaultFontSize) const
{
    if (text.trimmed().isEmpty())
        return {};
    // An element size of 40 becomes 34 and one of 8 becomes 12; the default size is used
    // unclamped.
    const double size = element.fontSize ? std::clamp(*element.fontSize, 12.0, 34.0) : defaultFontSize;
    if (!hasKhmerChars(text))
        return cmdText(text + QLatin1Char('\n'));
    return renderKhmerAsImage(config, text, size, element.bold, alignFor(element.alignment));
}

QByteArray EscPosDriver::renderKhmerAsImage(const PrinterConfig &config, const QString &text, double fontSize,
                                            bool bold, EscPosAlign align) const
{
    QString error;
    const QByteArray raster = paintText(config, text, QString(), fontSize, bold, align, &error);
    // paintText reports failure through an empty result and puts the reason in error, so emptiness
    // is the only test needed.
    if (!raster.isEmpty())
        return raster;
    qWarning().noquote() << "[EscPos] Khmer rendering failed:" << error
                         << QStringLiteral("\u2014 falling back to ASCII");
    return cmdText(text + QLatin1Char('\n'));
}

QByteArray EscPosDriver::renderRasterRow(const PrinterConfig &config, const QString &label, const QString &value,
                                         double fontSize, bool bold) const
{
    QString error;
    const QByteArray raster = paintText(config, label, value, fontSize, bold, EscPosAlign::left, &error);
    if (!raster.isEmpty())
        return raster;
    qWarning().noquote() << "[EscPos] Khmer rendering failed:" << error
                         << QStringLiteral("\u2014 falling back to ASCII");
    // The fallback gives the label the columns the value leaves free: with 48 per line and a value
    // of 6 characters, the label gets 42.
    const int w = paperCharsPerLine(config.paperWidth);
    return cmdText(col(label, w - charCount(value), true) + value + QLatin1Char('\n'));
}

// Lays the text out at kSupersample times the dot size, paints it on an RGBA canvas, reduces that
// to one bit per dot and wraps the bits in a raster command. A non-empty rightText selects the
// single-row form, where align is ignored and nothing wraps. error must point to a string, as it
// is written on failure without a check.
QByteArray EscPosDriver::paintText(const PrinterConfig &config, const QString &text, const QString &rightText,
                                   double fontSize, bool bold, EscPosAlign align, QString *error)
{
    try {
        const int dots = paperDots(config.paperWidth);
        const int width = dots * kSupersample;
        const double scaled = fontSize * kSupersample;
        // The margins grow with the font: size 24 scales to 96, giving 15 canvas pixels above the
        // text and 20 below.
        const int top = int(std::ceil(0.15 * scaled));
        const int bottom = int(std::ceil(0.2 * scaled));

        QFont font(khmerRasterFontFamily());
        font.setPixelSize(qMax(1, qRound(scaled)));
        font.setWeight(bold ? QFont::Bold : QFont::Normal);
        // The spacing is in canvas pixels, so 0.5 is an eighth of a printed dot.
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        font.setKerning(true);

        std::vector<std::unique_ptr<QTextLayout>> layouts;
        qreal textHeight = 0;
        if (rightText.isEmpty()) {
            textHeight = layoutParagraphs(layouts, text, font, qtAlign(align), width, true);
        } else {
            // One row: the label from the left edge, the value against the right one.
            textHeight = qMax(layoutParagraphs(layouts, text, font, Qt::AlignLeft, width, false),
                              layoutParagraphs(layouts, rightText, font, Qt::AlignRight, width, false));
        }

        const int height = top + qMax(int(std::ceil(textHeight)), 1) + bottom;
        QImage canvas(width, height, QImage::Format_RGBA8888);
        if (canvas.isNull()) {
            *error = QStringLiteral("no canvas of %1x%2 px").arg(width).arg(height);
            return {};
        }
        // A new QImage holds undefined pixels, and the reduction below reads all of them, alpha
        // included.
        canvas.fill(Qt::white);
        {
            // The painter has a scope of its own so that painting has ended before the canvas
            // pixels are read.
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setPen(Qt::black);
            for (const auto &layout : layouts)
                layout->draw(&painter, QPointF(0, top));
        }

        // Rounds up so that a partial last row is kept: a height of 131 gives 33 rows, the last
        // averaging three pixel rows instead of four.
        const int rows = (height + kSupersample - 1) / kSupersample;
        const QByteArray mono = downsampleToMono(canvas.constBits(), width, height, dots, rows);
        qCDebug(lcEscPos).noquote()
            << QStringLiteral("[EscPos] Khmer rendered: \"%1\" \u2192 %2x%3px (%4x%5 @%6x), %7 bytes")
                   .arg(rightText.isEmpty() ? text : text + QLatin1Char(' ') + rightText)
                   .arg(dots)
                   .arg(rows)
                   .arg(width)
                   .arg(height)
                   .arg(kSupersample)
                   .arg(mono.size());
        return cmdRasterImage(mono, (dots + 7) / 8, rows);
    } catch (const std::exception &e) {
        *error = QString::fromLocal8Bit(e.what());
        return {};
    }
}

// Averages each kSupersample square of source pixels into one dot. A set bit prints black, the
// highest bit of a byte is the leftmost dot, and each row starts on a new byte. The source is read
// without row padding, which holds for four-byte pixels in a QImage.
QByteArray EscPosDriver::downsampleToMono(const uchar *rgba, int srcWidth, int srcHeight, int dstWidth,
                                          int dstHeight)
{
    const int rowBytes = (dstWidth + 7) / 8;
    QByteArray out(qsizetype(rowBytes) * dstHeight, '\0');
    auto *bits = reinterpret_cast<uchar *>(out.data());
    for (int y = 0; y < dstHeight; ++y) {
        const int y0 = y * kSupersample;
        const int y1 = qMin(y0 + kSupersample, srcHeight);
        for (int x = 0; x < dstWidth; ++x) {
            const int x0 = x * kSupersample;
            const int x1 = qMin(x0 + kSupersample, srcWidth);
            // In a full block of 16 pixels, six black ones on white average 2550 / 16 = 159, below
            // 160, so the dot prints; five average 175 and it stays white.
            int sum = 0;
            int count = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const uchar *px = rgba + (qsizetype(sy) * srcWidth + x0) * 4;
                for (int sx = x0; sx < x1; ++sx, px += 4) {
                    const int a = px[3];
                    // Blends the pixel over white paper: black with alpha 128 counts as 127, and a
                    // fully transparent pixel as 255.
                    sum += (luma(px) * a + 255 * (255 - a)) / 255;
                    ++count;
                }
            }
            // A dot that covers no pixel stays white.
            if (count > 0 && sum / count < 160)
                bits[qsizetype(y) * rowBytes + x / 8] |= uchar(0x80 >> (x % 8));
        }
    }
    return out;
}

// Maps each pixel to one dot without averaging. Alpha only decides whether a pixel counts at all:
// from 16 up its colour is judged as if opaque, so half-transparent black still prints black.
QByteArray EscPosDriver::convertRgbaToMono(const uchar *rgba, int width, int height)
{
    const int rowBytes = (width + 7) / 8;
    QByteArray out(qsizetype(rowBytes) * height, '\0');
    auto *bits = reinterpret_cast<uchar *>(out.data());
    for (int y = 0; y < height; ++y) {
        const uchar *px = rgba + qsizetype(y) * width * 4;
        for (int x = 0; x < width; ++x, px += 4) {
            // Column 10, for example, sets mask 0x20 in the second byte of its row.
            if (px[3] >= 16 && luma(px) <= 128)
                bits[qsizetype(y) * rowBytes + x / 8] |= uchar(0x80 >> (x % 8));
        }
    }
    return out;
}

// Takes the height before the width. A blank path or a missing file gives no bytes and no log
// line, while a file that cannot be decoded is logged.
QByteArray EscPosDriver::renderImagePathAsRaster(const QString &path, int heightDots, int widthDots) const
{
    if (path.trimmed().isEmpty() || !QFileInfo::exists(path))
        return {};
    try {
        QImageReader reader(path);
        // The image is stretched to exactly this size, without keeping its proportions.
        reader.setScaledSize(QSize(qMax(1, widthDots), qMax(1, heightDots)));
        QImage image = reader.read();
        if (image.isNull()) {
            qWarning().noquote() << "[EscPos] Failed to render image:" << reader.errorString();
            return {};
        }
        // convertRgbaToMono expects four bytes per pixel in RGBA order, whatever format the file
        // was decoded to.
        image = image.convertToFormat(QImage::Format_RGBA8888);
        if (image.isNull()) {
            qWarning().noquote() << "[EscPos] Failed to render image: conversion failed";
            return {};
        }
        const QByteArray mono = convertRgbaToMono(image.constBits(), image.width(), image.height());
        return cmdRasterImage(mono, (image.width() + 7) / 8, image.height());
    } catch (const std::exception &e) {
        qWarning().noquote() << "[EscPos] Failed to render image:" << e.what();
        return {};
    }
}

} // namespace zv
