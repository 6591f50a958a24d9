// The camera scanner's barcode reading, in a module of its own (see barcode_decoder.h).
#include "shared/widgets/barcode_decoder.h"

#include <QImage>

#include <string>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

extern "C" Q_DECL_EXPORT void zvReadBarcodes(const QImage &frame, zv::BarcodeDetection &out)
{
    const QImage gray = frame.convertToFormat(QImage::Format_Grayscale8);
    // The view only points into the pixels of `gray`, which must outlive the read. The line length
    // is passed because QImage aligns its rows to 4 bytes: a grey image 101 pixels wide takes 104
    // bytes per row.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        const std::string text = result.text();
        // A valid code with empty text is still reported, as nullopt.
        out.append(text.empty() ? std::nullopt : std::optional(QString::fromStdString(text)));
    }
}
