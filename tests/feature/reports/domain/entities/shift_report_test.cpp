/*
 * Checks the shift report layer by layer, from JSON records and text formatting through the export
 * rows and the paging cubit to the tab on the reports page. The record, text and sheet tests call
 * plain functions on rows built by shiftRow. The data tests drive a real repository and API client
 * over HTTP against a local fake service. The tab tests swap in a scripted repository, date
 * picker, save dialog and hold timer, so loading, failure and the end of the export hold happen
 * when the test decides. They prepare those fakes first, then open the page, act on its buttons
 * and wait with settled() before checking the widgets, the cubit state and the filters that were
 * asked for.
 */
#include "core/utils/display_format.h"
#include "core/theme/app_theme.h"
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/services/locale_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "core/utils/json_read.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/reports/data/repositories/reports_repository_impl.h"
#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/data/services/report_export_location_service.h"
#include "feature/reports/presentation/cubit/shift_report_cubit.h"
#include "feature/reports/presentation/pages/reports_page.h"
#include "feature/reports/presentation/pages/shift_report_tab.h"
#include "feature/reports/presentation/widgets/export_options_dialog.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/date_range_picker.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QApplication>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

namespace zv {
namespace {

// Decodes as UTF-8, which the Khmer names and the dashes in the expected texts need.
QString sq(const char *text) { return QString::fromUtf8(text); }
// A literal that does not parse gives an empty object rather than an error, so a typo in a test's
// JSON would look like missing fields.
QJsonObject shiftJson(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Builds a row whose amounts agree with each other: float 50 + cash sales 120.5 = 170.5 expected,
// and cash 120.5 + card 30 + QR 49.5 = 200 revenue. Tests rely on these sums when they state
// totals. Passing null for closed gives an open shift without a closing time.
ShiftReportRecord shiftRow(const char *id, const char *opened, const char *closed, double variance)
{
    ShiftReportRecord r;
    r.shiftId = sq(id);
    r.terminalId = sq("t-") + sq(id);
    r.terminalName = sq("Counter 1 · បញ្ជរ ១");
    r.cashierId = sq("c1");
    r.cashierName = sq("សុខា ចាន់");
    r.status = closed ? sq("closed") : sq("open");
    r.openedAt = sq(opened);
    if (closed)
        r.closedAt = sq(closed);
    r.openingFloat = 50;
    r.cashSales = 120.5;
    r.expectedCash = 170.5;
    // Derived from the variance so the two cannot disagree: a variance of 12.5 gives 183.00
    // counted against 170.50 expected.
    r.closingCash = 170.5 + variance;
    r.cashVariance = variance;
    r.salesCount = 14;
    r.totalRevenue = 200;
    r.cardSales = 30;
    r.qrSales = 49.5;
    r.totalDiscounts = 2;
    r.totalTax = 18;
    return r;
}

// A missing or null optional field is accepted, but a value of the wrong JSON type throws instead
// of being converted.
TEST(ShiftReportRecords, ReadStrictlyAndSendTheFilterInOrder)
{
    const ShiftReportRecord open = ShiftReportRecord::fromJson(
        shiftJson(R"({"shift_id":"s1","terminal_id":"t1","sales_count":3.9,"cash_variance":-3,"closed_at":null,
                      "store_id":null,"other_sales":2})"));
    // A fractional count is cut, not rounded: 3.9 reads as 3.
    EXPECT_EQ(open.salesCount, 3);
    EXPECT_EQ(open.cashVariance, -3);
    EXPECT_EQ(open.closedAt, std::nullopt);
    // With no terminal name in the JSON, the display text falls back to the terminal id.
    EXPECT_EQ(open.terminalText(), sq("t1"));
    EXPECT_EQ(open.openingFloat, 0);
    // Each text has one field of the wrong type, including the optional ones that may be null, so
    // "12" for a number or false for a time must be refused.
    for (const char *text : {R"({"shift_id":5})", R"({"total_revenue":"12"})", R"({"store_id":1})",
                             R"({"other_sales":"0"})", R"({"closed_at":false})", R"({"sales_count":"3"})"})
        EXPECT_THROW(ShiftReportRecord::fromJson(shiftJson(text)), json::JsonReadError) << text;

    // Joins the parameters in the order the filter returns them, so the string comparisons below
    // check the order as well as the values.
    const auto query = [](const ShiftReportFilter &f) {
        QStringList parts;
        for (const auto &[key, value] : f.toQueryParams(sq("+07:00")))
            parts.append(key + sq("=") + value);
        return parts.join(sq("&")).toStdString();
    };
    // The offset is handed in here too, yet no tz appears: it is sent once at least one date bound
    // is set.
    EXPECT_EQ(query(ShiftReportFilter{}), "page=1&limit=20&status=closed");
    ShiftReportFilter all{ShiftStatusFilter::all, sq("2025-03-03"), sq("2025-03-09"), 4, 20};
    EXPECT_EQ(query(all), "page=4&limit=20&status=all&date_from=2025-03-03&date_to=2025-03-09&tz=+07:00");
    EXPECT_EQ(all.withPage(2), (ShiftReportFilter{ShiftStatusFilter::all, sq("2025-03-03"), sq("2025-03-09"), 2, 20}));
    // A single bound is enough to bring in tz, and the absent date_from is left out rather than
    // sent empty.
    EXPECT_EQ(query(ShiftReportFilter{ShiftStatusFilter::open, std::nullopt, sq("2025-03-09"), 1, 20}),
              "page=1&limit=20&status=open&date_to=2025-03-09&tz=+07:00");
}

TEST(ShiftReportView, VarianceTimesAndTheDetailLines)
{
    Translator::instance().load();
    LocaleService::instance().updateLocale(QLocale(sq("en")));
    struct Case {
        double variance;
        const char *text;
        std::optional<QColor> color;
    };
    // Sign and colour follow the raw number, not the rounded text: 0.004 prints as 0.00 but still
    // gets the plus and the green, while an exact zero gets neither.
    const Case cases[] = {{12.5, "+$12.50", QColor(0xFF388E3Cu)},
                          {-3, "-$3.00", QColor(0xFFD32F2Fu)},
                          {0, "$0.00", std::nullopt},
                          {0.004, "+$0.00", QColor(0xFF388E3Cu)}};
    for (const Case &c : cases)
        EXPECT_EQ(shiftVarianceLook(c.variance), (ShiftVarianceLook{sq(c.text), c.color})) << c.variance;

    // Text that is not a time is shown as it came, while a missing or empty time becomes a dash in
    // the detail sheet.
    EXPECT_EQ(shiftTimeText(sq("not a time")), sq("not a time"));
    EXPECT_EQ(shiftDetailTime(std::nullopt), sq("—"));
    EXPECT_EQ(shiftDetailTime(sq("")), sq("—"));
    // The store's time, whatever the machine's zone.
    const QDateTime store(QDate(2025, 3, 2), QTime(1, 30), QTimeZone(QByteArrayLiteral("Asia/Phnom_Penh")));
    // 18:30 UTC is 01:30 the next day at +07:00, so a conversion that forgot the store's zone
    // would miss both the hour and the date.
    EXPECT_EQ(shiftTimeText(sq("2025-03-01T18:30:00Z")), fmt::shortDateTime(store));
    EXPECT_EQ(reportRangeLabel(DateRange{QDate(2025, 3, 3), QDate(2025, 3, 9)}), sq("03 Mar 2025 – 09 Mar 2025"));
    EXPECT_EQ(reportRangeLabel(std::nullopt), t("reports.common.all_dates"));

    // The sheet: no sign and no colour on the variance, "—" for a shift still open.
    const ShiftReportRecord open = shiftRow("s1", "2025-03-01T01:00:00Z", nullptr, 12.5);
    const QList<ShiftDetailLine> lines = shiftDetailLines(open);
    // The checks below address lines by position, so adding or moving a detail line means updating
    // these indexes.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines.at(1), (ShiftDetailLine{t("reports.shifts.closed"), sq("—")}));
    EXPECT_EQ(lines.at(7), (ShiftDetailLine{t("reports.shifts.col_variance"), sq("$12.50"), true}));
    EXPECT_EQ(lines.at(13), (ShiftDetailLine{t("reports.shifts.col_revenue"), sq("$200.00"), true}));
    // The minus of a shortage is kept in the sheet; what the sheet drops compared with the table
    // is the plus.
    EXPECT_EQ(shiftDetailLines(shiftRow("s2", "x", "y", -3)).at(7).value, sq("-$3.00"));
    // The table's time column shows the opening time of a shift still open.
    EXPECT_EQ(shiftTableCell(open, 2).text, shiftTimeText(open.openedAt));
    // Without a name the table cell shows a dash, but the exported row falls back to the terminal
    // id so that the file still tells which terminal it was.
    ShiftReportRecord nameless = open;
    nameless.terminalName.reset();
    EXPECT_EQ(shiftTableCell(nameless, 0).text, sq("—"));
    EXPECT_EQ(DataExportService::shiftTextRows({nameless}).at(0).at(1), nameless.terminalId);
}

// Moves the process to a zone 14 hours ahead of UTC, where many of the sample times fall on
// another date than the one written in them. Grouping by local time would then put rows on the
// wrong day sheet.
class ShiftExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldTz = qgetenv("TZ");
        // Already the next day here for a shift closed at 18:30 UTC.
        qputenv("TZ", "Pacific/Kiritimati");
        // The C library reads TZ again on this call, so changing the variable alone is not enough.
        tzset();
    }
    void TearDown() override
    {
        qputenv("TZ", m_oldTz);
        tzset();
    }

private:
    QByteArray m_oldTz;
};

// The day is the date written in the opening time. Row a opened at 10:00 UTC, which is already
// midnight of 2 March in the test's zone, yet it belongs to 2025-03-01. Row b keeps 2025-02-28 as
// written with its own offset, and row c, with an empty opening time, goes to "Undated".
TEST_F(ShiftExportTest, DaySheetsFollowTheTimeAsSentAndRowsKeepTheirKinds)
{
    const QList<ShiftReportRecord> records{shiftRow("a", "2025-03-01T10:00:00Z", "2025-03-01T18:30:00Z", 12.5),
                                           shiftRow("b", "2025-02-28T08:00:00+07:00", nullptr, 0),
                                           shiftRow("c", "", nullptr, -3),
                                           shiftRow("d", "2025-03-01T02:00:00Z", "2025-03-01T09:00:00Z", -3)};
    const QList<QStringList> rows = DataExportService::shiftTextRows(records);
    EXPECT_EQ(DataExportService::shiftHeaders().size(), 17);
    // The text rows carry times exactly as sent and amounts with two decimals, without currency or
    // plus sign. The closing cash comes before the expected cash: 183.00, then 170.50.
    EXPECT_EQ(rows.at(0), (QStringList{sq("a"), sq("Counter 1 · បញ្ជរ ១"), sq("សុខា ចាន់"), sq("closed"),
                                       sq("2025-03-01T10:00:00Z"), sq("2025-03-01T18:30:00Z"), sq("50.00"), sq("183.00"),
                                       sq("170.50"), sq("12.50"), sq("14"), sq("200.00"), sq("120.50"), sq("30.00"),
                                       sq("49.50"), sq("2.00"), sq("18.00")}));
    EXPECT_EQ(rows.at(1).at(5), QString()); // still open

    const QList<XlsxSheet> sheets =
        DataExportService::shiftSheets(std::make_shared<const QList<ShiftReportRecord>>(records));
    QStringList names;
    for (const XlsxSheet &sheet : sheets)
        names.append(sheet.name);
    // The summary comes first, then the days in ascending order although the input is not sorted,
    // and the undated rows last.
    EXPECT_EQ(names, (QStringList{sq("Summary"), sq("2025-02-28"), sq("2025-03-01"), sq("Undated")}));
    EXPECT_EQ(sheets.at(0).headers,
              (QStringList{sq("Day"), sq("Shifts"), sq("Revenue"), sq("Cash"), sq("Card"), sq("QR"), sq("Variance")}));
    XlsxRow row;
    // Row numbers leave out the header, and row 0 is 2025-02-28, so row 1 sums shifts a and d:
    // revenue 2 x 200 = 400, cash 2 x 120.5 = 241, variance 12.5 - 3 = 9.5.
    sheets.at(0).fillRow(1, row);
    EXPECT_EQ(row, (XlsxRow{sq("2025-03-01"), qint64(2), 400.0, 241.0, 60.0, 99.0, 9.5}));
    ASSERT_EQ(sheets.at(2).rowCount, 2);
    sheets.at(2).fillRow(0, row);
    // The same row object held seven summary cells a moment ago, so 17 also shows that fillRow
    // replaces the old contents instead of adding to them.
    EXPECT_EQ(row.size(), 17);
    EXPECT_EQ(row.at(4), XlsxCell(DataExportService::shortDate(sq("2025-03-01T10:00:00Z"))));
    // Amounts stay doubles and counts stay integers in the workbook, unlike the text rows, so a
    // spreadsheet can calculate with them.
    EXPECT_EQ(row.at(9), XlsxCell(12.5));
    EXPECT_EQ(row.at(10), XlsxCell(qint64(14)));
    sheets.at(1).fillRow(0, row);
    EXPECT_EQ(row.at(5), XlsxCell(QString())); // an open shift has no closing time
}

// The data layer against the stand-in's shifts, through the holder's paging.
class ShiftReportDataTest : public ::testing::Test {
protected:
    // Wires the real client to the fake service. The base URL is read after the service has
    // started. If the start fails, the assertion leaves SetUp early and gtest skips the test body,
    // so the unset cubit is not used.
    void SetUp() override
    {
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + sq("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        standin::installRoutes(service);
        ASSERT_TRUE(service.start());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = sq("svc");
        // The offset comes from a fixed function, which keeps the tz parameter the same on
        // machines in other zones.
        repo = std::make_shared<ReportsRepositoryImpl>(std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings),
                                                       [] { return sq("+07:00"); });
        cubit = std::make_unique<ShiftReportCubit>(repo, std::make_shared<DataExportService>(QString()));
    }
    // Runs before the members are destroyed, so the shared preferences are let go while the
    // temporary folder holding their file still exists.
    void TearDown() override
    {
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    std::string lastQuery() const
    {
        const auto requests = service.requestsTo(sq("GET"), sq("reports/shifts"));
        return requests.isEmpty() ? "<none>" : requests.last().query.toString(QUrl::FullyEncoded).toStdString();
    }

    // Members are destroyed from the bottom up: the cubit goes before the repository and the
    // service it calls, and the folder goes last.
    QTemporaryDir dir;
    testing::FakeService service;
    std::shared_ptr<ReportsRepositoryImpl> repo;
    std::unique_ptr<ShiftReportCubit> cubit;
};

// The 45 closed shifts arrive as 20 + 20 + 5.
TEST_F(ShiftReportDataTest, ClosedShiftsComeTwentyAtATimeAndTheFilterReachesTheService)
{
    testing::await(cubit->load());
    EXPECT_EQ(lastQuery(), "page=1&limit=20&status=closed");
    EXPECT_EQ(cubit->state().total(), 45);
    EXPECT_EQ(cubit->state().records().size(), 20);
    testing::await(cubit->loadMore());
    EXPECT_EQ(cubit->state().records().size(), 40);
    testing::await(cubit->loadMore());
    EXPECT_EQ(cubit->state().records().size(), 45);
    EXPECT_EQ(cubit->state().currentPage(), 3);
    EXPECT_FALSE(cubit->state().hasMore());
    // With nothing more to load this call must not reach the service, which is why the request
    // count stays at 3.
    testing::await(cubit->loadMore());
    EXPECT_EQ(service.countOf(sq("GET"), sq("reports/shifts")), 3);
    // Guards the sample data as well as the code: at least one shift must lack a terminal name,
    // and at least one cashier name must still contain the Khmer letter U+179F after the trip
    // through HTTP and JSON.
    bool nameless = false, khmer = false;
    for (const ShiftReportRecord &r : cubit->state().records()) {
        EXPECT_EQ(r.status, sq("closed"));
        EXPECT_TRUE(r.closedAt.has_value());
        nameless = nameless || !r.terminalName;
        khmer = khmer || r.cashierName.value_or(QString()).contains(QChar(0x179F));
    }
    EXPECT_TRUE(nameless);
    EXPECT_TRUE(khmer);

    testing::await(cubit->applyFilter(ShiftReportFilter{ShiftStatusFilter::open, std::nullopt, std::nullopt, 1, 20}));
    EXPECT_EQ(cubit->state().records().size(), 2);
    const QDate today = QDate::currentDate();
    // Seven days, today included.
    ShiftReportFilter week{ShiftStatusFilter::all, today.addDays(-6).toString(Qt::ISODate), today.toString(Qt::ISODate), 1, 20};
    // The filter is handed over asking for page 3, but applying a filter starts again at page 1,
    // as the query shows.
    testing::await(cubit->applyFilter(week.withPage(3)));
    EXPECT_EQ(lastQuery(), "page=1&limit=20&status=all&date_from=" + week.dateFrom->toStdString() + "&date_to=" +
                               week.dateTo->toStdString() + "&tz=%2B07%3A00");
    // There are 45 closed and 2 open shifts, 47 together. A total strictly between 2 and 47 shows
    // that the status was widened and that the dates cut something off.
    EXPECT_GT(cubit->state().total(), 2);
    EXPECT_LT(cubit->state().total(), 47);
}

// Ends the export's three-second hold when the test says so.
class ShiftHold final : public ReportHoldTimer {
public:
    // The list is shared because the timer itself is moved into the cubit; the fixture keeps the
    // other reference and runs the stored callbacks from there.
    explicit ShiftHold(std::shared_ptr<QList<std::function<void()>>> pending) : m_pending(std::move(pending)) {}
    void start(int ms, std::function<void()> done) override
    {
        EXPECT_EQ(ms, 3000);
        m_pending->append(std::move(done));
    }

private:
    std::shared_ptr<QList<std::function<void()>>> m_pending;
};

// Scripted repository: the other reports answer with empty results, and the shift report follows
// the gate, failing and none switches, which a test may change between requests.
class ShiftTabRepository final : public ReportsRepository {
public:
    QCoro::Task<ReportPage<SalesReportRecord>> getSalesReport(SalesReportFilter) override { co_return {}; }
    QCoro::Task<FinancialReport> getFinancialReport(FinancialReportFilter) override { co_return FinancialReport{}; }
    QCoro::Task<FinancialComparison> getFinancialComparison(FinancialReportFilter) override
    {
        co_return FinancialComparison{};
    }
    QCoro::Task<ReportPage<InventoryReportRecord>> getInventoryReport(InventoryReportFilter) override { co_return {}; }
    QCoro::Task<ReportPage<InventoryTransactionRecord>> getInventoryTransactionsReport(InventoryTransactionFilter) override
    {
        co_return {};
    }
    QCoro::Task<ReportPage<TerminalReportRecord>> getTerminalReport(TerminalReportFilter) override { co_return {}; }
    // The filter is noted before the gate and before the failure, so a test can count a request
    // that is still waiting or that ends in an error. It is taken by value, so it stays valid
    // while the coroutine is suspended.
    QCoro::Task<ReportPage<ShiftReportRecord>> getShiftReport(ShiftReportFilter filter) override
    {
        filters.append(filter);
        if (gate)
            co_await gate->future();
        if (failing)
            throw json::JsonReadError("field \"cash_variance\" must be a number");
        // Three pages with 45 shifts in total, or one page with none.
        ReportPage<ShiftReportRecord> page{{}, filter.page, none ? 1 : 3, none ? 0 : 45};
        // Pages 1 and 2 hold 20 rows and page 3 holds 5. Variances alternate between 1.5 on even
        // rows and -1 on odd ones, so a full page sums to 10 x 1.5 - 10 x 1 = 5.
        for (int i = 0; i < (none ? 0 : filter.page < 3 ? 20 : 5); ++i) {
            ShiftReportRecord r = shiftRow("s", "2025-03-01T01:00:00Z", "2025-03-01T09:00:00Z", i % 2 ? -1.0 : 1.5);
            // The page is part of the id to keep ids distinct across pages: row 5 of page 2 is
            // "s205".
            r.shiftId = sq("s%1").arg(filter.page * 100 + i);
            // Row 1 of a page has no terminal name and row 2 has no closing time; the table and
            // detail checks look at exactly these rows.
            if (i == 1)
                r.terminalName.reset();
            if (i == 2)
                r.closedAt.reset();
            page.records.append(r);
        }
        co_return page;
    }
    QList<ShiftReportFilter> filters;
    std::optional<QPromise<void>> gate;
    bool failing = false;
    bool none = false;
};

// Shows no calendar. It keeps the allowed bounds and the callback, and the test calls onPicked
// itself to choose a range.
class ShiftTabPicker final : public DateRangePicker {
public:
    void pick(QWidget *, QDate earliest, QDate latest, std::optional<DateRange>, std::function<void(DateRange)> picked) override
    {
        bounds = {earliest, latest};
        onPicked = std::move(picked);
    }
    DateRange bounds;
    std::function<void(DateRange)> onPicked;
};

// Answers at once with the path the test has set, or with no path if it set none, and keeps the
// suggested names for checking.
class ShiftTabSaveAs final : public SaveFileDialog {
public:
    QCoro::Task<std::optional<QString>> ask(SaveFileRequest request) override
    {
        names.append(request.suggestedName);
        co_return answer;
    }
    QStringList names;
    std::optional<QString> answer;
};

class ShiftReportTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Preferences::setShared(std::make_shared<Preferences>(dir.filePath(sq("shared.ini"))));
        Translator::instance().load();
        LocaleService::instance().updateLocale(QLocale(sq("en")));
        // The first function creates the state holder and the second the widget on top of it. The
        // fixture keeps a reference to the cubit so tests can read its state; until the tab has
        // created it, that reference is null.
        registry.registerTab(ReportTab::shifts,
                             {[this] {
                                  cubit = std::make_shared<ShiftReportCubit>(
                                      repository, std::make_shared<DataExportService>(QString()),
                                      std::make_unique<ShiftHold>(holds));
                                  return std::static_pointer_cast<StateHolder>(cubit);
                              },
                              [](StateHolder *holder, const ReportTabContext &context, QWidget *parent) -> QWidget * {
                                  // The cast relies on the function above, which always creates a
                                  // ShiftReportCubit for this tab.
                                  return new ShiftReportTab(static_cast<ShiftReportCubit *>(holder), context, parent);
                              }});
        // The permissions are emitted as already loaded, with one role holding analytics.export,
        // because this cubit is built with null dependencies and is not asked to load anything.
        permissions.emit(PermissionLoaded{RolePermissionCatalogEntity{{RoleWithPermissionsEntity{
            sq("r1"), sq("Owner"), sq("owner"), {},
            {PermissionEntity{sq("p1"), sq("analytics.export"), sq("reports"), sq("analytics"), sq("export"), {}}}}}}});
    }
    // The page goes first, while the cubit, the permissions and the shared preferences its widgets
    // were given are still there.
    void TearDown() override
    {
        page.reset();
        Preferences::setShared(nullptr);
    }
    // Selecting the tab starts the first request, so a test sets the gate or the none switch
    // before calling this. Today is fixed at 15 March 2025 to make the picker's upper bound
    // predictable.
    void open()
    {
        ReportTabContext context;
        context.permissions = &permissions;
        context.rangePicker = picker;
        context.exportLocation = location;
        context.today = [] { return QDate(2025, 3, 15); };
        page = std::make_unique<ReportsPage>(context, registry);
        page->resize(1366, 768);
        page->show();
        page->selectTab(ReportTab::shifts);
    }
    // Waits until the given number of requests since the start of the test has been made and no
    // load is running. The count is needed because right after a click the old state may still
    // look finished. A failed load counts as settled too, so callers check the status themselves.
    bool settled(qsizetype asked)
    {
        return testing::waitUntil([this, asked] {
            return repository->filters.size() >= asked && cubit && cubit->state().status != ReportStatus::loading &&
                   !cubit->state().isLoadingMore();
        });
    }
    // Returns null if the page has no child of that type and name; click passes the result
    // straight on, so it is for buttons known to exist.
    template <class W> W *find(const char *name) const { return page->findChild<W *>(sq(name)); }
    void click(const char *name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    QStringList chips() const
    {
        QStringList values;
        for (QLabel *label : page->findChildren<QLabel *>(sq("reportChipValue")))
            values.append(label->text());
        return values;
    }
    // Takes a wide and a narrow picture of the page, or of the given widget. Events are processed
    // after each resize so the layout has caught up, and the wide size is restored for the checks
    // that follow.
    void shoot(const char *name, QWidget *shown = nullptr)
    {
        for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
            page->resize(size);
            QCoreApplication::processEvents();
            testing::saveScreenshot(shown ? shown : page.get(),
                                    sq("reports_shifts_%1_%2x%3").arg(sq(name)).arg(size.width()).arg(size.height()));
        }
        page->resize(1366, 768);
    }

