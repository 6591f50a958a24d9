/*
 * Turns a receipt and its template into a one-page PDF exactly as tall as its content needs. The
 * constructor reduces the visible template elements to a list of blocks and paints some Khmer
 * texts to images; rendering then measures the blocks, sizes the page and paints the same blocks
 * from top to bottom. Measuring and painting must agree on every height, so they share the text
 * helpers and the item table code. Positions are in points, and the painter is scaled to the
 * device. Fonts and measured heights are cached per thread.
 */
#include "feature/printing/data/services/printer/receipt_pdf_layout.h"

#include "core/theme/bundled_fonts.h"
#include "core/utils/khmer_normalizer.h"
#include "feature/printing/data/services/printer/drivers/esc_pos_driver.h"
#include "shared/widgets/linear_barcode.h"
#include "shared/widgets/qr_code_painter.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zv {

namespace {

// Points per millimetre: an inch is 72 points or 25.4 mm, so 10 mm is about 28.35 points.
constexpr double mmPt = 72 / 25.4;
constexpr double qrSidePt = 24 * mmPt;
constexpr double barcodeHeightPt = 14 * mmPt;
constexpr double khmerPixelsPerPt = 3;
// Caps both sides of a Khmer image; at three pixels a point this is about 667 points.
constexpr int khmerMaxPixels = 2000;
const QColor dividerGrey(117, 117, 117);
const QColor noteGrey(97, 97, 97);

struct PdfFonts {
    QString latin;
    QString khmer;
};

// The families are looked up once and then shared. If the lookup throws, the static stays unset
// and the next call tries again.
const PdfFonts &fonts()
{
    static const PdfFonts loaded = [] {
        const BundledFonts &bundled = bundledFonts();
        if (bundled.latin.isEmpty() || bundled.khmer.isEmpty())
            throw std::runtime_error("Cannot load the bundled fonts");
        return PdfFonts{bundled.latin, bundled.khmer};
    }();
    return loaded;
}

// A font of `pt` points in the layout's units on `device` (the painter is scaled to
// points, so the font is sized back down by the device's resolution).
QFont makePdfFont(double pt, bool bold, const QPaintDevice *device)
{
    QFont f;
    // The Latin family comes first; the Khmer one supplies the characters it lacks.
    f.setFamilies({fonts().latin, fonts().khmer});
    // On a 300 dpi device 9 points become 2.16, which is 9 device units there; the painter's scale
    // of 300/72 then brings the text back to a true 9 points. At 72 dpi nothing changes.
    f.setPointSizeF(pt * 72.0 / device->logicalDpiY());
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Fonts of a few sizes are asked for thousands of times per receipt; each worker thread
// keeps its own.
QFont pdfFont(double pt, bool bold, const QPaintDevice *device)
{
    thread_local QHash<quint64, QFont> cache;
    // Packs hundredths of a point, the resolution and the bold flag into separate bits. Bold 9
    // points at 72 dpi is 900 shifted by 20, plus 144, plus 1. Sizes less than a hundredth of a
    // point apart may share an entry.
    const quint64 key = (quint64(std::lround(pt * 100)) << 20) | (quint64(device->logicalDpiY()) << 1) | quint64(bold);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, makePdfFont(pt, bold, device));
    return *it;
}

// Alignment travels through the layout as a number: 0 left, 1 centre, 2 right. Other values count
// as left.
Qt::Alignment qtAlign(int align)
{
    switch (align) {
    case 1:
        return Qt::AlignHCenter;
    case 2:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

int boxAlign(TextAlignLabel align)
{
    switch (align) {
    case TextAlignLabel::center:
        return 1;
    case TextAlignLabel::right:
        return 2;
    default:
        return 0;
    }
}

// The heights measured while one document is laid out: the page's height and then its painting
// ask for the same texts, which are shaped once.
thread_local QHash<QString, double> *tMeasuredHeights = nullptr;

// Switches the height cache on for its lifetime. A nested scope on the same thread finds the cache
// present and leaves it to the outer one, so only the scope that made it deletes it. Copying is
// barred because two owners would delete it twice.
class MeasuredHeightsScope {
public:
    MeasuredHeightsScope()
    {
        if (!tMeasuredHeights) {
            tMeasuredHeights = new QHash<QString, double>;
            m_owner = true;
        }
    }
    ~MeasuredHeightsScope()
    {
        if (m_owner) {
            delete tMeasuredHeights;
            tMeasuredHeights = nullptr;
        }
    }
    MeasuredHeightsScope(const MeasuredHeightsScope &) = delete;
    MeasuredHeightsScope &operator=(const MeasuredHeightsScope &) = delete;

private:
    bool m_owner = false;
};

// Empty text still takes one line, so a row with an empty value keeps its height. The box is a
// million points tall so that its height does not limit the wrapped text, and the width is kept at
// 1 or more.
double measureTextHeight(const QString &text, double pt, bool bold, QPaintDevice *device, double width, int align)
{
    const QFontMetricsF fm(pdfFont(pt, bold, device), device);
    if (text.isEmpty())
        return fm.height();
    return fm.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e6), int(qtAlign(align)) | Qt::TextWordWrap, text)
        .height();
}

// Outside a MeasuredHeightsScope there is no cache and each call measures afresh.
double textHeight(const QString &text, double pt, bool bold, QPaintDevice *device, double width, int align = 0)
{
    if (!tMeasuredHeights)
        return measureTextHeight(text, pt, bold, device, width, align);
    // The key holds everything the height depends on. The text comes last, so a bar character
    // inside it cannot be taken for a separator; 17 digits tell any two widths apart. Regular
    // 9-point text "5" at 72 dpi, 38 points wide and right-aligned, gives "9|072|38|2|5".
    const QString key = QString::number(pt, 'g', 17) + QLatin1Char('|') + QLatin1Char(bold ? '1' : '0')
        + QString::number(device->logicalDpiY()) + QLatin1Char('|') + QString::number(width, 'g', 17) + QLatin1Char('|')
        + QString::number(align) + QLatin1Char('|') + text;
    auto it = tMeasuredHeights->constFind(key);
    if (it == tMeasuredHeights->cend())
        it = tMeasuredHeights->insert(key, measureTextHeight(text, pt, bold, device, width, align));
    return *it;
}

// `knownHeight` above 0 skips the measuring, for cells that never wrap.
double drawText(QPainter *painter, QPaintDevice *device, const QString &text, double pt, bool bold, int align,
                double x, double y, double width, const QColor &colour = Qt::black, double knownHeight = 0)
{
    const double h = knownHeight > 0 ? knownHeight : textHeight(text, pt, bold, device, width, align);
    // Without a painter this only measures, so the item table can run the same code for both
    // passes.
    if (painter) {
        painter->setFont(pdfFont(pt, bold, device));
        painter->setPen(colour);
        painter->drawText(QRectF(x, y, width, h), int(qtAlign(align)) | Qt::TextWordWrap, text);
    }
    return h;
}

// Khmer with subscript signs: a paragraph painted at three pixels per point. With a width
// (points) the image is that wide; without, as wide as its longest line.
QImage rasterizeKhmer(const QString &raw, int align, bool bold, double pt, double widthPt = 0)
{
    const QString text = normalizeKhmer(raw);
    QFont f;
    f.setFamilies({fonts().khmer});
    // Sized in pixels, so the screen's resolution plays no part: 9 points become 27 pixels.
    f.setPixelSize(std::max(1, int(std::lround(khmerPixelsPerPt * pt))));
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    // Breaks the text into lines of at most `width` pixels, stacks them, and returns the longest
    // line's natural width with the total height.
    auto layoutAt = [&](QTextLayout &layout, double width) {
        QTextOption option(qtAlign(align));
        option.setWrapMode(QTextOption::WordWrap);
        layout.setFont(f);
        layout.setTextOption(option);
        layout.beginLayout();
        double y = 0;
        double longest = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
            longest = std::max(longest, line.naturalTextWidth());
        }
        layout.endLayout();
        return QSizeF(longest, y);
    };
    // A given width of 100 points wraps at 300 pixels. Without one, lines break only at the pixel
    // cap or at a line separator in the text.
    const double layoutWidth = widthPt > 0 ? std::min<double>(widthPt * khmerPixelsPerPt, khmerMaxPixels) : khmerMaxPixels;
    QTextLayout probe(text);
    const QSizeF natural = layoutAt(probe, layoutWidth);
    // Rounding up keeps the longest line inside the image, and the lower limit of 1 keeps an empty
    // text from giving an image of no size.
    const int w = std::clamp(int(std::ceil(widthPt > 0 ? layoutWidth : natural.width())), 1, khmerMaxPixels);
    const int h = std::clamp(int(std::ceil(natural.height())), 1, khmerMaxPixels);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw std::runtime_error("Cannot paint a Khmer text image");
    image.fill(Qt::transparent);
    QTextLayout layout(text);
    // Laid out a second time at the final width, because centred and right-aligned lines are
    // placed within the line width. Positions from the probe would refer to the wider trial layout
    // and fall outside the image.
    layoutAt(layout, w);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    layout.draw(&painter, QPointF(0, 0));
    painter.end();
    return image;
}

