#pragma once

#include "feature/order/domain/entities/order_entities.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace zv {

// Shipping invoices of online orders: one 100 x 150 mm section per order (the shop as sender,
// the customer as recipient, a Code 128 of the order number, the items and the amount), as
// one PDF for a single order or a batch. Pages are laid out first, so "Page p/N" counts the
// whole document, then painted one by one as they are written. Values only: runs on a worker.
class OrderInvoicePdfService {
public:
    // The page box the writer keeps: whole points.
    static constexpr double pageWidthPt = 283;
    static constexpr double pageHeightPt = 425;
    static constexpr double marginPt = 5 * 72 / 25.4;

    static const QString &shopName();
    static const QString &shopPhoneLine();

    // Throw when the fonts, a Khmer image or the document cannot be made.
    static QByteArray buildPdf(const SaleOrderEntity &order);
    static QByteArray buildBatchPdf(const QList<SaleOrderEntity> &orders);
    // Paints the sections onto a device whose page is already 100 x 150 mm (a printer).
    static void paintDocument(const QList<SaleOrderEntity> &orders, QPagedPaintDevice *device);
    // The printer the print dialog is handed: the 100 x 150 mm page without margins, in points.
    static void preparePrinter(QPrinter &printer, const QString &jobName);
    // Prints the sections as the saved PDF draws them.
    static void printOnto(QPrinter &printer, const QList<SaleOrderEntity> &orders);

    // The texts of a section, for the layout and the tests.
    static QString truncate(const QString &text, int codePoints);
    static QString itemDescriptionLabel(const OrderLineItem &line);
    static QString invoiceAddressLine(const std::optional<OrderAddress> &address);
    static qint64 totalItemQuantity(const SaleOrderEntity &order);

    // The system print dialog. Builds off the interface thread, then asks the user; true when
    // the pages went to a printer. An empty batch is false at once, with no dialog.
    static QCoro::Task<bool> previewAndPrint(SaleOrderEntity order, QWidget *parent);
    static QCoro::Task<bool> previewAndPrintBatch(QList<SaleOrderEntity> orders, QWidget *parent);

    // The dialog step, replaceable in tests: given the job name and the orders, true when printed.
    using PrintDialog = std::function<QCoro::Task<bool>(QString jobName, QList<SaleOrderEntity> orders, QWidget *parent)>;
    static void setPrintDialog(PrintDialog dialog);

    // Writes the order's invoice to a file the user picks ("Invoice-<number>.pdf" suggested in
    // saveFolder());
    // ".pdf" is added unless the chosen name ends in it in any letter case. The written path,
    // or nothing when no location was picked. Throws when the file cannot be written.
    static QCoro::Task<std::optional<QString>> saveToPickedLocation(SaleOrderEntity order, QWidget *parent);
    // The folder the save-as step opens in: the last one an invoice was saved in, else the
    // user's documents.
    static QString saveFolder();
    static void forgetSaveFolder();
    // The save-as step, replaceable in tests: given the suggested path, the chosen path.
    using SaveLocationPicker = std::function<QCoro::Task<std::optional<QString>>(QString suggestedName, QWidget *parent)>;
    static void setSaveLocationPicker(SaveLocationPicker picker);
    static QString withPdfExtension(const QString &path);
};

} // namespace zv