    // The folder comes first because prefs builds its path from it, and the page comes last so
    // that it is destroyed before what it uses. The location service likewise follows the save
    // dialog and the prefs it points to.
    QTemporaryDir dir;
    Preferences prefs{dir.filePath(sq("p.ini"))};
    PermissionCubit permissions{nullptr, nullptr};
    std::shared_ptr<ShiftTabRepository> repository = std::make_shared<ShiftTabRepository>();
    std::shared_ptr<ShiftTabPicker> picker = std::make_shared<ShiftTabPicker>();
    std::shared_ptr<ShiftTabSaveAs> saveAs = std::make_shared<ShiftTabSaveAs>();
    std::shared_ptr<ReportExportLocationService> location = std::make_shared<ReportExportLocationService>(saveAs, &prefs);
    std::shared_ptr<QList<std::function<void()>>> holds = std::make_shared<QList<std::function<void()>>>();
    std::shared_ptr<ShiftReportCubit> cubit;
    ReportTabRegistry registry;
    std::unique_ptr<ReportsPage> page;
};

// Revenue in the strip is 20 loaded rows x $200 = $4,000, not a figure for all 45 shifts.
TEST_F(ShiftReportTabTest, TheStripCountsTheServiceAndSumsTheLoadedShiftsUntilTheLastPage)
{
    // Holds the first answer back so that the loading view and the disabled Apply button can be
    // observed.
    repository->gate.emplace();
    repository->gate->start();
    open();
    ASSERT_TRUE(testing::waitUntil([this] { return repository->filters.size() == 1; }));
    EXPECT_EQ(repository->filters.at(0), ShiftReportFilter{});
    EXPECT_TRUE(find<QWidget>("shiftsLoading")->isVisible());
    EXPECT_TRUE(find<QWidget>("shiftsLoading")->findChild<QLabel *>(sq("statusMessage"))->text() == sq("Loading..."));
    EXPECT_FALSE(find<QPushButton>("shiftsApply")->isEnabled());
    // Finishing comes before the reset: a promise destroyed unfinished would cancel the future the
    // repository is waiting on. With the gate gone, later pages answer without waiting.
    repository->gate->finish();
    repository->gate.reset();
    ASSERT_TRUE(settled(1));
    // 45 on the service; revenue and variance over the 20 loaded: 10 x 1.5 - 10 x 1.
    EXPECT_EQ(chips(), (QStringList{sq("45"), sq("$4,000.00"), sq("$5.00")}));
    auto *table = find<ReportTableView>("reportTable");
    ASSERT_NE(table, nullptr);
    // Reads the text through the model, so rows scrolled out of view can be checked as well.
    const auto cell = [table](int row, int column) { return table->model()->index(row, column).data().toString(); };
    EXPECT_EQ(cell(0, 5), sq("+$1.50"));
    EXPECT_EQ(table->model()->index(0, 5).data(Qt::ForegroundRole).value<QColor>(), QColor(0xFF388E3Cu));
    EXPECT_EQ(cell(1, 5), sq("-$1.00"));
    EXPECT_EQ(cell(1, 0), sq("—"));
    EXPECT_EQ(cell(2, 2), shiftTimeText(sq("2025-03-01T01:00:00Z"))); // still open: its opening time
    EXPECT_EQ(find<QLabel>("reportShowing")->text(), t("reports.common.showing", {{"shown", sq("20")}, {"total", sq("45")}}));
    shoot("loaded");

    click("reportLoadMore");
    ASSERT_TRUE(settled(2));
    EXPECT_EQ(repository->filters.at(1).page, 2);
    EXPECT_EQ(table->model()->rowCount(), 40);
    click("reportLoadMore");
    ASSERT_TRUE(settled(3));
    EXPECT_EQ(table->model()->rowCount(), 45);
    EXPECT_FALSE(find<QPushButton>("reportLoadMore")->isVisible());

    // A row opens its detail sheet with what was loaded; nothing is asked again.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(2, 0)).center());
    // The sheet is a window of its own, so it is looked for among the top-level widgets, and
    // waited for because it may appear after the click returns.
    QDialog *sheet = nullptr;
    ASSERT_TRUE(testing::waitUntil([&sheet] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == sq("shiftDetailSheet") && w->isVisible())
                sheet = qobject_cast<QDialog *>(w);
        return sheet != nullptr;
    }));
    // Row 2 is the one without a closing time, and its variance of 1.5 is shown here without the
    // plus that the table gives it.
    EXPECT_EQ(sheet->findChild<QLabel *>(sq("shiftDetailValue_1"))->text(), sq("—"));
    EXPECT_EQ(sheet->findChild<QLabel *>(sq("shiftDetailValue_6"))->text(), sq("$1.50"));
    EXPECT_EQ(repository->filters.size(), 3);
    for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
        page->resize(size);
        // The sheet is placed again after the resize so that its position fits the new page size
        // in the picture.
        static_cast<BottomSheet *>(sheet)->place();
        QCoreApplication::processEvents();
        testing::saveScreenshotWithPopup(page.get(), sheet,
                                         sq("reports_shifts_detail_%1x%2").arg(size.width()).arg(size.height()));
    }
    // The dialog may be deleted when it closes, so a guarded pointer is used, and both deleted and
    // hidden count as closed.
    QPointer<QDialog> shownSheet(sheet);
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(testing::waitUntil([&shownSheet] { return !shownSheet || !shownSheet->isVisible(); }));
}

