// The administrators' subscription dashboard with 1,000 stores loaded (50 pages of 20) at
// 1366x768: scrolling through it with every frame painted (held to 16 ms), and one more page
// appended and painted (held to 30 ms). Administrators page through every store.
#include "core/services/translator.h"
#include "feature/subscription/domain/repositories/admin_subscription_repository.h"
#include "feature/subscription/presentation/cubit/admin_subscription_dashboard_cubit.h"
#include "feature/subscription/presentation/pages/admin_subscription_dashboard_page.h"
#include "bench_main.h"
#include "frame_times.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The run stops loading at 1,000 rows, which is 50 pages of 20, so the last 20 of these are left
// for the one page that is appended under the timer.
constexpr int kSubscriptionBenchStores = 1020;
// The slowest append of all the runs in this process; main compares it with the limit after the
// benchmarks have run.
double g_subscriptionAppendMs = 0;
zv::bench::FrameTimes g_subscriptionFrames;

// It keeps no state: the rows follow from the page number alone, so each run's new repository
// gives the same rows again. Only the list is filled; the other calls finish at once with default
// or empty results.
class SubscriptionBenchRepository final : public zv::AdminSubscriptionRepository {
public:
    QCoro::Task<zv::SubscriptionStats> getStats() override { co_return zv::SubscriptionStats{}; }
    // Pages count from 1. The total is the full 1,020 on every page, whatever the page itself
    // holds.
    QCoro::Task<zv::AdminSubscriptionPage> listSubscriptions(qint64 page, std::optional<QString>, std::optional<QString>,
                                                              QString) override
    {
        static const char *names[] = {"ហាងកាហ្វេ Brown Leaf", "Phnom Penh Mart", "ផ្សារទំនើប Lucky Star", "Angkor Crafts"};
        static const char *tiers[] = {"basic", "pro", "premium"};
        static const char *statuses[] = {"active", "past_due", "expired", "suspended"};
        zv::AdminSubscriptionPage out;
        out.page = page;
        out.total = kSubscriptionBenchStores;
        // Page 1 gives rows 0 to 19 and page 51 gives 1,000 to 1,019. Page 52 would start at
        // 1,020, past the bound, and come back empty.
        for (qint64 i = (page - 1) * 20; i < std::min<qint64>(kSubscriptionBenchStores, page * 20); ++i) {
            zv::AdminSubscriptionRow row;
            row.storeId = QStringLiteral("s%1").arg(i);
            row.name = QString::fromUtf8(names[i % 4]) + QStringLiteral(" %1").arg(i);
            row.code = QStringLiteral("ST%1").arg(i);
            // Rows 0, 5, 10 and so on have no owner name, so both forms of a row are in the list.
            row.ownerName = i % 5 ? QStringLiteral("Sok Dara") : QString();
            // Tiers repeat every 3 rows and statuses every 4, so all 12 pairs come up in each 12
            // rows. Name and status share the same cycle of 4.
            row.tier = QLatin1String(tiers[i % 3]);
            row.status = QLatin1String(statuses[i % 4]);
            // Counted from a fixed day and not from today, so that the data is the same on every
            // run: row 0 ends on 1 December 2026, row 59 on 29 January 2027, and row 60 starts
            // over.
            row.currentPeriodEnd = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC).addDays(i % 60);
            out.rows.append(row);
        }
        co_return out;
    }
    QCoro::Task<QList<zv::AdminPendingInvoice>> listPendingInvoices() override { co_return {}; }
    QCoro::Task<void> confirmInvoice(QString) override { co_return; }
    QCoro::Task<void> rejectInvoice(QString, QString) override { co_return; }
    QCoro::Task<qint64> broadcast(QString, QString, QString) override { co_return 0; }
    QCoro::Task<zv::AdminSubscriptionDetail> getDetail(QString) override { co_return {}; }
    QCoro::Task<zv::AdminSubscriptionDetail> cancelAutoRenew(QString) override { co_return {}; }
    QCoro::Task<zv::AdminSubscriptionDetail> suspend(QString, QString) override { co_return {}; }
    QCoro::Task<zv::AdminSubscriptionDetail> resume(QString) override { co_return {}; }
    QCoro::Task<zv::AdminSubscriptionDetail> extend(QString, qint64, std::optional<QString>) override { co_return {}; }
    QCoro::Task<zv::AdminSubscriptionDetail> setTier(QString, QString, QString, std::optional<QString>) override { co_return {}; }
    QCoro::Task<QList<zv::AdminPlanConfig>> listPlans() override { co_return {}; }
    QCoro::Task<void> createPlan(zv::json::OrderedObject) override { co_return; }
    QCoro::Task<void> updatePlan(QString, zv::json::OrderedObject) override { co_return; }
    QCoro::Task<void> deletePlan(QString) override { co_return; }
};

