// Time and peak memory of the batch invoice PDF of 200 orders of 3 lines, half of the
// customer and product names Khmer with subscript signs (drawn as images).
#include "feature/order/data/services/order_invoice_pdf_service.h"
#include "feature/printing/data/services/printer/receipt_pdf_layout.h"
#include "bench_main.h"

#include <QFile>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

// Makes 200 orders of 3 lines. Even orders are Khmer and odd ones Latin, in the customer name and
// all three product names alike, while the Khmer address line is present in every order.
QList<zv::SaleOrderEntity> invoiceBenchOrders()
{
    QList<zv::SaleOrderEntity> orders;
    for (int i = 0; i < 200; ++i) {
        zv::SaleOrderEntity order;
        order.id = QStringLiteral("so-%1").arg(i);
        order.orderNumber = QStringLiteral("ORD-%1").arg(100000 + i);
        const bool khmer = i % 2 == 0;
        order.customerName = khmer ? QStringLiteral("សុភ័ក្ត្រ ឈឹម %1").arg(i) : QStringLiteral("Dara Kim %1").arg(i);
        order.customerPhone = QStringLiteral("012345678");
        zv::OrderAddress address;
        // The name is optional, and reading it this way is valid because it was set a few lines
        // above.
        address.recipientName = *order.customerName;
        address.phone = QStringLiteral("098765432");
        address.addressLine1 = QStringLiteral("House %1, St 5").arg(i);
        address.addressLineKh = QStringLiteral("ផ្ទះ %1, ភូមិ ទួលគោក, សង្កាត់ ទឹកល្អក់").arg(i);
        order.shippingAddress = address;
        order.totalAmount = 1250 + i;
        QList<zv::OrderLineItem> lines;
        for (int l = 0; l < 3; ++l) {
            zv::OrderLineItem line;
            line.productName = khmer ? QStringLiteral("ក្រមាសូត្រ ស្រុកខ្មែរ %1").arg(l) : QStringLiteral("Cotton T-Shirt %1").arg(l);
            line.hsCode = QStringLiteral("6109");
            line.variantLabel = QStringLiteral("Red / XL");
            line.quantity = l + 1;
            lines.append(line);
        }
        order.lines = lines;
        orders.append(order);
    }
    return orders;
}

// Reads the peak resident size that Linux keeps for the process, in kB. The label is six
// characters long, so mid(6) leaves the padded number and its unit: "VmHWM:   81920 kB" gives
// 81920. Returns 0 if the file cannot be opened or has no such line.
long invoiceBenchPeakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// The same reading for the resident size at this moment, whose label is also six characters long;
// 0 again means that it could not be read.
long invoiceBenchRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

void BM_InvoiceBatchPdf(benchmark::State &state)
{
    // Fonts and orders are prepared before the baseline is read, so the memory they hold is
    // already part of it, and their making stays out of the timed loop.
    zv::ReceiptPdfLayout::ensureFonts();
    const QList<zv::SaleOrderEntity> orders = invoiceBenchOrders();
    // The peak is counted from here: resident memory before, peak after.
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
    const long before = invoiceBenchRssKb();
    qsizetype bytes = 0;
    for (auto _ : state) {
        QByteArray pdf = zv::OrderInvoicePdfService::buildBatchPdf(orders);
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf);
    }
    state.counters["pdf_kb"] = double(bytes) / 1024;
    // Both readings are in kB, so one division gives MB: a peak of 131,200 over a baseline of
    // 80,000 is 51,200 / 1024 = 50.
    state.counters["peak_growth_mb"] = double(invoiceBenchPeakKb() - before) / 1024;
}
BENCHMARK(BM_InvoiceBatchPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Must precede the application object, which settles on a platform plugin as it is built.
    zv::bench::preferOffscreen();
    QGuiApplication app(argc, argv);
    zv::bench::runRegistered(argc, argv);
    return 0;
}
