/*
 * Checks the label designer from its zoom and ruler arithmetic up to the whole page. The plain
 * tests call labelCanvasZoom and labelRulerTicks directly. The page tests build a ProductLabelPage
 * over a real ProductLabelCubit, temporary preferences and a print service that only counts, then
 * act on the widgets and read the cubit's state or the canvas. The label data arrives some time
 * after the page is shown, so a test calls open() and then waits for loaded() before it relies on
 * the label.
 */
#include "feature/product/presentation/pages/label/product_label_page.h"

#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "feature/printing/domain/services/label_print_service.h"
#include "feature/product/presentation/bloc/label/product_label_cubit.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::waitUntil;

// Stands in for the printer. labelDpi() gives 0 until loadConfig() has run, so a page that reads
// the resolution too early lays the label out at 0 and the resolution test notices.
class CountingLabelService final : public LabelPrintService {
public:
    int prints = 0;
    int dpi = 300;
    int loads = 0;
    QCoro::Task<void> loadConfig() override
    {
        ++loads;
        co_return;
    }
    int labelDpi() const override { return loads > 0 ? dpi : 0; }
    QCoro::Task<PrintResult> printProductLabel(ProductLabelConfig) override
    {
        ++prints;
        co_return PrintResult{.success = true, .attempts = 1};
    }
};

TEST(LabelCanvasZoom, FitScalesIntoTheCanvasLessItsMarginAndActualSizeCentres)
{
    // Millimetres become pixels at 96 per inch: 50 mm is about 188.98 px and 80 mm about 302.36
    // px.
    const QSizeF label(50 * 96 / 25.4, 80 * 96 / 25.4);
    const std::optional<LabelCanvasZoom> fit = labelCanvasZoom(QSizeF(800, 600), label, LabelPreviewMode::fit);
    ASSERT_TRUE(fit);
    // Fit adds 80 px to each side of the label and takes 60 px off the canvas. The height decides:
    // (600 - 60) / (302.36 + 80) = 1.4123, while the width alone would allow 740 / 268.98 = 2.75.
    // The shift then centres the scaled result: (800 - 268.98 * 1.4123) / 2 is about 210.07.
    EXPECT_NEAR(fit->scale, 1.4123, 1e-4);
    EXPECT_NEAR(fit->shift.x(), 210.07, 0.01);
    EXPECT_NEAR(fit->shift.y(), 30.0, 0.01);

    const std::optional<LabelCanvasZoom> actual = labelCanvasZoom(QSizeF(800, 600), label, LabelPreviewMode::actualSize);
    ASSERT_TRUE(actual);
    EXPECT_EQ(actual->scale, 1.0);
    // At scale 1 the same 80 px are counted in, so the shift is about 265.51 across and 108.82
    // down.
    EXPECT_NEAR(actual->shift.x(), (800 - (label.width() + 80)) / 2, 1e-9);
    EXPECT_NEAR(actual->shift.y(), (600 - (label.height() + 80)) / 2, 1e-9);

    // A canvas without width has no zoom at all, so callers have to handle an empty result.
    EXPECT_FALSE(labelCanvasZoom(QSizeF(0, 600), label, LabelPreviewMode::fit));
    // A tiny canvas stops at the smallest scale.
    EXPECT_EQ(labelCanvasZoom(QSizeF(61, 61), label, LabelPreviewMode::fit)->scale, 0.1);
}

TEST(LabelRulerTicks, TensAreLongAndNumberedFivesMediumTheRestShort)
{
    const QList<LabelRulerTick> ticks = labelRulerTicks(25);
    // Both ends are counted: 0 to 25 millimetres makes 26 ticks, and the index in the list equals
    // the millimetre.
    ASSERT_EQ(ticks.size(), 26);
    QList<int> numbered;
    for (const LabelRulerTick &tick : ticks) {
        if (tick.numbered)
            numbered.append(tick.millimetre);
        EXPECT_NEAR(tick.position, tick.millimetre * 3.7795275590551185, 1e-9);
    }
    EXPECT_EQ(numbered, (QList<int>{0, 10, 20}));
    EXPECT_EQ(ticks[10].length, 12);
    EXPECT_EQ(ticks[15].length, 8);
    EXPECT_EQ(ticks[7].length, 4);
}

class ProductLabelPageTest : public ::testing::Test {
protected:
    ProductLabelPage *open(QSize size = {1366, 768})
    {
        // The cubit gets a plain pointer to prefs, so the page that holds the cubit has to be gone
        // before prefs is.
        auto cubit = std::make_shared<ProductLabelCubit>(service, &prefs);
        ProductLabelData data;
        data.name = QStringLiteral("តែក្រូចឆ្មា Lemon Tea");
        data.price = 1.5;
        data.barcode = QStringLiteral("SKU-001");
        page = std::make_unique<ProductLabelPage>(cubit, ProductLabelPage::Content(data));
        page->resize(size);
        page->QWidget::show();
        return page.get();
    }
    bool loaded() const { return page->cubit().state().labelData.has_value(); }
    template <class W> W *find(const char *name) const { return page->findChild<W *>(QLatin1String(name)); }
    void choose(const char *box, int index) const
    {
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
        // signal is sent by hand as a click in the list would.
        auto *combo = find<QComboBox>(box);
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }

    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("preferences.ini"))};
    std::shared_ptr<CountingLabelService> service = std::make_shared<CountingLabelService>();
    // Declared last and so destroyed first, while the service, the preferences and their directory
    // still exist.
    std::unique_ptr<ProductLabelPage> page;
};

