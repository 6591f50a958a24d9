// Time to build one TSPL product label: with a Khmer name and a riel price, both painted
// into bitmaps, and with Latin texts only, sent as plain commands.
#include "feature/printing/data/services/printer/drivers/tsc_driver.h"
#include "bench_main.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

zv::PrinterConfig labelPrinter()
{
    zv::PrinterConfig config = zv::PrinterConfig::forRole(zv::PrinterProfile::label);
    config.printerLanguage = zv::PrinterLanguage::tsc;
    config.labelDpi = 203;
    return config;
}

// Only the name and the price vary between the two benchmarks. Size, barcode type and barcode data
// stay the same, so a difference in time or bytes comes from how the texts are sent.
zv::ProductLabelConfig label(const QString &name, const QString &price)
{
    zv::ProductLabelConfig l;
    l.size = zv::LabelSize::size50x80;
    l.barcodeType = zv::BarcodeLabelType::code128;
    l.showBarcodeText = true;
    l.productName = name;
    l.priceText = price;
    l.barcodeData = QStringLiteral("PRD-00123");
    return l;
}

void buildLabels(benchmark::State &state, const zv::ProductLabelConfig &l)
{
    // Driver and configuration are made once, outside the loop, so the time is that of labelBytes
    // alone.
    const zv::TscDriver driver;
    const zv::PrinterConfig config = labelPrinter();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = driver.labelBytes(l, config, 1);
        // Keeps the size of the last label; the input never changes, so the counter shows one
        // label and not a sum.
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.counters["bytes"] = double(size);
    state.SetLabel("per label");
}

void BM_TsplLabelKhmerBitmaps(benchmark::State &state)
{
    buildLabels(state, label(QStringLiteral("\u17A2\u1784\u17D2\u1780\u179A\u1798\u17D2\u179B\u17B7\u17A0 5kg"),
                             QStringLiteral("\u17DB20,500")));
}
BENCHMARK(BM_TsplLabelKhmerBitmaps)->Unit(benchmark::kMillisecond);

void BM_TsplLabelLatinOnly(benchmark::State &state)
{
    buildLabels(state, label(QStringLiteral("Jasmine Rice 5kg"), QStringLiteral("$5.00")));
}
BENCHMARK(BM_TsplLabelLatinOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the application object, which chooses its platform plugin while it is
    // being built.
    zv::bench::preferOffscreen();
    QGuiApplication app(argc, argv);
    // Every label logs its barcode warning; the lines would drown the results.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // Initialize takes its own flags out of argv, so whatever is left is unknown and ends the run
    // with code 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
