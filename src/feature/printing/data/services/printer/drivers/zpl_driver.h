#pragma once

#include "feature/printing/data/services/printer/printer_language_driver.h"

#include <QByteArray>
#include <QString>

namespace zv {

// ZPL II byte streams for label printers: product labels (laid out as EPL ones), a
// receipt on label stock and the test page. Text goes out as UTF-8 (^CI28) with every
// caret and tilde removed, so no text can start a command. Holds no state.
class ZplDriver final : public PrinterLanguageDriver {
public:
    QCoro::Task<QByteArray> buildReceiptBytes(ReceiptData receipt, PrinterConfig config,
                                              std::optional<ReceiptTemplateEntity> receiptTemplate) override;
    QCoro::Task<QByteArray> buildLabelBytes(ProductLabelConfig label, PrinterConfig config, int copies) override;
    QCoro::Task<QByteArray> buildTestPageBytes(PrinterConfig config) override;

    // The same jobs built on the calling thread.
    QByteArray labelBytes(const ProductLabelConfig &label, const PrinterConfig &config) const;
    QByteArray receiptBytes(const ReceiptData &receipt, const PrinterConfig &config) const;
    QByteArray testPageBytes(const PrinterConfig &config) const;

    // The text without "^" and "~".
    static QString escZpl(const QString &text);
};

} // namespace zv
