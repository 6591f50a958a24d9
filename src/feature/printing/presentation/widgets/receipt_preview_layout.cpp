/*
 * Turns a list of receipt elements into positioned items that a painter can draw without further
 * measuring. layoutReceiptPreview picks the elements, stackElement chooses a shape or sample text
 * for each, and Stacker appends the items while moving one running y downwards. An item's place
 * therefore depends on what was stacked before it, and the final y becomes the content height. The
 * receipt_preview functions supply sizes, colours and texts and keep no state between calls.
 */
#include "feature/printing/presentation/widgets/receipt_preview_layout.h"

#include "core/utils/money.h"
#include "feature/printing/data/services/printer/drivers/khmer_raster_font.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace zv {

using Type = ReceiptElementType;
using Shape = ReceiptPreviewItem::Shape;

namespace receipt_preview {

// For example, 30 mm gives 48 px, 10 mm gives 16 and is raised to 18, and anything above 56.25 mm
// stays at 90.
double logoBoxHeight(double logoHeightMm)
{
    return std::clamp(logoHeightMm * 1.6, 18.0, 90.0);
}

// The scale is linear with no limits applied here: 30 mm gives 30 / 25 * 40 = 48 px.
double qrSide(double qrSizeMm)
{
    return qrSizeMm / 25.0 * 40.0;
}

// Each side is clamped separately, so the box need not keep the ratio of the millimetres: 200 x 10
// mm gives 240 x 12, cut to 180 x 12. With both unset the box is 96 x 36.
QSizeF customImageSize(std::optional<double> widthMm, std::optional<double> heightMm)
{
    return {std::clamp(widthMm.value_or(80.0) * 1.2, 20.0, 180.0), std::clamp(heightMm.value_or(30.0) * 1.2, 10.0, 80.0)};
}

// For the kinds that stay at 9, double height shows only through the taller line from lineHeight.
double baseFontSize(const ReceiptTemplateElement &element)
{
    if (!element.doubleHeight)
        return defaultFontSize;
    switch (element.type) {
    case Type::storeName:
        return 13;
    case Type::totalLine:
    case Type::khrTotalLine:
        return 12;
    default:
        return defaultFontSize;
    }
}

// The element's own size replaces the base rather than scaling it: a double-height store name set
// to 10 is drawn at 10, not 13.
double fontSize(const ReceiptTemplateElement &element, double base)
{
    return element.fontSize.value_or(base);
}

std::optional<QColor> parseColor(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString hex = *text;
    hex.remove(QLatin1Char('#'));
    if (hex.size() != 6)
        return std::nullopt;
    // toUInt alone would take a sign or blanks; a colour is six digits and nothing else.
    const auto isHex = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    };
    if (!std::all_of(hex.cbegin(), hex.cend(), isHex))
        return std::nullopt;
    // Six checked hex digits fit in 24 bits, so the conversion cannot fail. "#1A2B3C" splits into
    // red 26, green 43 and blue 60.
    const uint rgb = hex.toUInt(nullptr, 16);
    return QColor::fromRgb(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// At size 9 a line takes 11.7 px, or 16.2 px with double height.
double lineHeight(const ReceiptTemplateElement &element, double size)
{
    return size * (element.doubleHeight ? 1.8 : 1.3);
}

// The spacing is halved because Stacker::text adds the gap twice: a value of 4 puts 2 px above and
// 2 px below. Zero counts as set and removes the gap, while an unset value gives 1 px on each
// side.
double lineGap(const ReceiptTemplateElement &element)
{
    return element.lineSpacing ? *element.lineSpacing / 2.0 : 1.0;
}

// The match is exact and case-sensitive; every other value gets the monospace face.
bool usesSerif(const ReceiptTemplateElement &element)
{
    return element.fontFamily == QStringLiteral("Serif");
}

QList<std::pair<double, double>> dashSegments(double width, bool dotted)
{
    const double length = dotted ? 0.5 : 5.0;
    const double step = dotted ? 3.0 : 8.0;
    QList<std::pair<double, double>> out;
    // Runs start while x is below the width and their ends are not cut to it. At 184 px the dashes
    // start at 0, 8 and so on up to 176, and the last one ends at 181.
    for (double x = 0; x < width; x += step)
        out.append({x, x + length});
    return out;
}

// The result borrows pointers from the shared elements, so the list must stay alive while they are
// in use. For divider, logo A, total, logo B, with the lines visible and the logo switch on, it
// yields logo A, divider, total.
QList<const ReceiptTemplateElement *> selectElements(const ReceiptElementList &elements, bool showLogo)
{
    QList<const ReceiptTemplateElement *> out;
    const ReceiptTemplateElement *logo = nullptr;
    for (const SharedReceiptElement &element : elements) {
        if (element->type == Type::logo) {
            if (!logo)
                logo = element.get();
            continue;
        }
        if (element->visible)
            out.append(element.get());
    }
    if (showLogo && logo)
        out.prepend(logo);
    return out;
}

namespace {

// Unset and empty values are treated alike. The prefix goes only on a real value, so a phone of
// "012" becomes "Tel: 012" while the placeholder stays bare.
QString valueOr(const std::optional<QString> &value, const QString &placeholder, const QString &prefix = {})
{
    if (!value || value->isEmpty())
        return placeholder;
    return prefix + *value;
}

} // namespace

QStringList sampleLines(const ReceiptTemplateElement &e, const RielSample &riel)
{
    switch (e.type) {
    case Type::storeName:
        return {valueOr(e.inputValue, QStringLiteral("[ Store Name ]"))};
    case Type::storeNameKhmer:
        return {valueOr(e.inputValue, QStringLiteral("[ ឈ្មោះហាង ]"))};
    case Type::address:
        return {valueOr(e.inputValue, QStringLiteral("[ Address ]"))};
    case Type::addressKhmer:
        return {valueOr(e.inputValue, QStringLiteral("[ អាសយដ្ឋាន ]"))};
    case Type::phone:
        return {valueOr(e.inputValue, QStringLiteral("[ Phone ]"), QStringLiteral("Tel: "))};
    case Type::taxId:
        return {valueOr(e.inputValue, QStringLiteral("[ Tax ID ]"), QStringLiteral("VAT: "))};
    // The sample amounts form one sum and have to change together: 2.00 + 1.50 = 3.50, plus 10%
    // tax of 0.35 makes 3.85, and 5.00 received leaves 1.15. The riel line below starts from the
    // same 385 cents.
    case Type::itemsList:
        return {QStringLiteral("2x Product Name   $2.00"), QStringLiteral("1x Another Item   $1.50")};
    case Type::subtotal:
        return {QStringLiteral("Subtotal:          $3.50")};
    case Type::discountLine:
        return {QStringLiteral("Discount:         -$0.00")};
    case Type::taxLine:
        return {QStringLiteral("Tax (10%):         $0.35")};
    case Type::totalLine:
        return {QStringLiteral("Total Dollar:      $3.85")};
    case Type::khrTotalLine:
    {
        // The sample total in riel as the till shows it: rounded once, then to the step.
        const QString amount =
            QStringLiteral("\u17DB") + money::groupedWhole(money::rielStepped(money::rielFromCents(385, riel.usdToKhrRate), riel.step));
        const QString label = QStringLiteral("Total Riels:");
        // Pads the line to 23 characters: the label has 12, so an amount of 7 gets 4 spaces. The
        // minimum of 1 keeps a long amount apart from the label.
        return {label + QString(std::max<qsizetype>(1, 23 - label.size() - amount.size()), u' ') + amount};
    }
    case Type::paymentMethodLine:
        return {QStringLiteral("Payment:            CASH")};
    case Type::cashReceivedLine:
        return {QStringLiteral("Received:          $5.00")};
    case Type::changeLine:
        return {QStringLiteral("Change:            $1.15")};
    case Type::loyaltyInfo:
        return {QStringLiteral("Points Earned: +10 pts")};
    case Type::customText:
        // Only an unset text shows the placeholder here. An empty one stays empty and still takes
        // up one line, because lineCount returns 1 for it.
        return {e.customText.value_or(QStringLiteral("[ Custom Text ]"))};
    case Type::footer:
        return {valueOr(e.inputValue, QStringLiteral("[ Footer Message ]"))};
    case Type::receiptNumber:
        return {QStringLiteral("Receipt#: INV-20260101-001")};
    case Type::transactionDate:
        return {QStringLiteral("Date    : 01/01/2026 08:30")};
    case Type::transactionId:
        return {QStringLiteral("Txn ID  : TXN-0000001")};
    case Type::cashierName:
        return {QStringLiteral("Cashier : Demo User")};
    // These kinds are drawn as shapes. Naming them instead of using a default lets the compiler
    // warn when a new kind is not handled.
    case Type::logo:
    case Type::divider:
    case Type::barcode:
    case Type::qrCode:
    case Type::customImage:
    case Type::blankLine:
        return {};
    }
    return {};
}

QString qrCaption(const ReceiptTemplateElement &element)
{
    switch (element.qrDataSource) {
    case QrDataSource::transactionId:
        return QStringLiteral("Txn ID");
    case QrDataSource::receiptNumber:
        return QStringLiteral("Receipt#");
    case QrDataSource::storeUrl:
        return QStringLiteral("Store URL");
    case QrDataSource::custom:
        // The caption is the custom data itself, with "Custom" standing in only when the data is
        // unset.
        return element.qrCustomData.value_or(QStringLiteral("Custom"));
    }
    return {};
}

} // namespace receipt_preview

namespace {

namespace rp = receipt_preview;

constexpr double boxMargin = 4;
constexpr double dividerMargin = 4;
// Black at 222 of 255 alpha, used when an element has no colour that parseColor accepts.
const QColor defaultTextColor(0, 0, 0, 222);

// Monospace and serif faces with the bundled Khmer face behind them, so Khmer values and
// placeholders shape in the sketch as they print.
QFont baseFace(bool serif)
{
    // Built on the first call and kept for the rest of the process, so a Khmer family that is
    // empty at that moment stays out of the list.
    static const QStringList monoFamilies = [] {
        QStringList f{QFontDatabase::systemFont(QFontDatabase::FixedFont).family()};
        if (const QString khmer = khmerRasterFontFamily(); !khmer.isEmpty())
            f.append(khmer);
        return f;
    }();
    static const QStringList serifFamilies = [] {
        QFont probe;
        probe.setStyleHint(QFont::Serif);
        // defaultFamily turns the style hint into a concrete family name, which setFamilies needs
        // in front of the Khmer fallback.
        QStringList f{probe.defaultFamily()};
        if (const QString khmer = khmerRasterFontFamily(); !khmer.isEmpty())
            f.append(khmer);
        return f;
    }();
    QFont font;
    font.setFamilies(serif ? serifFamilies : monoFamilies);
    font.setStyleHint(serif ? QFont::Serif : QFont::Monospace);
    return font;
}

QFont textFont(const ReceiptTemplateElement &element, double size)
{
    QFont font = baseFace(rp::usesSerif(element));
    // Pixel sizes are whole numbers above zero, so 8.6 is drawn at 9 and 0.2 at 1. The line height
    // is still worked out from the unrounded size.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setBold(element.bold);
    // The spacing is part of the font, so lineCount measures the text with it included.
    if (element.letterSpacing)
        font.setLetterSpacing(QFont::AbsoluteSpacing, *element.letterSpacing);
    return font;
}

// Gives the horizontal part only; the painter adds vertical centring and word wrap.
Qt::Alignment textAlignment(TextAlignLabel alignment)
{
    switch (alignment) {
    case TextAlignLabel::left:
        return Qt::AlignLeft;
    case TextAlignLabel::center:
        return Qt::AlignHCenter;
    case TextAlignLabel::right:
        return Qt::AlignRight;
    case TextAlignLabel::justify:
        return Qt::AlignJustify;
    }
    return Qt::AlignLeft;
}

// Appends items to a layout it does not own, which must outlive it. m_y is the next free position,
// measured from the top of the area inside the padding; every method that draws or spaces moves it
// down.
class Stacker {
public:
    explicit Stacker(ReceiptPreviewLayout &layout) : m_layout(layout) {}