// The image's size in points, scaled down (never up) to fit `width`.
QSizeF imageSizePt(const QImage &image, double width)
{
    QSizeF size(image.width() / khmerPixelsPerPt, image.height() / khmerPixelsPerPt);
    // A 900-pixel image is 300 points wide; in a width of 150 both sides are halved, which keeps
    // its proportions.
    if (size.width() > width && width > 0)
        size *= width / size.width();
    return size;
}

// Left edge of content inside a wider box. With x 10, width 100 and content 40 the result is 10
// for left, 40 for centre and 70 for right.
double alignedX(int align, double x, double width, double contentWidth)
{
    if (align == 1)
        return x + (width - contentWidth) / 2;
    if (align == 2)
        return x + width - contentWidth;
    return x;
}

QString paymentName(PosPaymentMethod method)
{
    switch (method) {
    case PosPaymentMethod::cash:
        return QStringLiteral("Cash");
    case PosPaymentMethod::card:
        return QStringLiteral("Card");
    case PosPaymentMethod::qr:
        return QStringLiteral("QR/Bakong");
    case PosPaymentMethod::split:
        return QStringLiteral("Split");
    }
    return {};
}

using Block = ReceiptPdfLayout::Block;
using Kind = ReceiptPdfLayout::Kind;

// Text with subscript signs becomes an image here, in the constructor's pass, while other text
// stays text. The image is made without a width, so it is as wide as its longest line and is
// scaled down to the page when measured and painted.
Block textBlock(const QString &text, double size, int align, bool bold)
{
    Block b;
    b.size = size;
    b.align = align;
    b.bold = bold;
    if (hasCoeng(text)) {
        b.kind = Kind::image;
        b.image = rasterizeKhmer(text, align, bold, size);
    } else {
        b.kind = Kind::text;
        b.text = normalizeKhmer(text);
    }
    return b;
}

