// A tab of the online orders with 500 loaded orders at 1366x768, as rows and as the grid:
// scrolling through it with every frame painted, and appending one page of 20; each is held to
// one frame (16 ms). A seller scrolls a busy day's orders.
#include "core/services/translator.h"
#include "feature/order/data/models/order_model.h"
#include "feature/order/domain/repositories/order_repository.h"
#include "feature/order/presentation/bloc/order_list/order_list_cubit.h"
#include "feature/order/presentation/pages/order_list_page.h"
#include "bench_main.h"
#include "frame_times.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kOrderBenchLoaded = 500;
// These carry the figures from the benchmarks to main, which prints and judges them once all runs
// are over. The append times keep the slowest run, and the frame lists gather the frames of every
// run.
double g_listAppendMs = 0, g_gridAppendMs = 0;
zv::bench::FrameTimes g_listFrames, g_gridFrames;

// Makes the orders numbered first to first + count - 1 from their number alone, so pages never
// overlap and come out the same on each request. Status and name both follow i % 4, and order 7
// has phone 012 345 007 and total 1250 + 7 x 37 = 1509.
QList<zv::SaleOrderModel> orderBenchPage(int first, int count)
{
    static const char *statuses[] = {"PENDING", "CONFIRMED", "POSTED", "COMPLETED"};
    static const char *names[] = {"សុខ ចាន់ថា", "Dara Kim", "ស្រីពៅ ម៉ៅ", "Vannak Chea"};
    QList<zv::SaleOrderModel> out;
    for (int i = first; i < first + count; ++i) {
        const QString id = QStringLiteral("o%1").arg(i);
        zv::SaleOrderModel m;
        m.fields.id = id;
        m.fields.orderNumber = QStringLiteral("SO-2026-%1").arg(i, 5, 10, QLatin1Char('0'));
        m.fields.customerName = QString::fromUtf8(names[i % 4]);
        m.fields.customerPhone = QStringLiteral("012 345 %1").arg(i % 1000, 3, 10, QLatin1Char('0'));
        m.fields.totalAmount = 1250 + i * 37;
        m.fields.createdAt = QDateTime(QDate(2026, 12, 15), QTime(8, 0)).addSecs(i * 60);
        m.saleOrderStatus = QString::fromLatin1(statuses[i % 4]);
        out.append(m);
    }
    return out;
}

// Pages of 20; the first load brings all 500 at once, as a long-running tab would hold them.
class OrderBenchRepository final : public zv::OrderRepository {
public:
    // Page 1 holds orders 0 to 499 whatever the limit. With a limit of 20, page 2 starts at 500 +
    // 0 x 20 = 500 and page 3 at 520, so later pages join on without a gap. Nothing is awaited, so
    // no network delay enters the append time.
    QCoro::Task<QList<zv::SaleOrderModel>> getOrders(zv::OrderListQuery query) override
    {
        if (query.page == 1)
            co_return orderBenchPage(0, kOrderBenchLoaded);
        co_return orderBenchPage(kOrderBenchLoaded + (query.page - 2) * query.limit, query.limit);
    }
    // The remaining calls finish at once with empty results; the benchmark itself calls none of
    // them.
    QCoro::Task<zv::SaleOrderEntity> getOrderDetail(QString) override { co_return {}; }
    QCoro::Task<> markPrinted(QStringList) override { co_return; }
    QCoro::Task<QString> uploadShippingImage(QString) override { co_return QString(); }
    QCoro::Task<> confirmOrder(QString) override { co_return; }
    QCoro::Task<> updateOrderStatus(QString, zv::SaleOrderStatus, std::optional<QStringList>) override { co_return; }
    QCoro::Task<> cancelOrder(QString, QString) override { co_return; }
    QCoro::Task<QList<zv::ShippingProvinceCount>> getShippingProvinces() override { co_return {}; }
};

// Painted as the window paints it, through its backing store (QWidget::render would first visit
// every card, in view or not).
void orderBenchPaint(QWidget *viewport)
{
    zv::bench::paintFrame(viewport, "order list bench");
}

// Several areas may carry this name, so the visible one is taken, as a hidden one would paint
// nothing. Returns null if none is visible, and the caller then ends the run.
QAbstractScrollArea *orderBenchScroll(zv::OrderListPage &page)
{
    for (auto *area : page.findChildren<QAbstractScrollArea *>(QStringLiteral("orderTabScroll")))
        if (area->isVisible())
            return area;
    return nullptr;
}

