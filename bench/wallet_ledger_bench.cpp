// The store wallet with 1,000 ledger entries loaded at 1366x768: scrolling the balance tab
// with every frame painted, held to one frame (16 ms), and appending one page of 20 with its
// paint, held to 30 ms. A busy store's ledger grows long and must scroll smoothly.
#include "core/services/translator.h"
#include "feature/wallet/domain/repositories/wallet_repository.h"
#include "feature/wallet/presentation/cubit/store_wallet_cubit.h"
#include "feature/wallet/presentation/pages/store_wallet_page.h"
#include "feature/wallet/presentation/widgets/wallet_ledger_view.h"
#include "bench_main.h"
#include "frame_times.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The number of entries in the first page, and also the index at which the appended pages go on.
constexpr int kWalletBenchLoaded = 1000;
double g_walletAppendMs = 0;
zv::bench::FrameTimes g_walletFrames;

// Entries depend only on their index, so two calls with adjoining ranges fit together without gaps
// or repeated ids: 0 to 999, then 1,000 to 1,019.
QList<zv::StoreWalletTransaction> walletBenchEntries(int first, int count)
{
    static const char *types[] = {"credit", "commission", "payout", "debit", "refund"};
    // Types and notes share a cycle of 5, so commissions and refunds have an empty note, while
    // each debit has the long one.
    static const char *notes[] = {"Order #ZV-10231 · ការបញ្ជាទិញ", "", "Withdrawal to Bakong · ដកប្រាក់ទៅ Bakong",
                                  "Marketplace commission 10% on a long order line that wraps past the first line", ""};
    QList<zv::StoreWalletTransaction> out;
    for (int i = first; i < first + count; ++i) {
        zv::StoreWalletTransaction t;
        t.id = QStringLiteral("t%1").arg(i);
        t.type = QString::fromLatin1(types[i % 5]);
        // The sign follows odd and even, not the type: entry 0 is a credit of -12.50, entry 1 a
        // commission of 13.50. The size runs from 12.50 to 108.50 and repeats after 97 entries.
        t.amount = (i % 2 ? 1 : -1) * (12.5 + i % 97);
        t.status = i % 7 == 0 ? QStringLiteral("pending") : QStringLiteral("completed");
        t.note = QString::fromUtf8(notes[i % 5]);
        // Each entry is 10 minutes older than the one before, so the list runs from newest to
        // oldest: entry 6 is exactly one hour before entry 0.
        t.createdAt = QDateTime(QDate(2026, 12, 15), QTime(8, 0), QTimeZone::utc()).addSecs(-i * 600);
        out.append(t);
    }
    return out;
}

// The first page brings all 1,000 at once, as a long scroll would have gathered them.
class WalletBenchRepository final : public zv::WalletRepository {
public:
    // Answers without waiting on anything, so the measured append holds the app's own work and no
    // network time.
    QCoro::Task<zv::StoreWalletData> getStoreWallet(int page) override
    {
        zv::StoreWalletData data;
        // The three amounts agree with each other: 1,250.40 less the reserved 180 leaves 1,070.40
        // available.
        data.wallet.balance = 1250.4;
        data.wallet.reserved = 180;
        data.wallet.available = 1070.4;
        // The first answer calls itself page 50, as 1,000 entries are 50 pages of 20. The next
        // page is then 51, whose offset (51 - 51) * 20 = 0 makes it start at entry 1,000; page 52
        // starts at 1,020. With 80 pages in total there are more to load.
        data.page = page == 1 ? 50 : page;
        data.totalPages = 80;
        data.transactions = page == 1 ? walletBenchEntries(0, kWalletBenchLoaded)
                                      : walletBenchEntries(kWalletBenchLoaded + (page - 51) * 20, 20);
        co_return data;
    }
    QCoro::Task<zv::StoreWithdrawalPage> getMyWithdrawals() override { co_return {}; }
    QCoro::Task<zv::StoreWithdrawal> requestWithdrawal(zv::money::Cents, std::optional<QString>) override { co_return {}; }
    QCoro::Task<zv::StoreWithdrawal> cancelWithdrawal(QString) override { co_return {}; }
    QCoro::Task<zv::StoreWithdrawalPage> getAdminWithdrawals(std::optional<QString>) override { co_return {}; }
    QCoro::Task<zv::StoreWithdrawal> approveWithdrawal(QString) override { co_return {}; }
    QCoro::Task<zv::StoreWithdrawal> rejectWithdrawal(QString, std::optional<QString>) override { co_return {}; }
    QCoro::Task<zv::StoreWithdrawal> markWithdrawalPaid(QString, std::optional<QString>) override { co_return {}; }
};

