// The flash sale section holding 2,000 sales at 1366x700: rebuilding the three tabs from a loaded
// state under 30 ms, every scroll frame painted under one frame (16 ms), and each state of a stop
// and of a boost (the busy state, the outcome, the reloaded list) handled under 30 ms, so that the
// seller's screen never freezes while the list comes back.
#include "core/services/translator.h"
#include "feature/promotion/domain/repositories/promotion_repository.h"
#include "feature/promotion/presentation/bloc/flash_sale/flash_sale_cubit.h"
#include "feature/promotion/presentation/widgets/flash_sale_tab.h"
#include "bench_main.h"
#include "frame_times.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTabBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Also the size checked at the end of a run, so the generator and that check must keep using the
// same constant.
constexpr int kFlashSaleBenchHeld = 2000;
// Worst times in milliseconds. They only grow, across rounds and across both iterations, and main
// compares them with the limits once the benchmarks have finished.
double g_flashRebuildMs = 0, g_flashStateMs = 0;
zv::bench::FrameTimes g_flashFrames;

// Everything but the dates derives from the index through small moduli, so each run gets the same
// mix; the dates are offsets from the moment of the call.
QList<zv::FlashSale> flashSaleBenchSales()
{
    const QDateTime now = QDateTime::currentDateTime();
    const zv::FlashSaleStatus statuses[] = {zv::FlashSaleStatus::scheduled, zv::FlashSaleStatus::active, zv::FlashSaleStatus::active,
                                            zv::FlashSaleStatus::ended, zv::FlashSaleStatus::cancelled};
    QList<zv::FlashSale> out;
    out.reserve(kFlashSaleBenchHeld);
    for (int i = 0; i < kFlashSaleBenchHeld; ++i) {
        zv::FlashSale s;
        // Pads the index to 21 digits, so each id is unique and 24 characters long: index 7 gives
        // "66f", twenty zeros and a 7.
        s.id = QStringLiteral("66f%1").arg(i, 21, 10, QLatin1Char('0'));
        s.productId = QStringLiteral("p-%1").arg(i);
        s.productName = i % 2 ? QStringLiteral("កាហ្វេទឹកកក · Iced Coffee") : QStringLiteral("Num Pang · នំបុ័ង");
        // Active appears twice among the five, so 2,000 sales split into 400 scheduled, 800
        // active, 400 ended and 400 cancelled. The times below are set independently of this
        // status.
        s.status = statuses[i % 5];
        s.originalPrice = 2.5 + i % 7;
        s.salePrice = s.originalPrice * 0.8;
        s.discountPercentage = 20;
        // Starts run from 24 hours before now (i = 0) to 23 hours after it (i = 47), then repeat.
        s.startAt = now.addSecs(qint64(i % 48 - 24) * 3600);
        s.endAt = s.startAt.addSecs(6 * 3600);
        // Limits span 50 to 149 and sold counts 0 to 49, so no sale reaches its limit.
        s.quantityLimit = 50 + i % 100;
        s.quantitySold = i % 50;
        if (i % 4 == 0) {
            s.boostPriority = 100;
            s.boostedUntil = now.addDays(i % 8 - 4);
        }
        out.append(s);
    }
    return out;
}

// Answers from memory without suspending, so the measured times hold no network or disk wait. Only
// the list, stop and boost calls return sales; the others complete with empty results.
class FlashSaleBenchRepository final : public zv::PromotionRepository {
public:
    QCoro::Task<zv::CouponPage> getCoupons(int, int) override { co_return {}; }
    QCoro::Task<void> createCoupon(zv::Coupon) override { co_return; }
    QCoro::Task<void> updateCoupon(zv::Coupon) override { co_return; }
    QCoro::Task<void> deleteCoupon(QString) override { co_return; }
    QCoro::Task<void> pauseCoupon(QString) override { co_return; }
    QCoro::Task<void> resumeCoupon(QString) override { co_return; }
    QCoro::Task<QStringList> bulkGenerateCoupons(zv::json::OrderedObject) override { co_return {}; }
    QCoro::Task<zv::CouponAnalytics> getCouponAnalytics(QString) override { co_return {}; }
    // The first page brings all 2,000 at once, as a long-running section would hold them; a
    // scroll to the end asks for a second page, which is empty.
    QCoro::Task<zv::FlashSalePage> getFlashSales(int page, int) override
    {
        zv::FlashSalePage answer;
        if (page == 1)
            answer.rows = m_sales;
        co_return answer;
    }
    QCoro::Task<zv::FlashSale> createFlashSale(zv::json::OrderedObject) override { co_return {}; }
    QCoro::Task<zv::FlashSale> updateFlashSale(QString, zv::json::OrderedObject) override { co_return {}; }
    QCoro::Task<zv::FlashSale> stopFlashSale(QString) override
    {
        // The id is ignored: the answer is row 1, the row the run asks for, and the stored list
        // stays unchanged, so a reload brings the same 2,000 sales back.
        const zv::FlashSale sale = m_sales.value(1);
        co_return sale;
    }
    QCoro::Task<void> deleteFlashSale(QString) override { co_return; }
    QCoro::Task<zv::FlashSale> boostFlashSale(QString, int, int) override
    {
        const zv::FlashSale sale = m_sales.value(1);
        co_return sale;
    }
    QCoro::Task<zv::FlashSaleAnalytics> getFlashSaleAnalytics(QString) override { co_return {}; }

private:
    QList<zv::FlashSale> m_sales = flashSaleBenchSales();
};

