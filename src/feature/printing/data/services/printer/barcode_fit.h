#pragma once

#include "feature/printing/domain/entities/product_label_data.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace zv {

// The barcode fitter's failure. Its text is the message alone, so that a log line or a
// result message that quotes it reads exactly as the message.
class BarcodeRenderException : public std::exception {
public:
    explicit BarcodeRenderException(QString message);

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Millimetres as label dots, to the nearest dot (halves away from zero).
int mmToDots(double mm, int dpi);

// Width of the bars of a linear code alone at `moduleDots`; `ratio` is Code 39's wide bar.
int linearSymbolWidthDots(BarcodeLabelType type, const QString &data, int moduleDots, int ratio);
// Modules on each side of the QR symbol the fitter sizes for `data`.
int qrSymbolModules(const QString &data);

// The sizing rules of one symbology, in millimetres and modules.
struct BarcodeSpec {
    double minModuleMm = 0;
    double targetModuleMm = 0;
    double minHeightMm = 0;
    double quietZoneModules = 0;
};
BarcodeSpec barcodeSpec(BarcodeLabelType type);

// The dot values a linear fit starts from at one resolution.
struct LinearFitRules {
    int minQuietZoneDots = 0;
    int minModuleDots = 0;
    int targetModuleDots = 0;
    int minHeightDots = 0;
};
LinearFitRules linearFitRules(BarcodeLabelType type, int dpi);

// The dot values a QR fit starts from; the quiet zone is 0 without a minimum in mm.
struct QrFitRules {
    int minModuleDots = 0;
    int targetModuleDots = 0;
    int minQuietZoneDots = 0;
};
QrFitRules qrFitRules(int dpi, std::optional<double> minQuietZoneMm = std::nullopt);

struct LinearBarcodeFit {
    // Left edge of the bars (quiet zones not included) and top of the bars.
    int xDots = 0;
    int yDots = 0;
    int heightDots = 0;
    int moduleDots = 0;
    // The wide bar, for the printers' wide-bar parameter.
    int wideDots = 0;
    // Set when the barcode did not get its recommended sizes.
    std::optional<QString> warning;

    bool operator==(const LinearBarcodeFit &) const = default;
};

struct QrBarcodeFit {
    // Top-left corner of the symbol, quiet zone not included.
    int xDots = 0;
    int yDots = 0;
    int moduleDots = 0;
    int sizeDots = 0;
    int quietZoneDots = 0;
    int totalDots = 0;

    bool operator==(const QrBarcodeFit &) const = default;
};

// Module width, bar height and position of a linear barcode in the area widthDots x
// heightDots at (originX, originY); `ratio` is the wide-to-narrow ratio. Prefers the
// target module and gives way down to the recommended minimum (to 1 dot with
// relaxModuleWidthToFit). Throws BarcodeRenderException when nothing fits.
LinearBarcodeFit fitLinearBarcode(int heightDots, const QString &data, int dpi, int originX, int originY,
                                  BarcodeLabelType type, int widthDots, int ratio,
                                  bool relaxModuleWidthToFit = false);
// The strict fit, then once more with the module allowed below its minimum.
LinearBarcodeFit fitLinearBarcodeAdaptive(int heightDots, const QString &data, int dpi, int originX, int originY,
                                          BarcodeLabelType type, int widthDots, int ratio);

// Module size and position of a QR code centred in the area. A minimum quiet zone in mm
// applies when above 0; relaxQuietZone lets the module go down to 1 dot and the quiet
// zone shrink to what is left. Throws BarcodeRenderException when nothing fits.
QrBarcodeFit fitQrBarcode(int heightDots, int widthDots, const QString &data, int dpi, int originX, int originY,
                          std::optional<double> minQuietZoneMm = std::nullopt, bool relaxQuietZone = false);
// The fit with the given quiet zone, then once more relaxed and without a minimum.
QrBarcodeFit fitQrBarcodeAdaptive(int heightDots, int widthDots, const QString &data, int dpi, int originX,
                                  int originY, std::optional<double> minQuietZoneMm = std::nullopt);

} // namespace zv
