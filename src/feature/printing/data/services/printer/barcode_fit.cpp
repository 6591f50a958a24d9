/*
 * Sizes and places linear barcodes and QR codes inside a label area measured in printer dots.
 * Rules held in millimetres become dots for the given resolution, with minimums rounded up so that
 * rounding cannot undercut them. The two fitters start from the target module, step down one dot
 * at a time until symbol and quiet zones fit, and throw BarcodeRenderException when nothing does.
 * The adaptive variants catch that exception from a strict attempt and try again with relaxed
 * rules. No state is kept between calls.
 */
#include "feature/printing/data/services/printer/barcode_fit.h"

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// Millimetre sizes are decimal; a product such as 12.7 x 300 / 25.4 lands a hair above
// its whole number in binary and must not gain a dot from it.
constexpr double kSlack = 1e-9;

// Used for minimums: 0.25 mm at 203 dpi is 1.998 dots and becomes 2.
int ceilDots(double value)
{
    return int(std::ceil(value - kSlack));
}

int nearest(double value)
{
    return int(std::lround(value));
}

double mmDots(double mm, int dpi)
{
    return mm * dpi / 25.4;
}

// CODE128, CODE39, EAN13, UPCA, QRCODE.
QString typeTag(BarcodeLabelType type)
{
    return enumName(type).toUpper();
}

// Width of the bars alone at module n.
int symbolWidth(BarcodeLabelType type, const QString &data, int n, int ratio)
{
    const int length = int(data.size());
    switch (type) {
    case BarcodeLabelType::code128:
        // Eleven modules per character, plus 35 for start (11), check character (11) and stop
        // (13). Six characters at module 2 give 2 * (66 + 35) = 202 dots.
        return n * (11 * length + 35);
    case BarcodeLabelType::code39:
        // A character has three wide and six narrow elements plus a narrow gap, hence 3 * ratio +
        // 7. The two extra characters are the start and stop marks.
        return n * (3 * ratio + 7) * (length + 2);
    case BarcodeLabelType::ean13:
    case BarcodeLabelType::upcA:
        // Both symbologies have a fixed 95 modules, so the data length plays no part.
        return n * 95;
    case BarcodeLabelType::qrCode:
        break;
    }
    return 0;
}

// Modules per side, from the byte capacities of versions 1 to 6 at level M.
int qrModulesPerSide(const QString &data)
{
    const qsizetype length = data.size();
    int version = 7;
    const int limits[] = {14, 26, 42, 62, 84, 106};
    for (int v = 0; v < 6; ++v) {
        if (length <= limits[v]) {
            version = v + 1;
            break;
        }
    }
    // Thirty characters exceed 26 but not 42, which selects version 3 and 4 * 3 + 17 = 29 modules.
    return 4 * version + 17;
}

QString qrTooSmall()
{
    return QStringLiteral("Label is too small to render a QR code.");
}

} // namespace

