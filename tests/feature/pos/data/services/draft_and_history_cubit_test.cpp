/*
 * Tests the cubits behind parked sales, the sales history and the shift report. Drafts run against
 * a box store in a temporary directory with a clock the test sets by hand; the other two talk to
 * the fixture's fake service, whose answers a test swaps between calls. Most checks concern what
 * survives an event: a list after a failed refund, a new day's list after a late answer, a report
 * after a failed reload. Errors of the list and errors of an action on it are kept in separate
 * fields throughout.
 */
#include "core/storage/box_store.h"
#include "core/utils/money.h"
#include "feature/pos/data/services/pos_draft_sale_service.h"
#include "feature/pos/presentation/cubit/cart_state.h"
#include "feature/pos/presentation/cubit/draft_sale_cubit.h"
#include "feature/pos/presentation/cubit/pos_shift_report_cubit.h"
#include "feature/pos/presentation/cubit/sale_history_cubit.h"
#include "../../presentation/cubit/pos_cubit_fixture.h"

#include <QJsonArray>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;

// A cart with a single unit of one product, so line price, subtotal and total are the same number
// of cents: 4.0 becomes 400. Without a customer name the cart has no customer.
CartState cartFor(const std::optional<QString> &customer, double total)
{
    CartState cart;
    const money::Cents cents = money::centsFromDollars(total);
    cart.items = {PosCartItemEntity{QStringLiteral("p1"), {}, QStringLiteral("Tea"), {}, {}, 1, cents, 0, cents, {}}};
    if (customer)
        cart.customer = PosCustomerEntity{QStringLiteral("cu-") + *customer, *customer, {}, {}, {}, 0, 0.0};
    cart.couponCode = QStringLiteral("NEW");
    cart.subtotalCents = cents;
    cart.totalCents = cents;
    return cart;
}

class DraftSaleCubitTest : public ::testing::Test {
protected:
    // Both the service and the cubit read this member through their lambdas, so changing it moves
    // the time for the two together.
    QDateTime now{QDate(2026, 3, 1), QTime(9, 30)};
    QTemporaryDir dir;
    // Each member below is built from the ones above it, so the declaration order matters.
    // Destruction runs the other way, and the directory goes last.
    BoxStore store{dir.path() + QStringLiteral("/boxes"), dir.path() + QStringLiteral("/fallback")};
    std::shared_ptr<StringBox> box = store.openStringBox(QStringLiteral("pos_drafts"));
    std::shared_ptr<PosDraftSaleService> service = std::make_shared<PosDraftSaleService>(box, [this] { return now; });
    DraftSaleCubit drafts{service, [this] { return now; }};

    // The cashier, shift and till are fixed, so drafts differ by customer, total and time; the
    // filters in the search test rely on these values. Returns the id of the saved draft.
    QString save(const std::optional<QString> &customer, double total)
    {
        return testing::await(drafts.saveDraft(cartFor(customer, total), QStringLiteral("cashier-1"),
                                               QStringLiteral("ស្រីនាង"), QStringLiteral("shift-1"),
                                               QStringLiteral("till-1")));
    }
};

// The id is built from the clock's milliseconds, and the clock stands still here. The second save
// must therefore find another id, or it would overwrite the first draft in the box.
TEST_F(DraftSaleCubitTest, TwoSavesInOneMillisecondKeepTwoDrafts)
{
    const QString first = save(QStringLiteral("Dara"), 4.0);
    const QString second = save(QStringLiteral("Sokha"), 6.0);
    EXPECT_EQ(first, QString(QStringLiteral("draft_") + QString::number(now.toMSecsSinceEpoch())));
    EXPECT_NE(first, second);
    EXPECT_EQ(box->size(), 2);
    ASSERT_EQ(drafts.state().count(), 2);
    // The newest draft stands first.
    EXPECT_EQ(drafts.state().drafts[0].id, second);
    EXPECT_EQ(drafts.state().lastSavedDraftId, second);
    const PosDraftSaleModel &stored = drafts.state().drafts[0];
    EXPECT_EQ(stored.couponCode, QStringLiteral("NEW"));
    EXPECT_EQ(stored.cashierName, QStringLiteral("ស្រីនាង"));
    EXPECT_EQ(stored.shiftId, QStringLiteral("shift-1"));
    EXPECT_EQ(stored.createdAt, now);

    // Deleting goes by id and must hit the store and the state alike, leaving the other draft from
    // the same millisecond.
    testing::await(drafts.deleteDraft(first));
    EXPECT_EQ(box->size(), 1);
    ASSERT_EQ(drafts.state().count(), 1);
    EXPECT_EQ(drafts.state().drafts[0].id, second);
}

