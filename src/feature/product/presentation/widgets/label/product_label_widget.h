#pragma once

#include "feature/printing/domain/entities/product_label_config.h"
#include "feature/printing/domain/entities/product_label_data.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QFont;
class QFontMetricsF;

namespace zv {

// The margin a stock can take: at most 0.5 mm on 19 mm stock and on 25 mm stock up to 32 mm
// wide, 1.0 mm on wider 25 mm stock, the design's own above 25 mm.
double effectiveLabelMarginMm(double marginMm, LabelSize size);

enum class ProductLabelRowKind { namePrice, name, price };

struct ProductLabelRow {
    QRectF rect;
    ProductLabelRowKind kind = ProductLabelRowKind::name;
};

// Where each part of a label goes, in logical pixels from the label's top left.
struct ProductLabelLayout {
    enum class Kind { empty, qr, stacked, linear };
    Kind kind = Kind::empty;
    QSizeF labelSize;
    double marginMm = 0.0;
    QRectF inner;
    // The name, name-and-price or price band above the barcode.
    std::optional<ProductLabelRow> topRow;
    std::optional<QRectF> gap;
    // The box the barcode gets (full inner width); the block inside it is `barcodeRect`.
    std::optional<QRectF> barcodeBox;
    std::optional<QRectF> barcodeRect;
    // The price row under a linear barcode.
    std::optional<ProductLabelRow> bottomRow;
    // The text the design's symbology can carry; none shows the "No barcode data" box.
    std::optional<QString> barcodeText;
};

ProductLabelLayout computeProductLabelLayout(const ProductLabelData &content, const ProductLabelConfig &design);

// The price as a label shows it: "$3", "$12.50".
QString productLabelPriceText(const ProductLabelData &content);

// The bundled Khmer family for a name holding Khmer letters (U+1780 to U+17FF), else empty.
QString productLabelNameFamily(const QString &name);

// The name-and-price row: the whole line when it fits on one line, else the name cut with an
// ellipsis in the width the bracketed price leaves.
struct NamePriceRowText {
    QString name;
    // " ($12.50)" with its blank, or empty when the price is hidden.
    QString price;
    bool fitsWhole = true;
};
NamePriceRowText namePriceRowText(const QString &name, const QString &price, const QFontMetricsF &nameMetrics,
                                  const QFontMetricsF &priceMetrics, double width);

// The name broken into at most `maxLines` lines (limited to 1 to 3) of `width`, the last cut
// with an ellipsis.
QStringList productLabelNameLines(const QString &name, const QFont &font, double width, int maxLines);

// The dashes of a guide from `from` to `to`: 4 px long every 7 px, a remainder under 7 px left empty.
QList<QLineF> labelGuideDashes(const QPointF &from, const QPointF &to);

struct LabelGuideLine {
    QLineF dash;
    QColor colour;
};
// The margin rectangle (top, right, bottom, left) then the two centre lines, dash by dash.
QList<LabelGuideLine> labelGuideLines(const QSizeF &label, double marginMm);

// A product label drawn at its real size (96 logical pixels per inch).
class ProductLabelWidget final : public QWidget {
    Q_OBJECT
public:
    ProductLabelWidget(ProductLabelData content, ProductLabelConfig design, QWidget *parent = nullptr);

    void setLabel(ProductLabelData content, ProductLabelConfig design);
    const ProductLabelData &content() const { return m_content; }
    const ProductLabelConfig &design() const { return m_design; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ProductLabelData m_content;
    ProductLabelConfig m_design;
};

} // namespace zv
