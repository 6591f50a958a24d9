/*
 * Checks the receipt preview in three stages: the small rules for sizes, colours, dashes and
 * sample texts, then the layout that turns elements into placed items, then the view that paints
 * them. The layout tests repeat figures from the rule tests, such as 18 for a 10 mm logo, so a
 * changed rule shows up in both. Only the last test paints; the others read plain values. The
 * helpers build elements with default fields and wrap copies of them in the shared list the layout
 * takes.
 */
#include "feature/printing/presentation/widgets/receipt_preview_layout.h"
#include "feature/printing/presentation/widgets/receipt_preview_view.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

namespace rp = receipt_preview;
using Type = ReceiptElementType;
using Shape = ReceiptPreviewItem::Shape;

ReceiptTemplateElement previewElement(Type type, bool visible = true)
{
    ReceiptTemplateElement e;
    e.type = type;
    e.visible = visible;
    return e;
}

// Copies each element into its own shared const object, so changing the original afterwards does
// not affect a list already built.
ReceiptElementList listOf(const QList<ReceiptTemplateElement> &elements)
{
    ReceiptElementList out;
    for (const ReceiptTemplateElement &e : elements)
        out.append(std::make_shared<const ReceiptTemplateElement>(e));
    return out;
}

TEST(ReceiptPreviewRules, BoxSizes)
{
    struct Case {
        double mm, expected;
    };
    // The heights fit 1.6 pixels per millimetre, held between 18 and 90: 10 mm would give 16 and
    // becomes 18, 20 mm gives 32, and 60 mm would give 96 and becomes 90.
    for (const Case &c : {Case{10, 18}, Case{20, 32}, Case{50, 80}, Case{60, 90}})
        EXPECT_DOUBLE_EQ(rp::logoBoxHeight(c.mm), c.expected) << c.mm;
    // The same 1.6 pixels per millimetre, but 60 mm stays at 96 here: the logo's upper limit does
    // not apply.
    for (const Case &c : {Case{25, 40}, Case{60, 96}, Case{15, 24}})
        EXPECT_DOUBLE_EQ(rp::qrSide(c.mm), c.expected) << c.mm;
    // The figures fit 1.2 pixels per millimetre, with 80 x 30 mm standing in for unset sizes: 96 x
    // 36. Width and height are limited separately: 160 x 80 mm would give 192 x 96 and becomes 180
    // x 80, and 10 x 5 mm would give 12 x 6 and becomes 20 x 10.
    EXPECT_EQ(rp::customImageSize(std::nullopt, std::nullopt), QSizeF(96, 36));
    EXPECT_EQ(rp::customImageSize(160, 80), QSizeF(180, 80));
    EXPECT_EQ(rp::customImageSize(10, 5), QSizeF(20, 10));
}

TEST(ReceiptPreviewRules, FontSizesLineHeightsAndGaps)
{
    ReceiptTemplateElement name = previewElement(Type::storeName);
    name.doubleHeight = true;
    EXPECT_DOUBLE_EQ(rp::fontSize(name, rp::baseFontSize(name)), 13);
    // The line factor depends on doubleHeight, 1.8 with it and 1.3 without, so 13 gives 23.4 and 9
    // gives 11.7.
    EXPECT_DOUBLE_EQ(rp::lineHeight(name, 13), 13 * 1.8);
    // An explicit size wins over the larger base size that doubleHeight brings: 10, not 13.
    name.fontSize = 10;
    EXPECT_DOUBLE_EQ(rp::fontSize(name, rp::baseFontSize(name)), 10);
    name.doubleHeight = false;
    name.fontSize.reset();
    EXPECT_DOUBLE_EQ(rp::fontSize(name, rp::baseFontSize(name)), 9);
    EXPECT_DOUBLE_EQ(rp::lineHeight(name, 9), 9 * 1.3);

    for (Type total : {Type::totalLine, Type::khrTotalLine}) {
        ReceiptTemplateElement e = previewElement(total);
        e.doubleHeight = true;
        EXPECT_DOUBLE_EQ(rp::baseFontSize(e), 12);
    }
    // doubleHeight raises the base size for the store name and the two totals, but a footer stays
    // at 9.
    ReceiptTemplateElement footer = previewElement(Type::footer);
    footer.doubleHeight = true;
    EXPECT_DOUBLE_EQ(rp::baseFontSize(footer), 9);

    EXPECT_DOUBLE_EQ(rp::lineGap(footer), 1);
    // The gap is not the spacing value itself: 3 gives 1.5, against 1 when nothing is set.
    footer.lineSpacing = 3;
    EXPECT_DOUBLE_EQ(rp::lineGap(footer), 1.5);
}