// Two kinds of failure are told apart: a failed further page keeps the table and raises a toast,
// while a failed first page for a new filter replaces the content with the error view and its
// retry button.
TEST_F(ShiftReportTabTest, AFailedPageKeepsTheRowsAndRetryAsksTheFilterTheBarShows)
{
    open();
    testing::ToastRecorder toasts(page.get());
    ASSERT_TRUE(settled(1));
    repository->failing = true;
    click("reportLoadMore");
    ASSERT_TRUE(settled(2));
    EXPECT_EQ(cubit->state().status, ReportStatus::error);
    EXPECT_EQ(find<ReportTableView>("reportTable")->model()->rowCount(), 20);
    ASSERT_TRUE(testing::waitUntil([&toasts] { return !toasts.texts().isEmpty(); }));
    repository->failing = false;
    // The failed request did not advance the paging, so the 20 kept rows grow to 40 with nothing
    // skipped.
    click("reportLoadMore");
    ASSERT_TRUE(settled(3));
    EXPECT_EQ(repository->filters.at(2).page, 2); // the same page again
    EXPECT_EQ(cubit->state().records().size(), 40);

    click("shiftsStatus_all");
    click("shiftsRange");
    ASSERT_TRUE(picker->onPicked);
    // The picker may go from 1 January 2020 up to the today given by the context.
    EXPECT_EQ(picker->bounds, (DateRange{QDate(2020, 1, 1), QDate(2025, 3, 15)}));
    picker->onPicked(DateRange{QDate(2025, 3, 3), QDate(2025, 3, 9)});
    EXPECT_EQ(find<QPushButton>("shiftsRange")->text(), sq("03 Mar 2025 – 09 Mar 2025"));
    EXPECT_EQ(repository->filters.size(), 3); // nothing loads before Apply
    // Makes the newly applied filter fail on its first page, so that the retry below has a filter
    // other than the default to repeat.
    repository->failing = true;
    click("shiftsApply");
    ASSERT_TRUE(settled(4));
    const ShiftReportFilter chosen{ShiftStatusFilter::all, sq("2025-03-03"), sq("2025-03-09"), 1, 20};
    EXPECT_EQ(repository->filters.at(3), chosen);
    auto *retry = find<QPushButton>("errorViewRetry");
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isVisible());
    EXPECT_FALSE(find<QWidget>("shiftsSummaryStrip")->isVisible());
    shoot("failed");
    repository->failing = false;
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(settled(5));
    EXPECT_EQ(repository->filters.at(4), chosen); // what the bar shows, not the default
    EXPECT_TRUE(find<QPushButton>("shiftsStatus_all")->isChecked());

    // Clear loads at once, without Apply: the sixth request already carries the default filter.
    click("shiftsClear");
    ASSERT_TRUE(settled(6));
    EXPECT_EQ(repository->filters.at(5), ShiftReportFilter{});
    EXPECT_TRUE(find<QPushButton>("shiftsStatus_closed")->isChecked());
    EXPECT_EQ(find<QPushButton>("shiftsRange")->text(), t("reports.common.all_dates"));
    // The chosen segment is filled, the others are not.
    const auto fillOf = [this](const char *name) {
        auto *segment = find<QPushButton>(name);
        return segment->grab().toImage().pixelColor(segment->width() / 2, 3).rgb();
    };
    EXPECT_EQ(fillOf("shiftsStatus_closed"), AppTheme::current().scheme().primaryContainer.rgb());
    EXPECT_EQ(fillOf("shiftsStatus_open"), AppTheme::current().scheme().surface.rgb());
}

