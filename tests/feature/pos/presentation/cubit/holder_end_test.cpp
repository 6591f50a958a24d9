/*
 * Checks that a state holder or page which is closed or destroyed while its request waits is left
 * alone by the late answer, and that overlapping list requests settle on the newest one. The fake
 * repositories hold each request at a gate: a test closes the gate, starts the call, ends or
 * overtakes the holder, then opens the gate and counts answers and change signals. The list races
 * go through an adapter that drives the product grid and the sales list with one shared set of
 * steps. Order matters throughout, because a gate closed after the call would hold nothing.
 */
#include "feature/pos/presentation/cubit/currency_cubit.h"
#include "feature/pos/presentation/cubit/customer_cubit.h"
#include "feature/pos/presentation/cubit/payment_cubit.h"
#include "feature/pos/presentation/cubit/pos_product_cubit.h"
#include "feature/pos/presentation/cubit/pos_shift_report_cubit.h"
#include "feature/pos/presentation/cubit/sale_history_cubit.h"
#include "feature/pos/presentation/gated_pos_repository.h"
#include "feature/pos/presentation/pages/page_test_support.h"
#include "feature/pos/presentation/pages/pos_sale_detail_page.h"
#include "support/paged_list_races.h"
#include "support/wait.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace zv {
namespace {

using Gated = std::shared_ptr<testing::GatedPosRepository>;

// Starts a holder's request and leaves it waiting at the gate.
struct HeldRequest {
    const char *name;
    // Returns the holder as its base type, so one loop can close or drop any of them. The call's
    // own result is discarded, since waiting for it here would block on the closed gate.
    std::function<std::shared_ptr<StateHolder>(const Gated &)> start;
};

// An empty cart makes charge() return without a request, so the charge case needs one line to
// reach the gate. The totals stay at their defaults because no cash amount is entered either.
CartState oneLineCart()
{
    CartState cart;
    PosCartItemEntity line;
    line.productId = QStringLiteral("p1");
    line.qty = 1;
    cart.items.append(line);
    return cart;
}

// Every list and detail holder of the selling screen, closed or destroyed while its request
// waits: the late answer emits nothing and sends nothing more.
TEST(PosHolderEnd, ALateAnswerChangesNoClosedOrDestroyedHolder)
{
    const HeldRequest cases[] = {
        {"products", [](const Gated &r) { auto h = std::make_shared<PosProductCubit>(r); (void)h->loadProducts(); return h; }},
        {"more products",
         [](const Gated &r) {
             auto h = std::make_shared<PosProductCubit>(r);
             // The first page has to arrive before a further one can be asked for. The gate is
             // then closed again, so that only the request for more is left waiting.
             r->gate.open();
             testing::await(h->loadProducts());
             r->gate.closed = true;
             (void)h->loadMoreProducts();
             return h;
         }},
        {"barcode", [](const Gated &r) { auto h = std::make_shared<PosProductCubit>(r); (void)h->scanBarcode(QStringLiteral("885")); return h; }},
        {"sales", [](const Gated &r) { auto h = std::make_shared<SaleHistoryCubit>(r); (void)h->loadSales(); return h; }},
        {"more sales",
         [](const Gated &r) {
             auto h = std::make_shared<SaleHistoryCubit>(r);
             r->gate.open();
             testing::await(h->loadSales());
             r->gate.closed = true;
             (void)h->loadMoreSales();
             return h;
         }},
        {"receipt",
         [](const Gated &r) { auto h = std::make_shared<SaleHistoryCubit>(r); (void)h->fetchReceiptData(QStringLiteral("s1")); return h; }},
        {"refund",
         [](const Gated &r) {
             auto h = std::make_shared<SaleHistoryCubit>(r);
             (void)h->refundSale(QStringLiteral("s1"), {}, QStringLiteral("cash"), QStringLiteral("wrong size"));
             return h;
         }},
        {"customers",
         [](const Gated &r) { auto h = std::make_shared<CustomerCubit>(r); (void)h->lookupCustomer(QStringLiteral("Dara"), {}); return h; }},
        {"shift report",
         [](const Gated &r) { auto h = std::make_shared<PosShiftReportCubit>(r); (void)h->loadShiftSummary(QStringLiteral("sh1")); return h; }},
        {"charge",
         [](const Gated &r) {
             auto h = std::make_shared<PaymentCubit>(r);
             (void)h->charge(oneLineCart(), QStringLiteral("sh1"), QStringLiteral("t1"));
             return h;
         }},
    };
    // Each case runs twice, with a fresh repository and holder each time, so neither the gate nor
    // the counters carry over from one ending to the other.
    for (const HeldRequest &c : cases) {
        for (const bool destroy : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (destroy ? ", destroyed" : ", closed"));
            auto repository = std::make_shared<testing::GatedPosRepository>();
            repository->gate.closed = true;
            std::shared_ptr<StateHolder> holder = c.start(repository);
            // Proves that the request really is held. Had it been answered at once or never sent,
            // the checks below would say nothing about a late answer.
            ASSERT_EQ(repository->gate.waiting.size(), 1u);
            // Taken after start() because the cases for more rows have already been answered for
            // their first page; only the increase counts.
            const int answered = repository->answered;
            // Attached after the request began, so the change to a loading state is not counted.
            // Once the holder is destroyed Qt drops the connection, and that variant then rests
            // mainly on the answer count and on the run not crashing.
            QSignalSpy changes(holder.get(), &StateHolder::stateChanged);
            if (destroy)
                holder.reset();
            else
                holder->close();
            repository->gate.open();
            EXPECT_EQ(repository->answered, answered + 1) << "the held call and nothing after it";
            EXPECT_EQ(changes.count(), 0);
        }
    }
}

