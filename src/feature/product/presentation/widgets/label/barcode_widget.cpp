/*
 * Turns a text and a barcode type into a list of drawing instructions, and paints those.
 * renderBarcode decides between a message, a QR matrix and linear bars; for linear types it asks
 * the encoder for bars at trial widths until the blank margins fit. paintBarcodeRendering then
 * draws the result without further decisions. The widget keeps just its inputs and goes through
 * both steps at every paint. The encoder is passed in as a function, so the fitting does not
 * depend on zint.
 */
#include "feature/product/presentation/widgets/label/barcode_widget.h"

#include "feature/printing/domain/entities/enum_names.h"
#include "shared/widgets/linear_barcode.h"

#include <QFont>
#include <QLoggingCategory>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcBarcodeWidget, "BarcodeWidget")

LinearSymbology barcodeWidgetSymbology(BarcodeLabelType type)
{
    // A QR type would end as Code 128 here, but barcodeWidgetAccepts turns it away before the
    // encoder asks for a symbology.
    switch (type) {
    case BarcodeLabelType::code39:
        return LinearSymbology::code39;
    case BarcodeLabelType::ean13:
        return LinearSymbology::ean13;
    case BarcodeLabelType::upcA:
        return LinearSymbology::upcA;
    case BarcodeLabelType::code128:
    case BarcodeLabelType::qrCode:
        break;
    }
    return LinearSymbology::code128;
}

QString barcodeWidgetCapitalName(BarcodeLabelType type)
{
    switch (type) {
    case BarcodeLabelType::code128:
        return QStringLiteral("CODE128");
    case BarcodeLabelType::code39:
        return QStringLiteral("CODE39");
    case BarcodeLabelType::ean13:
        return QStringLiteral("EAN13");
    case BarcodeLabelType::upcA:
        return QStringLiteral("UPCA");
    case BarcodeLabelType::qrCode:
        return QStringLiteral("QRCODE");
    }
    return {};
}

double barcodeWidgetQuietZone(BarcodeLabelType type)
{
    // Counted in modules, the width of the narrowest bar, and not in pixels. The values match
    // quietZoneModules in qualitySpec for the linear types, so change both together.
    return type == BarcodeLabelType::ean13 || type == BarcodeLabelType::upcA ? 7.0 : 10.0;
}

// What the symbology itself accepts, where zint is kinder: zint pads short EAN and UPC
// numbers and makes EAN-8 from eight digits, and upper-cases Code 39.
bool barcodeWidgetAccepts(const QString &text, BarcodeLabelType type)
{
    switch (type) {
    case BarcodeLabelType::ean13:
    case BarcodeLabelType::upcA: {
        // Digits without the check digit; one more is accepted for a text that carries it. EAN-13
        // therefore takes 12 or 13 digits and UPC-A 11 or 12.
        const qsizetype payload = type == BarcodeLabelType::ean13 ? 12 : 11;
        if (text.size() != payload && text.size() != payload + 1)
            return false;
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    }
    case BarcodeLabelType::code39: {
        static const QString extra = QStringLiteral(" -.$/+%");
        // Lower-case letters are refused, so "ab-1" fails where "AB-1" passes. An empty text would
        // pass, but renderBarcode stops it earlier.
        return std::all_of(text.begin(), text.end(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || extra.contains(c);
        });
    }
    case BarcodeLabelType::code128:
        return true;
    case BarcodeLabelType::qrCode:
        return false;
    }
    return false;
}

BarcodeRendering barcodeWidgetPlaceholder(QString message)
{
    BarcodeRendering r;
    r.kind = BarcodeRendering::Kind::placeholder;
    r.message = std::move(message);
    return r;
}

void barcodeWidgetAddBlackBars(BarcodeRendering &r, const QList<LinearBarcodeBar> &bars, double shift)
{
    for (const LinearBarcodeBar &bar : bars) {
        // Bars without width are dropped here as in the measuring, so what is drawn is what was
        // measured.
        if (bar.black && bar.rect.width() > 0)
            r.bars.append(bar.rect.translated(shift, 0));
    }
}

} // namespace

QFont labelPixelFont(double pixels, int weight, const QString &family, const QPaintDevice *device)
{
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    // Points depend on the device's resolution: 9 pixels at 96 dpi become 9 * 72 / 96 = 6.75
    // points. Without a usable device 96 is assumed, and the lower bound of 0.1 keeps the size
    // above zero, which QFont requires.
    const int dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    font.setPointSizeF(std::max(0.1, pixels * 72.0 / dpi));
    font.setWeight(QFont::Weight(weight));
    return font;
}