// A label on the left with a value on the right. `bold` and `size` take effect for amount rows
// only; meta rows are measured and painted in regular 9 points.
Block row(Kind kind, const QString &label, const QString &value, bool bold = false, double size = 9)
{
    Block b;
    b.kind = kind;
    b.text = label;
    b.value = value;
    b.bold = bold;
    b.size = size;
    return b;
}

// The blocks of one template element; none for elements that show nothing.
std::optional<Block> elementBlock(const ReceiptTemplateElement &e, const ReceiptData &r)
{
    using T = ReceiptElementType;
    const QString input = e.inputValue.value_or(QString());
    const int align = boxAlign(e.alignment);
    const auto price = [](double v) { return EscPosDriver::fmtPrice(v); };
    switch (e.type) {
    case T::logo:
    case T::customImage:
        return std::nullopt;
    case T::storeName:
        if (input.isEmpty())
            return std::nullopt;
        // Store names and the footer are centred whatever alignment the element has.
        return textBlock(input, 16, 1, true);
    case T::storeNameKhmer:
        if (input.isEmpty())
            return std::nullopt;
        return textBlock(input, 11, 1, e.bold);
    case T::address:
    case T::addressKhmer:
        if (input.isEmpty())
            return std::nullopt;
        return textBlock(input, 9, align, false);
    case T::phone:
        if (input.isEmpty())
            return std::nullopt;
        return textBlock(QStringLiteral("Tel: ") + input, 9, align, false);
    case T::taxId:
        if (input.isEmpty())
            return std::nullopt;
        return textBlock(QStringLiteral("VAT: ") + input, 9, align, false);
    case T::divider: {
        Block b;
        b.kind = Kind::divider;
        b.thickness = e.lineStyle == LineStyle::bold ? 1.2 : 0.6;
        return b;
    }
    case T::itemsList: {
        Block b;
        // Carries no data: the table is drawn from the layout's own copy of the items.
        b.kind = Kind::items;
        return b;
    }
    case T::subtotal:
        return row(Kind::amount, QStringLiteral("Subtotal"), price(r.subtotal), false, 10);
    case T::discountLine:
        // Written as a negated test so that zero, negative and not-a-number values all leave the
        // line out.
        if (!(r.discount > 0))
            return std::nullopt;
        return row(Kind::amount, QStringLiteral("Discount"), u'-' + price(r.discount), false, 10);
    case T::taxLine:
        if (!(r.tax > 0))
            return std::nullopt;
        return row(Kind::amount, QStringLiteral("Tax"), price(r.tax), false, 10);
    case T::totalLine:
        return row(Kind::amount, QStringLiteral("TOTAL"), price(r.total), true, 13);
    case T::khrTotalLine:
        if (!r.khrTotal)
            return std::nullopt;
        return row(Kind::amount, QStringLiteral("Total Riels"), EscPosDriver::fmtKhr(*r.khrTotal), true, 10);
    case T::paymentMethodLine:
        return row(Kind::meta, QStringLiteral("Payment"), paymentName(r.paymentMethod));
    case T::cashReceivedLine:
        if (!r.cashReceived)
            return std::nullopt;
        return row(Kind::meta, QStringLiteral("Received"), price(*r.cashReceived));
    case T::changeLine:
        if (!r.changeGiven)
            return std::nullopt;
        return row(Kind::meta, QStringLiteral("Change"), price(*r.changeGiven));
    // Shows the points used, the points earned, or both with a bar between them. Missing counts
    // are treated as zero, and with neither above zero the line is left out.
    case T::loyaltyInfo: {
        QStringList parts;
        if (r.loyaltyPointsUsed.value_or(0) > 0)
            parts << QStringLiteral("Used: ") + QString::number(*r.loyaltyPointsUsed);
        if (r.loyaltyPointsEarned.value_or(0) > 0)
            parts << QStringLiteral("Earned: ") + QString::number(*r.loyaltyPointsEarned);
        if (parts.isEmpty())
            return std::nullopt;
        return row(Kind::meta, QStringLiteral("Loyalty"), parts.join(QStringLiteral("  |  ")));
    }
    case T::barcode:
    case T::qrCode: {
        const bool qr = e.type == T::qrCode;
        // The element's own value wins; otherwise a QR code holds the receipt's id and a barcode
        // its number.
        const QString data = !input.isEmpty() ? input : (qr ? r.id : r.receiptNumber);
        // Nothing to encode: a symbol of no data cannot be drawn.
        if (data.isEmpty())
            return std::nullopt;
        Block b;
        b.kind = qr ? Kind::qr : Kind::barcode;
        b.text = data;
        b.align = align;
        return b;
    }
    case T::customText: {
        const QString text = e.customText.value_or(QString());
        // Trimming serves the test only; the text is printed with its spaces.
        if (text.trimmed().isEmpty())
            return std::nullopt;
        return textBlock(text, 9, align, e.bold);
    }
    case T::footer:
        if (input.isEmpty())
            return std::nullopt;
        return textBlock(input, 9, 1, false);
    case T::blankLine: {
        Block b;
        b.kind = Kind::spacer;
        return b;
    }
    case T::receiptNumber:
        return row(Kind::meta, QStringLiteral("Receipt #"), r.receiptNumber);
    case T::transactionDate:
        return row(Kind::meta, QStringLiteral("Date"), r.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    case T::transactionId:
        return row(Kind::meta, QStringLiteral("Txn ID"), r.id);
    case T::cashierName:
        if (!r.cashierName || r.cashierName->isEmpty())
            return std::nullopt;
        return row(Kind::meta, QStringLiteral("Cashier"), *r.cashierName);
    }
    return std::nullopt;
}

} // namespace