TEST_F(DraftSaleCubitTest, SearchFiltersAndANewDraftGoesFirstEvenWhenItDoesNotMatch)
{
    save(QStringLiteral("Dara"), 4.0);
    now = now.addSecs(60);
    save(QStringLiteral("Sokha"), 6.0);
    testing::await(drafts.loadDrafts(QStringLiteral("cashier-1"), QStringLiteral("till-1")));
    EXPECT_EQ(drafts.state().count(), 2);

    // Matching ignores case and surrounding spaces, while the state keeps the query as typed.
    drafts.search(QStringLiteral(" dara "));
    ASSERT_EQ(drafts.state().count(), 1);
    EXPECT_EQ(drafts.state().searchQuery, QStringLiteral(" dara "));

    now = now.addSecs(60);
    // A draft without a customer cannot match "dara", yet it is shown on top of the one match,
    // making two.
    const QString id = save(std::nullopt, 9.0);
    ASSERT_EQ(drafts.state().count(), 2);
    EXPECT_EQ(drafts.state().drafts[0].id, id);
    EXPECT_EQ(drafts.state().drafts[1].customer->name, QStringLiteral("Dara"));

    // A query of blanks filters nothing, so all three drafts return.
    drafts.search(QStringLiteral("   "));
    EXPECT_EQ(drafts.state().count(), 3);
    EXPECT_EQ(drafts.state().searchQuery, QStringLiteral("   "));

    // A cashier with no drafts gets an empty list; leaving both filters out lists every draft,
    // which shows that the box itself was not changed.
    testing::await(drafts.loadDrafts(QStringLiteral("someone-else"), std::nullopt));
    EXPECT_EQ(drafts.state().count(), 0);
    testing::await(drafts.loadDrafts(std::nullopt, std::nullopt));
    EXPECT_EQ(drafts.state().count(), 3);
}

// A save after close must return an empty id and must not reach the box.
TEST_F(DraftSaleCubitTest, AClosedHolderSavesNothing)
{
    drafts.close();
    EXPECT_EQ(save(QStringLiteral("Dara"), 4.0), QString());
    EXPECT_TRUE(box->isEmpty());
}

QJsonObject saleJson(const QString &id)
{
    return QJsonObject{{QStringLiteral("_id"), id}, {QStringLiteral("receipt_number"), QString(QStringLiteral("R-") + id)},
                       {QStringLiteral("total"), 5.0}, {QStringLiteral("payment_method"), QStringLiteral("cash")},
                       {QStringLiteral("created_at"), QStringLiteral("2026-03-01T03:00:00Z")}};
}

// Ids run from the prefix with 0 to the prefix with n - 1, so salesNamed("b", 3) ends with b2.
QJsonArray salesNamed(const QString &prefix, int n)
{
    QJsonArray out;
    for (int i = 0; i < n; ++i)
        out.append(saleJson(prefix + QString::number(i)));
    return out;
}

class SaleHistoryCubitTest : public testing::PosServiceFixture {
protected:
    // The base SetUp runs first because the cubit is built on the fixture's repository. Page 1
    // answers with 20 sales and any other page with 3, so the first page looks full and the second
    // looks like the last.
    void SetUp() override
    {
        PosServiceFixture::SetUp();
        history = std::make_unique<SaleHistoryCubit>(repository);
        service.onHandler(QStringLiteral("GET"), QStringLiteral("pos/reports/sales"), [](const FakeRequest &r) {
            const bool first = r.queryValue(QStringLiteral("page")) == QLatin1String("1");
            return FakeResponse::ok(first ? salesNamed(QStringLiteral("a"), 20) : salesNamed(QStringLiteral("b"), 3));
        });
    }
    QList<FakeRequest> salesRequests() const { return service.requestsTo(QStringLiteral("GET"), QStringLiteral("pos/reports/sales")); }
    std::unique_ptr<SaleHistoryCubit> history;
};