TEST(ReceiptPreviewRules, ParseColor)
{
    struct Case {
        std::optional<QString> text;
        std::optional<QColor> expected;
    };
    // Every # is dropped, wherever it stands, and exactly six hex digits must remain; three-digit
    // and eight-digit forms are refused. "+12345" and " 12345" have six characters too, and a
    // plain integer conversion would accept them, so the characters themselves have to be checked.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {QStringLiteral("#444444"), QColor(0x44, 0x44, 0x44)},
        {QStringLiteral("444444"), QColor(0x44, 0x44, 0x44)},
        {QStringLiteral("#aBcDeF"), QColor(0xAB, 0xCD, 0xEF)},
        {QStringLiteral("##12#3456"), QColor(0x12, 0x34, 0x56)},
        {QStringLiteral("#444"), std::nullopt},
        {QStringLiteral("#FF444444"), std::nullopt},
        {QStringLiteral("#12345G"), std::nullopt},
        {QStringLiteral("+12345"), std::nullopt},
        {QStringLiteral(" 12345"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<QColor> got = rp::parseColor(c.text);
        EXPECT_EQ(got.has_value(), c.expected.has_value()) << c.text.value_or(QStringLiteral("<unset>")).toStdString();
        // Both sides must hold a colour before they are dereferenced; a mismatch was already
        // reported above.
        if (got && c.expected) {
            EXPECT_EQ(got->rgba(), c.expected->rgba());
        }
    }
}

TEST(ReceiptPreviewRules, DashesEveryEightAndDotsEveryThree)
{
    // A dash starts every 8 pixels and is 5 long. The third starts at 16, inside the width of 20,
    // and runs to 21 without being cut off.
    const auto dashes = rp::dashSegments(20, false);
    ASSERT_EQ(dashes.size(), 3);
    EXPECT_EQ(dashes[1], (std::pair<double, double>{8, 13}));
    EXPECT_EQ(dashes[2], (std::pair<double, double>{16, 21}));
    // Dots start at 0, 3 and 6 and are half a pixel long. None starts at 9, because that is
    // already the full width.
    const auto dots = rp::dashSegments(9, true);
    ASSERT_EQ(dots.size(), 3);
    EXPECT_EQ(dots[2], (std::pair<double, double>{6, 6.5}));
}

TEST(ReceiptPreviewRules, SampleTextsAndPlaceholders)
{
    ReceiptTemplateElement phone = previewElement(Type::phone);
    EXPECT_EQ(rp::sampleLines(phone), QStringList{QStringLiteral("[ Phone ]")});
    // An empty phone text counts as missing and gives the placeholder, unlike the custom text
    // below, where empty means one blank line.
    phone.inputValue = QString();
    EXPECT_EQ(rp::sampleLines(phone), QStringList{QStringLiteral("[ Phone ]")});
    phone.inputValue = QStringLiteral("012 345 678");
    EXPECT_EQ(rp::sampleLines(phone), QStringList{QStringLiteral("Tel: 012 345 678")});

    ReceiptTemplateElement custom = previewElement(Type::customText);
    EXPECT_EQ(rp::sampleLines(custom), QStringList{QStringLiteral("[ Custom Text ]")});
    custom.customText = QString();
    EXPECT_EQ(rp::sampleLines(custom), QStringList{QString()});

    EXPECT_EQ(rp::sampleLines(previewElement(Type::storeNameKhmer)),
              QStringList{QStringLiteral("[ ឈ្មោះហាង ]")});
    // Checks the length in characters: the sample amount line fills 24 columns.
    EXPECT_EQ(rp::sampleLines(previewElement(Type::subtotal)).constFirst().size(), 24);
    EXPECT_EQ(rp::sampleLines(previewElement(Type::itemsList)).size(), 2);

    ReceiptTemplateElement qr = previewElement(Type::qrCode);
    qr.qrDataSource = QrDataSource::custom;
    EXPECT_EQ(rp::qrCaption(qr), QStringLiteral("Custom"));
    qr.qrCustomData = QStringLiteral("https://zv.local/s/1");
    EXPECT_EQ(rp::qrCaption(qr), QStringLiteral("https://zv.local/s/1"));
    // The custom data is still stored, but the caption uses it only while the source is custom.
    qr.qrDataSource = QrDataSource::receiptNumber;
    EXPECT_EQ(rp::qrCaption(qr), QStringLiteral("Receipt#"));
}

// Any other family name, known or not, falls back to the non-serif face.
TEST(ReceiptPreviewRules, SerifOnlyForSerif)
{
    ReceiptTemplateElement e = previewElement(Type::footer);
    for (const auto &[family, serif] : {std::pair{"Serif", true}, std::pair{"Monospace", false},
                                        std::pair{"Default", false}, std::pair{"Comic", false}}) {
        e.fontFamily = QString::fromLatin1(family);
        EXPECT_EQ(rp::usesSerif(e), serif) << family;
    }
}

// Lists the kinds in drawing order. One element can yield several items, such as a QR code and its
// caption, so neighbours of the same kind are merged; two adjacent elements of one kind would also
// count once.
QList<Type> drawnKinds(const ReceiptPreviewLayout &layout)
{
    QList<Type> out;
    for (const ReceiptPreviewItem &item : layout.items) {
        if (out.isEmpty() || out.constLast() != item.type)
            out.append(item.type);
    }
    return out;
}

TEST(ReceiptPreviewLayout, TheLogoLeadsWithTheSwitchOnWhetherHiddenOrNot)
{
    // The logo is second and marked hidden, the footer is hidden as well. With the switch on, the
    // logo is drawn all the same and moves to the front, while the footer stays out; with it off,
    // the logo disappears.
    const ReceiptElementList elements =
        listOf({previewElement(Type::storeName), previewElement(Type::logo, false), previewElement(Type::footer, false),
                previewElement(Type::divider)});
    EXPECT_EQ(drawnKinds(layoutReceiptPreview(elements, true, 20)),
              (QList<Type>{Type::logo, Type::storeName, Type::divider}));
    EXPECT_EQ(drawnKinds(layoutReceiptPreview(elements, false, 20)), (QList<Type>{Type::storeName, Type::divider}));

    const ReceiptPreviewLayout withLogo = layoutReceiptPreview(elements, true, 10);
    EXPECT_EQ(withLogo.items.constFirst().shape, Shape::logo);
    EXPECT_DOUBLE_EQ(withLogo.items.constFirst().rect.height(), 18);
    EXPECT_DOUBLE_EQ(withLogo.items.constFirst().rect.width(), 180);
}

TEST(ReceiptPreviewLayout, TextItemsCarryTheElementStyle)
{
    ReceiptTemplateElement name = previewElement(Type::storeName);
    name.doubleHeight = true;
    // Three digits don't parse as a colour, so this element falls back to the default ink, black
    // at alpha 222.
    name.fontColor = QStringLiteral("#444");
    name.alignment = TextAlignLabel::right;
    ReceiptTemplateElement footer = previewElement(Type::footer);
    footer.fontColor = QStringLiteral("888888");
    footer.bold = true;
    const ReceiptPreviewLayout layout = layoutReceiptPreview(listOf({name, footer}), false, 20);
    ASSERT_EQ(layout.items.size(), 2);
    EXPECT_DOUBLE_EQ(layout.items[0].fontSize, 13);
    EXPECT_DOUBLE_EQ(layout.items[0].rect.height(), 13 * 1.8);
    EXPECT_EQ(layout.items[0].alignment, Qt::AlignRight);
    EXPECT_EQ(layout.items[0].color, QColor(0, 0, 0, 222));
    EXPECT_EQ(layout.items[1].color, QColor(0x88, 0x88, 0x88));
    EXPECT_TRUE(layout.items[1].font.bold());
    EXPECT_EQ(layout.items[1].text, QStringLiteral("[ Footer Message ]"));
    // At least 2 pixels separate the two lines. QRectF::bottom() is top plus height, and the 1e-9
    // absorbs floating-point rounding.
    EXPECT_GE(layout.items[1].rect.top(), layout.items[0].rect.bottom() + 2 - 1e-9);
}

TEST(ReceiptPreviewLayout, ShapesAndTheirSizes)
{
    ReceiptTemplateElement qr = previewElement(Type::qrCode);
    qr.qrSizeMm = 60;
    ReceiptTemplateElement dotted = previewElement(Type::divider);
    dotted.lineStyle = LineStyle::dotted;
    ReceiptTemplateElement bold = previewElement(Type::divider);
    bold.lineStyle = LineStyle::bold;
    const ReceiptPreviewLayout layout = layoutReceiptPreview(
        listOf({qr, previewElement(Type::customImage), dotted, bold, previewElement(Type::barcode),
                previewElement(Type::blankLine)}),
        false, 20);
    QList<Shape> shapes;
    for (const ReceiptPreviewItem &item : layout.items)
        shapes << item.shape;
    // Six elements give seven items: the QR code brings its caption as a text item right behind
    // it, which shifts the indexes used below by one.
    EXPECT_EQ(shapes, (QList<Shape>{Shape::qrCode, Shape::text, Shape::customImage, Shape::dottedLine, Shape::boldLine,
                                    Shape::barcode, Shape::gap}));
    EXPECT_EQ(layout.items[0].rect.size(), QSizeF(96, 96));
    EXPECT_DOUBLE_EQ(layout.items[0].rect.center().x(), rp::innerWidth / 2);
    // No source was set, so this is the caption of the default one.
    EXPECT_EQ(layout.items[1].text, QStringLiteral("Txn ID"));
    EXPECT_EQ(layout.items[2].rect.size(), QSizeF(96, 36));
    EXPECT_DOUBLE_EQ(layout.items[3].rect.height(), 6);
    EXPECT_DOUBLE_EQ(layout.items[4].rect.height(), 2);
    EXPECT_DOUBLE_EQ(layout.items[5].rect.height(), 28);
    EXPECT_DOUBLE_EQ(layout.items[5].rect.width(), rp::innerWidth);
    EXPECT_DOUBLE_EQ(layout.items[6].rect.height(), 6);
}

TEST(ReceiptPreviewLayout, AnImageIsDrawnOnlyWhileItsFileExists)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path));
    ReceiptTemplateElement logo = previewElement(Type::logo);
    logo.imagePath = path;
    EXPECT_EQ(layoutReceiptPreview(listOf({logo}), true, 20).items.constFirst().imagePath, path);
    // The same element is laid out again after its file is gone, so the layout has to look at the
    // disk on each call. It then drops the path and shows the placeholder text.
    ASSERT_TRUE(QFile::remove(path));
    const ReceiptPreviewItem placeholder = layoutReceiptPreview(listOf({logo}), true, 20).items.constFirst();
    EXPECT_TRUE(placeholder.imagePath.isEmpty());
    EXPECT_EQ(placeholder.text, QStringLiteral("[ Logo ]"));
}