// Loads the font families ahead of the first layout, so that missing fonts throw here.
void ReceiptPdfLayout::ensureFonts()
{
    fonts();
}

QImage ReceiptPdfLayout::rasterizeKhmerText(const QString &text, bool bold, double pt, double widthPt)
{
    return rasterizeKhmer(text, 0, bold, pt, widthPt);
}

QString ReceiptPdfLayout::latinFamily()
{
    return fonts().latin;
}

QString ReceiptPdfLayout::khmerFamily()
{
    return fonts().khmer;
}

// 57 mm gives about 161.57 points and 80 mm about 226.77.
double ReceiptPdfLayout::pageWidthPt(PaperWidth width)
{
    // 58 mm rolls print 57 mm wide.
    return (width == PaperWidth::mm58 ? 57 : 80) * mmPt;
}

// Does all the work that needs the template and the receipt, and keeps copies, so neither has to
// outlive the call. Khmer images are painted here; QR codes and barcodes are encoded only when the
// page is painted, so data that cannot be encoded throws there.
ReceiptPdfLayout::ReceiptPdfLayout(const PrinterConfig &config, const ReceiptData &receipt,
                                   const std::optional<ReceiptTemplateEntity> &receiptTemplate)
    : m_paperWidth(config.paperWidth), m_items(receipt.items)
{
    fonts();
    const ReceiptTemplateEntity layout =
        receiptTemplate.value_or(ReceiptTemplateEntity::defaults()).withMandatoryMetaHeaders();
    QList<ReceiptTemplateElement> elements = layout.elements;
    // A stable sort keeps elements with the same order number in the sequence the template lists
    // them.
    std::stable_sort(elements.begin(), elements.end(),
                     [](const ReceiptTemplateElement &a, const ReceiptTemplateElement &b) { return a.order < b.order; });
    for (const ReceiptTemplateElement &e : std::as_const(elements)) {
        if (!e.visible || e.type == ReceiptElementType::logo)
            continue;
        if (std::optional<Block> block = elementBlock(e, receipt))
            m_blocks.append(std::move(*block));
    }
    // A name on several lines is drawn once; its copies share the picture, which the PDF then
    // holds once.
    QHash<QString, QImage> drawn;
    // Adds one entry per item, a null image where the name is drawn as text, because the item
    // table finds an item's picture by the item's index.
    for (const ReceiptLineItem &item : std::as_const(m_items)) {
        if (!hasCoeng(item.name)) {
            m_itemImages.append(QImage());
            continue;
        }
        auto it = drawn.constFind(item.name);
        if (it == drawn.cend())
            it = drawn.insert(item.name, rasterizeKhmer(item.name, 0, false, 9));
        m_itemImages.append(*it);
    }
}