// The UTF-8 copy is a member because what() hands out a pointer into it, which has to stay valid
// as long as the exception does.
BarcodeRenderException::BarcodeRenderException(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

int mmToDots(double mm, int dpi)
{
    return nearest(mmDots(mm, dpi));
}

int linearSymbolWidthDots(BarcodeLabelType type, const QString &data, int moduleDots, int ratio)
{
    return symbolWidth(type, data, moduleDots, ratio);
}

int qrSymbolModules(const QString &data)
{
    return qrModulesPerSide(data);
}

BarcodeSpec barcodeSpec(BarcodeLabelType type)
{
    switch (type) {
    case BarcodeLabelType::ean13:
    case BarcodeLabelType::upcA:
        return {0.25, 0.33, 18.0, 7.0};
    case BarcodeLabelType::code128:
    case BarcodeLabelType::code39:
        return {0.25, 0.33, 12.7, 10.0};
    case BarcodeLabelType::qrCode:
        break;
    }
    return {0.38, 0.5, 0.0, 4.0};
}

LinearFitRules linearFitRules(BarcodeLabelType type, int dpi)
{
    const BarcodeSpec spec = barcodeSpec(type);
    LinearFitRules rules;
    // At 203 dpi, 6.35 mm is 50.75 dots and becomes 51. The lower bound of 1 keeps a very low
    // resolution from yielding a zero size.
    rules.minQuietZoneDots = std::max(1, ceilDots(mmDots(6.35, dpi)));
    rules.minModuleDots = std::max(1, ceilDots(mmDots(spec.minModuleMm, dpi)));
    // Every linear symbol aims at 0.33 mm.
    rules.targetModuleDots = std::max(1, nearest(mmDots(0.33, dpi)));
    rules.minHeightDots = std::max(1, ceilDots(mmDots(spec.minHeightMm, dpi)));
    return rules;
}

QrFitRules qrFitRules(int dpi, std::optional<double> minQuietZoneMm)
{
    QrFitRules rules;
    rules.minModuleDots = std::max(1, ceilDots(mmDots(0.38, dpi)));
    rules.targetModuleDots = ceilDots(mmDots(0.5, dpi));
    if (minQuietZoneMm && *minQuietZoneMm > 0)
        rules.minQuietZoneDots = std::max(1, ceilDots(mmDots(*minQuietZoneMm, dpi)));
    return rules;
}

LinearBarcodeFit fitLinearBarcode(int heightDots, const QString &data, int dpi, int originX, int originY,
                                  BarcodeLabelType type, int widthDots, int ratio, bool relaxModuleWidthToFit)
{
    const QString tag = typeTag(type);
    if (widthDots < 1 || heightDots < 1)
        throw BarcodeRenderException(QStringLiteral("Label is too small to render a %1 barcode.").arg(tag));

    const BarcodeSpec spec = barcodeSpec(type);
    const LinearFitRules rules = linearFitRules(type, dpi);
    const int floor = relaxModuleWidthToFit ? 1 : rules.minModuleDots;
    int n = std::clamp(std::max(floor, rules.targetModuleDots), 1, 10);
    // The quiet zone grows with the module but keeps its fixed minimum. For Code 128 at module 3
    // and 203 dpi, ten modules are 30 dots, so the minimum of 51 applies.
    const auto quiet = [&](int module) {
        return std::max(ceilDots(module * spec.quietZoneModules), rules.minQuietZoneDots);
    };
    // A narrower module may shrink the quiet zone too, so both are recomputed at each step. With
    // 101 modules in 320 dots at 203 dpi, module 3 needs 303 + 102 and fails, while module 2 needs
    // 202 + 102 = 304 and fits.
    while (symbolWidth(type, data, n, ratio) + 2 * quiet(n) > widthDots && n > floor)
        --n;

    const int width = symbolWidth(type, data, n, ratio);
    // The loop can also end at the floor without a fit. The two checks tell bars that are too wide
    // from bars that fit but leave too little quiet zone.
    if (width > widthDots) {
        throw BarcodeRenderException(
            QStringLiteral("Label is too small to render a valid %1 barcode. Try a larger label or a shorter barcode "
                           "value.")
                .arg(tag));
    }
    if (width + 2 * quiet(n) > widthDots) {
        throw BarcodeRenderException(
            QStringLiteral("Label is too small to render a valid %1 barcode with the required quiet zone.").arg(tag));
    }

    LinearBarcodeFit fit;
    // Centring leaves at least the quiet zone on both sides, as the check above has proved there
    // is room: (320 - 202) / 2 = 59 dots against the 51 required.
    fit.xDots = originX + (widthDots - width) / 2;
    fit.yDots = originY;
    fit.heightDots = heightDots;
    fit.moduleDots = n;
    fit.wideDots = std::clamp(ratio * n, 1, 30);
    // There is room for one warning, and a reduced module takes precedence over a low height. A
    // low height by itself does not make the fit fail.
    if (relaxModuleWidthToFit && n < rules.minModuleDots) {
        fit.warning = tag + QStringLiteral(" module width was reduced below the recommended minimum to fit the label "
                                           "size. Scanning reliability may be lower.");
    } else if (heightDots < rules.minHeightDots) {
        fit.warning = tag + QStringLiteral(" barcode height was reduced to fit the label and may scan less reliably.");
    }
    return fit;
}

LinearBarcodeFit fitLinearBarcodeAdaptive(int heightDots, const QString &data, int dpi, int originX, int originY,
                                          BarcodeLabelType type, int widthDots, int ratio)
{
    try {
        return fitLinearBarcode(heightDots, data, dpi, originX, originY, type, widthDots, ratio, false);
    } catch (const BarcodeRenderException &) {
    }
    // Outside the try block, so a failure of the relaxed attempt reaches the caller with its own
    // message.
    return fitLinearBarcode(heightDots, data, dpi, originX, originY, type, widthDots, ratio, true);
}

QrBarcodeFit fitQrBarcode(int heightDots, int widthDots, const QString &data, int dpi, int originX, int originY,
                          std::optional<double> minQuietZoneMm, bool relaxQuietZone)
{
    if (widthDots < 1 || heightDots < 1)
        throw BarcodeRenderException(qrTooSmall());

    const QrFitRules rules = qrFitRules(dpi, minQuietZoneMm);
    const int floor = relaxQuietZone ? 1 : rules.minModuleDots;
    const int sides = qrModulesPerSide(data);
    // Integer division gives the largest whole module the shorter side can hold. Zero means that
    // not even one dot per module fits.
    const int largest = std::min(widthDots, heightDots) / sides;
    if (largest < 1)
        throw BarcodeRenderException(qrTooSmall());
    // When the area caps the start below the strict floor, the first loop does not run at all and
    // the call ends in the exception.
    const int start = std::min(std::clamp(std::max(floor, rules.targetModuleDots), 1, 16), largest);

    const auto result = [&](int module, int size, int quiet) {
        QrBarcodeFit fit;
        fit.xDots = originX + std::max(0, (widthDots - size) / 2);
        fit.yDots = originY + std::max(0, (heightDots - size) / 2);
        fit.moduleDots = module;
        fit.sizeDots = size;
        fit.quietZoneDots = quiet;
        fit.totalDots = size + 2 * quiet;
        return fit;
    };

    for (int i = start; i >= floor; --i) {
        const int size = sides * i;
        const int quiet = std::max(nearest(4.0 * i), rules.minQuietZoneDots);
        if (size + 2 * quiet <= widthDots && size + 2 * quiet <= heightDots)
            return result(i, size, quiet);
    }
    // Reached when even a one-dot module lacks its four-module quiet zone. With 29 modules in a
    // 35-dot square, 29 + 8 is too much, so the quiet zone shrinks to (35 - 29) / 2 = 3 and the
    // symbol fits exactly.
    if (relaxQuietZone) {
        for (int i = start; i >= 1; --i) {
            const int size = sides * i;
            if (size > widthDots || size > heightDots)
                continue;
            int quiet = std::min(nearest(4.0 * i), std::max(0, (std::min(widthDots, heightDots) - size) / 2));
            // A minimum in millimetres still holds in the relaxed pass and can rule out a size
            // that would otherwise fit.
            quiet = std::max(quiet, rules.minQuietZoneDots);
            if (size + 2 * quiet <= widthDots && size + 2 * quiet <= heightDots)
                return result(i, size, quiet);
        }
    }
    throw BarcodeRenderException(
        QStringLiteral("Label is too small to render a valid QR code with the required quiet zone."));
}

QrBarcodeFit fitQrBarcodeAdaptive(int heightDots, int widthDots, const QString &data, int dpi, int originX,
                                  int originY, std::optional<double> minQuietZoneMm)
{
    try {
        return fitQrBarcode(heightDots, widthDots, data, dpi, originX, originY, minQuietZoneMm, false);
    } catch (const BarcodeRenderException &) {
    }
    return fitQrBarcode(heightDots, widthDots, data, dpi, originX, originY, std::nullopt, true);
}

} // namespace zv
