#include "shared/widgets/barcode_decoder.h"

#include "core/utils/module_loader.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace zv {

BarcodeDetection BarcodeDecoder::decode(const QImage &frame)
{
    if (frame.isNull())
        return {};
    // Resolved once; the loader keeps the module and is safe to call from any thread.
    static const auto read = reinterpret_cast<BarcodeReadFunction>(
        resolveModuleSymbol(barcodeReaderModuleName, barcodeReaderSymbol));
    BarcodeDetection out;
    if (read)
        read(frame, out);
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