// One full pass over a new page: load, scroll from top to bottom, then append. Set-up stays out of
// frames and append, but the library's own time for the benchmark includes it.
void orderBenchRun(bool grid, zv::bench::FrameTimes &frames, double &append)
{
    auto repository = std::make_shared<OrderBenchRepository>();
    zv::OrderListPage page(nullptr, repository);
    page.resize(1366, 768);
    page.show();
    if (grid)
        page.findChild<QToolButton *>(QStringLiteral("orderLayoutToggle"))->click();
    QElapsedTimer settle;
    settle.start();
    // Runs the event loop until the first 500 orders are in, for at most 30 seconds.
    while (page.tabHolder(0)->state().orders().size() < kOrderBenchLoaded && settle.elapsed() < 30000)
        QApplication::processEvents();
    // One more round handles what the last load posted, so that it does not fall on the first
    // timed frame.
    QApplication::processEvents();
    QAbstractScrollArea *scroll = orderBenchScroll(page);
    if (!scroll) {
        std::fprintf(stderr, "order list bench: no visible tab\n");
        std::exit(2);
    }
    // An untimed first paint, so that the cost of showing the page for the first time is not
    // counted as scrolling.
    orderBenchPaint(scroll->viewport());
    QElapsedTimer timer;
    QScrollBar *bar = scroll->verticalScrollBar();
    // The maximum is read again on each step, so the loop follows the list if it grows during the
    // scroll. A maximum of 1000 gives 26 frames, at 0, 40 and so on up to 1000.
    for (int y = 0; y <= bar->maximum(); y += 40) {
        timer.start();
        bar->setValue(y);
        orderBenchPaint(scroll->viewport());
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        // The time is already taken here, so printing a slow frame does not lengthen it.
        if (ms > 16 && qEnvironmentVariableIsSet("ZV_BENCH_PARTS"))
            std::printf("frame at %d of %d: %.2f ms, %lld orders\n", y, bar->maximum(), ms,
                        qlonglong(page.tabHolder(0)->state().orders().size()));
        // The position is stored with the time, so the summary can say where the worst frame was.
        frames.add(ms, y);
    }
    // Reaching the end has asked for the next page already; this is one more.
    const qsizetype before = page.tabHolder(0)->state().orders().size();
    timer.start();
    // Blocks until the load is done, running the event loop meanwhile.
    QCoro::waitFor(page.tabHolder(0)->loadMoreOrders());
    const double built = double(timer.nsecsElapsed()) / 1e6;
    // Layout is forced here so that it can be told apart from the cards and the paint. The timer
    // is never restarted: readings of 5, 8 and 14 ms mean 5 for cards, 3 for layout and 6 for
    // paint, and append receives the whole 14.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const double laidOut = double(timer.nsecsElapsed()) / 1e6;
    orderBenchPaint(scroll->viewport());
    append = std::max(append, double(timer.nsecsElapsed()) / 1e6);
    if (qEnvironmentVariableIsSet("ZV_BENCH_PARTS"))
        std::printf("append: cards %.2f ms, layout %.2f ms, paint %.2f ms\n", built, laidOut - built,
                    double(timer.nsecsElapsed()) / 1e6 - laidOut);
    // Compared with the count taken just before, since scrolling may have loaded pages of its own.
    // Without exactly 20 new orders the append time would mean nothing, so the run ends with code
    // 2.
    if (page.tabHolder(0)->state().orders().size() != before + 20) {
        std::fprintf(stderr, "order list bench: the page of 20 did not arrive\n");
        std::exit(2);
    }
}

void OrderRowsScroll500(benchmark::State &state)
{
    for (auto _ : state)
        orderBenchRun(false, g_listFrames, g_listAppendMs);
}
// Two iterations, each with a page and repository of its own; a slow frame in either one decides
// the result.
BENCHMARK(OrderRowsScroll500)->Unit(benchmark::kMillisecond)->Iterations(2);

void OrderGridScroll500(benchmark::State &state)
{
    for (auto _ : state)
        orderBenchRun(true, g_gridFrames, g_gridAppendMs);
}
BENCHMARK(OrderGridScroll500)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    zv::bench::preferOffscreen();
    QApplication app(argc, argv);
    // Loaded before the benchmarks build any page.
    zv::Translator::instance().load();
    zv::bench::runRegistered(argc, argv);
    g_listFrames.print("order rows scroll");
    g_gridFrames.print("order grid scroll");
    // All four figures must be under 16 ms; exactly 16 counts as over. A benchmark left out by a
    // filter leaves its figures at 0 and does not fail the run.
    const bool ok = g_listFrames.worst() < 16 && g_listAppendMs < 16 && g_gridFrames.worst() < 16 && g_gridAppendMs < 16;
    std::printf("500 orders: rows worst frame %.2f ms, appending 20 %.2f ms; grid worst frame %.2f ms, appending 20 "
                "%.2f ms (limit 16): %s\n",
                g_listFrames.worst(), g_listAppendMs, g_gridFrames.worst(), g_gridAppendMs, ok ? "ok" : "OVER");
    // Code 1 means a limit was passed, while code 2 comes from the checks during the run, when
    // there was nothing valid to measure.
    return ok ? 0 : 1;
}