// The selling screen's product grid and the day's sales under the shared table of races. The
// grid's filter is a category; the sales list's query is its day, so each search text stands for
// a day of its own.
template <class Holder> class PosListRaces final : public testing::PagedListRaceSubject {
public:
    // Picks the branch at compile time. The two holders have different method names, and the
    // branch not taken is never instantiated, so neither holder needs the other's methods.
    static constexpr bool products = std::is_same_v<Holder, PosProductCubit>;

    PosListRaces() { repository->holdLists = true; }
    void open() override
    {
        if constexpr (products)
            (void)holder.loadProducts();
        else
            (void)holder.loadSales(QDate(2026, 3, 1));
    }
    void search(const QString &text) override
    {
        if constexpr (products) {
            (void)holder.searchProducts(text);
        } else {
            // The size is read before the insertion, so the first text gets 2 March, the second
            // new one 3 March, and a repeated text gets its earlier day back. None falls on the
            // opening day of 1 March, and 1 April, used by filter(), would only be reached by the
            // 31st text.
            const auto [it, added] = days.try_emplace(text, QDate(2026, 3, 2).addDays(qint64(days.size())));
            (void)holder.loadSales(it->second);
        }
    }
    void filter() override
    {
        // The current search text is passed along, so that only the category changes. The sales
        // list has no second criterion, so a day outside the search days plays that part.
        if constexpr (products)
            (void)holder.loadProducts(QStringLiteral("c2"), holder.state().searchQuery());
        else
            (void)holder.loadSales(QDate(2026, 4, 1));
    }
    void loadMore() override
    {
        if constexpr (products)
            (void)holder.loadMoreProducts();
        else
            (void)holder.loadMoreSales();
    }
    void refresh() override
    {
        if constexpr (products)
            (void)holder.refreshProducts();
        else
            (void)holder.loadSales();
    }
    void answer(int index) override
    {
        // The index follows the order in which the requests were made, so answers can be released
        // out of order. The short spin lets the holder take the answer in before its rows are
        // read.
        repository->releaseList(std::size_t(index));
        testing::spinFor(5);
    }
    int requests() const override { return int(repository->listCalls.size()); }
    QString queryOf(int index) const override { return repository->listCalls.at(std::size_t(index)).query; }
    int pageOf(int index) const override { return repository->listCalls.at(std::size_t(index)).page; }
    QStringList rows() const override
    {
        QStringList out;
        if constexpr (products) {
            // Keeps the first two parts of the id, so "a#1#7" becomes "a#1" and rows are compared
            // without what follows the second separator.
            for (const PosProductEntity &row : holder.state().products())
                out.append(row.id.section(u'#', 0, 1));
        } else {
            for (const PosSaleEntity &row : holder.state().sales())
                out.append(row.id.section(u'#', 0, 1));
        }
        return out;
    }
    int page() const override { return holder.state().page(); }
    bool settled() const override
    {
        using Status = std::conditional_t<products, PosProductStatus, SaleHistoryStatus>;
        // Both conditions are needed: a loaded status does not count as settled while the list
        // still reports itself busy.
        return holder.state().status == Status::loaded && !holder.state().list.isBusy();
    }
    int pageSize() const override { return 20; }

private:
    // Declared before the holder, which is built from it; members are initialised in this order.
    Gated repository = std::make_shared<testing::GatedPosRepository>();
    Holder holder{repository};
    std::map<QString, QDate> days;
};

