// Time to repaint one on-screen product label: 50×80 mm with a 12-character Code 128, at a
// device pixel ratio of 2 (the barcode's fitting encodes, then the painting). Target: under 4 ms.
#include "feature/product/presentation/widgets/label/product_label_widget.h"
#include "bench_main.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

void BM_ProductLabelRepaint(benchmark::State &state)
{
    zv::ProductLabelData content;
    content.name = QStringLiteral("Jasmine Rice 5kg");
    content.price = 12.5;
    content.barcode = QStringLiteral("PRD-00012345");
    zv::ProductLabelConfig design;
    design.size = zv::LabelSize::size50x80;
    design.barcodeType = zv::BarcodeLabelType::code128;
    zv::ProductLabelWidget label(content, design);
    QImage image(label.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        label.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel("per repaint");
}
BENCHMARK(BM_ProductLabelRepaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    zv::bench::preferOffscreen();
    QApplication app(argc, argv);
    // The barcode view's diagnostics would drown the results.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