TEST(ReceiptPreviewView, PaintsTheDefaultTemplateOnAWhiteSheetOfTwoHundredPixels)
{
    ReceiptPreviewView view;
    ReceiptTemplateEntity defaults = ReceiptTemplateEntity::defaults();
    ReceiptElementList elements;
    for (const ReceiptTemplateElement &e : defaults.elements)
        elements.append(std::make_shared<const ReceiptTemplateElement>(e));
    // Comes before any size is read, because the view's height follows from its content.
    view.setContent(elements, false, 20);
    EXPECT_EQ(view.width(), 200 + 2 * ReceiptPreviewView::shadowMargin);
    EXPECT_GT(view.height(), 300);
    QImage frame(view.size(), QImage::Format_ARGB32);
    // Starting from a transparent image means that the white pixel checked below must have been
    // painted by the view.
    frame.fill(Qt::transparent);
    view.render(&frame);
    const int m = ReceiptPreviewView::shadowMargin;
    // Four pixels inside the sheet's corner, past the shadow margin and ahead of any content.
    EXPECT_EQ(frame.pixelColor(m + 4, m + 4), QColor(Qt::white));
    // Some ink landed on the sheet.
    bool ink = false;
    // Stays 8 pixels inside the sheet on all sides, so the shadow can't be mistaken for ink. White
    // has lightness 255; one pixel below 160 is enough and ends both loops.
    for (int y = m + 8; y < view.height() - m - 8 && !ink; ++y)
        for (int x = m + 8; x < m + 192 && !ink; ++x)
            ink = frame.pixelColor(x, y).lightness() < 160;
    EXPECT_TRUE(ink);
}

} // namespace
} // namespace zv
