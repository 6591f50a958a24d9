#pragma once

#include "feature/printing/domain/entities/printer_config.h"
#include "feature/printing/domain/entities/receipt_data.h"
#include "feature/printing/domain/entities/receipt_template_entity.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QThreadPool;

namespace zv {

// What the system print dialog is given: the receipt (painted again on the printer in
// the same layout), its PDF and the job name.
struct ReceiptPrintJob {
    PrinterConfig config;
    ReceiptData receipt;
    std::optional<ReceiptTemplateEntity> receiptTemplate;
    QByteArray pdf;
    QString jobName;
};

// The receipt as a one-page PDF shaped like the paper roll, for the print and share
// dialogs. The PDF is built on a worker thread.
class PosReceiptPdfService {
public:
    // Answers whether the job was printed / the file was shared.
    using PrintPresenter = std::function<QCoro::Task<bool>(ReceiptPrintJob job)>;
    using SharePresenter = std::function<QCoro::Task<bool>(QByteArray pdf, QString fileName)>;

    // Throws when a font, a Khmer image or the PDF cannot be made.
    static QCoro::Task<QByteArray> buildPdf(PrinterConfig config, ReceiptData receipt,
                                            std::optional<ReceiptTemplateEntity> receiptTemplate,
                                            QThreadPool *pool = nullptr);
    // The same PDF on the calling thread.
    static QByteArray pdfBytes(const PrinterConfig &config, const ReceiptData &receipt,
                               const std::optional<ReceiptTemplateEntity> &receiptTemplate);

    static QCoro::Task<PrintResult> previewAndPrint(PrinterConfig config, ReceiptData receipt,
                                                    std::optional<ReceiptTemplateEntity> receiptTemplate);
    static QCoro::Task<PrintResult> shareReceipt(PrinterConfig config, ReceiptData receipt,
                                                 std::optional<ReceiptTemplateEntity> receiptTemplate);

    // The dialogs, installed by the composition root (tests install their own).
    static void setPrintPresenter(PrintPresenter presenter);
    static void setSharePresenter(SharePresenter presenter);

    static QString jobName(const ReceiptData &receipt) { return QStringLiteral("Receipt-") + receipt.receiptNumber; }
    static QString fileName(const ReceiptData &receipt) { return jobName(receipt) + QStringLiteral(".pdf"); }
};

} // namespace zv
