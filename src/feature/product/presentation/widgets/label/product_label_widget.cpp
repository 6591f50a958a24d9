/*
 * Turns a label's content and design into a layout in printer dots and paints that layout scaled
 * to screen pixels. The setters only store their values and ask for a repaint; each paint then
 * computes the layout afresh from the stored content, design and resolution, so no cached layout
 * can go stale. White stock comes first, then texts and code, or a message when there is no
 * layout. Alignment guides, when the design asks for them, go on last so they lie over the
 * content.
 */
#include "feature/product/presentation/widgets/label/product_label_widget.h"

#include "feature/printing/data/services/printer/barcode_fit.h"
#include "feature/printing/data/services/printer/printer_text_sanitizer.h"
#include "feature/product/presentation/widgets/label/barcode_widget.h"

#include <QPainter>
#include <QPen>

#include <cmath>
#include <utility>

namespace zv {

namespace {

// The box arrives in printer dots and scale is pixels per dot. QR codes go through the general
// barcode renderer, while linear codes are drawn bar by bar.
void paintLabelCode(QPainter &painter, const LabelCodeElement &code, double scale)
{
    const QRectF box(code.box.x() * scale, code.box.y() * scale, code.box.width() * scale,
                     code.box.height() * scale);
    if (code.type == BarcodeLabelType::qrCode) {
        paintBarcodeRendering(painter, box, renderBarcode(code.data, code.type, box.size()));
        return;
    }
    // The bars across the box the printer gets, quiet zones outside it.
    const std::optional<QList<LinearBarcodeBar>> bars =
        zintLinearBarcodeEncoder()(code.data, code.type, box.width(), box.height());
    // Data the encoder cannot turn into bars leaves the box blank; the rest of the label is still
    // painted.
    if (!bars)
        return;
    painter.save();
    // Bar edges often fall between pixels after scaling, and smoothing would blur them to grey.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const LinearBarcodeBar &bar : *bars) {
        // Bars are measured from the corner of the box, so each is moved to where the box sits on
        // the label.
        if (bar.black)
            painter.fillRect(bar.rect.translated(box.topLeft()), Qt::black);
    }
    painter.restore();
}

} // namespace

std::optional<LabelElementLayout> productLabelElements(const ProductLabelData &content,
                                                       const ProductLabelConfig &design, int dpi)
{
    try {
        return layOutLabel(sanitizedForPrinter(labelPrintConfig(content, design)), dpi);
    } catch (const BarcodeRenderException &) {
        // Only a barcode failure becomes an empty result; any other exception passes through to
        // the caller.
        return std::nullopt;
    }
}

QList<QLineF> labelGuideDashes(const QPointF &from, const QPointF &to)
{
    QList<QLineF> out;
    const QLineF whole(from, to);
    const double length = whole.length();
    // Equal end points would divide by zero below. Written this way round, the test also stops a
    // length that is not a number.
    if (!(length > 0))
        return out;
    const QPointF unit = (to - from) / length;
    // Rounds down: a 30 px guide gets 4 dashes starting at 0, 7, 14 and 21, the last ending at 25.
    const int dashes = int(length / 7.0);
    for (int i = 0; i < dashes; ++i) {
        const QPointF start = from + unit * (i * 7.0);
        out.append(QLineF(start, start + unit * 4.0));
    }
    return out;
}

QList<LabelGuideLine> labelGuideLines(const QSizeF &label, double marginMm)
{
    const double m = marginMm * labelPixelsPerMm;
    const double w = label.width();
    const double h = label.height();
    const QColor edge(0, 0, 0, 70);
    QColor centre(0x21, 0x96, 0xF3);
    centre.setAlpha(100);
    QList<LabelGuideLine> out;
    const auto add = [&out](const QPointF &from, const QPointF &to, const QColor &colour) {
        for (const QLineF &dash : labelGuideDashes(from, to))
            out.append({dash, colour});
    };
    // The sides run clockwise, each starting where the one before ends, so every corner begins
    // with a dash.
    add({m, m}, {w - m, m}, edge);
    add({w - m, m}, {w - m, h - m}, edge);
    add({w - m, h - m}, {m, h - m}, edge);
    add({m, h - m}, {m, m}, edge);
    add({w / 2, m}, {w / 2, h - m}, centre);
    add({m, h / 2}, {w - m, h / 2}, centre);
    return out;
}

ProductLabelWidget::ProductLabelWidget(ProductLabelData content, ProductLabelConfig design, QWidget *parent)
    : QWidget(parent), m_content(std::move(content)), m_design(std::move(design))
{
    setObjectName(QStringLiteral("productLabel"));
    // The arguments were already moved into the members, so the members are passed on; setLabel
    // takes them by value and works on copies.
    setLabel(m_content, m_design);
}

void ProductLabelWidget::setLabel(ProductLabelData content, ProductLabelConfig design)
{
    m_content = std::move(content);
    m_design = std::move(design);
    const QSizeF size(labelWidthMm(m_design.size) * labelPixelsPerMm, labelHeightMm(m_design.size) * labelPixelsPerMm);
    // Widget sizes are whole pixels, so a fractional size is rounded up to keep the right and
    // bottom edges from being cut off.
    setFixedSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
    update();
}

void ProductLabelWidget::setPrinterDpi(int dpi)
{
    // A resolution under 100 is ignored and the last one stays in use; an unchanged one costs no
    // repaint.
    if (dpi < 100 || dpi == m_dpi)
        return;
    m_dpi = dpi;
    update();
}

void ProductLabelWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QSizeF labelSize(labelWidthMm(m_design.size) * labelPixelsPerMm,
                           labelHeightMm(m_design.size) * labelPixelsPerMm);
    const QRectF box(QPointF(0, 0), labelSize);
    painter.fillRect(box, Qt::white);
    if (m_design.showAlignmentGuides) {
        painter.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 0.5));
        painter.setBrush(Qt::NoBrush);
        // Insetting by half the 0.5 px pen keeps the whole outline inside the label.
        painter.drawRect(box.adjusted(0.25, 0.25, -0.25, -0.25));
    }
    const std::optional<LabelElementLayout> layout = productLabelElements(m_content, m_design, m_dpi);
    if (layout) {
        // Pixels per inch over dots per inch: at 203 dpi this is 96 / 203, about 0.47 px for each
        // dot.
        const double scale = labelPixelsPerMm * 25.4 / layout->dpi;
        for (const LabelTextElement &text : layout->texts)
            paintLabelText(painter, text, scale);
        if (layout->code)
            paintLabelCode(painter, *layout->code, scale);
    } else {
        painter.setPen(QColor(0xB0, 0x00, 0x20));
        painter.drawText(box.adjusted(4, 4, -4, -4), int(Qt::AlignCenter | Qt::TextWordWrap),
                         tr("The label does not fit this stock"));
    }
    if (m_design.showAlignmentGuides) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        const double marginMm = labelLayoutMarginMm(m_design.marginMm, m_design.size);
        for (const LabelGuideLine &line : labelGuideLines(labelSize, marginMm)) {
            painter.setPen(QPen(line.colour, 0.5));
            painter.drawLine(line.dash);
        }
    }
}

} // namespace zv