// The chosen path has no extension and the file is found as shifts.csv, so the export adds it.
TEST_F(ShiftReportTabTest, ExportingWritesTheLoadedShiftsAndTheDialogClosesAfterTheHold)
{
    open();
    testing::ToastRecorder toasts(page.get());
    ASSERT_TRUE(settled(1));
    saveAs->answer = dir.filePath(sq("shifts"));
    click("reportExport");
    ExportOptionsDialog *dialog = nullptr;
    ASSERT_TRUE(testing::waitUntil([&dialog] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<ExportOptionsDialog *>(w); d && d->isVisible())
                dialog = d;
        return dialog != nullptr;
    }));
    QTest::mouseClick(dialog->findChild<QPushButton *>(sq("exportButton")), Qt::LeftButton);
    // A stored callback means the export has got as far as its hold, so the file can be read from
    // here on.
    ASSERT_TRUE(testing::waitUntil([this] { return !holds->isEmpty(); }));
    EXPECT_EQ(saveAs->names.value(0).left(12), sq("shift_report"));
    QFile csv(dir.filePath(sq("shifts.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll().count('\n'), 21); // the header and the 20 loaded of 45
    EXPECT_EQ(cubit->state().status, ReportStatus::exported);
    QPointer<ExportOptionsDialog> shown(dialog);
    EXPECT_TRUE(shown->isVisible()); // open until the hold ends
    // The list is emptied before the callbacks run, so one that starts another hold cannot change
    // the list being walked.
    for (auto &done : std::exchange(*holds, {}))
        done();
    ASSERT_TRUE(testing::waitUntil([&shown] { return !shown || !shown->isVisible(); }));
    // After the hold the cubit goes back from exported to loaded, so the tab shows its rows as
    // before the export.
    EXPECT_EQ(cubit->state().status, ReportStatus::loaded);
    ASSERT_TRUE(testing::waitUntil([&toasts] { return !toasts.texts().isEmpty(); }));
    EXPECT_EQ(toasts.texts().value(0), t("reports.common.exported_to", {{"path", dir.filePath(sq("shifts.csv"))}}));
}

// A failed write is told in the export dialog, which stays open for another try, besides the toast.
TEST_F(ShiftReportTabTest, AFailedExportIsShownInTheDialogWhichStaysOpen)
{
    open();
    ASSERT_TRUE(settled(1));
    // The folder does not exist, so opening the file for writing must fail.
    saveAs->answer = dir.filePath(sq("no/such/folder/shifts"));
    click("reportExport");
    ExportOptionsDialog *dialog = nullptr;
    ASSERT_TRUE(testing::waitUntil([&dialog] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<ExportOptionsDialog *>(w); d && d->isVisible())
                dialog = d;
        return dialog != nullptr;
    }));
    QPointer<ExportOptionsDialog> shown(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton *>(sq("exportButton")), Qt::LeftButton);
    // Also stops waiting if the dialog goes away, so the assertion after it reports that instead
    // of a null pointer being used.
    ASSERT_TRUE(testing::waitUntil([&shown] { return !shown || shown->errorText().has_value(); }));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(shown->exporting());
    EXPECT_TRUE(shown->errorText()->contains(sq("Cannot write ")));
    // The message passes through more than one place that could add the prefix; it must not appear
    // twice.
    EXPECT_FALSE(shown->errorText()->contains(sq("Export failed: Export failed")));
    EXPECT_TRUE(shown->findChild<QLabel *>(sq("exportErrorText"))->isVisible());
    EXPECT_EQ(cubit->state().status, ReportStatus::error);
    // The dialog stays open after a failure, so the test closes it before the fixture takes the
    // page down.
    shown->reject();
}

// An answer with no rows and a total of 0 is a normal result, not an error: the empty text takes
// the place of the table, the sums and the paging bar.
TEST_F(ShiftReportTabTest, NoShiftsShowTheEmptyTextWithoutStripOrBar)
{
    repository->none = true;
    open();
    ASSERT_TRUE(settled(1));
    EXPECT_TRUE(find<QWidget>("shiftsEmpty")->isVisible());
    EXPECT_EQ(find<QLabel>("shiftsEmpty")->text(), t("reports.shifts.empty"));
    EXPECT_FALSE(find<QWidget>("shiftsSummaryStrip")->isVisible());
    EXPECT_FALSE(find<QWidget>("reportBottomBar")->isVisible());
    shoot("empty");
}

} // namespace
} // namespace zv
