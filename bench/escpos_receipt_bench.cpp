// Time to build one ESC/POS template receipt of 40 lines, half of them Khmer names that
// go out as raster bitmaps.
#include "feature/pos/data/services/printer/drivers/esc_pos_driver.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

zv::ReceiptData fortyLineReceipt()
{
    const QString khmerNames[] = {
        QStringLiteral("\u1780\u17B6\u17A0\u17D2\u179C\u17C1\u1791\u17B9\u1780\u1780\u1780"),
        QStringLiteral("\u1793\u17C6\u1794\u17C9\u17B6\u1784"),
        QStringLiteral("\u178F\u17C2\u1794\u17C3\u178F\u1784"),
        QStringLiteral("\u1791\u17B9\u1780\u178A\u17C4\u17C7\u1782\u17C4"),
    };
    const QString latinNames[] = {QStringLiteral("Iced Latte"), QStringLiteral("Croissant"),
                                  QStringLiteral("Mineral Water 500ml"), QStringLiteral("Green Tea (Large)")};
    zv::ReceiptData r;
    r.receiptNumber = QStringLiteral("R-000123");
    r.id = QStringLiteral("65f1c0ffee");
    r.createdAt = QDateTime(QDate(2024, 5, 17), QTime(14, 30, 5));
    double total = 0;
    for (int i = 0; i < 40; ++i) {
        const QString name = i % 2 == 0 ? khmerNames[(i / 2) % 4] : latinNames[(i / 2) % 4];
        const double price = 0.75 + i % 5;
        r.items.append({name, 1 + i % 3, price, price * (1 + i % 3), std::nullopt});
        total += price * (1 + i % 3);
    }
    r.subtotal = total;
    r.total = total;
    r.paymentMethod = zv::PosPaymentMethod::cash;
    r.cashReceived = 200.0;
    r.changeGiven = 200.0 - total;
    r.cashierName = QStringLiteral("Dara");
    r.khrTotal = total * 4100;
    return r;
}

zv::ReceiptTemplateEntity benchTemplate()
{
    zv::ReceiptTemplateEntity receiptTemplate = zv::ReceiptTemplateEntity::defaults();
    receiptTemplate.elements[2].visible = true;
    receiptTemplate.elements[2].inputValue = QStringLiteral("\u17A0\u17B6\u1784 ZV Inventory");
    return receiptTemplate;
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
