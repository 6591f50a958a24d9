// The coupon section holding 5,000 bulk-generated coupons at 1366x700: a state that keeps the
// list (the busy bar of a pause) handled under 5 ms, appending a page of 20 under 20 ms, every scroll
// frame painted under one frame (16 ms) and the memory the section takes under 40 MB. A seller
// paging through bulk-generated codes must not see the list freeze.
#include "bench_process_memory.h"
#include "core/services/translator.h"
#include "feature/promotion/domain/repositories/promotion_repository.h"
#include "feature/promotion/presentation/bloc/coupon/coupon_cubit.h"
#include "feature/promotion/presentation/widgets/coupon_cards_view.h"
#include "feature/promotion/presentation/widgets/coupon_tab.h"
#include "bench_main.h"
#include "frame_times.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <memory>

namespace {

constexpr int kCouponBenchHeld = 5000;
double g_couponKeepMs = 0, g_couponAppendMs = 0, g_couponMemoryMb = 0;
zv::bench::FrameTimes g_couponFrames;

QList<zv::Coupon> couponBenchPage(int first, int count)
{
    QList<zv::Coupon> out;
    out.reserve(count);
    for (int i = first; i < first + count; ++i) {
        zv::Coupon c;
        c.id = QStringLiteral("66c%1").arg(i, 21, 10, QLatin1Char('0'));
        c.name = i % 2 ? QStringLiteral("បុណ្យអុំទូក · Water Festival") : QStringLiteral("Khmer New Year");
        c.code = QStringLiteral("WATER%1").arg(i, 6, 36, QLatin1Char('0')).toUpper();
        c.discountType = i % 3 ? QStringLiteral("percent") : QStringLiteral("fixed");
        c.amount = 5 + i % 20;
        c.usageLimit = 1;
        c.usedCount = i % 2;
        c.startAt = QDateTime(QDate(2026, 12, 1), QTime(0, 0)).addDays(i % 30);
        c.endAt = c.startAt->addDays(30);
        out.append(c);
    }
    return out;
}

// The first page brings all 5,000 at once, as a long-running section would hold them.
class CouponBenchRepository final : public zv::PromotionRepository {
public:
    QCoro::Task<zv::CouponPage> getCoupons(int page, int limit) override
    {
        zv::CouponPage answer;
        answer.rows = page == 1 ? couponBenchPage(0, kCouponBenchHeld)
                                : couponBenchPage(kCouponBenchHeld + (page - 2) * limit, limit);
        co_return answer;
    }
    QCoro::Task<void> createCoupon(zv::Coupon) override { co_return; }
    QCoro::Task<void> updateCoupon(zv::Coupon) override { co_return; }
    QCoro::Task<void> deleteCoupon(QString) override { co_return; }
    QCoro::Task<void> pauseCoupon(QString) override { co_return; }
    QCoro::Task<void> resumeCoupon(QString) override { co_return; }
    QCoro::Task<QStringList> bulkGenerateCoupons(zv::json::OrderedObject) override { co_return {}; }
    QCoro::Task<zv::CouponAnalytics> getCouponAnalytics(QString) override { co_return {}; }
    QCoro::Task<zv::FlashSalePage> getFlashSales(int, int) override { co_return {}; }
    QCoro::Task<zv::FlashSale> createFlashSale(zv::json::OrderedObject) override { co_return {}; }
    QCoro::Task<zv::FlashSale> updateFlashSale(QString, zv::json::OrderedObject) override { co_return {}; }
    QCoro::Task<zv::FlashSale> stopFlashSale(QString) override { co_return {}; }
    QCoro::Task<void> deleteFlashSale(QString) override { co_return; }
    QCoro::Task<zv::FlashSale> boostFlashSale(QString, int, int) override { co_return {}; }
    QCoro::Task<zv::FlashSaleAnalytics> getFlashSaleAnalytics(QString) override { co_return {}; }
};

double couponBenchMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void couponBenchRun()
{
    const long before = zv::bench::statusKb("VmRSS:");
    auto cubit = std::make_shared<zv::CouponCubit>(std::make_shared<CouponBenchRepository>());
    zv::CouponTab tab(cubit, zv::PromotionPageServices{});
    tab.resize(1366, 700);
    tab.show();
    QCoro::waitFor(cubit->loadCoupons());
    QApplication::processEvents();
    zv::CouponCardsView *view = tab.cardsView();
    view->viewport()->repaint();

    // A pause's busy state over the held list: the cards stay, the bar shows.
    QElapsedTimer timer;
    timer.start();
    // The state's own work and the layout it asks for; the frame it paints is a scroll frame's.
    cubit->emit(zv::coupon_state::Submitting{});
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const double kept = couponBenchMs(timer);
    g_couponKeepMs = std::max(g_couponKeepMs, kept);
    view->viewport()->repaint();
    if (qEnvironmentVariableIsSet("ZV_BENCH_PARTS"))
        std::printf("kept list: state %.2f ms, then its paint %.2f ms\n", kept, couponBenchMs(timer) - kept);
    zv::coupon_state::Loaded shown;
    shown.list.rows = cubit->coupons();
    shown.list.page = cubit->page();
    shown.list.hasMore = true;
    shown.list.phase = zv::PagedPhase::loaded;
    cubit->emit(shown);

    // Wheel steps of 120 through the start, the middle and the end of the list.
    QScrollBar *bar = view->verticalScrollBar();
    QList<int> offsets;
    for (int from : {0, bar->maximum() / 2, std::max(0, bar->maximum() - 6000)})
        for (int y = from; y <= std::min(bar->maximum(), from + 6000); y += 120)
            offsets.append(y);
    for (int y : offsets) {
        timer.start();
        bar->setValue(y);
        const double scrolled = couponBenchMs(timer);
        zv::bench::paintFrame(view->viewport(), "coupon section bench");
        const double frame = couponBenchMs(timer);
        if (frame > 16 && qEnvironmentVariableIsSet("ZV_BENCH_PARTS"))
            std::printf("frame at %d: scroll %.2f ms, paint %.2f ms\n", y, scrolled, frame - scrolled);
        g_couponFrames.add(frame, y);
    }
    const qsizetype held = cubit->coupons().size();
    const std::clock_t cpu = std::clock();
    timer.start();
    QCoro::waitFor(cubit->loadMoreCoupons());
    view->viewport()->repaint();
    g_couponAppendMs = std::max(g_couponAppendMs, couponBenchMs(timer));
    // The processor time too: on a machine shared with builds the wall time counts their turns.
    if (qEnvironmentVariableIsSet("ZV_BENCH_PARTS"))
        std::printf("append: %.2f ms, of it on the processor %.2f ms\n", couponBenchMs(timer),
                    1000.0 * double(std::clock() - cpu) / CLOCKS_PER_SEC);
    if (cubit->coupons().size() != held + 20) {
        std::fprintf(stderr, "coupon section bench: the page of 20 did not arrive\n");
        std::exit(2);
    }
    g_couponMemoryMb = std::max(g_couponMemoryMb, double(zv::bench::statusKb("VmRSS:") - before) / 1024.0);
}

void CouponSection5000(benchmark::State &state)
{
    for (auto _ : state)
        couponBenchRun();
}
BENCHMARK(CouponSection5000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    zv::bench::preferOffscreen();
    QApplication app(argc, argv);
    zv::Translator::instance().load();
    zv::bench::runRegistered(argc, argv);
    g_couponFrames.print("coupon scroll");
    const bool ok = g_couponKeepMs < 5 && g_couponAppendMs < 20 && g_couponFrames.worst() < 16 && g_couponMemoryMb < 40;
    std::printf("5000 coupons: a kept list %.2f ms (limit 5), appending 20 %.2f ms (limit 20), worst frame %.2f ms "
                "(limit 16), memory %.1f MB (limit 40): %s\n",
                g_couponKeepMs, g_couponAppendMs, g_couponFrames.worst(), g_couponMemoryMb, ok ? "ok" : "OVER");
    return ok ? 0 : 1;
}
