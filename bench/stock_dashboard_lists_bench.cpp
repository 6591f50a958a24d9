// The stock dashboard's two lists with 1,000 loaded rows (`--rows=N` for another count, so that
// growth can be measured), each shown by its page part from its real holder: scrolling through
// each with every frame painted (the first 2,000 frames of a longer list), setting the rows, and
// the holder taking four further pages of 20 rows, each until its frame is painted (the worst
// counts); scroll frames and the append are held to one frame (16 ms).
#include "core/services/translator.h"
#include "feature/inventory/domain/repositories/inventory_repository.h"
#include "feature/inventory/presentation/bloc/inventory_cubit.h"
#include "feature/inventory/presentation/bloc/transaction_history/transaction_history_cubit.h"
#include "feature/inventory/presentation/pages/stock_panel.h"
#include "feature/inventory/presentation/pages/stock_tile.h"
#include "feature/inventory/presentation/pages/transaction_history_tab.h"
#include "bench_main.h"
#include "frame_times.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QAbstractScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

int g_rows = 1000;
double g_stockAppendMs = 0;
double g_stockSetMs = 0;
double g_historyAppendMs = 0;
// Several further pages in a row: the rows' storage grows now and then, and the worst page counts.
int g_pages = 4;
QList<double> g_stockPages;
QList<double> g_historyPages;

QString pageTimes(const QList<double> &times)
{
    QStringList out;
    for (double ms : times)
        out << QString::number(ms, 'f', 1);
    return out.join(QStringLiteral(" / "));
}
zv::bench::FrameTimes g_stockFrames;
zv::bench::FrameTimes g_historyFrames;

QList<zv::InventoryItem> benchStockRows(int first, int count)
{
    QList<zv::InventoryItem> rows;
    for (int i = first; i < first + count; ++i) {
        zv::InventoryItem item;
        item.id = QStringLiteral("row-%1").arg(i);
        item.productId = QStringLiteral("p-%1").arg(i);
        item.productName = i % 3 == 0 ? QStringLiteral("អង្ករផ្កាម្លិះ Jasmine Rice 5kg bag %1").arg(i)
                                      : QStringLiteral("Iced Coffee %1").arg(i);
        item.quantity = i % 13;
        item.reorderLevel = 3;
        item.quantityReserved = i % 4;
        item.warehouseName = QStringLiteral("Riverside Main");
        if (i % 4 == 0) {
            item.variantSku = QStringLiteral("SKU-%1-M").arg(i);
            item.variantOptions = QMap<QString, QString>{{QStringLiteral("Size"), QStringLiteral("M")},
                                                         {QStringLiteral("Colour"), QStringLiteral("ក្រហម")}};
        }
        rows.append(item);
    }
    return rows;
}

class BenchHistoryRepository final : public zv::InventoryRepository {
public:
    // The first page holds all the rows of the run, each further one 20 more.
    QCoro::Task<QList<zv::InventoryItem>> listInventory(int page, int, std::optional<QString>,
                                                        std::optional<QStringList>) override
    {
        co_return page == 1 ? benchStockRows(0, g_rows) : benchStockRows(g_rows + (page - 2) * 20, 20);
    }
    QCoro::Task<zv::InventoryTransactionPage> listTransactions(zv::TransactionListQuery query) override
    {
        zv::InventoryTransactionPage page;
        const int count = query.page == 1 ? g_rows : 20;
        const char *types[] = {"IN", "OUT", "TRANSFER", "ADJUST"};
        for (int i = 0; i < count; ++i) {
            zv::InventoryTransaction tx;
            tx.id = QStringLiteral("tx-%1-%2").arg(query.page).arg(i);
            tx.productId = QStringLiteral("p-%1").arg(i);
            tx.productName = QStringLiteral("ទឹកដូង Fresh Coconut %1").arg(i);
            tx.transactionType = QString::fromLatin1(types[i % 4]);
            tx.quantity = 1 + i % 9;
            tx.warehouseName = QStringLiteral("Toul Kork Shop");
            tx.remarks = i % 2 ? QStringLiteral("Counter sale") : QString();
            tx.createdAt = QDateTime::currentDateTime();
            page.items.append(tx);
        }
        // No page count: a full page means more, so the scroll near the end and the direct
        // further-page call below each fetch a page.
        page.meta = zv::PaginationMeta{2000, query.page, 20, 0};
        co_return page;
    }
    QCoro::Task<zv::InventoryItem> stockIn(zv::StockInRequest) override { co_return {}; }
    QCoro::Task<zv::InventoryItem> stockOut(zv::StockOutRequest) override { co_return {}; }
    QCoro::Task<void> submitStockAdjustment(zv::StockAdjustment) override { co_return; }
    QCoro::Task<void> createStockTransfer(zv::StockTransfer) override { co_return; }
};

