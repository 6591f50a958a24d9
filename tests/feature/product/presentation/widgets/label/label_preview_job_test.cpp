// The on-screen label against the job each label language sends: every box the preview
// draws is where the printer prints.
#include "feature/printing/data/services/printer/barcode_fit.h"
#include "feature/printing/data/services/printer/drivers/epl_driver.h"
#include "feature/printing/data/services/printer/drivers/esc_pos_driver.h"
#include "feature/printing/data/services/printer/drivers/tsc_driver.h"
#include "feature/printing/data/services/printer/drivers/zpl_driver.h"
#include "feature/printing/data/services/printer/label_layout.h"
#include "feature/printing/data/services/printer/printer_text_sanitizer.h"
#include "feature/printing/domain/entities/enum_names.h"
#include "feature/printing/label_job_boxes.h"
#include "feature/product/presentation/widgets/label/barcode_widget.h"
#include "feature/product/presentation/widgets/label/product_label_widget.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>

namespace zv {
namespace {

using testing::JobBox;

// Builds the bytes of a single label in the given language, with the resolution set to the one the
// preview is laid out for; box positions are in dots, so differing values could not be compared.
// ESC/POS leaves the switch and is handled by the final return, where the label is sanitized
// before it reaches the driver. The other drivers are handed the label as it is.
QByteArray labelJob(PrinterLanguage language, const ProductLabelConfig &label, int dpi)
{
    PrinterConfig config = PrinterConfig::forRole(PrinterProfile::label);
    config.printerLanguage = language;
    config.labelDpi = dpi;
    switch (language) {
    case PrinterLanguage::tsc:
        return TscDriver().labelBytes(label, config, 1);
    case PrinterLanguage::zpl:
        return ZplDriver().labelBytes(label, config);
    case PrinterLanguage::epl:
        return EplDriver().labelBytes(label, config);
    case PrinterLanguage::escPos:
        break;
    }
    return EscPosDriver::labelBytes(sanitizedForPrinter(label), config, 1);
}

// The price is the same for all labels, so only the name and the code vary between cases. It is
// written as $12.50 on the label.
ProductLabelData content(const QString &name, const QString &barcode)
{
    ProductLabelData d;
    d.name = name;
    d.price = 12.5;
    d.barcode = barcode;
    return d;
}

// Reading order: the upper box first and, on the same row, the one further left. A box at (0, 40)
// comes before one at (10, 40), and both come after any box at y 30. Two boxes with the same
// corner compare as false both ways, as std::sort requires.
bool above(const QRect &a, const QRect &b)
{
    return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
}

// Dark pixels of the preview outside every element box (scaled to pixels, 2 px of slack
// for anti-aliasing and Khmer marks).
int inkOutsideBoxes(const ProductLabelWidget &widget, const LabelElementLayout &layout)
{
    // Grabbing renders the widget into a pixmap without showing it on screen. The function is not
    // const in Qt, hence the cast.
    const QImage image = const_cast<ProductLabelWidget &>(widget).grab().toImage();
    // Turns printer dots into preview pixels: 25.4 / dpi is the size of a dot in millimetres,
    // about 0.125 at 203 dpi, and that is multiplied by the preview's pixels per millimetre. The
    // widget must therefore be set to the same dpi as the layout.
    const double scale = labelPixelsPerMm * 25.4 / layout.dpi;
    QList<QRectF> boxes;
    const auto add = [&](const QRect &b) {
        boxes.append(QRectF(b.x() * scale, b.y() * scale, b.width() * scale, b.height() * scale).adjusted(-2, -2, 2, 2));
    };
    for (const LabelTextElement &text : layout.texts)
        add(text.box);
    if (layout.code)
        add(layout.code->box);
    int outside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Pixels in the lighter half of the grey range count as paper, so faint anti-aliased
            // edges are not taken for ink.
            if (qGray(image.pixel(x, y)) >= 128)
                continue;
            // The centre of the pixel is tested, not its corner, so a pixel belongs to the box
            // that covers its middle.
            const QPointF at(x + 0.5, y + 0.5);
            if (std::none_of(boxes.cbegin(), boxes.cend(), [&](const QRectF &b) { return b.contains(at); }))
                ++outside;
        }
    }
    return outside;
}

