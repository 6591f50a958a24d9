// The body of a TSPL product label: name, price and code centred as one block, Khmer
// lines as bitmaps.
#include "feature/printing/data/services/printer/drivers/tsc_driver.h"

#include "feature/printing/data/services/printer/barcode_fit.h"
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

Q_LOGGING_CATEGORY(lcTscLayout, "zv.tsc", QtInfoMsg)

// Khmer is painted at twice the printer resolution and reduced back.
constexpr int kScale = 2;
constexpr double kKhmerFontSize = 24;
constexpr int kMinBarHeight = 24;
constexpr int kTextAdvance = 12;
constexpr int kLastTextAdvance = 8;
constexpr int kLineGap = 4;
constexpr int kBlockGap = 12;
constexpr int kCaptionHeight = 16;
constexpr int kCharDots = 6;
constexpr int kQrCaptionCharDots = 8;
constexpr int kQrRightKeep = 3;
constexpr int kQrTextIndent = 70;

QString layoutEscaped(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('"'), QLatin1Char('\''));
    return out;
}

QString textCommand(int x, int y, const QString &font, const QString &content)
{
    return QStringLiteral("TEXT %1,%2,\"%3\",0,1,1,\"").arg(x).arg(y).arg(font) + content + QLatin1Char('"');
}

// One line laid out in the Khmer font at twice the size and width, "..." where it runs
// over.
struct KhmerParagraph {
    std::shared_ptr<const QTextLayout> layout;
    qreal height = 0;
};

QFont khmerFont(double fontSize)
{
    QFont font(khmerRasterFontFamily());
    font.setPixelSize(qMax(1, qRound(kScale * fontSize)));
    font.setWeight(QFont::Normal);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    return font;
}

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

qreal naturalWidth(const QTextLayout &layout)
{
    return layout.lineCount() > 0 ? layout.lineAt(0).naturalTextWidth() : 0;
}

KhmerParagraph buildKhmerParagraph(const QString &text, int widthDots, double fontSize)
{
    const QFont font = khmerFont(fontSize);
    const qreal width = qreal(kScale) * widthDots;
    std::unique_ptr<QTextLayout> layout = layOutLine(text, font, width);
    if (naturalWidth(*layout) > width) {
        // The longest run of whole clusters that leaves room for the ellipsis.
        QList<qsizetype> cuts;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary())
            cuts.append(at);
        const QString ellipsis = QStringLiteral("...");
        qsizetype low = 0;
        qsizetype high = cuts.size() - 1;
        std::unique_ptr<QTextLayout> best = layOutLine(ellipsis, font, width);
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
    const qreal height = layout->lineCount() > 0 ? layout->lineAt(0).height() : 0;
    return {std::move(layout), height};
}

// The canvas of a Khmer line: the paragraph with room above for marks and below for
// subscripts, in pixels at twice the printer resolution.
int khmerSpaceAbove(double fontSize)
{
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
    return (khmerCanvasHeight(paragraph, fontSize) + kScale - 1) / kScale;
}

QByteArray encodedTextFallback(const PrinterConfig &config, const QString &text, int x, int y)
{
    return TscDriver::encodeCommand(textCommand(x, y, QStringLiteral("2"), text) + QStringLiteral("\r\n"), config);
}

QByteArray paintKhmer(const PrinterConfig &config, const KhmerParagraph &paragraph, const QString &text, int x,
                      int y, int widthDots, double fontSize)
{
    try {
        const int dots = qMax(1, widthDots);
        const int above = khmerSpaceAbove(fontSize);
        const int canvasWidth = kScale * dots;
        const int canvasHeight = khmerCanvasHeight(paragraph, fontSize);
        QImage canvas(canvasWidth, canvasHeight, QImage::Format_RGBA8888);
        if (canvas.isNull())
            throw std::runtime_error(
                QStringLiteral("no canvas of %1x%2 px").arg(canvasWidth).arg(canvasHeight).toStdString());
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setPen(Qt::black);
            paragraph.layout->draw(&painter, QPointF(0, above));
        }
        if (canvas.sizeInBytes() == 0)
            return {};
        const int rows = khmerBitmapRows(paragraph, fontSize);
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
        out += mono;
        out += TscDriver::encodeCommand(QStringLiteral("\r\n"), config);
        return out;
    } catch (const std::exception &e) {
        qCritical().noquote() << "[TSC] Khmer rendering failed:" << e.what();
        return encodedTextFallback(config, text, x, y);
    }
}

// One name or price line of the block, with the height it takes.
struct TextLine {
    QString text;
    int height = 0;
    // Set for Khmer text: painted, not sent as TEXT.
    std::optional<KhmerParagraph> khmer;
};

bool shown(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty();
}