    void text(const ReceiptTemplateElement &e, const QString &line, double base, double width = rp::innerWidth)
    {
        const double size = rp::fontSize(e, base);
        ReceiptPreviewItem item;
        item.shape = Shape::text;
        item.type = e.type;
        item.text = line;
        item.fontSize = size;
        item.font = textFont(e, size);
        item.color = rp::parseColor(e.fontColor).value_or(defaultTextColor);
        item.alignment = textAlignment(e.alignment);
        const double perLine = rp::lineHeight(e, size);
        // Measured with the same font and width that the item is painted with, so that the
        // rectangle has room for the wrapped lines.
        const int lines = lineCount(item.font, line, width);
        const double gap = rp::lineGap(e);
        // The gap is added before the rectangle is placed and again after it. One line at size 9
        // with no spacing set takes 1 + 11.7 + 1 = 13.7 px.
        m_y += gap;
        item.rect = QRectF(0, m_y, width, perLine * lines);
        m_y += item.rect.height() + gap;
        m_layout.items.append(item);
    }

    void shape(const ReceiptTemplateElement &e, Shape shape, QSizeF size, double marginAbove, double marginBelow,
               const QString &text = {})
    {
        ReceiptPreviewItem item;
        item.shape = shape;
        item.type = e.type;
        item.text = text;
        m_y += marginAbove;
        // Centres the shape across the inner width, whatever the element's alignment: a 180 px
        // logo box in 184 px starts at x = 2.
        item.rect = QRectF((rp::innerWidth - size.width()) / 2, m_y, size.width(), size.height());
        m_y += size.height() + marginBelow;
        // The path is kept only if the file exists at layout time. Otherwise it stays empty, which
        // tells the painter to draw the placeholder.
        if (shape == Shape::logo || shape == Shape::customImage) {
            if (e.imagePath && !e.imagePath->isEmpty() && QFileInfo::exists(*e.imagePath))
                item.imagePath = *e.imagePath;
        }
        m_layout.items.append(item);
    }