void benchScrollFrames(QAbstractScrollArea *view, zv::bench::FrameTimes &frames)
{
    zv::bench::paintFrame(view->viewport(), "stock lists bench");
    QElapsedTimer timer;
    // Through the rows loaded at the start: a page asked near the end lengthens the list, which
    // would otherwise be scrolled for ever.
    const int end = std::min(view->verticalScrollBar()->maximum(), 40 * 2000);
    for (int y = 0; y <= end; y += 40) {
        timer.start();
        view->verticalScrollBar()->setValue(y);
        zv::bench::paintFrame(view->viewport(), "stock lists bench");
        frames.add(double(timer.nsecsElapsed()) / 1e6, y);
    }
}

void StockListScroll1000(benchmark::State &state)
{
    for (auto _ : state) {
        auto repository = std::make_shared<BenchHistoryRepository>();
        zv::InventoryCubit cubit(repository);
        QWidget window;
        window.resize(683, 700);
        QWidget *panel = zv::createStockPanel(&cubit, {}, {}, &window);
        panel->setGeometry(0, 0, 683, 700);
        window.show();
        QApplication::processEvents();
        auto *list = panel->findChild<zv::StockTileList *>();
        QElapsedTimer set;
        set.start();
        QCoro::waitFor(cubit.loadInventory(true, std::nullopt));
        QApplication::processEvents();
        zv::bench::paintFrame(list->viewport(), "stock lists bench");
        g_stockSetMs = std::max(g_stockSetMs, double(set.nsecsElapsed()) / 1e6);
        benchScrollFrames(list, g_stockFrames);
        for (int page = 0; page < g_pages; ++page) {
            QElapsedTimer timer;
            timer.start();
            QCoro::waitFor(cubit.loadMore());
            // The layout the new rows post runs before the frame, as the event loop would run it.
            QApplication::processEvents();
            zv::bench::paintFrame(list->viewport(), "stock lists bench");
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            g_stockAppendMs = std::max(g_stockAppendMs, ms);
            g_stockPages.append(ms);
        }
        if (list->items().size() != g_rows + 20 * g_pages)
            std::fprintf(stderr, "stock lists bench: %lld tiles after the pages, %d expected\n",
                         static_cast<long long>(list->items().size()), g_rows + 20 * g_pages);
        cubit.close();
    }
}
BENCHMARK(StockListScroll1000)->Unit(benchmark::kMillisecond)->Iterations(2);

void HistoryListScroll1000(benchmark::State &state)
{
    for (auto _ : state) {
        auto repository = std::make_shared<BenchHistoryRepository>();
        zv::TransactionHistoryCubit cubit(repository);
        QWidget window;
        window.resize(683, 700);
        auto *tab = new zv::TransactionHistoryTab(&cubit, std::nullopt, {}, &window);
        tab->setGeometry(0, 0, 683, 700);
        window.show();
        QApplication::processEvents();
        QCoro::waitFor(cubit.load({}));
        QApplication::processEvents();
        auto *view = tab->findChild<QAbstractScrollArea *>(QStringLiteral("transactionListView"));
        benchScrollFrames(view, g_historyFrames);
        for (int page = 0; page < g_pages; ++page) {
            QElapsedTimer timer;
            timer.start();
            QCoro::waitFor(cubit.loadMore());
            QApplication::processEvents();
            zv::bench::paintFrame(view->viewport(), "stock lists bench");
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            g_historyAppendMs = std::max(g_historyAppendMs, ms);
            g_historyPages.append(ms);
        }
        cubit.close();
    }
}
BENCHMARK(HistoryListScroll1000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--rows=", 7) == 0)
            g_rows = std::max(1, std::atoi(argv[i] + 7));
    zv::bench::preferOffscreen();
    QApplication app(argc, argv);
    zv::Translator::instance().load();
    zv::bench::runRegistered(argc, argv);
    std::printf("stock list pages (ms): %s\nhistory pages (ms): %s\n", qPrintable(pageTimes(g_stockPages)),
                qPrintable(pageTimes(g_historyPages)));
    g_stockFrames.print("stock list scroll");
    g_historyFrames.print("history scroll");
    const bool ok = g_stockFrames.worst() < 16 && g_stockAppendMs < 16 && g_historyFrames.worst() < 16 &&
                    g_historyAppendMs < 16;
    std::printf("stock list of %d: setting the rows %.2f ms, worst frame %.2f ms, appending 20 %.2f ms; history of %d: "
                "worst frame %.2f ms, appending 20 %.2f ms (worst of %d pages; limit 16): %s\n",
                g_rows, g_stockSetMs, g_stockFrames.worst(), g_stockAppendMs, g_rows, g_historyFrames.worst(),
                g_historyAppendMs, g_pages, ok ? "ok" : "OVER");
    return ok ? 0 : 1;
}