// The TSPL name of a linear symbology.
QString tsplType(BarcodeLabelType type)
{
    switch (type) {
    case BarcodeLabelType::code128:
        return QStringLiteral("128");
    case BarcodeLabelType::code39:
        return QStringLiteral("39");
    case BarcodeLabelType::ean13:
        return QStringLiteral("EAN13");
    case BarcodeLabelType::upcA:
        return QStringLiteral("UPCA");
    case BarcodeLabelType::qrCode:
        break;
    }
    return {};
}

LinearBarcodeFit fitLinear(BarcodeLabelType type, int barHeight, const QString &data, int dpi, int x, int y,
                           int width)
{
    if (type == BarcodeLabelType::code128)
        return fitLinearBarcodeAdaptive(barHeight, data, dpi, x, y, type, width, 1);
    return fitLinearBarcode(barHeight, data, dpi, x, y, type, width, type == BarcodeLabelType::code39 ? 3 : 1);
}

// Share of the content height the bars may take: more on the smallest stocks.
double barHeightFactor(LabelSize size)
{
    const double widthMm = labelWidthMm(size);
    const double heightMm = labelHeightMm(size);
    if (heightMm <= 19)
        return 0.85;
    if (widthMm <= 32 && heightMm <= 25)
        return 0.8;
    if (heightMm <= 25)
        return 0.75;
    return 0.65;
}

} // namespace

QString TscDriver::truncateSmart(const QString &text, int n)
{
    if (n < 1)
        return {};
    const QString trimmed = text.trimmed();
    if (n >= trimmed.size())
        return trimmed;
    if (n == 1)
        return QStringLiteral(".");
    QString head = trimmed.left(n - 1);
    const qsizetype space = head.lastIndexOf(QLatin1Char(' '));
    if (space > 5)
        head.truncate(space);
    while (!head.isEmpty() && head.back().isSpace())
        head.chop(1);
    return head + QLatin1Char('.');
}

QByteArray TscDriver::downsampleToMono(const uchar *rgba, int srcWidth, int srcHeight, int dstWidth, int dstHeight)
{
    return EscPosDriver::downsampleToMono(rgba, srcWidth, srcHeight, dstWidth, dstHeight, kScale);
}

QByteArray TscDriver::renderKhmerAsImage(const PrinterConfig &config, const QString &text, int x, int y,
                                         int widthDots, double fontSize)
{
    try {
        const KhmerParagraph paragraph = buildKhmerParagraph(text, qMax(1, widthDots), fontSize);
        return paintKhmer(config, paragraph, text, x, y, widthDots, fontSize);
    } catch (const std::exception &e) {
        qCritical().noquote() << "[TSC] Khmer rendering failed:" << e.what();
        return encodedTextFallback(config, text, x, y);
    }
}

