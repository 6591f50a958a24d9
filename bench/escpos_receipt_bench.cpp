// Time to build one ESC/POS template receipt of 40 lines, half of them Khmer names that
// go out as raster bitmaps.
#include "forty_line_receipt.h"
#include "feature/printing/data/services/printer/drivers/esc_pos_driver.h"
#include "bench_main.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

zv::ReceiptData fortyLineReceipt()
{
    return zv::bench::fortyLineReceipt({
        QStringLiteral("\u1780\u17B6\u17A0\u17D2\u179C\u17C1\u1791\u17B9\u1780\u1780\u1780"),
        QStringLiteral("\u1793\u17C6\u1794\u17C9\u17B6\u1784"),
        QStringLiteral("\u178F\u17C2\u1794\u17C3\u178F\u1784"),
        QStringLiteral("\u1791\u17B9\u1780\u178A\u17C4\u17C7\u1782\u17C4"),
    });
}

zv::ReceiptTemplateEntity benchTemplate()
{
    zv::ReceiptTemplateEntity receiptTemplate = zv::ReceiptTemplateEntity::defaults();
    receiptTemplate.elements[2].visible = true;
    receiptTemplate.elements[2].inputValue = QStringLiteral("\u17A0\u17B6\u1784 ZV Inventory");
    return receiptTemplate;
}

zv::PrinterConfig config()
{
    return zv::PrinterConfig{};
}

// As the printer service builds it: on a worker thread, awaited from the event loop.
// Real time, since the work is not done on the measuring thread.
void BM_EscPosTemplateReceipt40Lines(benchmark::State &state)
{
    zv::EscPosDriver driver;
    const zv::ReceiptData receipt = fortyLineReceipt();
    const zv::PrinterConfig config;
    const zv::ReceiptTemplateEntity receiptTemplate = benchTemplate();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = QCoro::waitFor(driver.buildReceiptBytes(receipt, config, receiptTemplate));
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.counters["bytes"] = double(size);
    state.SetLabel("per receipt");
}
BENCHMARK(BM_EscPosTemplateReceipt40Lines)->Unit(benchmark::kMillisecond)->UseRealTime();

// The build alone, on the measuring thread: its CPU time is the cost of one receipt.
void BM_EscPosTemplateReceipt40LinesOnCallingThread(benchmark::State &state)
{
    const zv::EscPosDriver driver;
    const zv::ReceiptData receipt = fortyLineReceipt();
    const zv::PrinterConfig config;
    const std::optional<zv::ReceiptTemplateEntity> receiptTemplate = benchTemplate();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = driver.receiptBytes(receipt, config, receiptTemplate);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.counters["bytes"] = double(size);
    state.SetLabel("per receipt");
}
BENCHMARK(BM_EscPosTemplateReceipt40LinesOnCallingThread)->Unit(benchmark::kMillisecond);

// The anchor: the same receipt with Latin names and header, which the printer's own fonts print
// as text. The Khmer receipt's figure is read against it, in the same run.
void BM_EscPosLatinOnlyReceipt40LinesOnCallingThread(benchmark::State &state)
{
    const zv::EscPosDriver driver;
    const zv::ReceiptData receipt = zv::bench::fortyLineReceipt({QStringLiteral("Fish Amok"), QStringLiteral("Jasmine Rice"),
                                                                 QStringLiteral("Grilled Banana"), QStringLiteral("Lok Lak")});
    zv::ReceiptTemplateEntity latin = benchTemplate();
    latin.elements[2].inputValue = QStringLiteral("ZV Inventory");
    const std::optional<zv::ReceiptTemplateEntity> receiptTemplate = latin;
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = driver.receiptBytes(receipt, config(), receiptTemplate);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.counters["bytes"] = double(size);
    state.SetLabel("per receipt, anchor");
}
BENCHMARK(BM_EscPosLatinOnlyReceipt40LinesOnCallingThread)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    zv::bench::preferOffscreen();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
