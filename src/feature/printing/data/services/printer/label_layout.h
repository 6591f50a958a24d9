#pragma once

#include "feature/printing/domain/entities/product_label_config.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QFont;
class QPainter;

namespace zv {

// Where each part of one product label goes, in printer dots from the label's top left.
// Every label driver prints from it and the on-screen label draws from it, so the two
// cannot drift apart.
struct LabelTextElement {
    enum class Kind { name, price, caption };
    Kind kind = Kind::name;
    // What is printed, already shortened to the box.
    QString text;
    QRect box;
    LabelTextAlign align = LabelTextAlign::center;
    bool bold = false;
    // Painted and sent as an image: the printers' fonts cannot draw it (Khmer, the riel sign).
    bool bitmap = false;

    bool operator==(const LabelTextElement &) const = default;
};

struct LabelCodeElement {
    BarcodeLabelType type = BarcodeLabelType::qrCode;
    QString data;
    // The bars of a linear code, or the QR symbol; quiet zones lie outside.
    QRect box;
    int moduleDots = 1;
    // The wide bar of Code 39.
    int wideDots = 1;
    int ratio = 1;
    std::optional<QString> warning;

    bool operator==(const LabelCodeElement &) const = default;
};

struct LabelElementLayout {
    int dpi = 203;
    QSize labelDots;
    int marginDots = 0;
    QRect content;
    // Top to bottom: name lines, price, then the barcode caption under the code.
    QList<LabelTextElement> texts;
    std::optional<LabelCodeElement> code;
    // The attempt that fitted ("margin_2.0", "qr_fallback_margin_0.5", ...).
    QString plan;
};

// The margin a stock can take: at most 0.5 mm on 19 mm stock and on 25 mm stock up to
// 32 mm wide, 1.0 mm on wider 25 mm stock, the design's own above 25 mm.
double labelLayoutMarginMm(double marginMm, LabelSize size);

// Height of one text line: 3.1 mm, so that a printer font of at least 2.5 mm fits it.
int labelTextLineDots(int dpi);
// The smallest printer font a label may use.
int labelMinFontDots(int dpi);

// True when a printer font cannot draw the text (anything above U+00FF).
bool labelTextNeedsBitmap(const QString &text);

// One attempt with the label as given; throws BarcodeRenderException when it does not fit.
LabelElementLayout layOutLabelOnce(const ProductLabelConfig &label, int dpi);
// The attempts of TscDriver::labelPlans in order, the first that fits; throws the last
// failure. The label's texts must be sanitized already.
LabelElementLayout layOutLabel(const ProductLabelConfig &label, int dpi);

// The font a text element is drawn in at `pixelHeight` pixels for its box.
QFont labelElementFont(const LabelTextElement &text, double pixelHeight);
// Draws the text into its box scaled by `scale` (pixels per dot), black.
void paintLabelText(QPainter &painter, const LabelTextElement &text, double scale);

// A text element painted at twice the resolution and reduced to one bit a dot: rows of
// widthBytes bytes, leftmost dot in the highest bit, set bits black.
struct LabelBitmap {
    QByteArray bits;
    int widthBytes = 0;
    int rows = 0;
};
LabelBitmap labelTextBitmap(const LabelTextElement &text);

} // namespace zv
