#include "feature/product/presentation/widgets/label/product_label_widget.h"

#include "feature/printing/data/services/printer/drivers/khmer_raster_font.h"
#include "feature/product/presentation/widgets/label/barcode_widget.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zv {

namespace {

constexpr double kLabelBandGapMm = 1.5;

// std::clamp with the upper bound winning when the bounds cross: a barcode whose minimum
// height is above the height left takes the height left.
double labelClampUpperWins(double value, double lo, double hi)
{
    if (lo > hi)
        return hi;
    return std::clamp(value, lo, hi);
}

int labelFontWeight(LabelFontWeight weight)
{
    switch (weight) {
    case LabelFontWeight::normal:
        return 400;
    case LabelFontWeight::bold:
        return 700;
    case LabelFontWeight::extraBold:
        return 900;
    }
    return 400;
}

Qt::Alignment labelHorizontalAlignment(LabelTextAlign align)
{
    switch (align) {
    case LabelTextAlign::left:
        return Qt::AlignLeft;
    case LabelTextAlign::center:
        return Qt::AlignHCenter;
    case LabelTextAlign::right:
        return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

struct LabelColumnChild {
    enum class Kind { row, gap, spacer, barcode };
    Kind kind;
    double height;
    ProductLabelRowKind row = ProductLabelRowKind::name;
    double barcodeSide = 0.0; // the QR block's side; 0 for a full-width block
};

// The name band's font and line count.
struct LabelNameStyle {
    int lines;
    double pixels;
};
LabelNameStyle labelNameStyle(const ProductLabelConfig &design, double band)
{
    const int lines = std::clamp(design.nameMaxLines, 1, 3);
    return {lines, std::clamp(band / lines * 0.55, 5.0, 10.0)};
}

double labelNamePriceFontPixels(double rowHeight)
{
    return std::clamp(0.52 * rowHeight, 5.0, rowHeight >= 28 ? 18.0 : 9.0);
}

void paintLabelNamePriceRow(QPainter &painter, const QRectF &rect, const ProductLabelData &content,
                            const ProductLabelConfig &design)
{
    const double pixels = labelNamePriceFontPixels(rect.height());
    const QFont nameFont = labelPixelFont(pixels, labelFontWeight(design.nameFontWeight),
                                          productLabelNameFamily(content.name), painter.device());
    const QFont priceFont = labelPixelFont(pixels, labelFontWeight(design.priceFontWeight), {}, painter.device());
    const QFontMetricsF nameMetrics(nameFont, painter.device());
    const QFontMetricsF priceMetrics(priceFont, painter.device());
    const QString price = design.showPrice ? QString(u'(' + productLabelPriceText(content) + u')') : QString();
    const NamePriceRowText line = namePriceRowText(content.name, price, nameMetrics, priceMetrics, rect.width());
    const double nameWidth = nameMetrics.horizontalAdvance(line.name);
    const double priceWidth = priceMetrics.horizontalAdvance(line.price);
    double x = rect.left() + (rect.width() - nameWidth - priceWidth) / 2;
    painter.setPen(Qt::black);
    painter.setFont(nameFont);
    painter.drawText(QRectF(x, rect.top(), nameWidth + 1, rect.height()), int(Qt::AlignLeft | Qt::AlignVCenter),
                     line.name);
    x += nameWidth;
    if (!line.price.isEmpty()) {
        painter.setFont(priceFont);
        painter.drawText(QRectF(x, rect.top(), priceWidth + 1, rect.height()), int(Qt::AlignLeft | Qt::AlignVCenter),
                         line.price);
    }
}

void paintLabelNameBand(QPainter &painter, const QRectF &rect, const ProductLabelData &content,
                        const ProductLabelConfig &design)
{
    const LabelNameStyle style = labelNameStyle(design, rect.height());
    const QFont font = labelPixelFont(style.pixels, labelFontWeight(design.nameFontWeight),
                                      productLabelNameFamily(content.name), painter.device());
    const QStringList lines = productLabelNameLines(content.name, font, rect.width(), style.lines);
    const double lineHeight = style.pixels * 1.2;
    double y = rect.top() + (rect.height() - lineHeight * lines.size()) / 2;
    painter.setPen(Qt::black);
    painter.setFont(font);
    const Qt::Alignment align = labelHorizontalAlignment(design.nameTextAlign);
    for (const QString &line : lines) {
        painter.drawText(QRectF(rect.left(), y, rect.width(), lineHeight), int(align | Qt::AlignVCenter), line);
        y += lineHeight;
    }
}

void paintLabelPriceBand(QPainter &painter, const QRectF &rect, const ProductLabelData &content,
                         const ProductLabelConfig &design)
{
    const double pixels = std::clamp(0.7 * rect.height(), 6.0, 14.0);
    const QFont font = labelPixelFont(pixels, labelFontWeight(design.priceFontWeight), {}, painter.device());
    const QFontMetricsF metrics(font, painter.device());
    painter.setPen(Qt::black);
    painter.setFont(font);
    painter.drawText(rect, int(labelHorizontalAlignment(design.priceTextAlign) | Qt::AlignVCenter),
                     metrics.elidedText(productLabelPriceText(content), Qt::ElideRight, rect.width()));
}

void paintLabelRow(QPainter &painter, const ProductLabelRow &row, const ProductLabelData &content,
                   const ProductLabelConfig &design)
{
    switch (row.kind) {
    case ProductLabelRowKind::namePrice:
        paintLabelNamePriceRow(painter, row.rect, content, design);
        break;
    case ProductLabelRowKind::name:
        paintLabelNameBand(painter, row.rect, content, design);
        break;
    case ProductLabelRowKind::price:
        paintLabelPriceBand(painter, row.rect, content, design);
        break;
    }
}

} // namespace

double effectiveLabelMarginMm(double marginMm, LabelSize size)
{
    const double width = labelWidthMm(size);
    const double height = labelHeightMm(size);
    if (height <= 19 || (height <= 25 && width <= 32))
        return std::min(marginMm, 0.5);
    if (height <= 25)
        return std::min(marginMm, 1.0);
    return marginMm;
}

QString productLabelPriceText(const ProductLabelData &content)
{
    const double price = content.price;
    if (std::isfinite(price) && price == std::floor(price))
        return content.currencySymbol + QString::number(price, 'f', 0);
    return content.currencySymbol + QString::number(price, 'f', 2);
}

QString productLabelNameFamily(const QString &name)
{
    for (const QChar c : name) {
        if (c.unicode() >= 0x1780 && c.unicode() <= 0x17FF)
            return khmerRasterFontFamily();
    }
    return {};
}

NamePriceRowText namePriceRowText(const QString &name, const QString &price, const QFontMetricsF &nameMetrics,
                                  const QFontMetricsF &priceMetrics, double width)
{
    NamePriceRowText out{name, price.isEmpty() ? QString() : QString(u' ' + price), true};
    const double priceWidth = priceMetrics.horizontalAdvance(out.price);
    if (nameMetrics.horizontalAdvance(name) + priceWidth <= width)
        return out;
    out.fitsWhole = false;
    out.name = nameMetrics.elidedText(name, Qt::ElideRight, std::max(0.0, width - priceWidth));
    return out;
}

QStringList productLabelNameLines(const QString &name, const QFont &font, double width, int maxLines)
{
    const int lines = std::clamp(maxLines, 1, 3);
    QStringList out;
    if (name.isEmpty() || width <= 0)
        return out;
    const QFontMetricsF metrics(font);
    QTextLayout layout(name, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (out.size() < lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (out.size() == lines - 1) {
            // The last line allowed takes the rest of the name, cut to the width.
            out.append(metrics.elidedText(name.mid(line.textStart()).trimmed(), Qt::ElideRight, width));
            break;
        }
        out.append(name.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

QList<QLineF> labelGuideDashes(const QPointF &from, const QPointF &to)
{
    QList<QLineF> out;
    const QLineF whole(from, to);
    const double length = whole.length();
    if (!(length > 0))
        return out;
    const QPointF unit = (to - from) / length;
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
    add({m, m}, {w - m, m}, edge);
    add({w - m, m}, {w - m, h - m}, edge);
    add({w - m, h - m}, {m, h - m}, edge);
    add({m, h - m}, {m, m}, edge);
    add({w / 2, m}, {w / 2, h - m}, centre);
    add({m, h / 2}, {w - m, h / 2}, centre);
    return out;
}

ProductLabelLayout computeProductLabelLayout(const ProductLabelData &content, const ProductLabelConfig &design)
{
    ProductLabelLayout out;
    const double widthMm = labelWidthMm(design.size);
    const double heightMm = labelHeightMm(design.size);
    out.labelSize = QSizeF(widthMm * labelPixelsPerMm, heightMm * labelPixelsPerMm);
    out.marginMm = effectiveLabelMarginMm(design.marginMm, design.size);
    const double inset = out.marginMm * labelPixelsPerMm;
    out.inner = QRectF(inset, inset, out.labelSize.width() - 2 * inset, out.labelSize.height() - 2 * inset);
    out.barcodeText = content.effectiveBarcodeData(design.barcodeType);
    const double w = out.inner.width();
    const double h = out.inner.height();
    if (w <= 0 || h <= 0)
        return out;

    const double gapPx = kLabelBandGapMm * labelPixelsPerMm;
    const bool name = design.showProductName;
    const bool price = design.showPrice;
    const bool barcode = design.showBarcode;
    QList<LabelColumnChild> column;
    using Child = LabelColumnChild;
    if (design.barcodeType == BarcodeLabelType::qrCode) {
        out.kind = ProductLabelLayout::Kind::qr;
        double band = 0.0;
        if (name && price) {
            band = 2 * std::clamp(0.15 * h, 5.0, 10.0);
            column.append({Child::Kind::row, band, ProductLabelRowKind::namePrice});
        } else if (name || price) {
            band = 0.2 * h;
            column.append({Child::Kind::row, band, name ? ProductLabelRowKind::name : ProductLabelRowKind::price});
        }
        const double gap = band > 0 && barcode ? gapPx : 0.0;
        const double side = std::min(w, std::max(0.0, h - band - gap));
        if (barcode && side > 0) {
            if (gap > 0)
                column.append({Child::Kind::gap, gap});
            column.append({Child::Kind::barcode, side, ProductLabelRowKind::name, side});
        }
    } else {
        const double minimumPx = BarcodeWidget::minimumBarHeightMm(design.barcodeType) * labelPixelsPerMm;
        if (name && price && heightMm > 25) {
            out.kind = ProductLabelLayout::Kind::stacked;
            const double row = 1.8 * std::clamp(0.12 * h, 5.0, 9.0);
            const double gap = barcode ? gapPx : 0.0;
            const double left = std::max(0.0, h - row - gap);
            const double bars = labelClampUpperWins(std::max(minimumPx, left), minimumPx, left);
            column.append({Child::Kind::row, row, ProductLabelRowKind::namePrice});
            if (barcode) {
                column.append({Child::Kind::gap, gap});
                column.append({Child::Kind::barcode, bars});
            }
        } else {
            out.kind = ProductLabelLayout::Kind::linear;
            double share = 0.65;
            double nameBand = 0.0;
            if (heightMm <= 19) {
                share = 0.85;
            } else if (heightMm <= 25) {
                share = widthMm <= 32 ? 0.8 : 0.75;
            } else if (name && !price) {
                share = 0.55;
                nameBand = 0.18 * h;
            }
            const double bars = labelClampUpperWins(std::max(minimumPx, share * h), minimumPx, h - nameBand);
            const double rest = h - nameBand - bars;
            const bool priceRow = price && rest >= 8;
            const bool centred = nameBand <= 0 && !priceRow && barcode;
            if (nameBand > 0)
                column.append({Child::Kind::row, nameBand, ProductLabelRowKind::name});
            if (centred && rest / 2 > 0)
                column.append({Child::Kind::spacer, rest / 2});
            if (barcode)
                column.append({Child::Kind::barcode, bars});
            if (centred && rest / 2 > 0)
                column.append({Child::Kind::spacer, rest / 2});
            if (priceRow && rest > 0)
                column.append({Child::Kind::row, rest, ProductLabelRowKind::price});
        }
    }

    double total = 0.0;
    for (const Child &child : std::as_const(column))
        total += child.height;
    double factor = 0.5;
    if (design.globalVerticalAlign == LabelVerticalAlign::top)
        factor = 0.0;
    else if (design.globalVerticalAlign == LabelVerticalAlign::bottom)
        factor = 1.0;
    // The column stretches to the inner width, so the horizontal alignment leaves it in place.
    double x = out.inner.left();
    double y = out.inner.top() + (h - total) * factor;
    if (design.useManualAlignment) {
        x += design.manualHorizontalOffsetMm * labelPixelsPerMm;
        y += design.manualVerticalOffsetMm * labelPixelsPerMm;
    }
    bool barcodeSeen = false;
    for (const Child &child : std::as_const(column)) {
        const QRectF rect(x, y, w, child.height);
        switch (child.kind) {
        case Child::Kind::row:
            if (barcodeSeen)
                out.bottomRow = ProductLabelRow{rect, child.row};
            else
                out.topRow = ProductLabelRow{rect, child.row};
            break;
        case Child::Kind::gap:
            out.gap = rect;
            break;
        case Child::Kind::spacer:
            break;
        case Child::Kind::barcode:
            barcodeSeen = true;
            out.barcodeBox = rect;
            out.barcodeRect = child.barcodeSide > 0
                                  ? QRectF(x + (w - child.barcodeSide) / 2, y, child.barcodeSide, child.barcodeSide)
                                  : rect;
            break;
        }
        y += child.height;
    }
    return out;
}

ProductLabelWidget::ProductLabelWidget(ProductLabelData content, ProductLabelConfig design, QWidget *parent)
    : QWidget(parent), m_content(std::move(content)), m_design(std::move(design))
{
    setObjectName(QStringLiteral("productLabel"));
    setLabel(m_content, m_design);
}

void ProductLabelWidget::setLabel(ProductLabelData content, ProductLabelConfig design)
{
    m_content = std::move(content);
    m_design = std::move(design);
    const QSizeF size(labelWidthMm(m_design.size) * labelPixelsPerMm, labelHeightMm(m_design.size) * labelPixelsPerMm);
    setFixedSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
    update();
}

void ProductLabelWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ProductLabelLayout layout = computeProductLabelLayout(m_content, m_design);
    const QRectF box(QPointF(0, 0), layout.labelSize);
    painter.fillRect(box, Qt::white);
    if (m_design.showAlignmentGuides) {
        painter.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.adjusted(0.25, 0.25, -0.25, -0.25));
    }
    if (layout.topRow)
        paintLabelRow(painter, *layout.topRow, m_content, m_design);
    if (layout.barcodeRect)
        paintBarcodeRendering(painter, *layout.barcodeRect,
                              renderBarcode(layout.barcodeText, m_design.barcodeType, layout.barcodeRect->size()));
    if (layout.bottomRow)
        paintLabelRow(painter, *layout.bottomRow, m_content, m_design);
    if (m_design.showAlignmentGuides) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (const LabelGuideLine &line : labelGuideLines(layout.labelSize, layout.marginMm)) {
            painter.setPen(QPen(line.colour, 0.5));
            painter.drawLine(line.dash);
        }
    }
}

} // namespace zv