// Must walk the same blocks at the same width as paint(), or the page would not fit what is
// painted on it. The result is in points whatever the device's resolution.
double ReceiptPdfLayout::pageHeightPt(QPaintDevice *device) const
{
    const double width = pageWidthPt() - 2 * marginXPt;
    double h = 0;
    for (const Block &b : m_blocks)
        h += blockHeight(b, device, width);
    return h + 2 * marginYPt;
}

// The height a block takes, including its padding: 1 point above and below for most kinds, 3 for
// dividers. paintBlock() starts its drawing below that same top padding, so a change here needs
// the matching change there. A bold divider takes 3 + 1.2 + 3 = 7.2 points.
double ReceiptPdfLayout::blockHeight(const Block &b, QPaintDevice *device, double width) const
{
    switch (b.kind) {
    case Kind::text:
        return 1 + textHeight(b.text, b.size, b.bold, device, width, b.align) + 1;
    case Kind::image:
        return 1 + imageSizePt(b.image, width).height() + 1;
    case Kind::meta: {
        const QFontMetricsF fm(pdfFont(9, false, device), device);
        const double labelWidth = std::min(width, fm.horizontalAdvance(b.text));
        // The value wraps in what the label and a gap of 6 points leave over: with a width of 140
        // and a label of 50 that is 84. The row is as tall as the wrapped value, but at least one
        // line.
        const double valueWidth = std::max(1.0, width - labelWidth - 6);
        return 1 + std::max(fm.height(), textHeight(b.value, 9, false, device, valueWidth, 2)) + 1;
    }
    case Kind::amount:
        return 1 + QFontMetricsF(pdfFont(b.size, b.bold, device), device).height() + 1;
    case Kind::divider:
        return 3 + b.thickness + 3;
    case Kind::qr:
        return 1 + qrSidePt + 1;
    case Kind::barcode:
        // From top to bottom: padding, the bars, a gap of 1 point, the encoded text in small type,
        // padding.
        return 1 + barcodeHeightPt + 1 + textHeight(b.text, 7, false, device, width) + 1;
    case Kind::spacer:
        return 6;
    case Kind::items:
        return itemsHeight(device, width, nullptr, 0, 0);
    }
    return 0;
}