TEST(PosListRacesTest, OnlyTheNewestQuerysRowsRemainAndNoPageIsSkipped)
{
    {
        SCOPED_TRACE("products");
        // The factory hands over a new subject on each call, with its own repository, holder and
        // table of days.
        testing::expectOnlyTheNewestQueryRemains([] { return std::make_unique<PosListRaces<PosProductCubit>>(); });
    }
    {
        SCOPED_TRACE("sales");
        testing::expectOnlyTheNewestQueryRemains([] { return std::make_unique<PosListRaces<SaleHistoryCubit>>(); });
    }
}

// A save under way goes on to the end when the holder closes: a recorded rate change is always
// followed by the settings it records.
TEST(PosHolderEnd, ACurrencySaveGoesOnToItsEndWhileTheClosedHolderEmitsNothing)
{
    auto store = std::make_shared<testing::MemoryCurrencyRepository>();
    CurrencyCubit cubit(store);
    testing::await(cubit.loadSettings());
    CurrencySettingsEntity wanted = cubit.state().settings;
    // The rate has to differ from the stored one, so that the save has a rate change to log as
    // well as settings to write.
    wanted.usdToKhrRate = store->stored.usdToKhrRate + 50;
    cubit.updateSettings(wanted);
    // Closed only now, since loadSettings() above had to be answered first. The save is then held
    // at its first step when the holder closes.
    store->gate.closed = true;
    (void)cubit.saveSettings();
    ASSERT_EQ(store->gate.waiting.size(), 1u);
    QSignalSpy changes(&cubit, &StateHolder::stateChanged);
    cubit.close();
    store->gate.open();
    EXPECT_EQ(store->log.size(), 1);
    EXPECT_EQ(store->saves, 1);
    EXPECT_EQ(store->stored.usdToKhrRate, wanted.usdToKhrRate);
    EXPECT_EQ(changes.count(), 0);
}

// The page starts its first load in its constructor, so the gate must be closed before the page is
// built.
TEST(PosHolderEnd, ASaleDetailAnsweredAfterItsPageIsGoneTouchesNothing)
{
    auto repository = std::make_shared<testing::GatedPosRepository>();
    repository->gate.closed = true;
    auto page = std::make_unique<PosSaleDetailPage>(QStringLiteral("s1"), std::nullopt, nullptr, repository);
    ASSERT_EQ(repository->gate.waiting.size(), 1u);
    // A reload drops the answer of the load before it.
    page->reload();
    ASSERT_EQ(repository->gate.waiting.size(), 2u);
    // Both held loads are answered here, yet a single body may be built: the answer to the
    // overtaken load must not add a second one.
    repository->gate.open();
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("saleDetailBody")), nullptr);
    EXPECT_EQ(page->findChildren<QWidget *>(QStringLiteral("saleDetailBody")).size(), 1);

    repository->gate.closed = true;
    page->reload();
    page.reset();
    repository->gate.open();
    // Two answers came while the page lived and the third after it was destroyed. That last one
    // must still run through without reaching the page's widgets.
    EXPECT_EQ(repository->answered, 3);
}

} // namespace
} // namespace zv
