#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace zv {

// One detection: the barcodes found in one picture, each with its text when it has one.
using BarcodeDetection = QList<std::optional<QString>>;

// The reading itself lives in a module loaded on first use, so that the barcode library is
// mapped only into a console that scans with the camera or reads a picture.
using BarcodeReadFunction = void (*)(const QImage &frame, BarcodeDetection &out);
inline constexpr char barcodeReaderModuleName[] = "zv_barcode_reader";
inline constexpr char barcodeReaderSymbol[] = "zvReadBarcodes";

// Reads every symbology ZXing knows from pictures, on the thread pool.
class BarcodeDecoder final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts decoding `frame` off the interface thread; `decoded` follows.
    void submit(const QImage &frame);
    bool isBusy() const { return m_busy; }

    // Nothing when the picture is empty or the reading module cannot be loaded.
    static BarcodeDetection decode(const QImage &frame);

Q_SIGNALS:
    void decoded(const zv::BarcodeDetection &detection);

private:
    bool m_busy = false;
};

} // namespace zv