TEST_F(ProductLabelPageTest, WithoutContentThereIsNothingToPrintThenTheStoredDesignShowsTheLabel)
{
    open();
    // These checks describe the page before its data is in, so nothing that turns the event loop
    // may come between open() and them.
    EXPECT_TRUE(find<QLabel>("labelNoProduct")->isVisible());
    EXPECT_EQ(find<QLabel>("labelNoProduct")->text(), t("product.label.no_product"));
    EXPECT_FALSE(find<QPushButton>("labelPrintButton")->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    EXPECT_FALSE(find<QLabel>("labelNoProduct")->isVisible());
    EXPECT_TRUE(find<QPushButton>("labelPrintButton")->isEnabled());
    EXPECT_EQ(page->cubit().state().config.size, LabelSize::size50x80);
    EXPECT_EQ(find<QLabel>("labelPreviewSizeName")->text(), QStringLiteral("50×80 mm (50x80mm)"));
    testing::saveScreenshot(page.get(), QStringLiteral("label_designer_wide"));
}

// The designer lays the label out at the label printer's resolution, as the job is built,
// whichever the printer's is.
TEST_F(ProductLabelPageTest, ThePreviewIsLaidOutAtTheLabelPrintersResolution)
{
    for (const int dpi : {203, 300}) {
        service->dpi = dpi;
        open();
        ASSERT_TRUE(waitUntil([&] { return loaded(); }));
        EXPECT_EQ(page->canvas()->printerDpi(), dpi);
        // Closes this page before the next is built. The service is shared by both rounds, so its
        // 0 dpi before loading is met only in the first.
        page.reset();
    }
}

TEST_F(ProductLabelPageTest, AStockChoiceSetsItsMarginAndManualModeSwapsAlignmentForOffsets)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    choose("labelSizeBox", 6);
    EXPECT_EQ(page->cubit().state().config.size, LabelSize::size32x19);
    EXPECT_EQ(page->cubit().state().config.marginMm, 0.5);
    // Going back to the first size proves that the margin is set by each choice and not only
    // lowered once.
    choose("labelSizeBox", 0);
    EXPECT_EQ(page->cubit().state().config.marginMm, 1.0);

    EXPECT_TRUE(find<QWidget>("labelAlignBox")->isVisible());
    EXPECT_FALSE(find<QWidget>("labelOffsetBox")->isVisible());
    ProductLabelConfig config = page->cubit().state().config;
    // The slider ends at 20, so a value of 25 can only be brought in through the cubit.
    config.manualHorizontalOffsetMm = 25;
    page->cubit().updateConfig(config);
    // On the box itself: with the translations loaded the text is shorter than the row, and the
    // row's centre may lie past it.
    auto *manual = find<QCheckBox>("labelManualMode");
    QTest::mouseClick(manual, Qt::LeftButton, {}, QPoint(8, manual->height() / 2));
    EXPECT_TRUE(page->cubit().state().config.useManualAlignment);
    EXPECT_FALSE(find<QWidget>("labelAlignBox")->isVisible());
    EXPECT_TRUE(find<QWidget>("labelOffsetBox")->isVisible());
    auto *slider = find<QSlider>("labelHorizontalOffset");
    EXPECT_EQ(slider->minimum(), -20);
    EXPECT_EQ(slider->maximum(), 20);
    EXPECT_EQ(slider->value(), 20);
    EXPECT_EQ(find<QLabel>("labelHorizontalOffsetValue")->text(), QStringLiteral("25.0"));
    // Showing the limited value stores nothing.
    EXPECT_EQ(page->cubit().state().config.manualHorizontalOffsetMm, 25);
    testing::saveScreenshot(page.get(), QStringLiteral("label_designer_manual"));
}

TEST_F(ProductLabelPageTest, AZoomMadeWithTheWheelSurvivesAPrint)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    LabelDesignerCanvas *canvas = page->canvas();
    // A scale of 1.0 is also what the actual size mode gives, so the wait makes sure that the fit
    // has been applied before it is taken as the starting point.
    ASSERT_TRUE(waitUntil([&] { return canvas->scale() != 1.0; }));
    const double fitted = canvas->scale();
    // An angle delta of 240 is two notches of an ordinary wheel, turned away from the user, which
    // zooms in.
    QWheelEvent wheel(QPointF(50, 50), canvas->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
    const double zoomed = canvas->scale();
    EXPECT_GT(zoomed, fitted);

    QTest::mouseClick(find<QPushButton>("labelPrintButton"), Qt::LeftButton);
    // The print is counted before the cubit reports success, so both are awaited; the zoom has to
    // outlast that last state change too.
    ASSERT_TRUE(waitUntil([&] { return service->prints == 1 && page->cubit().state().status == ProductLabelStatus::success; }));
    EXPECT_EQ(canvas->scale(), zoomed);

    // Choosing a mode replaces the zoom made with the wheel.
    QTest::mouseClick(find<QPushButton>("labelModeActual"), Qt::LeftButton);
    EXPECT_EQ(canvas->scale(), 1.0);
}

TEST_F(ProductLabelPageTest, NarrowPutsThePreviewAboveTheSettings)
{
    open({480, 800});
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    QApplication::processEvents();
    QWidget *preview = find<QWidget>("labelPreviewPanel");
    QWidget *settings = find<QWidget>("labelSettingsPanel");
    // QRect::bottom() is top + height - 1, so panels that touch have a bottom one less than the
    // next top. The check also lets them share one row of pixels.
    EXPECT_LT(preview->geometry().bottom(), settings->geometry().top() + 1);
    testing::saveScreenshot(page.get(), QStringLiteral("label_designer_narrow"));
}

} // namespace
} // namespace zv