// One round on a new page: wait for the 1,000 entries, time each scroll step, then time one append
// at the end of the list.
void walletBenchRun()
{
    zv::StoreWalletPage page(std::make_shared<WalletBenchRepository>(), nullptr);
    page.resize(1366, 768);
    page.show();
    QElapsedTimer settle;
    settle.start();
    // The entries come in while the event loop runs; the time limit keeps a load that fails from
    // holding the bench forever.
    while (page.cubit().state().transactions().size() < kWalletBenchLoaded && settle.elapsed() < 30000)
        QApplication::processEvents();
    // Layout requests go first, then the other events, so that the scroll bar has its range for
    // 1,000 entries before the loop reads its maximum.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
    QScrollArea *scroll = page.balanceScroll();
    QScrollBar *bar = scroll->verticalScrollBar();
    // Paging is the append measured below, not part of the scroll.
    const QSignalBlocker quiet(bar);
    // Paints once at the top before timing, so the first sample does not carry the cost of the
    // first paint.
    scroll->viewport()->repaint();
    QElapsedTimer timer;
    for (int y = 0; y <= bar->maximum(); y += 40) {
        timer.start();
        bar->setValue(y);
        // With the bar's signals blocked the scroll area is not told of the new value and would
        // stay where it is, so the content is moved by hand: at y = 400 its top lies 400 px above
        // the viewport. Without this every frame would paint the same entries.
        scroll->widget()->move(0, -y);
        zv::bench::paintFrame(scroll->viewport(), "wallet ledger bench");
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        // The time is already taken here, so printing a slow frame does not add to its own figure.
        if (ms > 16 && qEnvironmentVariableIsSet("ZV_BENCH_PARTS"))
            std::printf("frame at %d of %d: %.2f ms\n", y, bar->maximum(), ms);
        g_walletFrames.add(ms, y);
    }
    // Counted before the append, so that the check below compares against what was really loaded.
    const qsizetype before = page.cubit().state().transactions().size();
    timer.start();
    // The bar's signals are still blocked, as the blocker lives until the end of the function, so
    // this call is the one that asks for the page.
    QCoro::waitFor(page.cubit().loadMore());
    // Brings the layout of the new entries into the measured time, leaving other queued events
    // out.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    scroll->viewport()->repaint();
    g_walletAppendMs = std::max(g_walletAppendMs, double(timer.nsecsElapsed()) / 1e6);
    // Looks at the state and at the ledger widget: the state could hold the 20 new entries without
    // the view having taken them, and then the paint would have measured the old list.
    if (page.cubit().state().transactions().size() != before + 20 || page.ledger()->entries().size() != before + 20) {
        std::fprintf(stderr, "wallet ledger bench: the page of 20 did not arrive\n");
        std::exit(2);
    }
}

void WalletLedgerScroll1000(benchmark::State &state)
{
    for (auto _ : state)
        walletBenchRun();
}
// Two rounds, each with its own page and repository; the frames of both are gathered and the
// slower append is kept.
BENCHMARK(WalletLedgerScroll1000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    zv::bench::preferOffscreen();
    QApplication app(argc, argv);
    zv::Translator::instance().load();
    zv::bench::runRegistered(argc, argv);
    g_walletFrames.print("ledger scroll");
    // The scroll is judged by its single worst frame, not by a mean, so one slow frame in either
    // round is enough to fail.
    const bool ok = g_walletFrames.worst() < 16 && g_walletAppendMs < 30;
    std::printf("1000 ledger entries: worst frame %.2f ms (limit 16), appending 20 %.2f ms (limit 30): %s\n",
                g_walletFrames.worst(), g_walletAppendMs, ok ? "ok" : "OVER");
    return ok ? 0 : 1;
}
