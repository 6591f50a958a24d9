/*
 * Checks the product label as text, as guide geometry and as painted pixels, then saves pictures
 * of it for a person to look at. Two small builders supply the label's content and its design, and
 * the tests change single fields from there. The text and guide tests call free functions without
 * a widget, while the view tests grab a real one. The screenshot test compares nothing itself: it
 * fills sheets with labels and hands them to the screenshot helper.
 */
#include "feature/product/presentation/widgets/label/product_label_widget.h"

#include "feature/printing/data/services/printer/drivers/khmer_raster_font.h"
#include "feature/printing/domain/entities/enum_names.h"
#include "feature/product/presentation/widgets/label/barcode_widget.h"
#include "support/screenshot.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace zv {
namespace {

ProductLabelData labelWidgetContent(const QString &name = QStringLiteral("Jasmine Rice 5kg"),
                                    const QString &barcode = QStringLiteral("TEA-001"), double price = 12.5)
{
    ProductLabelData d;
    d.name = name;
    d.price = price;
    d.barcode = barcode;
    return d;
}

// Fields not set here keep the defaults of ProductLabelConfig, so a test that cares about the
// price or the guides sets them on the result.
ProductLabelConfig labelWidgetDesign(LabelSize size, BarcodeLabelType type, double marginMm = 2.0)
{
    ProductLabelConfig c;
    c.size = size;
    c.barcodeType = type;
    c.marginMm = marginMm;
    return c;
}

TEST(ProductLabelText, PricesAreWrittenAsEveryReceiptWritesAmounts)
{
    ProductLabelData price = labelWidgetContent();
    EXPECT_EQ(labelPriceText(price), QStringLiteral("$12.50"));
    price.price = 9;
    EXPECT_EQ(labelPriceText(price), QStringLiteral("$9.00"));
    // A value above a thousand shows the grouping comma and the padded second decimal together.
    price.price = 1234.5;
    EXPECT_EQ(labelPriceText(price), QStringLiteral("$1,234.50"));
    // The config made for printing must carry the same price text as the label on screen.
    EXPECT_EQ(labelPrintConfig(price, labelWidgetDesign(LabelSize::size50x80, BarcodeLabelType::code128)).priceText,
              QStringLiteral("$1,234.50"));
}

TEST(ProductLabelGuides, DashesRunInOrderInTheirColours)
{
    const QList<QLineF> dashes = labelGuideDashes({0, 0}, {100, 0});
    // Dashes are 4 long and start 7 apart, so the fourteenth runs from 91 to 95. One more would
    // start at 98 and end at 102, past the line's end, and it is left out rather than shortened.
    ASSERT_EQ(dashes.size(), 14);
    for (const QLineF &dash : dashes)
        EXPECT_DOUBLE_EQ(dash.length(), 4);
    EXPECT_EQ(dashes[1].p1(), QPointF(7, 0));

    // The guides sit 2 mm inside the label's edge, and the expected corners are in pixels.
    const double m = 2 * labelPixelsPerMm;
    const QList<LabelGuideLine> lines = labelGuideLines({200, 100}, 2);
    ASSERT_FALSE(lines.isEmpty());
    // Top left to right, right downwards, bottom right to left, left upwards, then the centres.
    EXPECT_EQ(lines.first().dash.p1(), QPointF(m, m));
    // Gives the index of the first dash that starts at a point, or lines.size() when none does.
    // The small tolerance absorbs floating-point error in the computed corners.
    const auto startsAt = [&lines](const QPointF &p) {
        return std::find_if(lines.begin(), lines.end(), [&p](const LabelGuideLine &l) {
                   return std::abs(l.dash.p1().x() - p.x()) < 1e-9 && std::abs(l.dash.p1().y() - p.y()) < 1e-9;
               }) - lines.begin();
    };
    const qsizetype right = startsAt({200 - m, m});
    const qsizetype bottom = startsAt({200 - m, 100 - m});
    const qsizetype left = startsAt({m, 100 - m});
    const qsizetype vertical = startsAt({100, m});
    EXPECT_LT(0, right);
    EXPECT_LT(right, bottom);
    EXPECT_LT(bottom, left);
    EXPECT_LT(left, vertical);
    // With the chain of comparisons above, this proves that each of the four starts was found,
    // since a miss would equal lines.size(). It also guards the index used below.
    ASSERT_LT(vertical, lines.size());
    EXPECT_EQ(lines.first().colour, QColor(0, 0, 0, 70));
    // The margin's dashes are translucent black and the centre lines translucent blue. The last
    // dash is checked too, because the second centre line closes the list.
    EXPECT_EQ(lines[vertical].colour, QColor(0x21, 0x96, 0xF3, 100));
    EXPECT_EQ(lines.last().colour, QColor(0x21, 0x96, 0xF3, 100));
}

TEST(ProductLabelWidgetView, PaintsAWhiteLabelOfItsRealSizeWithBlackBars)
{
    ProductLabelWidget label(labelWidgetContent(), labelWidgetDesign(LabelSize::size50x80, BarcodeLabelType::code128));
    // Both sides come from one scale of about 3.78 pixels per millimetre: 50 mm gives 189, and 80
    // mm gives about 302.4, which takes 303 whole pixels.
    EXPECT_EQ(label.size(), QSize(189, 303));
    const QImage image = label.grab().toImage();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
    int black = 0;
    // Counts pure black pixels along one row that crosses the barcode. Grey edge pixels are not
    // counted, so the limit of 20 is met by solid bars.
    for (int x = 0; x < image.width(); ++x)
        black += image.pixelColor(x, 165) == QColor(Qt::black) ? 1 : 0;
    EXPECT_GT(black, 20);
}

// Sheets of labels for looking at: each stock with each layout, Khmer, guides, placeholders.
QWidget *labelSheet(const QList<std::pair<QString, ProductLabelWidget *>> &labels)
{
    // The caller owns the returned sheet. Adding the captions and labels to its grid makes them
    // its children, so deleting the sheet deletes them too.
    auto *sheet = new QWidget;
    sheet->setStyleSheet(QStringLiteral("background: #9E9E9E;"));
    auto *grid = new QGridLayout(sheet);
    grid->setSpacing(12);
    int column = 0;
    for (const auto &[caption, label] : labels) {
        auto *title = new QLabel(caption);
        title->setStyleSheet(QStringLiteral("color: white;"));
        grid->addWidget(title, 0, column);
        grid->addWidget(label, 1, column, Qt::AlignTop | Qt::AlignLeft);
        ++column;
    }
    // The sheet has not been shown, so it is sized to its contents here before a picture is taken.
    sheet->adjustSize();
    return sheet;
}

TEST(ProductLabelWidgetView, Screenshots)
{
    // Twelve digits are an EAN-13 number without its check digit, which works out as 1 here: the
    // digits in odd places sum to 20, those in even places to 23, and 20 + 3 × 23 = 89 needs 1 to
    // reach 90.
    const ProductLabelData latin = labelWidgetContent(QStringLiteral("Jasmine Rice 5kg"), QStringLiteral("400638133393"), 12.5);
    const ProductLabelData khmer =
        labelWidgetContent(QStringLiteral("\u17A2\u1784\u17D2\u1780\u179A\u1798\u17D2\u179B\u17B7\u17A0 5kg"),
                           QStringLiteral("885123450001"), 3);
    for (const LabelSize size : {LabelSize::size50x80, LabelSize::size38x25, LabelSize::size32x19}) {
        QList<std::pair<QString, ProductLabelWidget *>> labels;
        labels.append({QStringLiteral("QR"), new ProductLabelWidget(latin, labelWidgetDesign(size, BarcodeLabelType::qrCode))});
        labels.append({QStringLiteral("Code 128"), new ProductLabelWidget(latin, labelWidgetDesign(size, BarcodeLabelType::code128))});
        ProductLabelConfig nameOnly = labelWidgetDesign(size, BarcodeLabelType::ean13);
        nameOnly.showPrice = false;
        labels.append({QStringLiteral("EAN-13, no price"), new ProductLabelWidget(latin, nameOnly)});
        labels.append({QStringLiteral("Khmer, Code 39"), new ProductLabelWidget(khmer, labelWidgetDesign(size, BarcodeLabelType::code39))});
        ProductLabelConfig guides = labelWidgetDesign(size, BarcodeLabelType::qrCode);
        guides.showAlignmentGuides = true;
        labels.append({QStringLiteral("Khmer, guides"), new ProductLabelWidget(khmer, guides)});
        // The sheet and its labels are freed at the end of each pass, after the picture is saved.
        std::unique_ptr<QWidget> sheet(labelSheet(labels));
        // The size's name goes into the file name, so one stock does not overwrite another's
        // picture.
        testing::saveScreenshot(sheet.get(), QStringLiteral("product_label_") + enumName(size));
    }

    QList<std::pair<QString, ProductLabelWidget *>> placeholders;
    placeholders.append({QStringLiteral("No data"), new ProductLabelWidget(labelWidgetContent(QStringLiteral("Tea"), QString()),
                                                                           labelWidgetDesign(LabelSize::size50x80, BarcodeLabelType::qrCode))});
    // EAN-13 encodes digits alone, so letters cannot become bars.
    placeholders.append({QStringLiteral("EAN-13 of letters"),
                         new ProductLabelWidget(labelWidgetContent(QStringLiteral("Tea"), QStringLiteral("TEA")),
                                                labelWidgetDesign(LabelSize::size50x80, BarcodeLabelType::ean13))});
    std::unique_ptr<QWidget> sheet(labelSheet(placeholders));
    testing::saveScreenshot(sheet.get(), QStringLiteral("product_label_placeholders"));

    // The barcode view's own placeholders, apart from a label.
    auto *views = new QWidget;
    auto *column = new QVBoxLayout(views);
    column->addWidget(new BarcodeWidget(std::nullopt, BarcodeLabelType::code128, {160, 60}));
    column->addWidget(new BarcodeWidget(QStringLiteral("ABC"), BarcodeLabelType::ean13, {160, 60}));
    // The full thirteen digits, check digit included, stand beside the two cases that have nothing
    // to draw.
    column->addWidget(new BarcodeWidget(QStringLiteral("4006381333931"), BarcodeLabelType::ean13, {160, 60}));
    // Owning the parent is enough, since the layout has made the three barcode views its children.
    std::unique_ptr<QWidget> owner(views);
    views->adjustSize();
    testing::saveScreenshot(views, QStringLiteral("barcode_widget_states"));
}

} // namespace
} // namespace zv
