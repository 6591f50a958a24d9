#pragma once

#include "feature/printing/domain/entities/product_label_data.h"
#include "shared/widgets/qr_code_painter.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QFont;
class QPaintDevice;
class QPainter;

namespace zv {

// Millimetres to logical pixels at 96 per inch.
constexpr double labelPixelsPerMm = 96.0 / 25.4;

// A font `pixels` logical pixels high on `device` (fractional sizes kept, unlike QFont's
// pixel size); the default family when `family` is empty.
QFont labelPixelFont(double pixels, int weight, const QString &family, const QPaintDevice *device);

// The print-quality minimums of a symbology group.
struct BarcodePrintSpec {
    int dpi = 0;
    double minModuleWidthMm = 0.0;
    double nominalModuleWidthMm = 0.0;
    double minBarHeightMm = 0.0;
    double quietZoneModules = 0.0;

    bool operator==(const BarcodePrintSpec &) const = default;
};

// One bar of an encoded linear symbol, in the canvas's pixels.
struct LinearBarcodeBar {
    QRectF rect;
    bool black = true;
};

// The platform's linear encoder: the bars of `text` laid across `width` x `height` with no
// quiet zone and no human-readable text; none when the symbology rejects the text.
using LinearBarcodeEncoder = std::function<std::optional<QList<LinearBarcodeBar>>(
    const QString &text, BarcodeLabelType type, double width, double height)>;

// The encoder over zint.
LinearBarcodeEncoder zintLinearBarcodeEncoder();

// A linear symbol fitted into a width; all zero when its quiet zones do not fit.
struct LinearBarcodeLayout {
    double offsetX = 0.0;
    double barcodeWidth = 0.0;
    double moduleWidth = 0.0;

    bool operator==(const LinearBarcodeLayout &) const = default;
};

struct LinearBarcodeMetrics {
    double left = 0.0;
    double right = 0.0;
    double narrowestBar = 0.0;
};

// Over the black bars wider than 0; none when there is no such bar.
std::optional<LinearBarcodeMetrics> measureLinearBarcodeMetrics(const QList<LinearBarcodeBar> &bars);

// Narrows the encoding width in three passes until the quiet zones (in modules of the
// narrowest bar) fit on both sides, then centres the bars in `width`.
LinearBarcodeLayout computeLinearBarcodeLayout(const LinearBarcodeEncoder &encoder, const QString &text,
                                               BarcodeLabelType type, double height, double width);

// What the barcode view shows in a canvas of a given size.
struct BarcodeRendering {
    enum class Kind { placeholder, qr, linear };
    Kind kind = Kind::placeholder;
    QString message;
    QRectF qrRect;
    QrMatrix qr;
    // In canvas coordinates, shift applied.
    QList<QRectF> bars;
    LinearBarcodeLayout layout;
};

// Builds the view's content (writing the fitting's diagnostics to the "BarcodeWidget" log).
BarcodeRendering renderBarcode(const std::optional<QString> &text, BarcodeLabelType type, const QSizeF &size,
                               const LinearBarcodeEncoder &encoder = zintLinearBarcodeEncoder());

// Paints a rendering into `target`, black on white, bars without anti-aliasing.
void paintBarcodeRendering(QPainter &painter, const QRectF &target, const BarcodeRendering &rendering);

// A product label's barcode at a given size in logical pixels. The screen draws no
// human-readable line under linear symbols; the printers get the flag with the design.
class BarcodeWidget final : public QWidget {
    Q_OBJECT
public:
    BarcodeWidget(std::optional<QString> text, BarcodeLabelType type, const QSizeF &size, bool showText = false,
                  QWidget *parent = nullptr);

    void setBarcode(std::optional<QString> text, BarcodeLabelType type, bool showText = false);

    static BarcodePrintSpec qualitySpec(BarcodeLabelType type);
    static double minimumModuleWidthMm(BarcodeLabelType type) { return qualitySpec(type).minModuleWidthMm; }
    static double minimumModuleWidthDp(BarcodeLabelType type) { return minimumModuleWidthMm(type) * labelPixelsPerMm; }
    static double minimumBarHeightMm(BarcodeLabelType type) { return qualitySpec(type).minBarHeightMm; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QString> m_text;
    BarcodeLabelType m_type;
    bool m_showText;
    QSizeF m_size;
};

} // namespace zv