TEST_F(SaleHistoryCubitTest, LoadsADayReusesItAndPagesOn)
{
    const QDate march1(2026, 3, 1);
    testing::await(history->loadSales(march1));
    ASSERT_EQ(salesRequests().size(), 1);
    EXPECT_EQ(salesRequests()[0].queryValue(QStringLiteral("date")), QStringLiteral("2026-03-01"));
    EXPECT_EQ(salesRequests()[0].queryValue(QStringLiteral("tz")), QStringLiteral("Asia/Phnom_Penh"));
    EXPECT_EQ(history->state().status, SaleHistoryStatus::loaded);
    EXPECT_EQ(history->state().sales().size(), 20);
    EXPECT_TRUE(history->state().hasMore());

    // Without a date the cubit asks the service again, for the day already selected.
    testing::await(history->loadSales());
    EXPECT_EQ(salesRequests().last().queryValue(QStringLiteral("date")), QStringLiteral("2026-03-01"));
    EXPECT_EQ(history->state().selectedDate(), march1);

    // Both calls are started before either is awaited. The second finds a load under way and must
    // not send its own request, or page 2 would be added twice.
    auto first = history->loadMoreSales();
    auto second = history->loadMoreSales();
    testing::await(std::move(first));
    testing::await(std::move(second));
    // The first load, the reload and one request for page 2.
    ASSERT_EQ(salesRequests().size(), 3);
    EXPECT_EQ(salesRequests().last().queryValue(QStringLiteral("page")), QStringLiteral("2"));
    EXPECT_EQ(salesRequests().last().queryValue(QStringLiteral("date")), QStringLiteral("2026-03-01"));
    // 20 sales from page 1 and 3 from page 2, appended in order. The short page also ends paging.
    EXPECT_EQ(history->state().sales().size(), 23);
    EXPECT_EQ(history->state().sales().last().id, QStringLiteral("b2"));
    EXPECT_EQ(history->state().page(), 2);
    EXPECT_FALSE(history->state().hasMore());
    EXPECT_FALSE(history->state().isLoadingMore());
    // With nothing more to load the call sends no request, so the count stays at 3.
    testing::await(history->loadMoreSales());
    EXPECT_EQ(salesRequests().size(), 3);
}

// A failed refund or receipt is reported in actionError while the loaded list and its status stay
// as they were.
TEST_F(SaleHistoryCubitTest, RefundsAndReceiptsReportTheirOwnFailures)
{
    testing::await(history->loadSales(QDate(2026, 3, 1)));
    service.on(QStringLiteral("POST"), QStringLiteral("pos/sales/*/refund"), FakeResponse::failure(500, QStringLiteral("no")));
    testing::await(history->refundSale(QStringLiteral("a3"), QJsonArray{}, QStringLiteral("cash"), QStringLiteral("damaged")));
    EXPECT_EQ(history->state().status, SaleHistoryStatus::loaded);
    EXPECT_EQ(history->state().sales().size(), 20);
    EXPECT_EQ(history->state().actionError, t("error.server"));

    service.on(QStringLiteral("POST"), QStringLiteral("pos/sales/*/refund"), FakeResponse::ok(QJsonObject{}));
    testing::await(history->refundSale(QStringLiteral("a3"), QJsonArray{}, QStringLiteral("cash"), QStringLiteral("damaged")));
    // The refunded sale is taken out of the list in place, 20 - 1 = 19, and the error of the
    // failed attempt is cleared.
    EXPECT_EQ(history->state().sales().size(), 19);
    EXPECT_FALSE(history->state().actionError.has_value());
    EXPECT_EQ(salesRequests().size(), 1); // not reloaded

    // An answer that is not an object gives no receipt, but it is not reported as an error either.
    service.on(QStringLiteral("GET"), QStringLiteral("pos/sales/*/receipt"), FakeResponse::ok(QJsonArray{1, 2}));
    EXPECT_FALSE(testing::await(history->fetchReceiptData(QStringLiteral("a1"))).has_value());
    EXPECT_FALSE(history->state().actionError.has_value());
    // The marker for the sale being printed must be cleared even when no receipt came, or the sale
    // would go on showing as printing.
    EXPECT_FALSE(history->state().printingId.has_value());

    service.on(QStringLiteral("GET"), QStringLiteral("pos/sales/*/receipt"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("receipt_number"), QStringLiteral("R-a1")}}));
    const auto receipt = testing::await(history->fetchReceiptData(QStringLiteral("a1")));
    ASSERT_TRUE(receipt.has_value());
    EXPECT_EQ(receipt->value(QStringLiteral("receipt_number")).toString(), QStringLiteral("R-a1"));

    service.on(QStringLiteral("GET"), QStringLiteral("pos/sales/*/receipt"), FakeResponse::failure(500, QStringLiteral("no")));
    EXPECT_FALSE(testing::await(history->fetchReceiptData(QStringLiteral("a1"))).has_value());
    EXPECT_EQ(history->state().actionError, t("error.server"));
    EXPECT_EQ(history->state().status, SaleHistoryStatus::loaded);
}