    // Uses a fixed 7 px monospace font and ignores the element's own text settings. The height is
    // that of one line by the font's metrics, not by lineHeight.
    void caption(const ReceiptTemplateElement &e, const QString &text)
    {
        ReceiptPreviewItem item;
        item.shape = Shape::text;
        item.type = e.type;
        item.text = text;
        item.fontSize = 7;
        item.font = baseFace(false);
        item.font.setPixelSize(7);
        item.color = QColor(0, 0, 0, 138);
        item.alignment = Qt::AlignHCenter;
        m_y += 2;
        item.rect = QRectF(0, m_y, rp::innerWidth, QFontMetricsF(item.font).height());
        m_y += item.rect.height();
        m_layout.items.append(item);
    }

    void space(double height) { m_y += height; }
    double y() const { return m_y; }

private:
    static int lineCount(const QFont &font, const QString &text, double width)
    {
        // An empty text still keeps the height of one line.
        if (text.isEmpty())
            return 1;
        const QFontMetricsF metrics(font);
        if (!text.contains(QLatin1Char('\n')) && metrics.horizontalAdvance(text) <= width)
            return 1;
        // The box is made far taller than any receipt so that only the width decides where the
        // text wraps.
        const QRectF bound = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text);
        // Taking off 0.01 keeps a rounding error from adding a line: a ratio of 2.001 gives 2,
        // while 2.5 still gives 3.
        return std::max(1, int(std::ceil(bound.height() / metrics.lineSpacing() - 0.01)));
    }

