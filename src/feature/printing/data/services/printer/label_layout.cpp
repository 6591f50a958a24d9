/*
 * Works out in printer dots where a label's texts and barcode go, and paints texts as images.
 * layOutLabel tries the plans from TscDriver in order, each with its own barcode type, data and
 * margin, and returns the first that layOutLabelOnce can place; a BarcodeRenderException moves it
 * on to the next. layOutLabelOnce settles the heights first, giving up name lines if needed, and
 * only then places the blocks downward from a running y. Texts marked as bitmaps can go to
 * labelTextBitmap, which paints them through paintLabelText.
 */
#include "feature/printing/data/services/printer/label_layout.h"

#include "feature/printing/data/services/printer/barcode_fit.h"
#include "feature/printing/data/services/printer/drivers/esc_pos_driver.h"
#include "feature/printing/data/services/printer/drivers/khmer_raster_font.h"
#include "feature/printing/data/services/printer/drivers/tsc_driver.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <exception>

namespace zv {

namespace {

// Sizes are kept in millimetres so a label looks alike at each resolution; a text line of 3.1 mm
// is about 25 dots at 203 dpi.
constexpr double kTextLineMm = 3.1;
constexpr double kMinFontMm = 2.5;
constexpr double kLineGapMm = 0.5;
constexpr double kBlockGapMm = 1.0;
constexpr double kMinBarMm = 5.0;
constexpr double kMaxQrMm = 30.0;
// A printer font's advance as a share of its height; the printers' fonts stay under it,
// so a line shortened to it fits their boxes.
constexpr double kCharAdvance = 0.6;

bool shown(const std::optional<QString> &text)
{
    // Text of spaces only counts as absent and takes no room on the label.
    return text && !text->trimmed().isEmpty();
}

int ratioFor(BarcodeLabelType type)
{
    // Code 39 is laid out with wide bars three times the narrow ones; the other types get 1.
    return type == BarcodeLabelType::code39 ? 3 : 1;
}

// The name in at most `lines` lines of `perLine` characters, broken between words where
// it can be; the last line takes the rest, shortened.
QStringList wrapName(const QString &name, int perLine, int lines)
{
    QStringList out;
    QString rest = name.simplified();
    // The loop stops one line short of the limit, leaving that line for the shortened rest.
    while (!rest.isEmpty() && out.size() < lines - 1 && rest.size() > perLine) {
        // One extra character is searched so that a word filling the line exactly is kept: with 5
        // per line, "Green tea" finds the space at index 5 and gives "Green" and "tea".
        qsizetype cut = rest.left(perLine + 1).lastIndexOf(QLatin1Char(' '));
        // A word longer than the line has no space to break at and is cut at the line length,
        // which also keeps the loop moving.
        if (cut <= 0)
            cut = perLine;
        out.append(rest.left(cut).trimmed());
        rest = rest.mid(cut).trimmed();
    }
    if (!rest.isEmpty())
        out.append(TscDriver::truncateSmart(rest, perLine));
    return out;
}

} // namespace

// Small labels cap the margin, and a smaller configured one is kept. With 2 mm asked for, a label
// 25 mm high gets 0.5 mm if it is 30 mm wide and 1 mm if it is 40 mm wide.
double labelLayoutMarginMm(double marginMm, LabelSize size)
{
    const double width = labelWidthMm(size);
    const double height = labelHeightMm(size);
    if (height <= 19 || (height <= 25 && width <= 32))
        return std::min(marginMm, 0.5);
    if (height <= 25)
        return std::min(marginMm, 1.0);
    return marginMm;
}

int labelTextLineDots(int dpi)
{
    return mmToDots(kTextLineMm, dpi);
}

int labelMinFontDots(int dpi)
{
    // Rounded up so the result is not below the minimum: 2.5 mm at 203 dpi is 19.98 dots and gives
    // 20.
    return int(std::ceil(kMinFontMm * dpi / 25.4));
}

bool labelTextNeedsBitmap(const QString &text)
{
    // Latin-1 characters such as "é" stay printer text; one character above 0xFF, such as a Khmer
    // letter, turns the whole text into a bitmap.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xFF; });
}

// Lays out one plan or throws BarcodeRenderException; it does not try another type or margin
// itself.
LabelElementLayout layOutLabelOnce(const ProductLabelConfig &label, int dpi)
{
    LabelElementLayout out;
    out.dpi = dpi;
    const int width = mmToDots(labelWidthMm(label.size), dpi);
    const int height = mmToDots(labelHeightMm(label.size), dpi);
    out.labelDots = QSize(width, height);
    const int m = mmToDots(labelLayoutMarginMm(label.marginMm, label.size), dpi);
    out.marginDots = m;
    const int cw = width - 2 * m;
    const int ch = height - 2 * m;
    out.content = QRect(m, m, cw, ch);
    if (cw < 1 || ch < 1)
        throw BarcodeRenderException(QStringLiteral("Label is too small for its margin."));

    const int line = labelTextLineDots(dpi);
    const int lineGap = mmToDots(kLineGapMm, dpi);
    const int blockGap = mmToDots(kBlockGapMm, dpi);
    // Characters that fit across the content: a line of 24 dots gives an advance of 15, so 300
    // dots hold 20. The inner maximum prevents division by zero, the outer one keeps at least one
    // character a line.
    const int perLine = std::max(1, cw / std::max(1, int(std::ceil(line * kCharAdvance))));

    const bool showName = label.showProductName && shown(label.productName);
    const bool showPrice = label.showPrice && shown(label.priceText);
    const bool showCode = label.showBarcode && shown(label.barcodeData);
    const bool caption = showCode && label.showBarcodeText;
    const bool qr = label.barcodeType == BarcodeLabelType::qrCode;
    const QString data = showCode ? *label.barcodeData : QString();

    QStringList nameLines;
    bool nameBitmap = false;
    if (showName) {
        const QString name = label.productName->simplified();
        nameBitmap = labelTextNeedsBitmap(name);
        // A painted name is one line, elided by the painter.
        nameLines = nameBitmap ? QStringList{name} : wrapName(name, perLine, std::clamp(label.nameMaxLines, 1, 3));
    }
    const QString price = showPrice ? label.priceText->trimmed() : QString();
    const QString captionText = caption ? TscDriver::truncateSmart(data, perLine) : QString();
    // Includes the gap above the caption, matching the lineGap added to y when the caption is
    // placed.
    const int captionBlock = caption ? lineGap + line : 0;

    // n lines have n - 1 gaps between them: two lines of 24 with a gap of 4 take 52.
    const auto textHeight = [&](qsizetype lines) { return lines > 0 ? int(lines) * line + int(lines - 1) * lineGap : 0; };

    // Fewer name lines before giving up.
    int textBlock = 0;
    int codeBlock = 0;
    int barHeight = 0;
    QrBarcodeFit qrFit;
    // Each failed pass wraps the name into at least one line fewer. The name starts with three
    // lines at most, so there are at most three passes, and the last failure throws.
    for (;;) {
        textBlock = textHeight(nameLines.size() + (showPrice ? 1 : 0));
        const int gap = textBlock > 0 && showCode ? blockGap : 0;
        // Height left for the code alone: with 200 available, 52 of text, a gap of 8 and a caption
        // block of 28, it is 112.
        const int left = ch - textBlock - gap - captionBlock;
        bool fits = true;
        if (showCode && qr) {
            const int side = std::min({left, cw, mmToDots(kMaxQrMm, dpi)});
            if (side < 1) {
                fits = false;
            } else {
                try {
                    qrFit = fitQrBarcodeAdaptive(side, side, data, dpi, 0, 0);
                    codeBlock = gap + qrFit.totalDots + captionBlock;
                } catch (const BarcodeRenderException &) {
                    // While there are name lines to give up, a failed fit means another pass with
                    // more height; after that the fitter's own message goes to the caller.
                    if (nameLines.size() <= 1)
                        throw;
                    fits = false;
                }
            }
        } else if (showCode) {
            const int minBar = mmToDots(kMinBarMm, dpi);
            // Tested before the clamp below, since std::clamp requires its low bound not to exceed
            // the high one. With 112 left and a minimum of 40, a configured height of 150 becomes
            // 112 and one of 20 becomes 40.
            fits = left >= minBar;
            if (fits) {
                barHeight = std::clamp(label.barcodeHeightDots, minBar, left);
                codeBlock = gap + barHeight + captionBlock;
            }
        } else {
            fits = textBlock <= ch;
            codeBlock = 0;
        }
        if (fits && textBlock + codeBlock <= ch)
            break;
        if (nameLines.size() <= 1) {
            throw BarcodeRenderException(QStringLiteral("Label content does not fit: %1 dots needed, %2 available")
                                             .arg(textBlock + std::max(codeBlock, 1))
                                             .arg(ch));
        }
        // Wrapped again from the whole name, not by dropping the last line, so the new last line
        // carries the shortened rest.
        const QString whole = label.productName->simplified();
        nameLines = wrapName(whole, perLine, int(nameLines.size()) - 1);
    }

    const int total = textBlock + codeBlock;
    // Share of the free height that goes above the content. With 200 available and 150 used, top
    // starts at 0, the default centre at 25 and bottom at 50.
    double factor = 0.5;
    if (label.globalVerticalAlign == LabelVerticalAlign::top)
        factor = 0.0;
    else if (label.globalVerticalAlign == LabelVerticalAlign::bottom)
        factor = 1.0;
    const int dx = label.useManualAlignment ? mmToDots(label.manualHorizontalOffsetMm, dpi) : 0;
    const int dy = label.useManualAlignment ? mmToDots(label.manualVerticalOffsetMm, dpi) : 0;
    // A manual offset may push a block off the label; its top-left corner is held on it and its
    // size stays unchanged.
    const auto clampX = [width](int x) { return std::clamp(x, 0, width - 1); };
    const auto clampY = [height](int y) { return std::clamp(y, 0, height - 1); };
    const int x0 = m + dx;
    int y = m + int(std::floor((ch - total) * factor)) + dy;

    // Reads y at the time of the call and does not move it, so the caller has to advance y after
    // each text.
    const auto addText = [&](LabelTextElement::Kind kind, const QString &text, LabelTextAlign align, bool bold) {
        LabelTextElement element;
        element.kind = kind;
        element.text = text;
        element.box = QRect(clampX(x0), clampY(y), cw, line);
        element.align = align;
        element.bold = bold;
        element.bitmap = labelTextNeedsBitmap(text);
        out.texts.append(element);
    };
    for (const QString &text : std::as_const(nameLines)) {
        addText(LabelTextElement::Kind::name, text, label.nameTextAlign, label.nameFontWeight != LabelFontWeight::normal);
        y += line + lineGap;
    }
    if (showPrice) {
        addText(LabelTextElement::Kind::price, price, label.priceTextAlign,
                label.priceFontWeight != LabelFontWeight::normal);
        y += line + lineGap;
    }
    if (textBlock > 0)
        y += -lineGap + (showCode ? blockGap : 0);

    if (showCode) {
        LabelCodeElement code;
        code.type = label.barcodeType;
        code.data = data;
        if (qr) {
            code.moduleDots = qrFit.moduleDots;
            // The box covers the symbol without its quiet zone, so it starts lower by that zone,
            // while y moves on by the full totalDots reserved in codeBlock.
            code.box = QRect(clampX(x0 + (cw - qrFit.sizeDots) / 2), clampY(y + qrFit.quietZoneDots), qrFit.sizeDots,
                             qrFit.sizeDots);
            y += qrFit.totalDots;
        } else {
            const int ratio = ratioFor(label.barcodeType);
            // The width is fitted only now, with the bar height settled. An exception from here
            // ends this plan at once and does not go back to shorten the name.
            const LinearBarcodeFit fit = label.barcodeType == BarcodeLabelType::code128
                                             ? fitLinearBarcodeAdaptive(barHeight, data, dpi, x0, y,
                                                                        label.barcodeType, cw, ratio)
                                             : fitLinearBarcode(barHeight, data, dpi, x0, y, label.barcodeType, cw,
                                                                ratio);
            code.moduleDots = fit.moduleDots;
            code.wideDots = fit.wideDots;
            code.ratio = ratio;
            code.warning = fit.warning;
            // The width is computed again from the module size the fit chose, so the box matches
            // the bars and not the room offered.
            code.box = QRect(clampX(fit.xDots), clampY(y),
                             linearSymbolWidthDots(label.barcodeType, data, fit.moduleDots, ratio), fit.heightDots);
            y += fit.heightDots;
        }
        out.code = code;
        if (caption) {
            y += lineGap;
            addText(LabelTextElement::Kind::caption, captionText, LabelTextAlign::center, false);
        }
    }
    return out;
}

LabelElementLayout layOutLabel(const ProductLabelConfig &label, int dpi)
{
    const QList<TscDriver::LabelPlan> plans = TscDriver::labelPlans(label);
    if (plans.isEmpty()) {
        // A margin below 0.5 mm leaves nothing to try.
        throw BarcodeRenderException(
            QStringLiteral("Label render failed for type=") + enumName(label.barcodeType) + QStringLiteral(" data=\"") +
            label.barcodeData.value_or(QString()) + QStringLiteral("\" size=") + enumName(label.size) +
            QStringLiteral(" (%1x%2 dots).")
                .arg(mmToDots(labelWidthMm(label.size), dpi))
                .arg(mmToDots(labelHeightMm(label.size), dpi)));
    }
    // The plan list is not empty here, so by the time the loop runs out at least one failure has
    // been stored for the rethrow.
    std::exception_ptr lastFailure;
    for (const TscDriver::LabelPlan &plan : plans) {
        ProductLabelConfigChanges changes;
        changes.barcodeType = plan.barcodeType;
        // A plan without its own data keeps the label's data.
        if (plan.barcodeData)
            changes.barcodeData = *plan.barcodeData;
        changes.marginMm = plan.marginMm;
        try {
            // Changes are applied to a copy of the original label, so nothing from a failed plan
            // carries over to the next.
            LabelElementLayout layout = layOutLabelOnce(label.copyWith(changes), dpi);
            layout.plan = plan.name;
            return layout;
        } catch (const BarcodeRenderException &e) {
            qWarning().noquote() << QStringLiteral("[Label] %1 failed: %2 (type=%3)")
                                        .arg(plan.name, e.message(), enumName(label.barcodeType));
            lastFailure = std::current_exception();
        }
    }
    std::rethrow_exception(lastFailure);
}

QFont labelElementFont(const LabelTextElement &text, double pixelHeight)
{
    QFont font;
    if (EscPosDriver::hasKhmerChars(text.text)) {
        // With no Khmer family available, the default font is used.
        const QString family = khmerRasterFontFamily();
        if (!family.isEmpty())
            font = QFont(family);
    } else {
        font.setStyleHint(QFont::SansSerif);
    }
    // Qt needs a pixel size above zero, so a tiny box still gets 1.
    font.setPixelSize(std::max(1, int(std::lround(pixelHeight))));
    font.setBold(text.bold);
    return font;
}

void paintLabelText(QPainter &painter, const LabelTextElement &text, double scale)
{
    const QRectF box(text.box.x() * scale, text.box.y() * scale, text.box.width() * scale, text.box.height() * scale);
    // The glyphs take the box height, accents and Khmer marks included.
    const QFont font = labelElementFont(text, box.height() * 0.78);
    // Measured for the painter's own device, so the elided width agrees with what is drawn there.
    const QFontMetricsF metrics(font, painter.device());
    Qt::Alignment align = Qt::AlignHCenter;
    if (text.align == LabelTextAlign::left)
        align = Qt::AlignLeft;
    else if (text.align == LabelTextAlign::right)
        align = Qt::AlignRight;
    // The caller gets its font and pen back after the text is drawn.
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(box, int(align | Qt::AlignVCenter), metrics.elidedText(text.text, Qt::ElideRight, box.width()));
    painter.restore();
}

LabelBitmap labelTextBitmap(const LabelTextElement &text)
{
    const int w = std::max(1, text.box.width());
    const int h = std::max(1, text.box.height());
    // Painted at twice the size with antialiasing, then reduced to one bit a dot, which gives
    // smoother edges than painting at final size.
    QImage canvas(2 * w, 2 * h, QImage::Format_RGBA8888);
    LabelBitmap out;
    // Rows are padded to whole bytes: 200 dots take 25 bytes, 201 take 26.
    out.widthBytes = (w + 7) / 8;
    out.rows = h;
    // QImage is null when it cannot be allocated. A blank bitmap of the full size is returned, so
    // the label keeps its layout but lacks this text.
    if (canvas.isNull()) {
        out.bits = QByteArray(qsizetype(out.widthBytes) * h, '\0');
        return out;
    }
    canvas.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read below.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::TextAntialiasing);
        LabelTextElement atOrigin = text;
        // The canvas is only as large as the box, so the box's place on the label must be removed
        // or the text would be painted outside it.
        atOrigin.box.moveTopLeft(QPoint(0, 0));
        paintLabelText(painter, atOrigin, 2.0);
    }
    out.bits = EscPosDriver::downsampleToMono(canvas.constBits(), 2 * w, 2 * h, w, h, 2);
    return out;
}

} // namespace zv
