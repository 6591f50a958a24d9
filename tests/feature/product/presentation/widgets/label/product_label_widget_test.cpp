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

ProductLabelConfig labelWidgetDesign(LabelSize size, BarcodeLabelType type, double marginMm = 2.0)
{
    ProductLabelConfig c;
    c.size = size;
    c.barcodeType = type;
    c.marginMm = marginMm;
    return c;
}

TEST(ProductLabelLayout, StockAndMarginBecomePixelsAtNinetySixPerInch)
{
    const ProductLabelLayout big =
        computeProductLabelLayout(labelWidgetContent(), labelWidgetDesign(LabelSize::size50x80, BarcodeLabelType::qrCode));
    EXPECT_NEAR(big.labelSize.width(), 188.976, 0.001);
    EXPECT_NEAR(big.labelSize.height(), 302.362, 0.001);

    struct MarginCase {
        LabelSize size;
        double margin;
        double effective;
    };
    for (const MarginCase &c : {MarginCase{LabelSize::size32x19, 2.0, 0.5}, MarginCase{LabelSize::size38x25, 2.0, 1.0},
                                MarginCase{LabelSize::size32x25, 2.0, 0.5}, MarginCase{LabelSize::size50x80, 2.0, 2.0},
                                MarginCase{LabelSize::size32x19, 0.3, 0.3}}) {
        EXPECT_DOUBLE_EQ(effectiveLabelMarginMm(c.margin, c.size), c.effective) << labelSizeLabel(c.size).toStdString();
        const ProductLabelLayout layout = computeProductLabelLayout(labelWidgetContent(), labelWidgetDesign(c.size, BarcodeLabelType::code128, c.margin));
        EXPECT_NEAR(layout.inner.left(), c.effective * labelPixelsPerMm, 1e-9);
    }
}

TEST(ProductLabelLayout, TheThreeLayoutsSizeTheirBandsAndBarcode)
{
    const ProductLabelLayout qr =
        computeProductLabelLayout(labelWidgetContent(), labelWidgetDesign(LabelSize::size50x80, BarcodeLabelType::qrCode));
    EXPECT_EQ(qr.kind, ProductLabelLayout::Kind::qr);
    EXPECT_NEAR(qr.inner.width(), 173.86, 0.01);
    EXPECT_NEAR(qr.inner.height(), 287.24, 0.01);
    ASSERT_TRUE(qr.topRow && qr.barcodeRect && qr.gap);
    EXPECT_EQ(qr.topRow->kind, ProductLabelRowKind::namePrice);
    EXPECT_DOUBLE_EQ(qr.topRow->rect.height(), 20);
    EXPECT_NEAR(qr.barcodeRect->width(), 173.86, 0.01);
    EXPECT_DOUBLE_EQ(qr.barcodeRect->width(), qr.barcodeRect->height());

    const ProductLabelLayout micro =
        computeProductLabelLayout(labelWidgetContent(), labelWidgetDesign(LabelSize::size32x19, BarcodeLabelType::code128));
    EXPECT_EQ(micro.kind, ProductLabelLayout::Kind::linear);
    EXPECT_FALSE(micro.topRow);
    ASSERT_TRUE(micro.barcodeBox && micro.bottomRow);
    EXPECT_NEAR(micro.inner.height(), 68.03, 0.01);
    EXPECT_NEAR(micro.barcodeBox->height(), 57.83, 0.01);
    EXPECT_EQ(micro.bottomRow->kind, ProductLabelRowKind::price);
    EXPECT_NEAR(micro.bottomRow->rect.height(), 10.2, 0.01);
    EXPECT_NEAR(micro.bottomRow->rect.top(), micro.barcodeBox->bottom(), 1e-9);

    const ProductLabelLayout stacked =
        computeProductLabelLayout(labelWidgetContent(), labelWidgetDesign(LabelSize::size50x80, BarcodeLabelType::code128));
    EXPECT_EQ(stacked.kind, ProductLabelLayout::Kind::stacked);
    ASSERT_TRUE(stacked.topRow && stacked.gap && stacked.barcodeBox);
    EXPECT_NEAR(stacked.topRow->rect.height(), 16.2, 0.01);
    EXPECT_NEAR(stacked.gap->height(), 5.669, 0.001);
    EXPECT_NEAR(stacked.barcodeBox->height(), 265.37, 0.01);

    // Taller stock with the price hidden: the name gets a band above the barcode.
    ProductLabelConfig nameOnly = labelWidgetDesign(LabelSize::size50x80, BarcodeLabelType::code128);
    nameOnly.showPrice = false;
    const ProductLabelLayout named = computeProductLabelLayout(labelWidgetContent(), nameOnly);
    ASSERT_TRUE(named.topRow && named.barcodeBox);
    EXPECT_EQ(named.topRow->kind, ProductLabelRowKind::name);
    EXPECT_NEAR(named.topRow->rect.height(), 0.18 * named.inner.height(), 1e-9);
    EXPECT_NEAR(named.barcodeBox->height(), 0.55 * named.inner.height(), 1e-9);
}