// A refund belongs to the list it was started from. If the day changes before its answer arrives,
// neither success nor failure may alter the new day's sales or status.
TEST_F(SaleHistoryCubitTest, ARefundAnsweredAfterADayChangeLeavesTheNewDaysList)
{
    service.onHandler(QStringLiteral("GET"), QStringLiteral("pos/reports/sales"), [](const FakeRequest &r) {
        const bool march2 = r.queryValue(QStringLiteral("date")) == QLatin1String("2026-03-02");
        return FakeResponse::ok(march2 ? salesNamed(QStringLiteral("m"), 5) : salesNamed(QStringLiteral("a"), 20));
    });
    testing::await(history->loadSales(QDate(2026, 3, 1)));
    for (const bool refunded : {true, false}) {
        FakeResponse answer = refunded ? FakeResponse::ok(QJsonObject{}) : FakeResponse::failure(500, QStringLiteral("no"));
        // The delay lets the day change be answered first, so the refund's answer meets a list it
        // does not belong to.
        answer.delayMs = 300;
        service.on(QStringLiteral("POST"), QStringLiteral("pos/sales/*/refund"), answer);
        auto refund = history->refundSale(QStringLiteral("a3"), QJsonArray{}, QStringLiteral("cash"), QStringLiteral("damaged"));
        auto dayChange = history->loadSales(QDate(2026, 3, 2));
        testing::await(std::move(refund));
        testing::await(std::move(dayChange));
        ASSERT_EQ(history->state().sales().size(), 5) << refunded;
        EXPECT_EQ(history->state().sales().first().id, QStringLiteral("m0"));
        EXPECT_EQ(history->state().selectedDate(), QDate(2026, 3, 2));
        EXPECT_EQ(history->state().status, SaleHistoryStatus::loaded);
        // Goes back to the first day so that the second round again starts from a list containing
        // a3.
        testing::await(history->loadSales(QDate(2026, 3, 1)));
    }
}

// With no list to show, the failure goes into errorMessage and sets the error status; actionError
// stays free for refunds and receipts.
TEST_F(SaleHistoryCubitTest, AFailedListKeepsItsTextApartFromActions)
{
    service.on(QStringLiteral("GET"), QStringLiteral("pos/reports/sales"), FakeResponse::failure(500, QStringLiteral("no")));
    testing::await(history->loadSales(QDate(2026, 3, 2)));
    EXPECT_EQ(history->state().status, SaleHistoryStatus::error);
    EXPECT_EQ(history->state().errorMessage, t("error.server"));
    EXPECT_FALSE(history->state().actionError.has_value());
}

class PosShiftReportCubitTest : public testing::PosServiceFixture {};

// After a failed reload the status turns to error, but the earlier report stays in the state, so
// its revenue of 81.5 can still be read.
TEST_F(PosShiftReportCubitTest, LoadsTheSummaryAndKeepsItWhenAReloadFails)
{
    PosShiftReportCubit report(repository);
    service.on(QStringLiteral("GET"), QStringLiteral("pos/shifts/*/summary"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("total_sales_count"), 7}, {QStringLiteral("total_revenue"), 81.5}}));
    testing::await(report.loadShiftSummary(QStringLiteral("shift-1")));
    EXPECT_EQ(report.state().status, PosShiftReportStatus::loaded);
    ASSERT_TRUE(report.state().report.has_value());
    EXPECT_EQ(report.state().report->totalSalesCount, 7);

    service.on(QStringLiteral("GET"), QStringLiteral("pos/shifts/*/summary"), FakeResponse::failure(500, QStringLiteral("no")));
    testing::await(report.loadShiftSummary(QStringLiteral("shift-1")));
    EXPECT_EQ(report.state().status, PosShiftReportStatus::error);
    EXPECT_EQ(report.state().errorMessage, t("error.server"));
    EXPECT_DOUBLE_EQ(report.state().report->totalRevenue, 81.5);
}

} // namespace
} // namespace zv
