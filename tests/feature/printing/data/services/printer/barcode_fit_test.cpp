/*
 * Checks how linear barcodes and QR codes are sized and placed in a given label area, in whole
 * printer dots. The first tests pin the limits for a resolution (quiet zone, module width,
 * height); the later ones run complete fits against those limits and compare position, size and
 * warning text. A strict fit throws BarcodeRenderException when the limits cannot be met, while
 * the adaptive fit gives up some of them, in the linear case returning a warning. Areas are chosen
 * at the exact dot where a result changes, so a rounding change of one dot shows up here.
 */
#include "feature/printing/data/services/printer/barcode_fit.h"

#include "feature/printing/esc_pos_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace zv {
namespace {

using BarcodeType = BarcodeLabelType;

// Runs a fit and returns the text of its exception. A fit that does not throw yields a marker
// string, so the caller's comparison fails with readable text instead of passing unnoticed.
QString messageOf(const std::function<void()> &fit)
{
    try {
        fit();
    } catch (const BarcodeRenderException &e) {
        EXPECT_STREQ(e.what(), e.message().toUtf8().constData()) << "the text is the message alone";
        return e.message();
    }
    return QStringLiteral("<no exception>");
}

TEST(BarcodeFitRules, DotValuesAtTheTwoOfferedResolutions)
{
    struct Row {
        int dpi;
        int quiet, module, target, eanHeight, codeHeight, qrModule, qrTarget, qrQuiet;
    };
    // Quiet zones are a quarter inch in whole dots: 203 / 4 = 50.75 becomes 51, and 300 / 4 gives
    // 75. The 6.35 mm passed for QR is the same quarter inch, hence the equal figures.
    for (const Row &row : {Row{203, 51, 2, 3, 144, 102, 4, 4, 51}, Row{300, 75, 3, 4, 213, 150, 5, 6, 75}}) {
        SCOPED_TRACE(row.dpi);
        const LinearFitRules ean = linearFitRules(BarcodeType::ean13, row.dpi);
        EXPECT_EQ(ean.minQuietZoneDots, row.quiet);
        EXPECT_EQ(ean.minModuleDots, row.module);
        EXPECT_EQ(ean.targetModuleDots, row.target);
        EXPECT_EQ(ean.minHeightDots, row.eanHeight);
        EXPECT_EQ(linearFitRules(BarcodeType::upcA, row.dpi).minHeightDots, row.eanHeight);
        EXPECT_EQ(linearFitRules(BarcodeType::code128, row.dpi).minHeightDots, row.codeHeight);
        EXPECT_EQ(linearFitRules(BarcodeType::code39, row.dpi).minHeightDots, row.codeHeight);
        const QrFitRules qr = qrFitRules(row.dpi, 6.35);
        EXPECT_EQ(qr.minModuleDots, row.qrModule);
        EXPECT_EQ(qr.targetModuleDots, row.qrTarget);
        EXPECT_EQ(qr.minQuietZoneDots, row.qrQuiet);
        // QR has no minimum quiet zone unless the caller asks for one; leaving it out and passing
        // zero mean the same.
        EXPECT_EQ(qrFitRules(row.dpi).minQuietZoneDots, 0);
        EXPECT_EQ(qrFitRules(row.dpi, 0.0).minQuietZoneDots, 0);
    }
}

TEST(BarcodeFitRules, TheQuietZoneOfExactlyAQuarterInchFits)
{
    // 95 modules of 3 dots and 2 x 75 dots of quiet zone at 300 dpi: 435 dots.
    EXPECT_EQ(fitLinearBarcode(300, QStringLiteral("5901234123457"), 300, 0, 0, BarcodeType::ean13, 435, 1).moduleDots, 3);
    // One spare dot changes nothing, since a 4-dot module would need 95 x 4 + 150 = 530 dots.
    EXPECT_EQ(fitLinearBarcode(300, QStringLiteral("5901234123457"), 300, 0, 0, BarcodeType::ean13, 436, 1).moduleDots, 3);
    // 434 - 285 leaves 149 dots for two zones of 75. The module cannot shrink to make room because
    // 3 dots is already the minimum at 300 dpi.
    EXPECT_THROW(fitLinearBarcode(300, QStringLiteral("5901234123457"), 300, 0, 0, BarcodeType::ean13, 434, 1),
                 BarcodeRenderException);
}

TEST(LinearBarcodeFit, Code128ThatOnlyFitsBelowTheRecommendedModule)
{
    // Ten characters with start, check and the 13-dot-wide stop pattern make 12 x 11 + 13 = 145
    // modules. At the 2-dot minimum that is 290 of 368 dots, leaving 78 where two quiet zones need
    // 102, so the strict fit throws.
    const QString data = QStringLiteral("ABCDE12345");
    EXPECT_EQ(messageOf([&] { fitLinearBarcode(100, data, 203, 16, 16, BarcodeType::code128, 368, 1); }),
              QStringLiteral("Label is too small to render a valid CODE128 barcode with the required quiet zone."));

    // With 1-dot modules 223 dots stay free; half of that, rounded down, is 111, and the area's
    // left edge of 16 brings x to 127. The height of 100 is also below the 102-dot recommendation,
    // yet the returned warning is the one about the module width.
    const LinearBarcodeFit fit = fitLinearBarcodeAdaptive(100, data, 203, 16, 16, BarcodeType::code128, 368, 1);
    EXPECT_EQ(fit.moduleDots, 1);
    EXPECT_EQ(fit.xDots, 127);
    EXPECT_EQ(fit.yDots, 16);
    EXPECT_EQ(fit.heightDots, 100);
    EXPECT_EQ(fit.wideDots, 1);
    EXPECT_EQ(fit.warning, QStringLiteral("CODE128 module width was reduced below the recommended minimum to fit the "
                                          "label size. Scanning reliability may be lower."));
}

TEST(LinearBarcodeFit, Ean13GivesUpTheTargetModuleAndWarnsOfTheLowBars)
{
    // Three-dot modules need 285 + 102 = 387 dots, more than 368, so the fit steps down to 2. The
    // 190-dot symbol is then centred at 16 + (368 - 190) / 2 = 105. That module still meets the
    // minimum, which leaves only the height to warn about: 100 dots against 144.
    const LinearBarcodeFit fit =
        fitLinearBarcode(100, QStringLiteral("5901234123457"), 203, 16, 16, BarcodeType::ean13, 368, 1);
    EXPECT_EQ(fit.moduleDots, 2);
    EXPECT_EQ(fit.xDots, 105);
    EXPECT_EQ(fit.heightDots, 100);
    EXPECT_EQ(fit.warning,
              QStringLiteral("EAN13 barcode height was reduced to fit the label and may scan less reliably."));
}

TEST(LinearBarcodeFit, HeightWarningOnlyBelowTheRecommendedBars)
{
    // Wide enough for the 3-dot target module; 102 dots is the Code 128 minimum at 203 dpi.
    const QString data = QStringLiteral("A1");
    const LinearBarcodeFit low = fitLinearBarcode(101, data, 203, 0, 0, BarcodeType::code128, 600, 1);
    EXPECT_EQ(low.moduleDots, 3);
    EXPECT_EQ(low.warning,
              QStringLiteral("CODE128 barcode height was reduced to fit the label and may scan less reliably."));
    // Exactly the minimum height counts as enough, so there is no warning at 102.
    EXPECT_EQ(fitLinearBarcode(102, data, 203, 0, 0, BarcodeType::code128, 600, 1).warning, std::nullopt);
    // Relaxing alone does not warn while the module stays at its minimum or above.
    EXPECT_EQ(fitLinearBarcode(102, data, 203, 0, 0, BarcodeType::code128, 600, 1, true).warning, std::nullopt);
}

TEST(LinearBarcodeFit, Code39WidthFollowsTheWideBarRatio)
{
    // (3 x 3 + 7) x (4 + 2) = 96 modules; at 203 dpi the 3-dot target needs 288 + 2 x 51.
    const LinearBarcodeFit fit = fitLinearBarcode(150, QStringLiteral("AB12"), 203, 10, 0, BarcodeType::code39, 390, 3);
    EXPECT_EQ(fit.moduleDots, 3);
    EXPECT_EQ(fit.wideDots, 9);
    EXPECT_EQ(fit.xDots, 10 + (390 - 288) / 2);
    // One dot less no longer holds both quiet zones at 3 dots a module, so the module drops to 2.
    EXPECT_EQ(fitLinearBarcode(150, QStringLiteral("AB12"), 203, 10, 0, BarcodeType::code39, 389, 3).moduleDots, 2);
}

TEST(LinearBarcodeFit, FailureTexts)
{
    struct Row {
        const char *what;
        std::function<void()> fit;
        QString message;
    };
    // Each row stops at a different check. A UPCA symbol has 95 modules, so 94 dots cannot hold it
    // even at one dot each. In 196 dots it fits but leaves 101, one short of two 51-dot quiet
    // zones, which the adaptive fit still demands. For QR, 20 dots are fewer than the 21 modules
    // of the smallest symbol, and 60 dots cannot hold two quiet zones of 51.
    const QList<Row> rows = {
        {"no width", [] { fitLinearBarcode(50, QStringLiteral("12"), 203, 0, 0, BarcodeType::code39, 0, 3); },
         QStringLiteral("Label is too small to render a CODE39 barcode.")},
        {"no height", [] { fitLinearBarcode(0, QStringLiteral("12"), 203, 0, 0, BarcodeType::upcA, 400, 1); },
         QStringLiteral("Label is too small to render a UPCA barcode.")},
        {"bars wider than the area",
         [] { fitLinearBarcodeAdaptive(50, QStringLiteral("042100005264"), 203, 0, 0, BarcodeType::upcA, 94, 1); },
         QStringLiteral("Label is too small to render a valid UPCA barcode. Try a larger label or a shorter barcode "
                        "value.")},
        {"bars fit, quiet zones do not",
         [] { fitLinearBarcodeAdaptive(50, QStringLiteral("042100005264"), 203, 0, 0, BarcodeType::upcA, 196, 1); },
         QStringLiteral("Label is too small to render a valid UPCA barcode with the required quiet zone.")},
        {"QR without room", [] { fitQrBarcode(20, 0, QStringLiteral("x"), 203, 0, 0); },
         QStringLiteral("Label is too small to render a QR code.")},
        {"QR under one dot a module", [] { fitQrBarcodeAdaptive(20, 20, QStringLiteral("x"), 203, 0, 0); },
         QStringLiteral("Label is too small to render a QR code.")},
        {"QR quiet zone", [] { fitQrBarcode(60, 60, QStringLiteral("ABC123"), 203, 0, 0, 6.35); },
         QStringLiteral("Label is too small to render a valid QR code with the required quiet zone.")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(messageOf(row.fit), row.message) << row.what;
}

TEST(QrBarcodeFit, CentredWithTheRecommendedModule)
{
    // The 21 modules at 4 dots make 84, centred at (300 - 84) / 2 = 108. The quiet zone is four
    // modules, 16 dots, and 84 + 2 x 16 gives the total of 116.
    const QrBarcodeFit fit = fitQrBarcode(300, 300, QStringLiteral("ABC123"), 203, 0, 0);
    EXPECT_EQ(fit, (QrBarcodeFit{108, 108, 4, 84, 16, 116}));
}

TEST(QrBarcodeFit, AdaptiveDropsTheMinimumQuietZoneAndModule)
{
    // The requested 6.35 mm would take 51 dots a side and is dropped. Three-dot modules would need
    // 63 dots, so 2 are used: 42 for the symbol, 8 for each quiet zone and 58 in all.
    const QrBarcodeFit fit = fitQrBarcodeAdaptive(60, 60, QStringLiteral("ABC123"), 203, 0, 0, 6.35);
    EXPECT_EQ(fit, (QrBarcodeFit{9, 9, 2, 42, 8, 58}));
}

TEST(QrBarcodeFit, RelaxedQuietZoneShrinksToWhatIsLeft)
{
    // A 1-dot version 1 symbol (21 dots) fits in 25 dots only with 2 dots of quiet zone.
    EXPECT_THROW(fitQrBarcode(25, 25, QStringLiteral("ABC123"), 203, 0, 0), BarcodeRenderException);
    // Four modules of quiet zone would need 21 + 8 = 29 dots. The relaxed fit splits the 4 free
    // dots instead, 2 a side, and the area's origin of 5, 7 moves the symbol to 7, 9.
    const QrBarcodeFit fit = fitQrBarcode(25, 25, QStringLiteral("ABC123"), 203, 5, 7, std::nullopt, true);
    EXPECT_EQ(fit, (QrBarcodeFit{7, 9, 1, 21, 2, 25}));
}

TEST(QrBarcodeFit, VersionFromTheDataLength)
{
    struct Row {
        int length;
        int modules;
    };
    // The lengths sit on both sides of a step: 14 characters fit 21 modules and 15 need 25; 106
    // fit 41 and 107 need 45. Dividing out the chosen module keeps the check independent of how
    // large the dots come out.
    for (const Row &row : {Row{14, 21}, Row{15, 25}, Row{84, 37}, Row{106, 41}, Row{107, 45}, Row{2000, 45}}) {
        const QrBarcodeFit fit = fitQrBarcode(2000, 2000, QString(row.length, QLatin1Char('a')), 203, 0, 0);
        EXPECT_EQ(fit.sizeDots, row.modules * fit.moduleDots) << row.length;
    }
}

TEST(BarcodeFitCaps, ModulesAndWideBarNeverExceedTheirLimits)
{
    // At 2400 dpi the targets are 31 dots (linear) and 48 dots (QR).
    const LinearBarcodeFit linear =
        fitLinearBarcode(2000, QStringLiteral("A"), 2400, 0, 0, BarcodeType::code39, 100000, 5);
    // The module stops at 10 dots although the target and the area allow more. The ratio of 5
    // would then make the wide bar 50 dots, which is held at 30.
    EXPECT_EQ(linear.moduleDots, 10);
    EXPECT_EQ(linear.wideDots, 30);
    EXPECT_EQ(fitQrBarcodeAdaptive(100000, 100000, QStringLiteral("A"), 2400, 0, 0).moduleDots, 16);
}

} // namespace
} // namespace zv
