/*
 * Prints a receipt through the system print dialog and saves a receipt PDF through a file dialog.
 * Both entry points are coroutines that open a dialog, wait for dialogResult and answer false when
 * the user does not accept. After that, printing paints the receipt layout on the configured
 * printer, while saving hands the bytes to a worker. A refused print job or a failed write throws
 * std::runtime_error instead of answering false.
 */
#include "feature/printing/presentation/widgets/receipt_print_dialog.h"

#include "shared/widgets/dialog_result.h"

#include "feature/printing/data/services/printer/pos_receipt_pdf_service.h"
#include "core/utils/worker.h"
#include "feature/printing/data/services/printer/receipt_pdf_layout.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace zv {

QCoro::Task<bool> ReceiptPrintDialog::present(ReceiptPrintJob job)
{
    const ReceiptPdfLayout layout(job.config, job.receipt, job.receiptTemplate);
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(job.jobName);
    // Puts the painter's origin at the paper's corner rather than the printable area's, in line
    // with the zero margins set below.
    printer->setFullPage(true);
    // Rounded up to a whole point so the last fraction is not cut off: 500.2 becomes 501.
    const double height = std::ceil(layout.pageHeightPt(printer.get()));
    // ExactMatch keeps this custom size; a fuzzy match could swap in a standard paper size that is
    // merely close.
    printer->setPageLayout(QPageLayout(QPageSize(QSizeF(layout.pageWidthPt(), height), QPageSize::Point, QString(),
                                                 QPageSize::ExactMatch),
                                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), QApplication::activeWindow());
    dialog->setObjectName(QStringLiteral("receiptPrintDialog"));
    const DeleteLaterGuard guard{dialog.data()};
    dialog->setWindowTitle(job.jobName);
    dialog->open();
    const int result = co_await dialogResult(dialog.data());
    if (result != QDialog::Accepted)
        co_return false;
    QPainter painter;
    if (!painter.begin(printer.get()))
        throw std::runtime_error("Cannot start printing");
    layout.paint(painter, printer.get());
    // Ended by hand because the painter's destructor would discard a failure to finish the job.
    if (!painter.end())
        throw std::runtime_error("The printer did not take the job");
    co_return true;
}

QCoro::Task<bool> ReceiptShareService::share(QByteArray pdf, QString fileName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow(), QStringLiteral("Save receipt PDF"),
                                                   QDir(folder).filePath(fileName), QStringLiteral("PDF (*.pdf)"));
    dialog->setObjectName(QStringLiteral("receiptShareDialog"));
    // Deleted once its choice is read, not when it closes.
    const DeleteLaterGuard guard{dialog.data()};
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->open();
    const int result = co_await dialogResult(dialog.data());
    // The QPointer is null if the dialog was destroyed during the wait, for example along with its
    // parent window.
    if (result != QDialog::Accepted || !dialog || dialog->selectedFiles().isEmpty())
        co_return false;
    const QString path = dialog->selectedFiles().constFirst();
    // A failed write never leaves half a file behind.
    QCoro::Task<bool> write = worker::run(nullptr, [path, pdf] {
        QSaveFile file(path);
        // write() answers -1 on error and otherwise the number of bytes taken, so one comparison
        // catches both an error and a short write.
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
            throw std::runtime_error(file.errorString().toStdString());
        // Only commit() puts the data at the chosen path; a throw before it leaves a file already
        // there as it was.
        if (!file.commit())
            throw std::runtime_error(file.errorString().toStdString());
        return true;
    });
    const bool written = co_await std::move(write);
    co_return written;
}

} // namespace zv
