/*
 * Renders a receipt to PDF on a worker thread and hands it to a print or share dialog installed at
 * run time. previewAndPrint and shareReceipt take the same path: build the PDF, fetch the
 * presenter, await its answer, and turn the outcome into a PrintResult. The presenters sit in
 * process-wide slots, so one must be set before its dialog is asked for; an empty slot ends as a
 * failed result, after the PDF has been built.
 */
#include "feature/printing/data/services/printer/pos_receipt_pdf_service.h"

#include "core/utils/worker.h"
#include "feature/printing/data/services/printer/receipt_pdf_layout.h"

#include <QDebug>

#include <stdexcept>

namespace zv {

namespace {

PosReceiptPdfService::PrintPresenter &printPresenter()
{
    // A function-local static is built on first use, so a setter works however early it is called.
    static PosReceiptPdfService::PrintPresenter presenter;
    return presenter;
}

PosReceiptPdfService::SharePresenter &sharePresenter()
{
    static PosReceiptPdfService::SharePresenter presenter;
    return presenter;
}

} // namespace

void PosReceiptPdfService::setPrintPresenter(PrintPresenter presenter)
{
    printPresenter() = std::move(presenter);
}

void PosReceiptPdfService::setSharePresenter(SharePresenter presenter)
{
    sharePresenter() = std::move(presenter);
}

QByteArray PosReceiptPdfService::pdfBytes(const PrinterConfig &config, const ReceiptData &receipt,
                                          const std::optional<ReceiptTemplateEntity> &receiptTemplate)
{
    const ReceiptPdfLayout layout(config, receipt, receiptTemplate);
    return layout.renderPdf(QStringLiteral("Receipt ") + receipt.receiptNumber);
}

QCoro::Task<QByteArray> PosReceiptPdfService::buildPdf(PrinterConfig config, ReceiptData receipt,
                                                       std::optional<ReceiptTemplateEntity> receiptTemplate,
                                                       QThreadPool *pool)
{
    // The fonts are registered here, before any worker lays text out.
    ReceiptPdfLayout::ensureFonts();
    // The worker owns moved-in copies of all three inputs, so nothing it reads depends on the
    // caller still being there.
    QCoro::Task<QByteArray> job = worker::run(
        pool, [config = std::move(config), receipt = std::move(receipt), receiptTemplate = std::move(receiptTemplate)] {
            return pdfBytes(config, receipt, receiptTemplate);
        });
    QByteArray pdf = co_await std::move(job);
    co_return pdf;
}

QCoro::Task<PrintResult> PosReceiptPdfService::previewAndPrint(PrinterConfig config, ReceiptData receipt,
                                                               std::optional<ReceiptTemplateEntity> receiptTemplate)
{
    // A null string means no failure. The test below is isNull, so an exception with an empty
    // message still counts as one.
    QString error;
    bool printed = false;
    try {
        QByteArray pdf = co_await buildPdf(config, receipt, receiptTemplate);
        // The copy keeps the callable and its captures alive while the dialog is awaited, even if
        // setPrintPresenter replaces the slot meanwhile.
        const PrintPresenter presenter = printPresenter();
        if (!presenter)
            throw std::runtime_error("no print dialog is available");
        ReceiptPrintJob job{config, receipt, receiptTemplate, std::move(pdf), jobName(receipt)};
        printed = co_await presenter(std::move(job));
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!error.isNull()) {
        qCritical().noquote() << QStringLiteral("[PosReceiptPdf] previewAndPrint failed: ") + error;
        co_return PrintResult{false, QStringLiteral("Failed to render receipt PDF: ") + error, 1};
    }
    // A dialog that answers false is reported as a failure with a text of its own.
    if (!printed)
        co_return PrintResult{false, QStringLiteral("Print cancelled"), 1};
    co_return PrintResult{true, std::nullopt, 1};
}

QCoro::Task<PrintResult> PosReceiptPdfService::shareReceipt(PrinterConfig config, ReceiptData receipt,
                                                            std::optional<ReceiptTemplateEntity> receiptTemplate)
{
    QString error;
    bool shared = false;
    try {
        QByteArray pdf = co_await buildPdf(config, receipt, receiptTemplate);
        const SharePresenter presenter = sharePresenter();
        if (!presenter)
            throw std::runtime_error("no share dialog is available");
        shared = co_await presenter(std::move(pdf), fileName(receipt));
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!error.isNull()) {
        qCritical().noquote() << QStringLiteral("[PosReceiptPdf] shareReceipt failed: ") + error;
        co_return PrintResult{false, QStringLiteral("Failed to share receipt PDF: ") + error, 1};
    }
    // Unlike a cancelled print, a share that was not made gives false with no error text.
    co_return PrintResult{shared, std::nullopt, 1};
}

} // namespace zv