LinearBarcodeEncoder zintLinearBarcodeEncoder()
{
    return [](const QString &text, BarcodeLabelType type, double width,
              double height) -> std::optional<QList<LinearBarcodeBar>> {
        // Checked before encoding, because the encoder would otherwise repair some texts and draw
        // a code for something other than what was given.
        if (!barcodeWidgetAccepts(text, type))
            return std::nullopt;
        const LinearBarcode symbol = encodeLinearBarcode(barcodeWidgetSymbology(type), text);
        if (symbol.isEmpty())
            return std::nullopt;
        QList<LinearBarcodeBar> out;
        for (const QRectF &rect : linearBarcodeBars(symbol, QRectF(0, 0, width, height)))
            out.append({rect, true});
        return out;
    };
}

std::optional<LinearBarcodeMetrics> measureLinearBarcodeMetrics(const QList<LinearBarcodeBar> &bars)
{
    std::optional<LinearBarcodeMetrics> out;
    for (const LinearBarcodeBar &bar : bars) {
        // Written as a negated comparison so that a width that is not a number is skipped as well.
        if (!bar.black || !(bar.rect.width() > 0))
            continue;
        const double left = bar.rect.left();
        const double right = bar.rect.left() + bar.rect.width();
        if (!out) {
            out = LinearBarcodeMetrics{left, right, bar.rect.width()};
            continue;
        }
        out->left = std::min(out->left, left);
        out->right = std::max(out->right, right);
        out->narrowestBar = std::min(out->narrowestBar, bar.rect.width());
    }
    return out;
}

LinearBarcodeLayout computeLinearBarcodeLayout(const LinearBarcodeEncoder &encoder, const QString &text,
                                               BarcodeLabelType type, double height, double width)
{
    // Shrinking the symbol also shrinks its modules and so the margins it needs, which is why the
    // width is approached in passes. Take EAN-13 with 95 modules, an encoder that fills its width,
    // and a width of 218. The first pass finds modules of 2.29 and margins of 16.1, the next 1.96
    // and 13.7, the third 2.01 and 14.0. That closes in on 218 / (95 + 7 + 7) = 2.
    const double quiet = barcodeWidgetQuietZone(type);
    double leftExtra = 0.0;
    double rightExtra = 0.0;
    double moduleWidth = 0.0;
    for (int pass = 0; pass < 3; ++pass) {
        const double usable = width - leftExtra - rightExtra;
        if (usable <= 0)
            return {};
        const auto bars = encoder(text, type, usable, height);
        const auto metrics = bars ? measureLinearBarcodeMetrics(*bars) : std::nullopt;
        if (!metrics)
            return {};
        // Worked out afresh in each pass, not added to the last value. Blank space the encoder
        // already left beside the bars counts towards the margin.
        leftExtra = std::max(0.0, quiet * metrics->narrowestBar - metrics->left);
        rightExtra = std::max(0.0, quiet * metrics->narrowestBar - (usable - metrics->right));
        moduleWidth = metrics->narrowestBar;
    }
    const double usable = width - leftExtra - rightExtra;
    if (usable <= 0)
        return {};
    const auto bars = encoder(text, type, usable, height);
    const auto metrics = bars ? measureLinearBarcodeMetrics(*bars) : std::nullopt;
    if (!metrics)
        return {};
    // The offset is applied to bars in the encoder's own coordinates, so their left edge is taken
    // off again after centring. The module width is the third pass's, not measured again at the
    // final width.
    return {(width - (metrics->right - metrics->left)) / 2 - metrics->left, usable, moduleWidth};
}

