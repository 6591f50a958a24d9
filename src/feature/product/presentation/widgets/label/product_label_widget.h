#pragma once

#include "feature/printing/data/services/printer/label_layout.h"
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


namespace zv {

// Where the printer puts each part of the label at `dpi`, in dots; none when nothing fits
// (the print fails the same way).
std::optional<LabelElementLayout> productLabelElements(const ProductLabelData &content,
                                                       const ProductLabelConfig &design, int dpi);

// The dashes of a guide from `from` to `to`: 4 px long every 7 px, a remainder under 7 px left empty.
QList<QLineF> labelGuideDashes(const QPointF &from, const QPointF &to);

struct LabelGuideLine {
    QLineF dash;
    QColor colour;
};
// The margin rectangle (top, right, bottom, left) then the two centre lines, dash by dash.
QList<LabelGuideLine> labelGuideLines(const QSizeF &label, double marginMm);

// A product label drawn at its real size (96 logical pixels per inch) from the layout the
// label printer prints, at the printer's resolution.
class ProductLabelWidget final : public QWidget {
    Q_OBJECT
public:
    ProductLabelWidget(ProductLabelData content, ProductLabelConfig design, QWidget *parent = nullptr);

    void setLabel(ProductLabelData content, ProductLabelConfig design);
    const ProductLabelData &content() const { return m_content; }
    const ProductLabelConfig &design() const { return m_design; }
    void setPrinterDpi(int dpi);
    int printerDpi() const { return m_dpi; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ProductLabelData m_content;
    ProductLabelConfig m_design;
    int m_dpi = 203;
};

} // namespace zv