// Lays out each combination once as the preview does, then reads the boxes back from the bytes of
// the print job and pairs the two lists by position. The loops give 4 languages * 2 resolutions *
// 3 symbologies * 3 sizes * 2 contents * 2 caption settings = 288 cases.
TEST(LabelPreviewAgainstJob, EveryLanguageSymbologyAndStockPrintsWhereThePreviewDraws)
{
    const QString khmerName = QStringLiteral("\u17A2\u1784\u17D2\u1780\u179A\u1798\u17D2\u179B\u17B7\u17A0 5kg");
    const QList<ProductLabelData> contents = {
        content(QStringLiteral("Jasmine Rice Premium 5kg bag"), QStringLiteral("885123450001")),
        content(khmerName, QStringLiteral("885123450001")),
    };
    for (const PrinterLanguage language :
         {PrinterLanguage::tsc, PrinterLanguage::zpl, PrinterLanguage::epl, PrinterLanguage::escPos}) {
        for (const int dpi : {203, 300}) {
            for (const BarcodeLabelType type : {BarcodeLabelType::code128, BarcodeLabelType::ean13, BarcodeLabelType::qrCode}) {
                for (const LabelSize size : {LabelSize::size50x80, LabelSize::size38x25, LabelSize::size32x19}) {
                    for (const ProductLabelData &data : contents) {
                        for (const bool caption : {false, true}) {
                            ProductLabelConfig design;
                            design.size = size;
                            design.barcodeType = type;
                            design.showBarcodeText = caption;
                            design.barcodeHeightDots = 120;
                            // Names the whole combination, so a failure inside the nested loops
                            // tells which case it came from.
                            const std::string where = enumName(language).toStdString() + " " + std::to_string(dpi) + " " +
                                                      enumName(type).toStdString() + " " + enumName(size).toStdString() +
                                                      (caption ? " caption " : " ") + data.name.toStdString();
                            SCOPED_TRACE(where);

                            ProductLabelWidget preview(data, design);
                            // Has to match the dpi passed to the layout below, or the ink would be
                            // compared with boxes at another scale.
                            preview.setPrinterDpi(dpi);
                            const std::optional<LabelElementLayout> drawn = productLabelElements(data, design, dpi);
                            if (!drawn) {
                                // A code that cannot fit the stock: the preview says so and
                                // the print fails alike.
                                EXPECT_THROW(labelJob(language, labelPrintConfig(data, design), dpi),
                                             BarcodeRenderException);
                                continue;
                            }
                            // Stops the test here, because the code's box is dereferenced further
                            // down without another check.
                            ASSERT_TRUE(drawn->code.has_value());
                            EXPECT_EQ(inkOutsideBoxes(preview, *drawn), 0);

                            QList<std::pair<JobBox::Kind, QRect>> expected;
                            for (const LabelTextElement &text : drawn->texts) {
                                // Text on a label is readable: at least 2.5 mm.
                                EXPECT_GE(text.box.height(), labelMinFontDots(dpi)) << text.text.toStdString();
                                expected.append({text.bitmap ? JobBox::Kind::bitmap : JobBox::Kind::text, text.box});
                            }
                            expected.append({JobBox::Kind::code, drawn->code->box});
                            // The layout lists its texts before the code, while a job may emit its
                            // elements in another order. Sorting both lists with the same rule
                            // makes equal indexes refer to the same place on the label.
                            std::sort(expected.begin(), expected.end(),
                                      [](const auto &a, const auto &b) { return above(a.second, b.second); });

                            QList<JobBox> printed =
                                testing::labelJobBoxes(language, labelJob(language, labelPrintConfig(data, design), dpi), dpi);
                            std::sort(printed.begin(), printed.end(),
                                      [](const JobBox &a, const JobBox &b) { return above(a.box, b.box); });
                            // A differing count ends the test before the loop, which indexes the
                            // expected list by the printed list's size.
                            ASSERT_EQ(printed.size(), expected.size());
                            for (qsizetype i = 0; i < printed.size(); ++i) {
                                const QRect want = expected.at(i).second;
                                const JobBox &got = printed.at(i);
                                // The expected kind singles out the code, whose box must match
                                // exactly. For the rest, the kind found in the job picks the
                                // comparison, so a text printed as a bitmap is measured by the
                                // bitmap rule.
                                if (expected.at(i).first == JobBox::Kind::code) {
                                    EXPECT_EQ(got.kind, JobBox::Kind::code);
                                    EXPECT_EQ(got.box, want);
                                } else if (got.kind == JobBox::Kind::bitmap) {
                                    // A bitmap's rows are whole bytes wide.
                                    EXPECT_EQ(got.box.topLeft(), want.topLeft());
                                    EXPECT_EQ(got.box.height(), want.height());
                                    EXPECT_GE(got.box.width(), want.width());
                                    // Rounding up to whole bytes adds at most 7 dots: a box 50
                                    // wide is printed 56 wide, and 58 would already be a byte too
                                    // many.
                                    EXPECT_LT(got.box.width(), want.width() + 8);
                                } else if (language == PrinterLanguage::epl) {
                                    // A resident font: its cells sit inside the box, readable.
                                    EXPECT_EQ(got.box.top(), want.top());
                                    EXPECT_GE(got.box.height(), labelMinFontDots(dpi));
                                    // The font's fixed cell heights need not equal the box height,
                                    // so the height may lie anywhere from the readable minimum up
                                    // to the box. Only the top edge has to agree exactly.
                                    EXPECT_LE(got.box.height(), want.height());
                                    EXPECT_TRUE(want.contains(got.box)) << got.content.toStdString();
                                } else {
                                    EXPECT_EQ(got.kind, JobBox::Kind::text);
                                    EXPECT_EQ(got.box, want) << got.content.toStdString();
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

// Compares the wording, where the test above compares positions: the strings in the layout must be
// those in the job. It uses one TSC label at 203 dpi with plain Latin text.
TEST(LabelPreviewAgainstJob, TheNameAndPriceArePrintedAsThePreviewWritesThem)
{
    ProductLabelConfig design;
    design.size = LabelSize::size50x80;
    design.barcodeType = BarcodeLabelType::code128;
    const ProductLabelData data = content(QStringLiteral("Sample Product"), QStringLiteral("SP-001"));
    const std::optional<LabelElementLayout> drawn = productLabelElements(data, design, 203);
    ASSERT_TRUE(drawn.has_value());
    // The caption setting is left at its default, and the layout holds two texts, the name
    // followed by the price. The count is asserted first because both are then read by index.
    ASSERT_EQ(drawn->texts.size(), 2);
    EXPECT_EQ(drawn->texts.at(0).text, QStringLiteral("Sample Product"));
    EXPECT_EQ(drawn->texts.at(1).text, QStringLiteral("$12.50"));
    // Name and price above the bars, as the preview shows them.
    EXPECT_LT(drawn->texts.at(1).box.bottom(), drawn->code->box.top());

    const QList<JobBox> printed =
        testing::tsplJobBoxes(labelJob(PrinterLanguage::tsc, labelPrintConfig(data, design), 203));
    QStringList texts;
    for (const JobBox &box : printed) {
        // Drops the barcode and keeps the texts in the order the job boxes are returned. They are
        // not sorted here, so the comparison below also requires the name to come before the
        // price, and no further text.
        if (box.kind == JobBox::Kind::text)
            texts << box.content;
    }
    EXPECT_EQ(texts, QStringList({QStringLiteral("Sample Product"), QStringLiteral("$12.50")}));
}

} // namespace
} // namespace zv