TEST(ProductLabelLayout, AnEanBarcodeOnMicroStockIsDrawnInsideTheLabel)
{
    // The 18 mm minimum meets the 18 mm left inside a 0.5 mm inset: the barcode takes what is left.
    for (const LabelSize size : {LabelSize::size32x19, LabelSize::size50x25}) {
        const ProductLabelLayout layout = computeProductLabelLayout(
            labelWidgetContent(QStringLiteral("Rice"), QStringLiteral("4006381333931")),
            labelWidgetDesign(size, BarcodeLabelType::ean13));
        ASSERT_TRUE(layout.barcodeRect);
        EXPECT_LE(layout.barcodeRect->height(), layout.inner.height() + 1e-9);
        EXPECT_GE(layout.barcodeRect->top(), layout.inner.top() - 1e-9);
        const BarcodeRendering r = renderBarcode(layout.barcodeText, BarcodeLabelType::ean13, layout.barcodeRect->size());
        ASSERT_EQ(r.kind, BarcodeRendering::Kind::linear);
        ASSERT_FALSE(r.bars.isEmpty());
        for (const QRectF &bar : r.bars) {
            const QRectF onLabel = bar.translated(layout.barcodeRect->topLeft());
            EXPECT_GE(onLabel.left(), 0);
            EXPECT_LE(onLabel.right(), layout.labelSize.width());
            EXPECT_LE(onLabel.bottom(), layout.labelSize.height());
        }
    }

    const ProductLabelLayout letters = computeProductLabelLayout(
        labelWidgetContent(QStringLiteral("Rice"), QStringLiteral("RICE")), labelWidgetDesign(LabelSize::size32x19, BarcodeLabelType::ean13));
    EXPECT_EQ(letters.barcodeText, std::nullopt);
    ASSERT_TRUE(letters.barcodeRect);
    EXPECT_EQ(renderBarcode(letters.barcodeText, BarcodeLabelType::ean13, letters.barcodeRect->size()).message,
              QStringLiteral("No barcode data"));
}

TEST(ProductLabelLayout, AlignmentAndManualOffsetsMoveTheWholeBody)
{
    ProductLabelConfig design = labelWidgetDesign(LabelSize::size50x80, BarcodeLabelType::qrCode);
    design.showProductName = false;
    design.showPrice = false;
    const ProductLabelLayout centred = computeProductLabelLayout(labelWidgetContent(), design);
    design.useManualAlignment = true;
    design.manualHorizontalOffsetMm = 5;
    design.manualVerticalOffsetMm = -3;
    const ProductLabelLayout moved = computeProductLabelLayout(labelWidgetContent(), design);
    EXPECT_NEAR(moved.barcodeBox->left() - centred.barcodeBox->left(), 18.9, 0.01);
    EXPECT_NEAR(moved.barcodeBox->top() - centred.barcodeBox->top(), -11.34, 0.01);

    design.useManualAlignment = false;
    design.globalVerticalAlign = LabelVerticalAlign::bottom;
    const ProductLabelLayout bottom = computeProductLabelLayout(labelWidgetContent(), design);
    EXPECT_NEAR(bottom.barcodeBox->bottom(), bottom.inner.bottom(), 1e-9);
    design.globalVerticalAlign = LabelVerticalAlign::top;
    EXPECT_NEAR(computeProductLabelLayout(labelWidgetContent(), design).barcodeBox->top(), bottom.inner.top(), 1e-9);
}

