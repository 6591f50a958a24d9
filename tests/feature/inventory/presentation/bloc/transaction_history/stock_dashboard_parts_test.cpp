/*
 * Checks the stock list and the movement history at three depths: the functions that turn an item
 * or a transaction into display text and colours, the widgets that lay rows out, and the cubits
 * that fetch pages. The cubits are fed by an in-memory repository that records each transaction
 * query and can hold its answer back, so a test decides the order in which requests finish. Item
 * statuses are judged against one fixed time instead of the system clock. The translator singleton
 * and the TZ environment variable are shared by the whole process, so a test that switches either
 * puts it back before it ends.
 */
#include "core/services/translator.h"
#include "feature/inventory/presentation/bloc/inventory_cubit.h"
#include "feature/inventory/presentation/bloc/transaction_history/transaction_history_cubit.h"
#include "feature/inventory/presentation/pages/stock_panel.h"
#include "feature/inventory/presentation/pages/stock_tile.h"
#include "feature/inventory/presentation/pages/transaction_history_tab.h"
#include "feature/inventory/domain/repositories/inventory_repository.h"
#include "support/paged_list_races.h"

#include <QCoro/QCoroTask>
#include <QAbstractItemModel>
#include <QApplication>
#include <QDateTime>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <vector>

namespace zv {
namespace {

// Noon UTC on a fixed day. Expiry dates are built as offsets from it and the same value is passed
// in as the current time, so the 30 and 31 day cases stay exact whenever the tests run.
const QDateTime stockPartsNow(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);

// Builds an item where only the figures that decide status and availability vary. Leaving out
// reserved keeps it absent, which is a different input from 0, and leaving out expiryDays leaves
// the expiry date unset.
InventoryItem stockPartsItem(int quantity, int reorder, std::optional<int> reserved = std::nullopt,
                             std::optional<int> expiryDays = std::nullopt)
{
    InventoryItem item;
    item.id = QStringLiteral("row-1");
    item.productId = QStringLiteral("p-1");
    item.productName = QStringLiteral("Iced Coffee");
    item.quantity = quantity;
    item.reorderLevel = reorder;
    item.quantityReserved = reserved;
    if (expiryDays)
        item.expiryDate = stockPartsNow.addDays(*expiryDays);
    return item;
}

// Pins which status wins when several could apply, and that the available figure has its own
// colour, independent of the status colour.
TEST(StockTileView, StatusColoursAndFiguresFollowTheOrderOfTests)
{
    Translator::instance().load();
    struct Case {
        const char *what;
        InventoryItem item;
        const char *status;
        QColor colour;
        int available;
        QColor availableColour;
    };
    const QColor red(0xC6, 0x28, 0x28), orange(0xE6, 0x51, 0x00), green(0x2E, 0x7D, 0x32), amber(0xF5, 0x7F, 0x17);
    // The first case has quantity 0, a reorder level of 10 and an expiry in 3 days, yet being out
    // of stock wins. Both limits are inclusive: 5 against a reorder level of 5 is low while 6 is
    // not, and 30 days counts as expiring while 31 does not. Available is quantity minus reserved,
    // so -3 with 2 reserved gives -5 without being clamped to 0, and 4 with 4 reserved gives 0;
    // both show in red.
    const Case cases[] = {
        {"empty, whatever reorder and expiry", stockPartsItem(0, 10, std::nullopt, 3), "status.out_of_stock", red, 0, red},
        {"at the reorder level", stockPartsItem(5, 5), "status.low_stock", orange, 5, green},
        {"above the reorder level", stockPartsItem(6, 5), "status.in_stock", green, 6, green},
        {"above it, expiring in 30 days", stockPartsItem(6, 5, std::nullopt, 30), "status.expiring", amber, 6, green},
        {"above it, expiring in 31 days", stockPartsItem(6, 5, std::nullopt, 31), "status.in_stock", green, 6, green},
        {"reorder 0 never low", stockPartsItem(1, 0), "status.in_stock", green, 1, green},
        {"negative and reserved", stockPartsItem(-3, 5, 2), "status.in_stock", green, -5, red},
        {"all reserved", stockPartsItem(4, 0, 4), "status.in_stock", green, 0, red},
    };
    for (const Case &c : cases) {
        // Passing the time in keeps the result a function of its arguments, so expiry needs no
        // waiting or clock faking here.
        const StockTileView view = stockTileView(c.item, stockPartsNow);
        EXPECT_EQ(view.statusKey, QString::fromLatin1(c.status)) << c.what;
        EXPECT_EQ(view.statusColor, c.colour) << c.what;
        EXPECT_EQ(view.available, c.available) << c.what;
        EXPECT_EQ(view.availableColor, c.availableColour) << c.what;
    }
    EXPECT_EQ(stockTileView(stockPartsItem(5, 0), stockPartsNow).reserved, 0) << "reserved absent counts as 0";
    EXPECT_EQ(stockTileView(stockPartsItem(5, 0, 1), stockPartsNow).reservedColor, orange);
}

// Covers two separate inputs, a name made of spaces and no name at all; testing only for an absent
// value would let the first through as an empty-looking title.
TEST(StockTileView, ABlankNameShowsTheProductIdAndAnAbsentOneIsAnnouncedByIt)
{
    Translator::instance().load();
    InventoryItem blank = stockPartsItem(2, 0);
    blank.productName = QStringLiteral("   ");
    EXPECT_EQ(stockTileView(blank, stockPartsNow).title, QStringLiteral("p-1"));
    InventoryItem absent = stockPartsItem(2, 0);
    absent.productName.reset();
    const StockTileView view = stockTileView(absent, stockPartsNow);
    EXPECT_EQ(view.title, QStringLiteral("p-1"));
    // The expected sentence is built from the same translation keys, so rewording the translation
    // does not break the test; what is checked is that the product id takes the name's place and
    // that status and quantity are filled in.
    EXPECT_EQ(view.announcement,
              t("inventory_page.item.semantics", {{"name", QStringLiteral("p-1")},
                                                   {"status", t("inventory_page.status.in_stock")},
                                                   {"quantity", QStringLiteral("2")}}));
}

// Row heights are kept between layouts; they must still follow the rows, the width and the font.
TEST(StockTileList, RowHeightsFollowTheRowsTheWidthAndTheFont)
{
    Translator::instance().load();
    // A plain row is as tall as its picture; info lines and chips reach below it.
    InventoryItem plain = stockPartsItem(6, 0);
    InventoryItem chips = stockPartsItem(6, 0);
    chips.hsCode = QStringLiteral("1006.30");
    chips.variantSku = QStringLiteral("RICE-5");
    chips.warehouseName = QStringLiteral("Riverside Main");
    chips.variantOptions = QMap<QString, QString>{{QStringLiteral("Size"), QStringLiteral("M")}};
    // Shares the info lines of the chips row but drops the variant options and takes a long
    // mixed-script name, so its height depends on how the name wraps at the current width.
    InventoryItem wordy = chips;
    wordy.variantOptions.reset();
    wordy.productName = QStringLiteral("អង្ករផ្កាម្លិះ Jasmine Rice premium fragrant long grain bag");
    StockTileList list([] { return stockPartsNow; });
    list.resize(900, 700);
    list.show();
    // Asks the list afresh on each call, so every comparison below sees the layout as it stands
    // after the latest change.
    auto height = [&](int row) { return list.tileRect(row).height(); };

    // Baseline at 900 pixels wide: row 0 gives the plain height and row 2 the height of the wordy
    // row before the list is narrowed.
    list.setItems({plain, plain, wordy});
    const int plainHeight = height(0);
    const int wordyWide = height(2);
    ASSERT_GT(plainHeight, 0);

    // Only row 0 changes. A height remembered by position alone would still report the plain
    // height here, while row 1 must keep its own.
    list.setItems({chips, plain, wordy});
    const int chipsHeight = height(0);
    EXPECT_GT(chipsHeight, plainHeight) << "a replaced row is measured again";
    EXPECT_EQ(height(1), plainHeight);

    // The first three rows are the same as before, so this is an append: rows 3 and 4 need heights
    // of their own and row 0 must not lose its height.
    list.setItems({chips, plain, wordy, chips, plain});
    EXPECT_EQ(height(3), chipsHeight) << "appended rows have their own heights";
    EXPECT_EQ(height(4), plainHeight);
    EXPECT_EQ(height(0), chipsHeight) << "earlier rows keep theirs";

    // The items stay the same and only the width changes from 900 to 300, so heights kept from the
    // wider layout have to be dropped.
    list.resize(300, 700);
    EXPECT_GT(height(2), wordyWide) << "a narrower list wraps the long name";
    // Measured again at the new width, so that the font is the only difference in the last
    // comparison.
    const int chipsNarrow = height(0);

    QFont larger = list.font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    list.setFont(larger);
    EXPECT_GT(height(0), chipsNarrow) << "a larger font makes taller rows";
}

// Checks that the sign comes from the movement type and not from the number: OUT with 2 reads -2,
// while ADJUST puts ± in front of the figure as given, so -3 reads ±-3. An unknown type shows its
// raw code as the label, in a colour of its own, with the quantity treated like an incoming one.
TEST(TransactionLook, TypesQuantitiesAndTheUnknownType)
{
    Translator::instance().load();
    struct Case {
        const char *type;
        int quantity;
        QString label;
        QColor colour;
        QString quantityText;
        QColor quantityColour;
    };
    const QColor green(0x2E, 0x7D, 0x32);
    const Case cases[] = {
        {"IN", 4, t("inventory_page.history.types.in"), green, QStringLiteral("+4"), green},
        {"OUT", 2, t("inventory_page.history.types.out"), QColor(0xC6, 0x28, 0x28), QStringLiteral("-2"),
         QColor(0xC6, 0x28, 0x28)},
        {"TRANSFER", 7, t("inventory_page.history.types.transfer"), QColor(0x15, 0x65, 0xC0), QStringLiteral("+7"), green},
        {"ADJUST", -3, t("inventory_page.history.types.adjust"), QColor(0xE6, 0x51, 0x00), QStringLiteral("±-3"),
         QColor(0xE6, 0x51, 0x00)},
        {"XFER", 1, QStringLiteral("XFER"), QColor(0x54, 0x6E, 0x7A), QStringLiteral("+1"), green},
    };
    for (const Case &c : cases) {
        const TransactionTypeLook look = transactionTypeLook(QString::fromLatin1(c.type), c.quantity);
        EXPECT_EQ(look.label, c.label) << c.type;
        EXPECT_EQ(look.color, c.colour) << c.type;
        EXPECT_EQ(look.quantity, c.quantityText) << c.type;
        EXPECT_EQ(look.quantityColor, c.quantityColour) << c.type;
    }
}

// A movement's sign stays before its figure in Arabic ("3-" was shown) and large ones are grouped.
TEST(TransactionTypeLook, TheDeltaIsOneLeftToRightRunWithItsSignFirstInEveryLanguage)
{
    // Invisible direction marks. The Arabic text starts with a right-to-left mark, then wraps sign
    // and digits in a pair of left-to-right marks, so -3 is laid out as one run; a comparison
    // without the marks would fail although the text looks the same.
    const QString lrm(QChar(0x200E)), rlm(QChar(0x200F));
    struct Case {
        const char *language;
        const char *type;
        int quantity;
        QString text;
    } cases[] = {
        {"en", "OUT", 3, QStringLiteral("-3")},
        {"en", "IN", 1284, QStringLiteral("+1,284")},
        {"km", "OUT", 1284, QStringLiteral("-1,284")},
        {"ar", "OUT", 3, rlm + lrm + QStringLiteral("-3") + lrm},
        {"ar", "IN", 1284, rlm + lrm + QStringLiteral("+1,284") + lrm},
    };
    for (const Case &c : cases) {
        // Changes the language for the whole process, not just for this call.
        Translator::instance().setLanguage(QString::fromLatin1(c.language));
        EXPECT_EQ(transactionTypeLook(QString::fromLatin1(c.type), c.quantity).quantity, c.text) << c.language << c.type;
    }
    // Back to English, because later tests in the same process read the same translator.
    Translator::instance().setLanguage(QStringLiteral("en"));
}

// Compares the complete list of rows, so a row too many, one missing or a change of order fails,
// as does a wrong format.
TEST(TransactionDetail, RowsInOrderWithTheirFormatsAndEmptyRemarksHidden)
{
    Translator::instance().load();
    InventoryTransaction tx;
    tx.id = QStringLiteral("tx-9");
    tx.productId = QStringLiteral("p-2");
    // A blank name, so the title has to fall back to the product id.
    tx.productName = QStringLiteral(" ");
    tx.transactionType = QStringLiteral("IN");
    tx.warehouseName = QStringLiteral("Main");
    tx.warehouseCode = QStringLiteral("WH-1");
    tx.unitCost = 2.5;
    tx.remarks = QString();
    // Both moments are made in local time and stored as UTC. The rows must show local time again,
    // so the expected texts hold in whatever zone the test machine uses.
    const QDateTime expiry = QDateTime(QDate(2026, 7, 9), QTime(10, 0), Qt::LocalTime);
    const QDateTime created = QDateTime(QDate(2026, 5, 2), QTime(8, 5, 9), Qt::LocalTime);
    tx.expiryDate = expiry.toUTC();
    tx.createdAt = created.toUTC();
    EXPECT_EQ(transactionTitle(tx), QStringLiteral("p-2"));
    const auto rows = transactionDetailRows(tx);
    auto label = [](const char *key) { return t(QStringLiteral("inventory_page.history.detail.") + QString::fromLatin1(key)); };
    // Name and code share one warehouse row, and 2.5 is padded to $2.50. The empty remarks and the
    // fields never set on the transaction add no row.
    const QList<QPair<QString, QString>> expected{
        {label("transaction_id"), QStringLiteral("tx-9")},
        {label("warehouse"), QStringLiteral("Main (WH-1)")},
        {label("expiry_date"), QStringLiteral("2026-07-09")},
        {label("unit_cost"), QStringLiteral("$2.50")},
        {label("date"), QStringLiteral("2026-05-02 08:05:09")},
    };
    EXPECT_EQ(rows, expected);
}

// Fixes when a leading reason key is swapped for its label: the key must belong to the movement's
// type. OUT turns "damaged" into "Damaged" and keeps the text after the colon, IN leaves the same
// word as typed, and a prefix that is no reason, such as "Note", stays untouched.
TEST(TransactionDetail, ARemarksReasonKeyReadsAsItsLabel)
{
    Translator::instance().load();
    const struct {
        const char *type;
        const char *remarks;
        const char *shown;
    } cases[] = {
        {"OUT", "damaged: cracked lid", "Damaged: cracked lid"},
        {"OUT", "count_adjustment", "Count Adjustment"},
        {"ADJUST", "damage: dropped in the store", "DAMAGE: dropped in the store"},
        {"IN", "damaged: kept as typed", "damaged: kept as typed"},
        {"OUT", "Note: not a reason", "Note: not a reason"},
    };
    for (const auto &c : cases) {
        InventoryTransaction tx;
        tx.id = QStringLiteral("tx-1");
        tx.transactionType = QString::fromLatin1(c.type);
        tx.remarks = QString::fromLatin1(c.remarks);
        tx.unitCost = 1.85;
        EXPECT_EQ(transactionRemarksText(tx), QString::fromLatin1(c.shown)) << c.remarks;
        // The detail rows must carry the same converted text, not the raw remarks.
        const auto rows = transactionDetailRows(tx);
        EXPECT_TRUE(rows.contains({t("inventory_page.history.detail.remarks"), QString::fromLatin1(c.shown)})) << c.remarks;
        EXPECT_TRUE(rows.contains({t("inventory_page.history.detail.unit_cost"), QStringLiteral("$1.85")}));
    }
}

TEST(TransactionHistoryQuery, WholeLocalDaysInUtcWithoutAZoneAndTheSummarySuffix)
{
    Translator::instance().load();
    // Kept so the process gets its own zone back; the value is empty when TZ was not set.
    const QByteArray before = qgetenv("TZ");
    qputenv("TZ", "Asia/Phnom_Penh");
    // The C library caches the zone, so a changed TZ may not take effect until tzset is called;
    // the same holds after restoring it.
    tzset();
    const TransactionListQuery query = transactionHistoryQuery(QStringLiteral("w1"), QStringLiteral("IN"),
                                                               DateRange{QDate(2026, 5, 1), QDate(2026, 5, 3)});
    // Phnom Penh is seven hours ahead of UTC, so 1 May 00:00 local is 30 April 17:00 UTC, and the
    // last second of 3 May, 23:59:59 local, is 16:59:59 UTC on the same day. The end day is thus
    // included in full.
    EXPECT_EQ(query.fromDate, QStringLiteral("2026-04-30T17:00:00.000Z"));
    EXPECT_EQ(query.toDate, QStringLiteral("2026-05-03T16:59:59.000Z"));
    EXPECT_EQ(query.warehouseId, QStringLiteral("w1"));
    EXPECT_EQ(query.page, 1);
    EXPECT_EQ(query.limit, 20);
    if (before.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", before);
    tzset();
    // With nothing chosen the optional filters stay absent, rather than being sent as empty
    // strings.
    const TransactionListQuery plain = transactionHistoryQuery(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_FALSE(plain.fromDate || plain.toDate || plain.transactionType || plain.warehouseId);

    // Only a count of exactly 1 takes no suffix; 0 takes the plural like 2 does.
    const std::pair<int, const char *> suffixes[] = {{1, ""}, {0, "s"}, {2, "s"}};
    for (const auto &[count, suffix] : suffixes)
        EXPECT_EQ(transactionHistorySummary(count),
                  t("inventory_page.history.summary",
                    {{"count", QString::number(count)}, {"suffix", QString::fromLatin1(suffix)}}));
}

// Answers pages from a function; a held call waits until the test resumes it.
class HistoryRepository final : public InventoryRepository {
public:
    // Must be set before a transaction request gets past the gate, since calling an empty
    // std::function throws. It runs when the request goes on, not when it is made, so a held
    // request is answered by whatever function is set at that time. Throwing from it plays a
    // failed request.
    std::function<InventoryTransactionPage(const TransactionListQuery &)> answer;
    // Queries in the order they were asked for, recorded before the gate, so held requests count
    // too.
    std::vector<TransactionListQuery> calls;
    // Read when a request reaches the gate. Setting it back to false lets later requests straight
    // through but does not release those already held.
    bool hold = false;
    // Suspended requests, oldest first. Resuming does not remove the entry, so indexes stay
    // stable, but each handle may be resumed only once: afterwards the coroutine has moved on and
    // the handle may dangle.
    std::vector<std::coroutine_handle<>> held;

    // Awaitable that either lets the coroutine run on without suspending or parks its handle in
    // the repository, where nothing but the test wakes it.
    struct Gate {
        HistoryRepository &repo;
        bool await_ready() const noexcept { return !repo.hold; }
        void await_suspend(std::coroutine_handle<> h) { repo.held.push_back(h); }
        void await_resume() const noexcept {}
    };

    // Returns no items by default, so tests that only use the history need not set it.
    std::function<QList<InventoryItem>(int page)> stock = [](int) { return QList<InventoryItem>{}; };

    // Passes on the page number alone; page size and filters are ignored, so the stock function
    // decides how many rows a page has.
    QCoro::Task<QList<InventoryItem>> listInventory(int page, int, std::optional<QString>, std::optional<QStringList>) override
    {
        co_return stock(page);
    }
    // Takes the query by value so that it lives in the coroutine frame and is still valid after a
    // suspension, when the caller's object may be gone.
    QCoro::Task<InventoryTransactionPage> listTransactions(TransactionListQuery query) override
    {
        calls.push_back(query);
        co_await Gate{*this};
        co_return answer(query);
    }
    QCoro::Task<InventoryItem> stockIn(StockInRequest) override { co_return {}; }
    QCoro::Task<InventoryItem> stockOut(StockOutRequest) override { co_return {}; }
    QCoro::Task<void> submitStockAdjustment(StockAdjustment) override { co_return; }
    QCoro::Task<void> createStockTransfer(StockTransfer) override { co_return; }
};

// Builds a page whose ids name page and position, such as tx-2-0, so rows of different pages never
// collide. The row count is independent of the meta: a totalPages of 3 reports a total of 60
// however many rows are in the page, and 0 plays a server that gives no page count.
InventoryTransactionPage historyPage(int page, int totalPages, int count)
{
    InventoryTransactionPage result;
    for (int i = 0; i < count; ++i) {
        InventoryTransaction tx;
        tx.id = QStringLiteral("tx-%1-%2").arg(page).arg(i);
        tx.transactionType = QStringLiteral("IN");
        result.items << tx;
    }
    result.meta = PaginationMeta{totalPages * 20, page, 20, totalPages};
    return result;
}


// Rows numbered from first up to first + count - 1, with the number in id, product id and name.
// Quantities cycle from 0 to 8 against a reorder level of 3, so the tiles have a mix of statuses.
QList<InventoryItem> stockPartsRows(int first, int count, const QString &name = QStringLiteral("Iced Coffee"))
{
    QList<InventoryItem> rows;
    for (int i = first; i < first + count; ++i) {
        InventoryItem item = stockPartsItem(i % 9, 3);
        item.id = QStringLiteral("row-%1").arg(i);
        item.productId = QStringLiteral("p-%1").arg(i);
        item.productName = QStringLiteral("%1 %2").arg(name).arg(i);
        rows.append(item);
    }
    return rows;
}

// A further page through the real holders and their lists: the rows held are not measured,
// set or compared again (the stock list reads its clock once per tile it measures or paints;
// the history's model is not reset), the list keeps its place, and rows set anew by a refresh
// (same count, other content) are shown as such.
TEST(StockListsAppend, APageLandsOnTheHeldRowsWithoutTouchingThemAndARefreshShowsNewRows)
{
    constexpr int held = 1000;
    auto repo = std::make_shared<HistoryRepository>();
    QString name = QStringLiteral("Iced Coffee");
    // Page 1 holds rows 0 to 999, page 2 starts at 1000 and page 3 at 1020, so the pages join
    // without gap or overlap. The name is captured by reference: changing the variable later
    // changes what the next fetch returns.
    repo->stock = [&name](int page) {
        return page == 1 ? stockPartsRows(0, held, name) : stockPartsRows(held + (page - 2) * 20, 20, name);
    };
    repo->answer = [](const TransactionListQuery &q) { return historyPage(q.page, 0, q.page == 1 ? held : 20); };

    InventoryCubit stock(repo);
    int clockReads = 0;
    StockDashboardServices services;
    // Counting clock reads is how the test sees measuring and painting from outside the widget.
    services.now = [&clockReads] {
        ++clockReads;
        return stockPartsNow;
    };
    QWidget window;
    window.resize(683, 700);
    QWidget *panel = createStockPanel(&stock, services, {}, &window);
    panel->setGeometry(0, 0, 683, 700);
    TransactionHistoryCubit history(repo);
    auto *tab = new TransactionHistoryTab(&history, std::nullopt, {}, &window);
    tab->setGeometry(0, 0, 683, 700);
    tab->hide();
    window.show();
    QCoro::waitFor(stock.loadInventory(true, std::nullopt));
    // Layout and paint events wait in the event queue, so they have to be processed before sizes,
    // scroll position or counters are read.
    QApplication::processEvents();
    auto *tiles = panel->findChild<StockTileList *>();
    ASSERT_TRUE(tiles);
    ASSERT_EQ(tiles->items().size(), held);
    tiles->verticalScrollBar()->setValue(tiles->verticalScrollBar()->maximum() / 2); // not near the end, which asks a page itself
    QApplication::processEvents();
    const int scrolled = tiles->verticalScrollBar()->value();
    // The last held tile is the sensitive one: an error in the height of any tile above it would
    // shift its position.
    const QRect heldTile = tiles->tileRect(held - 1);

    // Drops the reads from measuring the first 1000 rows, leaving those caused by the further
    // page.
    clockReads = 0;
    QCoro::waitFor(stock.loadMore());
    QApplication::processEvents();
    ASSERT_EQ(tiles->items().size(), held + 20);
    EXPECT_EQ(tiles->items().at(held).id, QStringLiteral("row-%1").arg(held));
    // The limit leaves room for 20 new tiles and for painting the visible ones, while measuring
    // all 1020 again would go far beyond it.
    EXPECT_LT(clockReads, 100) << "a page measured " << clockReads << " tiles of " << held + 20;
    EXPECT_EQ(tiles->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(tiles->tileRect(held - 1), heldTile);

    // Gives the refresh as many rows as the first load but with other names, so comparing counts
    // alone would miss the change.
    name = QStringLiteral("Hot Tea");
    QCoro::waitFor(stock.loadInventory(false, std::nullopt)); // a refresh: rows set anew
    QApplication::processEvents();
    ASSERT_EQ(tiles->items().size(), held);
    EXPECT_EQ(tiles->items().at(0).productName, QStringLiteral("Hot Tea 0"));

    panel->hide();
    tab->show();
    QCoro::waitFor(history.load({}));
    QApplication::processEvents();
    auto *view = tab->findChild<CardListView *>(QStringLiteral("transactionListView"));
    ASSERT_TRUE(view);
    auto *model = view->findChild<QAbstractItemModel *>();
    ASSERT_TRUE(model);
    // Taken from the model, not from the item count, because the model may hold a spinner row as
    // well; the later checks compare against this figure.
    const int rowsBefore = model->rowCount();
    int resets = 0;
    int inserted = 0;
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, [&resets] { ++resets; });
    // Both ends of the reported range are included, hence the + 1: rows 1000 to 1019 are 20 rows.
    QObject::connect(model, &QAbstractItemModel::rowsInserted,
                     [&inserted](const QModelIndex &, int first, int last) { inserted += last - first + 1; });
    QCoro::waitFor(history.loadMore());
    QApplication::processEvents();
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(model->rowCount(), rowsBefore + 20);
    EXPECT_LE(inserted, 21) << "the page's rows (and the spinner's) only";
    QCoro::waitFor(history.refreshWithCurrentFilter());
    QApplication::processEvents();
    // The counter has been running since before the further page, so exactly 1 means that the
    // append caused no reset and the refresh caused one.
    EXPECT_EQ(resets, 1) << "rows set anew reset the model";
    EXPECT_EQ(model->rowCount(), rowsBefore);
    window.close();
    stock.close();
    history.close();
}

// Covers how the cubit decides whether there is another page: by the page count when there is one,
// otherwise by whether the last page was full.
TEST(TransactionHistoryCubit, FurtherPagesFollowTheMetaAndAFailedOneReturnsSilently)
{
    auto repo = std::make_shared<HistoryRepository>();
    TransactionHistoryCubit cubit(repo);
    repo->answer = [](const TransactionListQuery &q) {
        if (q.page == 3)
            throw std::runtime_error("down");
        return historyPage(q.page, 3, 20);
    };
    TransactionListQuery query;
    query.transactionType = QStringLiteral("OUT");
    QCoro::waitFor(cubit.load(query));
    // The next request repeats the loaded query with the page raised by one, so the OUT filter has
    // to survive into page 2 and the list grows to 40 rows.
    QCoro::waitFor(cubit.loadMore());
    ASSERT_TRUE(cubit.state().isLoaded());
    EXPECT_EQ(cubit.state().items().size(), 40);
    EXPECT_EQ(cubit.state().query().page, 2);
    EXPECT_EQ(cubit.state().query().transactionType, QStringLiteral("OUT"));
    EXPECT_EQ(cubit.state().total(), 60);
    // The whole state is compared after the failure, page number included. Since it stays at 2,
    // another call asks for page 3 again instead of skipping to 4.
    const TransactionHistoryState before = cubit.state();
    QCoro::waitFor(cubit.loadMore());
    EXPECT_EQ(cubit.state(), before) << "a failed further page keeps the list";
    QCoro::waitFor(cubit.loadMore());
    EXPECT_EQ(repo->calls.back().page, 3) << "and the next scroll asks for it again";

    // Page 1 of 1 (the meta of an answer without paging): never more.
    repo->answer = [](const TransactionListQuery &q) { return historyPage(q.page, 1, 5); };
    QCoro::waitFor(cubit.load({}));
    // Comparing the number of requests shows that loadMore returned without asking the repository,
    // which the unchanged rows alone would not prove.
    const size_t asked = repo->calls.size();
    QCoro::waitFor(cubit.loadMore());
    EXPECT_EQ(repo->calls.size(), asked);
    // Without a page count a full page asks for the next one, and a short one ends the list.
    repo->answer = [](const TransactionListQuery &q) { return historyPage(q.page, 0, q.page == 1 ? 20 : 5); };
    QCoro::waitFor(cubit.load({}));
    QCoro::waitFor(cubit.loadMore());
    EXPECT_EQ(repo->calls.back().page, 2);
    const size_t afterShort = repo->calls.size();
    QCoro::waitFor(cubit.loadMore());
    EXPECT_EQ(repo->calls.size(), afterShort);
}

TEST(TransactionHistoryCubit, AnAnswerOfASupersededQueryIsDropped)
{
    auto repo = std::make_shared<HistoryRepository>();
    TransactionHistoryCubit cubit(repo);
    repo->answer = [](const TransactionListQuery &q) {
        InventoryTransactionPage page = historyPage(1, 1, 1);
        // Stamps the row with the type that was asked for, so the list itself tells whose answer
        // it shows.
        page.items[0].transactionType = q.transactionType.value_or(QStringLiteral("ALL"));
        return page;
    };
    repo->hold = true;
    TransactionListQuery in;
    in.transactionType = QStringLiteral("IN");
    TransactionListQuery out;
    out.transactionType = QStringLiteral("OUT");
    // The tasks start at once and run up to the gate, so both requests are pending before either
    // is answered.
    auto first = cubit.applyFilter(in);
    auto second = cubit.applyFilter(out);
    ASSERT_EQ(repo->held.size(), 2u);
    // The newer request is answered first and the older one last, which is the order where a late
    // answer could overwrite the right rows.
    repo->held[1].resume();
    repo->held[0].resume();
    // Waited for only after both were resumed; waiting on a held request earlier would never
    // return.
    QCoro::waitFor(std::move(first));
    QCoro::waitFor(std::move(second));
    ASSERT_TRUE(cubit.state().isLoaded());
    EXPECT_EQ(cubit.state().items().first().transactionType, QStringLiteral("OUT"));

    // The refresh of a failure fetches the plain query.
    repo->hold = false;
    // The return type is spelled out because a body that only throws would be deduced as void and
    // would not fit the answer function.
    repo->answer = [](const TransactionListQuery &) -> InventoryTransactionPage { throw std::runtime_error("down"); };
    QCoro::waitFor(cubit.applyFilter(out));
    ASSERT_TRUE(cubit.state().isFailure());
    QCoro::waitFor(cubit.refreshWithCurrentFilter());
    EXPECT_EQ(repo->calls.back(), TransactionListQuery{});
}

// The movement history under the shared table of races: a search is a movement type, the
// filter a range of days, the refresh the tab's pull.
class HistoryListRaces final : public testing::PagedListRaceSubject {
public:
    // Holds all requests from the start, so the shared races choose when each one finishes. Each
    // answer is a full page of 20 without a page count, so a next page is always on offer. Row ids
    // are prefixed with query key and page, giving for example "IN #1#tx-1-0".
    HistoryListRaces()
    {
        repo->hold = true;
        repo->answer = [](const TransactionListQuery &q) {
            InventoryTransactionPage page = historyPage(q.page, 0, 20);
            for (InventoryTransaction &tx : page.items)
                tx.id = keyOf(q) + u'#' + QString::number(q.page) + u'#' + tx.id;
            return page;
        };
    }
    // Names a query by its type and start date, the two fields the races vary. It must not contain
    // '#', which separates the parts of a row id.
    static QString keyOf(const TransactionListQuery &q)
    {
        return q.transactionType.value_or(QStringLiteral("all")) + u' ' + q.fromDate.value_or(QString());
    }
    // The task is dropped on purpose: the coroutine has already run up to the gate and goes on
    // when its handle is resumed.
    void open() override { (void)cubit.load(TransactionListQuery{}); }
    void search(const QString &text) override
    {
        TransactionListQuery q;
        q.transactionType = text;
        (void)cubit.applyFilter(q);
    }
    void filter() override
    {
        TransactionListQuery q;
        q.fromDate = QStringLiteral("2026-05-01T00:00:00.000Z");
        (void)cubit.applyFilter(q);
    }
    void loadMore() override { (void)cubit.loadMore(); }
    void refresh() override { (void)cubit.refreshWithCurrentFilter(); }
    // The index counts requests in the order they were made. As every request is held, it picks
    // the same request here as in queryOf and pageOf. Each index can be answered once.
    void answer(int index) override
    {
        ASSERT_GT(repo->held.size(), std::size_t(index));
        repo->held.at(std::size_t(index)).resume();
    }
    int requests() const override { return int(repo->calls.size()); }
    QString queryOf(int index) const override { return keyOf(repo->calls.at(std::size_t(index))); }
    int pageOf(int index) const override { return repo->calls.at(std::size_t(index)).page; }
    // Cuts each id down to query key and page, so "IN #1#tx-1-0" becomes "IN #1" and a row left
    // over from another query or page stands out.
    QStringList rows() const override
    {
        QStringList out;
        for (const InventoryTransaction &tx : cubit.state().items())
            out.append(tx.id.section(u'#', 0, 1));
        return out;
    }
    int page() const override { return cubit.state().list.page; }
    bool settled() const override { return cubit.state().isLoaded(); }
    // Has to match the 20 rows the constructor's answer returns.
    int pageSize() const override { return 20; }

    // Declared before the cubit because members are initialised in this order and the cubit is
    // built from it.
    std::shared_ptr<HistoryRepository> repo = std::make_shared<HistoryRepository>();
    TransactionHistoryCubit cubit{repo};
};

TEST(TransactionHistoryCubit, OnlyTheNewestQuerysRowsRemainAndNoPageIsSkipped)
{
    // Passes a factory instead of one subject; each subject made has its own repository and cubit,
    // so no recorded or held request carries over to the next.
    testing::expectOnlyTheNewestQueryRemains([] { return std::make_unique<HistoryListRaces>(); });
}

} // namespace
} // namespace zv