// Measures the item table when `painter` is null and paints it otherwise. Both passes move `y`
// through the same steps, and the distance moved is the height returned, so they cannot drift
// apart.
double ReceiptPdfLayout::itemsHeight(QPaintDevice *device, double width, QPainter *painter, double x, double y) const
{
    const double qtyW = 22, priceW = 40, totalW = 40;
    // The name column takes what the fixed columns leave: of 200 points they use 102, so the name
    // gets 98 and the other columns start at 98, 120 and 160. It never falls below 1.
    const double nameW = std::max(1.0, width - qtyW - priceW - totalW);
    const double columns[4] = {x, x + nameW, x + nameW + qtyW, x + nameW + qtyW + priceW};
    const double widths[4] = {nameW, qtyW, priceW, totalW};
    const int aligns[4] = {0, 1, 2, 2};
    const double top = y;
    const double lineHeight = QFontMetricsF(pdfFont(9, false, device), device).height();
    // Paints one row of texts. Each cell is inset by 1 point on every side, hence the widths less
    // 2 and the offsets of 1, and the tallest cell sets the row's height.
    auto cells = [&](const QString (&texts)[4], bool bold) {
        double h = 0;
        for (int c = 0; c < 4; ++c)
            h = std::max(h, textHeight(texts[c], 9, bold, device, widths[c] - 2, aligns[c]));
        for (int c = 0; c < 4 && painter; ++c)
            drawText(painter, device, texts[c], 9, bold, aligns[c], columns[c] + 1, y + 1, widths[c] - 2);
        y += h + 2;
    };
    const QString header[4] = {QStringLiteral("Item"), QStringLiteral("Qty"), QStringLiteral("Price"),
                               QStringLiteral("Total")};
    cells(header, true);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const ReceiptLineItem &item = m_items.at(i);
        // The first entry is a placeholder for the name, which is drawn separately, so that the
        // indexes match the columns.
        const QString amounts[4] = {QString(), QString::number(item.qty), EscPosDriver::fmtPrice(item.unitPrice),
                                    EscPosDriver::fmtPrice(item.lineTotal)};
        double nameH = 0;
        const QImage &image = m_itemImages.at(i);
        if (!image.isNull()) {
            const QSizeF size = imageSizePt(image, nameW - 2);
            if (painter)
                painter->drawImage(QRectF(columns[0] + 1, y + 1, size.width(), size.height()), image);
            nameH = size.height();
        } else {
            nameH = drawText(painter, device, normalizeKhmer(item.name), 9, false, 0, columns[0] + 1, y + 1, nameW - 2);
        }
        // Quantities and amounts are one line each.
        double h = nameH;
        for (int c = 1; c < 4; ++c)
            h = std::max(h, drawText(painter, device, amounts[c], 9, false, aligns[c], columns[c] + 1, y + 1,
                                     widths[c] - 2, Qt::black, lineHeight));
        y += h + 2;
        // The note goes on its own lines under the name and adds its own height to the table.
        if (item.itemDiscountPct && *item.itemDiscountPct > 0) {
            const QString note =
                QStringLiteral("  Discount: ") + QString::number(*item.itemDiscountPct, 'f', 0) + u'%';
            y += drawText(painter, device, note, 9, false, 0, columns[0] + 1, y + 1, nameW - 2, noteGrey) + 2;
        }
    }
    return y - top;
}

