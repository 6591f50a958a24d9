#pragma once

#include "feature/printing/data/services/printer/printer_language_driver.h"

#include <QByteArray>
#include <QString>

namespace zv {

// The frame of an EPL or ZPL product label in dots, with the label's texts (defaults in
// place of absent ones); both drivers lay their labels out from it.
struct LineLabelFrame {
    int width = 0;
    int height = 0;
    int margin = 0;
    int contentWidth = 0;
    int contentHeight = 0;
    // The price goes on the name's line.
    bool inlinePrice = false;
    // Smaller fonts on stocks under 30 mm high.
    bool compact = false;
    QString barcodeData;
    QString priceText;
    QString productName;

    // The margin capped for small stocks, in mm.
    static double cappedMarginMm(const ProductLabelConfig &label);
    // From a label whose texts are already sanitized.
    static LineLabelFrame of(const ProductLabelConfig &label, const PrinterConfig &config);
    // What is left of the content height for the bars once the text lines shown take
    // their advances; at least 1.
    int barcodeHeight(const ProductLabelConfig &label, int nameAdvance, int priceAdvance) const;
};

// EPL2 byte streams for label printers: product labels, a receipt on label stock and the
// test page. Text goes out one byte per character; characters above U+00FF print as "?".
// Holds no state.
class EplDriver final : public PrinterLanguageDriver {
public:
    QCoro::Task<QByteArray> buildReceiptBytes(ReceiptData receipt, PrinterConfig config,
                                              std::optional<ReceiptTemplateEntity> receiptTemplate) override;
    QCoro::Task<QByteArray> buildLabelBytes(ProductLabelConfig label, PrinterConfig config, int copies) override;
    QCoro::Task<QByteArray> buildTestPageBytes(PrinterConfig config) override;

    // The same jobs built on the calling thread.
    QByteArray labelBytes(const ProductLabelConfig &label, const PrinterConfig &config) const;
    QByteArray receiptBytes(const ReceiptData &receipt, const PrinterConfig &config) const;
    QByteArray testPageBytes(const PrinterConfig &config) const;
};

} // namespace zv