// Reads nanoseconds to keep the fraction of a millisecond, which QElapsedTimer::elapsed() would
// drop.
double flashSaleBenchMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Each run builds its own repository, cubit and tab, loads the list, then measures rebuilds,
// scrolling, and a stop and a boost in turn. The later steps rely on the list loaded here.
void flashSaleBenchRun()
{
    auto cubit = std::make_shared<zv::FlashSaleCubit>(std::make_shared<FlashSaleBenchRepository>());
    zv::FlashSaleTab tab(cubit, zv::PromotionPageServices{});
    tab.resize(1366, 700);
    tab.show();
    QCoro::waitFor(cubit->loadFlashSales());
    QApplication::processEvents();
    auto *view = tab.cardsView();
    auto *tabs = tab.findChild<QTabBar *>(QStringLiteral("flashSaleTabs"));
    tabs->setCurrentIndex(1);
    view->viewport()->repaint();

    // The three tabs rebuilt from a loaded state of the held list, painted.
    QElapsedTimer timer;
    for (int round = 0; round < 3; ++round) {
        zv::flash_sale_state::Loaded loaded;
        loaded.list.rows = cubit->sales();
        loaded.list.page = cubit->page();
        loaded.list.hasMore = round % 2 == 0;
        loaded.list.phase = zv::PagedPhase::loaded;
        timer.start();
        // Loading goes first, so a round times the change into the loading state and back to the
        // full list.
        cubit->emit(zv::flash_sale_state::Loading{});
        cubit->emit(loaded);
        // Delivers the pending layout requests inside the timed span. The repaint that follows is
        // synchronous, so both costs land in this round rather than in a later event loop pass.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        view->viewport()->repaint();
        g_flashRebuildMs = std::max(g_flashRebuildMs, flashSaleBenchMs(timer));
    }

    // Wheel steps of 120 through each tab's start, middle and end.
    for (int index = 0; index < 3; ++index) {
        tabs->setCurrentIndex(index);
        QScrollBar *bar = view->verticalScrollBar();
        QList<int> offsets;
        // With a maximum of 100,000 the stretches start at 0, 50,000 and 96,000 and give 34
        // offsets each. On a short list the bounds clamp to 0 and the maximum, so stretches may
        // overlap. Offsets are collected before any scrolling, so a range that changes on the way
        // does not alter them.
        for (int from : {0, bar->maximum() / 2, std::max(0, bar->maximum() - 4000)})
            for (int y = from; y <= std::min(bar->maximum(), from + 4000); y += 120)
                offsets.append(y);
        for (int y : offsets) {
            // Started before the bar moves, so work triggered by the scroll itself counts towards
            // the frame.
            timer.start();
            bar->setValue(y);
            zv::bench::paintFrame(view->viewport(), "flash sale section bench");
            g_flashFrames.add(flashSaleBenchMs(timer), y);
        }
    }

    // A stop and a boost: each state they bring is handled, and painted, within the limit.
    tabs->setCurrentIndex(1);
    QElapsedTimer step;
    // Times each state from the call, or from the end of the previous state's repaint, to the end
    // of its own repaint; restarting the timer last keeps states from adding up.
    auto watch = QObject::connect(cubit.get(), &zv::StateHolder::stateChanged, &tab, [&] {
        view->viewport()->repaint();
        g_flashStateMs = std::max(g_flashStateMs, flashSaleBenchMs(step));
        step.start();
    });
    step.start();
    QCoro::waitFor(cubit->stopFlashSale(cubit->sales().value(1).id));
    // Restarted so that the boost's first state is not charged with whatever followed the stop's
    // last one.
    step.start();
    QCoro::waitFor(cubit->boostFlashSale(cubit->sales().value(1).id, 3, 100));
    // The lambda holds the local timer by reference, and that timer is destroyed before the tab
    // and the cubit, so the connection must end here.
    QObject::disconnect(watch);
    // Figures taken on a list that was lost or cut short would mean nothing, so the process ends
    // with 2, distinct from the 1 for a missed limit.
    if (cubit->sales().size() != kFlashSaleBenchHeld) {
        std::fprintf(stderr, "flash sale section bench: the list did not come back (%d held, %s)\n", int(cubit->sales().size()),
                     qPrintable(zv::toString(cubit->state()).left(80)));
        std::exit(2);
    }
}

void FlashSaleSection2000(benchmark::State &state)
{
    for (auto _ : state)
        flashSaleBenchRun();
}
BENCHMARK(FlashSaleSection2000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin while it is constructed.
    zv::bench::preferOffscreen();
    QApplication app(argc, argv);
    zv::Translator::instance().load();
    zv::bench::runRegistered(argc, argv);
    g_flashFrames.print("flash sale scroll");
    // The comparisons are strict, so a worst frame of exactly 16 ms counts as over.
    const bool ok = g_flashRebuildMs < 30 && g_flashFrames.worst() < 16 && g_flashStateMs < 30;
    std::printf("2000 flash sales: rebuilding the tabs %.2f ms (limit 30), worst frame %.2f ms (limit 16), "
                "worst state of a stop or boost %.2f ms (limit 30): %s\n",
                g_flashRebuildMs, g_flashFrames.worst(), g_flashStateMs, ok ? "ok" : "OVER");
    return ok ? 0 : 1;
}