// Paints one block with its top at `y` and returns the height by which the caller moves down.
double ReceiptPdfLayout::paintBlock(QPainter &painter, QPaintDevice *device, const Block &b, double x, double y,
                                    double width) const
{
    // The table reports its height while painting, so measuring it first would walk all the items
    // twice.
    if (b.kind == Kind::items)
        return itemsHeight(device, width, &painter, x, y);
    const double h = blockHeight(b, device, width);
    switch (b.kind) {
    case Kind::text:
        drawText(&painter, device, b.text, b.size, b.bold, b.align, x, y + 1, width);
        break;
    case Kind::image: {
        const QSizeF size = imageSizePt(b.image, width);
        painter.drawImage(QRectF(x + (width - size.width()) / 2, y + 1, size.width(), size.height()), b.image);
        break;
    }
    case Kind::meta: {
        const QFontMetricsF fm(pdfFont(9, false, device), device);
        const double labelWidth = std::min(width, fm.horizontalAdvance(b.text));
        // The extra point keeps rounding in the measured width from wrapping the label.
        drawText(&painter, device, b.text, 9, false, 0, x, y + 1, labelWidth + 1);
        drawText(&painter, device, b.value, 9, false, 2, x + labelWidth + 6, y + 1,
                 std::max(1.0, width - labelWidth - 6));
        break;
    }
    case Kind::amount:
        // Label and value share the full width, one set to the left edge and one to the right.
        drawText(&painter, device, b.text, b.size, b.bold, 0, x, y + 1, width);
        drawText(&painter, device, b.value, b.size, b.bold, 2, x, y + 1, width);
        break;
    case Kind::divider:
        painter.fillRect(QRectF(x, y + 3, width, b.thickness), dividerGrey);
        break;
    case Kind::qr: {
        QString error;
        const QrMatrix symbol = encodeQrCode(b.text, QrErrorCorrection::low, &error);
        // A failed encoding stops the whole PDF, so no receipt comes out with a blank space where
        // its code belongs.
        if (symbol.isEmpty())
            throw std::runtime_error("Cannot encode the symbol: " + error.toStdString());
        paintQrCode(painter, symbol, QRectF(alignedX(b.align, x, width, qrSidePt), y + 1, qrSidePt, qrSidePt));
        break;
    }
    case Kind::barcode: {
        QString error;
        const LinearBarcode symbol = encodeLinearBarcode(LinearSymbology::code128, b.text, &error);
        if (symbol.isEmpty())
            throw std::runtime_error("Cannot encode the symbol: " + error.toStdString());
        // One point a module, narrower when the symbol would not fit the roll.
        const double barsWidth = std::min(width, double(std::max(1, symbol.modules)));
        const double left = alignedX(b.align, x, width, barsWidth);
        paintLinearBarcode(painter, symbol, QRectF(left, y + 1, barsWidth, barcodeHeightPt));
        drawText(&painter, device, b.text, 7, false, b.align, x, y + 1 + barcodeHeightPt + 1, width);
        break;
    }
    case Kind::spacer:
        break;
    case Kind::items:
        itemsHeight(device, width, &painter, x, y);
        break;
    }
    return h;
}

// The scale makes one unit a point, which the block code relies on; save and restore hand the
// painter back as it came.
void ReceiptPdfLayout::paint(QPainter &painter, QPaintDevice *device) const
{
    painter.save();
    painter.scale(device->logicalDpiX() / 72.0, device->logicalDpiY() / 72.0);
    // Without smoothing, the edges of bars and dividers stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const double width = pageWidthPt() - 2 * marginXPt;
    double y = marginYPt;
    for (const Block &b : m_blocks)
        y += paintBlock(painter, device, b, marginXPt, y, width);
    painter.restore();
}

QByteArray ReceiptPdfLayout::renderPdf(const QString &title) const
{
    // Declared before anything is measured and alive until after painting, so the second pass
    // finds the heights of the first.
    const MeasuredHeightsScope measured;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 72 dpi a device unit is a point, so the scale in paint() is 1.
        writer.setResolution(72);
        writer.setTitle(title);
        // Rounded up so that the last block is not cut: 300.2 points give a page of 301. The page
        // size has to be set before the painter begins, because that starts the page.
        const double height = std::ceil(pageHeightPt(&writer));
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(pageWidthPt(), height), QPageSize::Point, QString(),
                                                   QPageSize::ExactMatch),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error("Cannot start the PDF page");
        paint(painter, &writer);
        if (!painter.end())
            throw std::runtime_error("Cannot finish the PDF");
    }
    // The writer keeps page sizes in whole points; the roll's width is not one. The
    // number is rewritten in place at the same length, so no offset moves.
    const QByteArray written = QByteArray::number(std::round(pageWidthPt()), 'f', 6);
    // For 58 mm paper "162.000000" becomes "161.570000", for 80 mm "227.000000" becomes
    // "226.770000".
    const QByteArray exact = QByteArray::number(std::round(pageWidthPt() * 100) / 100, 'f', 6);
    const QByteArray box = QByteArrayLiteral("/MediaBox [0 0 ");
    const qsizetype at = bytes.indexOf(QByteArray(box + written + ' '));
    // If the box is not found as expected, or the lengths differ, the PDF is refused, since a
    // replacement of another length would shift the byte offsets the file stores.
    if (at < 0 || written.size() != exact.size())
        throw std::runtime_error("Unexpected PDF page box");
    bytes.replace(at + box.size(), written.size(), exact);
    if (bytes.isEmpty())
        throw std::runtime_error("The PDF is empty");
    return bytes;
}

} // namespace zv
