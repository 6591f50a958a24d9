#pragma once

#include "feature/printing/data/services/printer/printer_language_driver.h"

#include <QByteArray>
#include <QString>

namespace zv {

// EPL2 byte streams for label printers: product labels as the label layout places them, a receipt on label stock and the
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
