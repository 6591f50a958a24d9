#include "shared/widgets/barcode_decoder.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace zv {

BarcodeDetection BarcodeDecoder::decode(const QImage &frame)
{
    if (frame.isNull())
        return {};
    const QImage gray = frame.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    BarcodeDetection out;
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        const std::string text = result.text();
        out.append(text.empty() ? std::nullopt : std::optional(QString::fromStdString(text)));
    }
    return out;
}

void BarcodeDecoder::submit(const QImage &frame)
{
    if (m_busy)
        return;
    m_busy = true;
    QPointer<BarcodeDecoder> self(this);
    QThreadPool::globalInstance()->start([self, frame] {
        BarcodeDetection detection;
        try {
            detection = decode(frame);
        } catch (...) {
            detection.clear();
        }
        // Back on the interface thread through the application, which outlives the decoder.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, detection] {
                if (!self)
                    return;
                self->m_busy = false;
                Q_EMIT self->decoded(detection);
            },
            Qt::QueuedConnection);
    });
}

} // namespace zv