QByteArray TscDriver::renderPerfectlyCentered(const ProductLabelConfig &label, const PrinterConfig &config,
                                              int width, int height) const
{
    const int dpi = config.labelDpi;
    const bool showName = label.showProductName && shown(label.productName);
    const bool showPrice = label.showPrice && shown(label.priceText);
    const bool showCode = label.showBarcode && shown(label.barcodeData);
    const bool caption = label.showBarcodeText;
    const bool qrLayout = label.barcodeType == BarcodeLabelType::qrCode;

    const int m = mmToDots(label.marginMm, dpi);
    const int contentWidth = width - 2 * m;
    const int contentHeight = height - 2 * m;

    // Text lines, name first.
    QList<TextLine> lines;
    const auto addLine = [&](const QString &raw, bool isName) {
        const QString text = layoutEscaped(raw);
        if (EscPosDriver::hasKhmerChars(text)) {
            KhmerParagraph paragraph = buildKhmerParagraph(text, qMax(1, contentWidth), kKhmerFontSize);
            // The rows its bitmap takes; the paragraph itself is measured at twice the
            // printer resolution.
            const int reserved = khmerBitmapRows(paragraph, kKhmerFontSize);
            lines.append({text, reserved, std::move(paragraph)});
        } else {
            lines.append({isName ? truncateSmart(text, contentWidth / kCharDots) : text, 8, std::nullopt});
        }
    };
    if (showName)
        addLine(*label.productName, true);
    if (showPrice)
        addLine(*label.priceText, false);
    int textBlock = 0;
    for (const TextLine &line : lines)
        textBlock += line.height;
    if (!lines.isEmpty())
        textBlock += kLineGap * int(lines.size() - 1);

    // Barcode block, measured at the origin.
    const QString data = showCode ? layoutEscaped(*label.barcodeData) : QString();
    int codeBlock = 0;
    int qrSize = 0;
    int qrModule = 0;
    QString qrCaption;
    int barHeight = 0;
    LinearBarcodeFit measured;
    if (showCode && qrLayout) {
        const int side =
            qMin(int(std::lround(contentWidth * 0.85)), int(std::lround(contentHeight * 0.6)));
        const QrBarcodeFit fit = fitQrBarcodeAdaptive(side, side, data, dpi, 0, 0);
        qrModule = fit.moduleDots;
        qrSize = fit.sizeDots;
        codeBlock = qrSize;
        if (caption) {
            qrCaption = truncateSmart(data, contentWidth / kQrCaptionCharDots);
            codeBlock += kCaptionHeight;
        }
    } else if (showCode) {
        if (contentHeight < kMinBarHeight)
            throw BarcodeRenderException(QStringLiteral("Label is too small for a barcode of at least 24 dots"));
        const double contentHeightMm = contentHeight * 25.4 / dpi;
        barHeight = qBound(kMinBarHeight, mmToDots(contentHeightMm * barHeightFactor(label.size), dpi), contentHeight);
        measured = fitLinear(label.barcodeType, barHeight, data, dpi, 0, 0, contentWidth);
        codeBlock = measured.heightDots + (caption ? kCaptionHeight : 0);
    }

    int total = textBlock + codeBlock;
    if (textBlock >= 1 && codeBlock >= 1)
        total += kBlockGap;
    // A block that runs past the label would print cut off; the next plan may fit.
    if (total > contentHeight) {
        throw BarcodeRenderException(QStringLiteral("Label content does not fit: %1 dots needed, %2 available")
                                         .arg(total)
                                         .arg(contentHeight));
    }

    const int dx = label.useManualAlignment ? mmToDots(label.manualHorizontalOffsetMm, dpi) : 0;
    const int dy = label.useManualAlignment ? mmToDots(label.manualVerticalOffsetMm, dpi) : 0;
    const int top = qBound(0, m + qMax(0, (contentHeight - total) / 2) + dy, height - 1);

    QByteArray out;
    QString pending;
    const auto command = [&](const QString &line) { pending += line + QLatin1Char('\n'); };
    const auto khmerLine = [&](const TextLine &line, int y) {
        out += encodeCommand(pending, config);
        pending.clear();
        out += paintKhmer(config, *line.khmer, line.text, qBound(0, m + dx, width - 1), y, contentWidth,
                          kKhmerFontSize);
    };

    int y = top;
    if (qrLayout) {
        if (!lines.isEmpty()) {
            const int tx = qBound(0, dx + qMax(m, (width - qrSize) / 3), width - 1);
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const TextLine &line = lines.at(i);
                const bool last = i == lines.size() - 1;
                if (line.khmer) {
                    khmerLine(line, y);
                    y += line.height + (last ? 0 : kLineGap);
                } else {
                    const int right = qMax(m, width - kCharDots * int(line.text.size()) - m - kQrRightKeep);
                    command(textCommand(qBound(m, tx + kQrTextIndent, right), y, QStringLiteral("1"), line.text));
                    y += last ? kLastTextAdvance : kTextAdvance;
                }
            }
            y += kBlockGap;
        }
        if (showCode) {
            const int qx = qBound(0, dx + qMax(m, (width - qrSize) / 2), width - 1);
            command(QStringLiteral("QRCODE %1,%2,H,%3,A,0,\"").arg(qx).arg(y).arg(qrModule) + data +
                    QLatin1Char('"'));
            if (caption) {
                const int right = qMax(m, width - kQrCaptionCharDots * int(qrCaption.size()) - m - kQrRightKeep);
                command(textCommand(qBound(m, qx, right), y + qrSize + 4, QStringLiteral("1"), qrCaption));
            }
        }
    } else {
        if (showCode) {
            const LinearBarcodeFit fit = fitLinear(label.barcodeType, barHeight, data, dpi, m, top, contentWidth);
            const int bx = qBound(0, dx + fit.xDots, width - 1);
            command(QStringLiteral("BARCODE %1,%2,\"%3\",%4,%5,0,%6,%7,\"")
                        .arg(bx)
                        .arg(top)
                        .arg(tsplType(label.barcodeType))
                        .arg(measured.heightDots)
                        .arg(caption ? 1 : 0)
                        .arg(measured.moduleDots)
                        .arg(measured.wideDots) +
                    data + QLatin1Char('"'));
            if (measured.warning)
                qWarning().noquote() << QStringLiteral("[TSC] Barcode Warning: ") + *measured.warning;
            y = top + codeBlock + kBlockGap;
        }
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const TextLine &line = lines.at(i);
            const bool last = i == lines.size() - 1;
            if (line.khmer) {
                khmerLine(line, y);
                y += line.height + (last ? 0 : kLineGap);
            } else {
                const int x = qBound(0, dx + qMax(m, (width - kCharDots * int(line.text.size())) / 2), width - 1);
                command(textCommand(x, y, QStringLiteral("1"), line.text));
                y += last ? kLastTextAdvance : kTextAdvance;
            }
        }
    }
    out += encodeCommand(pending, config);
    return out;
}

} // namespace zv
