// Time to build the PDF of a 40-line receipt, half of its names Khmer (some with subscript
// signs, drawn as images), against a bare PDF page painting the same 40 lines as text.
#include "forty_line_receipt.h"
#include "feature/printing/data/services/printer/pos_receipt_pdf_service.h"
#include "feature/printing/data/services/printer/receipt_pdf_layout.h"
#include "bench_main.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

namespace {

zv::ReceiptData receiptPdfBenchFortyLineReceipt()
{
    return zv::bench::fortyLineReceipt({
        QStringLiteral("\u1780\u17B6\u17A0\u17D2\u179C\u17C1"),
        QStringLiteral("\u1791\u17B9\u1780"),
        QStringLiteral("\u1793\u17C6"),
        QStringLiteral("\u1791\u17B9\u1780\u178A\u17C4\u17C7\u1782\u17C4"),
    });
}

void BM_ReceiptPdf(benchmark::State &state)
{
    const zv::ReceiptData receipt = receiptPdfBenchFortyLineReceipt();
    for (auto _ : state) {
        QByteArray pdf = zv::PosReceiptPdfService::pdfBytes(zv::PrinterConfig(), receipt, std::nullopt);
        benchmark::DoNotOptimize(pdf);
    }
}
BENCHMARK(BM_ReceiptPdf)->Unit(benchmark::kMillisecond);

// The floor: one QPdfWriter page with the same 40 names and amounts as plain text.
void BM_BarePdfPage(benchmark::State &state)
{
    zv::ReceiptPdfLayout::ensureFonts();
    const zv::ReceiptData receipt = receiptPdfBenchFortyLineReceipt();
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Khmer")});
    font.setPointSizeF(9);
    for (auto _ : state) {
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(226.77, 700), QPageSize::Point), QPageLayout::Portrait,
                                         QMarginsF()));
        QPainter painter(&writer);
        painter.setFont(font);
        double y = 20;
        for (const zv::ReceiptLineItem &item : receipt.items) {
            painter.drawText(QPointF(11, y), item.name);
            painter.drawText(QPointF(160, y), QString::number(item.lineTotal, 'f', 2));
            y += 14;
        }
        painter.end();
        benchmark::DoNotOptimize(pdf);
    }
}
BENCHMARK(BM_BarePdfPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    zv::bench::preferOffscreen();
    QGuiApplication app(argc, argv);
    zv::bench::runRegistered(argc, argv);
    return 0;
}