    ReceiptPreviewLayout &m_layout;
    double m_y = 0;
};

// Kinds drawn as shapes return from inside the switch; the rest fall out of it and are stacked as
// sample text.
void stackElement(Stacker &stack, const ReceiptTemplateElement &e, double logoHeightMm, const rp::RielSample &riel)
{
    switch (e.type) {
    case Type::logo:
        stack.shape(e, Shape::logo, {rp::logoBoxWidth, rp::logoBoxHeight(logoHeightMm)}, boxMargin, boxMargin,
                    QStringLiteral("[ Logo ]"));
        return;
    case Type::divider: {
        // The margin is added around the inner switch, so all line styles share it: a solid
        // divider takes 4 + 1 + 4 = 9 px, a dashed one 14.
        stack.space(dividerMargin);
        switch (e.lineStyle) {
        case LineStyle::solid:
            stack.shape(e, Shape::solidLine, {rp::innerWidth, 1}, 0, 0);
            break;
        case LineStyle::dashed:
            stack.shape(e, Shape::dashedLine, {rp::innerWidth, 6}, 0, 0);
            break;
        case LineStyle::dotted:
            stack.shape(e, Shape::dottedLine, {rp::innerWidth, 6}, 0, 0);
            break;
        case LineStyle::bold:
            stack.shape(e, Shape::boldLine, {rp::innerWidth, 2}, 0, 0);
            break;
        }
        stack.space(dividerMargin);
        return;
    }
    case Type::barcode:
        stack.shape(e, Shape::barcode, {rp::innerWidth, 28}, 0, 0, QStringLiteral("||| |||| ||| ||||"));
        return;
    case Type::qrCode: {
        const double side = rp::qrSide(e.qrSizeMm);
        // The bottom margin is 0 because the caption belongs right under the code and adds its own
        // 2 px; the box margin follows after the caption.
        stack.shape(e, Shape::qrCode, {side, side}, boxMargin, 0);
        stack.caption(e, rp::qrCaption(e));
        stack.space(boxMargin);
        return;
    }
    case Type::customImage:
        stack.shape(e, Shape::customImage, rp::customImageSize(e.imageWidthMm, e.imageHeightMm), boxMargin, boxMargin);
        return;
    case Type::blankLine:
        // Nothing is painted for a gap, but its item reserves 6 px of height.
        stack.shape(e, Shape::gap, {rp::innerWidth, 6}, 0, 0);
        return;
    default:
        break;
    }
    const double base = rp::baseFontSize(e);
    // Each sample line becomes its own item with its own gaps, so the items list yields two.
    for (const QString &line : rp::sampleLines(e, riel))
        stack.text(e, line, base);
}

} // namespace

ReceiptPreviewLayout layoutReceiptPreview(const ReceiptElementList &elements, bool showLogo, double logoHeightMm,
                                          const receipt_preview::RielSample &riel)
{
    ReceiptPreviewLayout layout;
    Stacker stack(layout);
    for (const ReceiptTemplateElement *element : rp::selectElements(elements, showLogo))
        stackElement(stack, *element, logoHeightMm, riel);
    // Padding is not included; the view adds it. With no elements selected the height is 0.
    layout.contentHeight = stack.y();
    return layout;
}

} // namespace zv