BarcodeRendering renderBarcode(const std::optional<QString> &text, BarcodeLabelType type, const QSizeF &size,
                               const LinearBarcodeEncoder &encoder)
{
    if (!text || text->isEmpty())
        return barcodeWidgetPlaceholder(QStringLiteral("No barcode data"));
    const double width = size.width();
    const double height = size.height();
    if (type == BarcodeLabelType::qrCode) {
        BarcodeRendering r;
        r.qr = encodeQrCode(*text, QrErrorCorrection::high);
        if (r.qr.isEmpty())
            return barcodeWidgetPlaceholder(QStringLiteral("QR error"));
        r.kind = BarcodeRendering::Kind::qr;
        // The largest centred square: in 200 x 100 the side is 100 and the code starts at x = 50.
        const double side = std::min(width, height);
        r.qrRect = QRectF((width - side) / 2, (height - side) / 2, side, side);
        return r;
    }
    // A trial run that just tells whether the text can be encoded. The size is raised to at least
    // 1 x 1 so that an empty canvas is not reported as invalid data.
    if (!encoder(*text, type, std::max(1.0, width), std::max(1.0, height)))
        return barcodeWidgetPlaceholder(QStringLiteral("Invalid ") + barcodeWidgetCapitalName(type)
                                        + QStringLiteral(" data:\n\"") + *text + u'"');
    BarcodeRendering r;
    r.kind = BarcodeRendering::Kind::linear;
    const QString typeName = enumName(type);
    r.layout = computeLinearBarcodeLayout(encoder, *text, type, height, width);
    if (r.layout.barcodeWidth > 0 && r.layout.moduleWidth > 0) {
        // For EAN-13 this is 0.264 mm * 96 / 25.4, about 0.998 pixels. Falling below it is logged
        // and the bars are still drawn.
        const double minimum = BarcodeWidget::minimumModuleWidthDp(type);
        if (r.layout.moduleWidth < minimum)
            qCDebug(lcBarcodeWidget).noquote().nospace()
                << "Linear barcode X-dimension below minimum (rendering anyway) type=" << typeName
                << " minXDp=" << minimum << " narrowestX=" << r.layout.moduleWidth << " width=" << width
                << " height=" << height;
        // Must use the same width that the layout measured last, or offsetX would not centre these
        // bars.
        if (const auto bars = encoder(*text, type, r.layout.barcodeWidth, height))
            barcodeWidgetAddBlackBars(r, *bars, r.layout.offsetX);
        return r;
    }
    qCDebug(lcBarcodeWidget).noquote().nospace()
        << "Linear barcode: quiet zone cannot fit, rendering without padding type=" << typeName << " width=" << width
        << " height=" << height;
    // Reached when the layout came back as zeros. The bars then take the full width without a
    // shift; a canvas without area gives a linear rendering with no bars.
    if (width > 0 && height > 0) {
        if (const auto bars = encoder(*text, type, width, height))
            barcodeWidgetAddBlackBars(r, *bars, 0.0);
    }
    return r;
}

void paintBarcodeRendering(QPainter &painter, const QRectF &target, const BarcodeRendering &rendering)
{
    painter.save();
    painter.fillRect(target, Qt::white);
    switch (rendering.kind) {
    case BarcodeRendering::Kind::placeholder: {
        painter.setPen(QPen(QColor(0, 0, 0, 76), 1.0));
        painter.setBrush(Qt::NoBrush);
        // The half pixel puts the one-pixel outline on pixel centres, inside the target.
        painter.drawRect(target.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.setPen(QColor(0, 0, 0, 128));
        painter.setFont(labelPixelFont(9, QFont::Normal, {}, painter.device()));
        painter.drawText(target, int(Qt::AlignCenter), rendering.message);
        break;
    }
    case BarcodeRendering::Kind::qr:
        // Renderings are relative to the canvas's corner, so they are moved to the target but not
        // scaled; the target should have the size given to renderBarcode.
        paintQrCode(painter, rendering.qr, rendering.qrRect.translated(target.topLeft()), Qt::black);
        break;
    case BarcodeRendering::Kind::linear:
        // Smoothing would give the bars grey edges and blur the widths a scanner reads.
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (const QRectF &bar : rendering.bars)
            painter.fillRect(bar.translated(target.topLeft()), Qt::black);
        break;
    }
    painter.restore();
}

BarcodeWidget::BarcodeWidget(std::optional<QString> text, BarcodeLabelType type, const QSizeF &size, bool showText,
                             QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_type(type), m_showText(showText), m_size(size)
{
    setObjectName(QStringLiteral("barcodeWidget"));
    // Widget sizes are whole pixels, so 151.2 becomes 152, while painting keeps the exact m_size.
    setFixedSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void BarcodeWidget::setBarcode(std::optional<QString> text, BarcodeLabelType type, bool showText)
{
    // The size is not part of this call and stays as constructed.
    if (text == m_text && type == m_type && showText == m_showText)
        return;
    m_text = std::move(text);
    m_type = type;
    m_showText = showText;
    update();
}

BarcodePrintSpec BarcodeWidget::qualitySpec(BarcodeLabelType type)
{
    switch (type) {
    case BarcodeLabelType::ean13:
    case BarcodeLabelType::upcA:
        // In the order of the struct: dpi, smallest and nominal module width, smallest bar height,
        // quiet zone in modules. The QR entry below has a bar height of 0, as it has no bars.
        return {300, 0.264, 0.33, 18.0, 7.0};
    case BarcodeLabelType::code128:
    case BarcodeLabelType::code39:
        return {300, 0.25, 0.33, 12.7, 10.0};
    case BarcodeLabelType::qrCode:
        break;
    }
    return {203, 0.38, 0.5, 0.0, 4.0};
}

void BarcodeWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF target(QPointF(0, 0), m_size);
    // Nothing is cached: a linear code that fits is encoded six times per paint, once as a trial,
    // four times in the layout and once for the bars.
    paintBarcodeRendering(painter, target, renderBarcode(m_text, m_type, m_size));
}

} // namespace zv