TEST(ProductLabelText, ATooWideRowCutsTheNameAndKeepsTheBracketedPrice)
{
    QFont font;
    font.setPixelSize(9);
    const QFontMetricsF metrics(font);
    const NamePriceRowText fits = namePriceRowText(QStringLiteral("Tea"), QStringLiteral("($3)"), metrics, metrics, 200);
    EXPECT_TRUE(fits.fitsWhole);
    EXPECT_EQ(fits.name + fits.price, QStringLiteral("Tea ($3)"));

    const QString name = QStringLiteral("Organic Jasmine Rice from Battambang");
    const NamePriceRowText cut = namePriceRowText(name, QStringLiteral("($12.50)"), metrics, metrics, 90);
    EXPECT_FALSE(cut.fitsWhole);
    EXPECT_EQ(cut.price, QStringLiteral(" ($12.50)"));
    EXPECT_TRUE(cut.name.endsWith(QChar(0x2026)));
    EXPECT_LE(metrics.horizontalAdvance(cut.name) + metrics.horizontalAdvance(cut.price), 90);

    EXPECT_EQ(productLabelNameFamily(QStringLiteral("\u17A2\u1784\u17D2\u1780\u179A")), khmerRasterFontFamily());
    EXPECT_FALSE(khmerRasterFontFamily().isEmpty());
    EXPECT_TRUE(productLabelNameFamily(QStringLiteral("Rice")).isEmpty());

    ProductLabelData price = labelWidgetContent();
    EXPECT_EQ(productLabelPriceText(price), QStringLiteral("$12.50"));
    price.price = 3;
    EXPECT_EQ(productLabelPriceText(price), QStringLiteral("$3"));
}

TEST(ProductLabelText, TheNameBandShowsOneToThreeLines)
{
    QFont font;
    font.setPixelSize(8);
    const QString name = QStringLiteral("Organic Jasmine Rice from Battambang Province, five kilogram bag, new harvest");
    EXPECT_EQ(productLabelNameLines(name, font, 60, 0).size(), 1);
    EXPECT_EQ(productLabelNameLines(name, font, 60, 2).size(), 2);
    const QStringList five = productLabelNameLines(name, font, 60, 5);
    ASSERT_EQ(five.size(), 3);
    EXPECT_TRUE(five.last().endsWith(QChar(0x2026)));
    EXPECT_EQ(productLabelNameLines(QStringLiteral("Tea"), font, 60, 3), QStringList{QStringLiteral("Tea")});
}

TEST(ProductLabelGuides, DashesRunInOrderInTheirColours)
{
    const QList<QLineF> dashes = labelGuideDashes({0, 0}, {100, 0});
    ASSERT_EQ(dashes.size(), 14);
    for (const QLineF &dash : dashes)
        EXPECT_DOUBLE_EQ(dash.length(), 4);
    EXPECT_EQ(dashes[1].p1(), QPointF(7, 0));

    const double m = 2 * labelPixelsPerMm;
    const QList<LabelGuideLine> lines = labelGuideLines({200, 100}, 2);
    ASSERT_FALSE(lines.isEmpty());
    // Top left to right, right downwards, bottom right to left, left upwards, then the centres.
    EXPECT_EQ(lines.first().dash.p1(), QPointF(m, m));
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
    ASSERT_LT(vertical, lines.size());
    EXPECT_EQ(lines.first().colour, QColor(0, 0, 0, 70));
    EXPECT_EQ(lines[vertical].colour, QColor(0x21, 0x96, 0xF3, 100));
    EXPECT_EQ(lines.last().colour, QColor(0x21, 0x96, 0xF3, 100));
}

TEST(ProductLabelWidgetView, PaintsAWhiteLabelOfItsRealSizeWithBlackBars)
{
    ProductLabelWidget label(labelWidgetContent(), labelWidgetDesign(LabelSize::size50x80, BarcodeLabelType::code128));
    EXPECT_EQ(label.size(), QSize(189, 303));
    const QImage image = label.grab().toImage();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
    int black = 0;
    for (int x = 0; x < image.width(); ++x)
        black += image.pixelColor(x, 200) == QColor(Qt::black) ? 1 : 0;
    EXPECT_GT(black, 20);
}

// Sheets of labels for looking at: each stock with each layout, Khmer, guides, placeholders.
QWidget *labelSheet(const QList<std::pair<QString, ProductLabelWidget *>> &labels)
{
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
    sheet->adjustSize();
    return sheet;
}

TEST(ProductLabelWidgetView, Screenshots)
{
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
        std::unique_ptr<QWidget> sheet(labelSheet(labels));
        testing::saveScreenshot(sheet.get(), QStringLiteral("product_label_") + enumName(size));
    }

    QList<std::pair<QString, ProductLabelWidget *>> placeholders;
    placeholders.append({QStringLiteral("No data"), new ProductLabelWidget(labelWidgetContent(QStringLiteral("Tea"), QString()),
                                                                           labelWidgetDesign(LabelSize::size50x80, BarcodeLabelType::qrCode))});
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
    column->addWidget(new BarcodeWidget(QStringLiteral("4006381333931"), BarcodeLabelType::ean13, {160, 60}));
    std::unique_ptr<QWidget> owner(views);
    views->adjustSize();
    testing::saveScreenshot(views, QStringLiteral("barcode_widget_states"));
}

} // namespace
} // namespace zv