// One full round on a new page: load 1,000 rows untimed, time each scroll step, then time one
// append. The frames of all rounds gather in the same global, so the worst frame is the worst of
// them all.
void subscriptionBenchRun()
{
    zv::AdminSubscriptionDashboardServices services;
    services.repository = std::make_shared<SubscriptionBenchRepository>();
    zv::AdminSubscriptionDashboardPage page(services);
    page.resize(1366, 768);
    page.show();
    auto *cubit = page.cubit();
    QElapsedTimer settle;
    settle.start();
    // Both conditions are needed: before the first load has begun the state may not be loading yet
    // and still hold no rows. The time limit ends the wait if no rows come.
    while ((cubit->state().isLoading() || cubit->state().rows().isEmpty()) && settle.elapsed() < 30000)
        QApplication::processEvents();
    // Each page is waited for before the next is asked, so the rows grow 20, 40 and on to 1,000.
    // The timer was not restarted: the 60 seconds include the wait above.
    while (cubit->state().rows().size() < 1000 && settle.elapsed() < 60000)
        QCoro::waitFor(cubit->loadMore());
    // Lets the pending layout work run before the scroll bar's maximum is read, since the range of
    // the scroll depends on it.
    QApplication::processEvents();
    auto *scroll = page.findChild<QScrollArea *>(QStringLiteral("adminDashboardScroll"));
    QScrollBar *bar = scroll->verticalScrollBar();
    // The end of the list asks for more pages: keep the thousand by scrolling only above it.
    const int last = std::max(0, bar->maximum() - zv::AdminSubscriptionDashboardPage::loadMoreReach - 1);
    // A repaint paints at once, so the cost of the first paint is spent before the timer starts.
    scroll->viewport()->repaint();
    QElapsedTimer timer;
    // The timer restarts for each step of 40 px, so a sample holds one scroll move and its paint
    // and nothing of the step before.
    for (int y = 0; y <= last; y += 40) {
        timer.start();
        bar->setValue(y);
        zv::bench::paintFrame(scroll->viewport(), "subscription bench");
        g_subscriptionFrames.add(double(timer.nsecsElapsed()) / 1e6, y);
    }
    const qsizetype before = cubit->state().rows().size();
    timer.start();
    // The wait returns when the load has finished, so the time covers the repository's answer and
    // the state change, followed by the layout and paint below.
    QCoro::waitFor(cubit->loadMore());
    // Only layout requests are delivered, to all widgets. A full turn of the event loop could add
    // unrelated work to the measured time.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    scroll->viewport()->repaint();
    g_subscriptionAppendMs = std::max(g_subscriptionAppendMs, double(timer.nsecsElapsed()) / 1e6);
    // An append that brought nothing would look very fast, so the run ends here with code 2, apart
    // from the code 1 that main returns for a missed limit.
    if (cubit->state().rows().size() != before + 20) {
        std::fprintf(stderr, "subscription bench: the page of 20 did not arrive\n");
        std::exit(2);
    }
}

void SubscriptionDashboardScroll1000(benchmark::State &state)
{
    for (auto _ : state)
        subscriptionBenchRun();
}
// The library's own time covers the whole round with its loading; the limits are checked against
// the timers inside the run instead.
BENCHMARK(SubscriptionDashboardScroll1000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    // Qt chooses its platform plugin while QApplication is constructed, so a preference for it has
    // to be set before that.
    zv::bench::preferOffscreen();
    QApplication app(argc, argv);
    zv::Translator::instance().load();
    zv::bench::runRegistered(argc, argv);
    g_subscriptionFrames.print("subscription scroll");
    // Both comparisons are strict, so a worst frame of exactly 16 ms counts as over.
    const bool ok = g_subscriptionFrames.worst() < 16 && g_subscriptionAppendMs < 30;
    std::printf("1000 subscriptions: worst frame %.2f ms (limit 16), appending 20 %.2f ms (limit 30): %s\n",
                g_subscriptionFrames.worst(), g_subscriptionAppendMs, ok ? "ok" : "OVER");
    return ok ? 0 : 1;
}
