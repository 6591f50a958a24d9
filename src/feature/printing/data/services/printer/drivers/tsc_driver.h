#pragma once

#include "feature/printing/data/services/printer/printer_language_driver.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

struct LabelElementLayout;

// TSPL byte streams for label printers: product labels as the label layout places them
// (text in BLOCK boxes, Khmer as BITMAP), a receipt on label stock and the test page. Holds no state; builds run on the calling thread, as a label takes well
// under a frame.
class TscDriver final : public PrinterLanguageDriver {
public:
    // One attempt of a label job.
    struct LabelPlan {
        QString name;
        double marginMm = 0;
        std::optional<BarcodeLabelType> barcodeType;
        std::optional<QString> barcodeData;

        bool operator==(const LabelPlan &) const = default;
    };

    QCoro::Task<QByteArray> buildReceiptBytes(ReceiptData receipt, PrinterConfig config,
                                              std::optional<ReceiptTemplateEntity> receiptTemplate) override;
    QCoro::Task<QByteArray> buildLabelBytes(ProductLabelConfig label, PrinterConfig config, int copies) override;
    QCoro::Task<QByteArray> buildTestPageBytes(PrinterConfig config) override;

    // The same jobs built on the calling thread.
    QByteArray labelBytes(const ProductLabelConfig &label, const PrinterConfig &config, int copies) const;
    QByteArray receiptBytes(const ReceiptData &receipt, const PrinterConfig &config) const;
    QByteArray testPageBytes(const PrinterConfig &config) const;

    // Margins from the stored one down to 0.5 mm; for Code 128 also cleaned and shortened
    // data, and finally a QR code.
    static QList<LabelPlan> labelPlans(const ProductLabelConfig &label);
    // UTF-8 when the configuration's charset is UTF-8 (any case), else one byte per code
    // point with "?" above U+00FF.
    static QByteArray encodeCommand(const QString &command, const PrinterConfig &config);
    // At most n characters, cut after a word when that keeps more than five, ending ".".
    static QString truncateSmart(const QString &text, int n);
    // The bytes of one BITMAP command with `text` painted across widthDots at (x, y), or
    // a plain TEXT line when it cannot be painted; empty when the paint gave no pixels.
    static QByteArray renderKhmerAsImage(const PrinterConfig &config, const QString &text, int x, int y,
                                         int widthDots, double fontSize = 24);
    // The commands between CLS and PRINT that print the layout.
    static QByteArray labelBody(const LabelElementLayout &layout, const PrinterConfig &config);
    // The 2:1 reduction of an RGBA canvas to one bit a dot (black below 160).
    static QByteArray downsampleToMono(const uchar *rgba, int srcWidth, int srcHeight, int dstWidth, int dstHeight);

private:
    QByteArray buildNativeLabel(const ProductLabelConfig &label, const PrinterConfig &config, int copies) const;
};

} // namespace zv
