#pragma once

#include "feature/printing/presentation/widgets/receipt_template_editing.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <utility>

namespace zv {

// The sizing and colour rules of the receipt sketch, each callable on its own.
namespace receipt_preview {

// The rate and riel step the sample total ($3.85) is shown in riel with: the store's own once
// the opener knows them.
struct RielSample {
    double usdToKhrRate = 4100.0;
    qint64 step = 100;
};

constexpr double paperWidth = 200;
constexpr double paperPadding = 8;
constexpr double innerWidth = paperWidth - 2 * paperPadding;
constexpr double logoBoxWidth = 180;
constexpr double defaultFontSize = 9;

// 1.6 px per mm, kept between 18 and 90.
double logoBoxHeight(double logoHeightMm);
// 40 px at the default 25 mm.
double qrSide(double qrSizeMm);
// 1.2 px per mm (80 x 30 mm when unset), width kept in 20..180 and height in 10..80.
QSizeF customImageSize(std::optional<double> widthMm, std::optional<double> heightMm);
// The size a kind's text starts from before the element's own font size: a double-height
// store name 13, a double-height total 12, everything else 9.
double baseFontSize(const ReceiptTemplateElement &element);
double fontSize(const ReceiptTemplateElement &element, double base);
// "#RRGGBB" or "RRGGBB" (any "#" is dropped), either case; anything else is no colour.
std::optional<QColor> parseColor(const std::optional<QString> &text);
double lineHeight(const ReceiptTemplateElement &element, double size);
// The space above and again below one text line.
double lineGap(const ReceiptTemplateElement &element);
bool usesSerif(const ReceiptTemplateElement &element);
// The [start, end] runs of a dashed (5 px every 8) or dotted (0.5 px every 3) line.
QList<std::pair<double, double>> dashSegments(double width, bool dotted);
// The elements drawn, in order: the visible ones other than the logo, and with the logo
// switch on the list's first logo in front whether it is visible or not.
QList<const ReceiptTemplateElement *> selectElements(const ReceiptElementList &elements, bool showLogo);
// The sample lines of a text kind; empty for a kind drawn as a shape.
QStringList sampleLines(const ReceiptTemplateElement &element, const RielSample &riel = {});
QString qrCaption(const ReceiptTemplateElement &element);

} // namespace receipt_preview

// One drawn part of the sketch, in paper coordinates (inside the padding).
struct ReceiptPreviewItem {
    enum class Shape { text, solidLine, boldLine, dashedLine, dottedLine, gap, logo, barcode, qrCode, customImage };

    Shape shape = Shape::text;
    ReceiptElementType type = ReceiptElementType::customText;
    QRectF rect;
    QString text;
    QFont font;
    double fontSize = 0;
    QColor color;
    Qt::Alignment alignment = Qt::AlignLeft;
    // An existing image file drawn inside a logo or custom image box; empty for the placeholder.
    QString imagePath;
};

struct ReceiptPreviewLayout {
    QList<ReceiptPreviewItem> items;
    double contentHeight = 0;
};

ReceiptPreviewLayout layoutReceiptPreview(const ReceiptElementList &elements, bool showLogo, double logoHeightMm,
                                          const receipt_preview::RielSample &riel = {});

} // namespace zv
