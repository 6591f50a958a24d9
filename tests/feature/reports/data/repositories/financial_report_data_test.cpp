/*
 * Checks the financial report from JSON text up to the state a page sees. The first tests call the
 * readers, the filter and the state's copyWith directly, with no network. The fixture then puts
 * the real repository and ApiClient in front of a local FakeService, to check the query strings
 * sent and how empty or malformed answers are treated. The last test adds the cubit on top and
 * measures when its two requests arrive, as the comparison has to wait for the report.
 */
#include "core/errors/app_exception.h"
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/reports/data/repositories/reports_repository_impl.h"
#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/presentation/cubit/financial_report_cubit.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;

// Text that does not parse, or whose top level is not an object, gives an empty object without any
// error. A typing slip in a test's JSON therefore shows up as missing fields.
QJsonObject finJson(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Pins the defaults for absent fields: amounts become 0, texts empty, query_type "all", and
// expenses stay unset. The two reports differ in how much is present, not in how it is read.
TEST(FinancialReaders, ReadNumbersStrictlyAndFillWhatIsMissing)
{
    const FinancialReport full = FinancialReport::fromJson(finJson(R"({
        "query_type":"online","period":{"from":"2025-03-01","to":"2025-03-31"},
        "summary":{"gross_sales":1000,"discounts":12.5,"sales_tax":8,"refunds":20,"net_sales":987.5,
                   "net_revenue":967.5,"cogs":400,"gross_profit":567.5,"operating_expenses":48.38,
                   "net_profit":519.12,"missing_cost_lines":3.9},
        "channels":{"total":{"gross_sales":1500},"online":{"gross_sales":1000},"pos":[]},
        "expenses":{"platform_commission":48.38,"commission_rate":0.05},
        "pie":{"basis_amount":967.5,"segments":[{"key":"cogs","label":"COGS","amount":400},{"key":"x"}]}})"));
    EXPECT_EQ(full.queryType, QStringLiteral("online"));
    // Exact comparison of doubles is fine here: the same decimal is parsed on both sides and no
    // arithmetic comes between.
    EXPECT_EQ(full.summary.discounts, 12.5);
    EXPECT_EQ(full.summary.netProfit, 519.12);
    EXPECT_EQ(full.summary.missingCostLines, 3); // cut toward zero
    // Comes from channels.total, not from the summary, whose gross sales are 1000. The differing
    // numbers would expose a reader that mixed the two.
    EXPECT_EQ(full.total.grossSales, 1500);
    EXPECT_EQ(full.online.grossSales, 1000);
    EXPECT_EQ(full.pos, FinancialTotals{}); // not an object: the empty totals
    EXPECT_TRUE(full.expenses.has_value());
    EXPECT_EQ(full.basisAmount, 967.5);
    // An ASSERT, because at(1) below must not be reached with fewer than two segments.
    ASSERT_EQ(full.segments.size(), 2);
    // The second segment has just a key: it is kept, with an empty label and an amount of 0, and
    // not dropped.
    EXPECT_EQ(full.segments.at(1), (FinancialPieSegment{QStringLiteral("x"), QString(), 0}));

    const FinancialReport bare = FinancialReport::fromJson(finJson(R"({"summary":{"net_profit":-250}})"));
    EXPECT_EQ(bare.queryType, QStringLiteral("all"));
    EXPECT_EQ(bare.total, FinancialTotals{});
    EXPECT_EQ(bare.summary.netProfit, -250);
    EXPECT_FALSE(bare.expenses.has_value());
    EXPECT_TRUE(bare.segments.isEmpty());
    // A loss counts as data: the net profit of -250 is the one amount present, and it is enough.
    EXPECT_TRUE(bare.hasData());

    const FinancialComparison compared = FinancialComparison::fromJson(finJson(R"({
        "current":{"period":{"from":"2025-03-01"},"summary":{"net_revenue":110}},
        "deltas":{"net_revenue":12.345,"net_profit":null},"query_type":"all"})"));
    EXPECT_EQ(compared.current.summary.netRevenue, 110);
    EXPECT_EQ(compared.previous.summary, FinancialTotals{});
    // The delta is handed on unrounded; shortening 12.345 for display is not the reader's work.
    EXPECT_EQ(compared.delta(QStringLiteral("net_revenue")), 12.345);
    // An explicit null and, on the next line, a key that is absent both read as 0, so a caller
    // cannot tell either from a true change of zero.
    EXPECT_EQ(compared.delta(QStringLiteral("net_profit")), 0);
    EXPECT_EQ(compared.delta(QStringLiteral("gross_profit")), 0);
}

// Missing is allowed, wrong is not: a number sent as text, such as "10", must throw and not be
// converted or replaced by 0.
TEST(FinancialReaders, AValueOfTheWrongKindFailsTheRead)
{
    // One wrong value in each, at different depths. A summary that is a string fails, although the
    // test above accepts a list in place of the pos channel. The leniency is for that channel as a
    // whole: a wrong amount inside a channel still throws.
    const char *const reports[] = {
        R"({"summary":{"gross_sales":"10"}})",
        R"({"summary":{"missing_cost_lines":"3"}})",
        R"({"summary":"none"})",
        R"({"query_type":3})",
        R"({"period":{"from":20250301}})",
        R"({"expenses":{"platform_commission":"x"}})",
        R"({"pie":{"segments":[1]}})",
        R"({"pie":{"basis_amount":"9"}})",
        R"({"channels":{"online":{"cogs":true}}})",
    };
    // The text is added to the message so that a failure names its case, and the loop goes on to
    // the others.
    for (const char *text : reports)
        EXPECT_THROW(FinancialReport::fromJson(finJson(text)), json::JsonReadError) << text;
    const char *const comparisons[] = {
        R"({"deltas":{"net_profit":"5"}})",
        R"({"current":{"summary":{"cogs":"1"}}})",
        R"({"previous":{"period":{"to":1}}})",
        R"({"query_type":false})",
    };
    for (const char *text : comparisons)
        EXPECT_THROW(FinancialComparison::fromJson(finJson(text)), json::JsonReadError) << text;
}

// hasData looks at gross sales, net revenue, cogs, operating expenses and net profit. Other
// amounts do not make a report worth showing by themselves.
TEST(FinancialReaders, TheBreakdownNeedsOneOfTheFiveDecidingAmounts)
{
    // Four amounts outside the five are filled in first, to show that they do not count even
    // together.
    FinancialReport report;
    report.summary.discounts = 5;
    report.summary.salesTax = 3;
    report.summary.refunds = 1;
    report.summary.grossProfit = 2;
    EXPECT_FALSE(report.hasData());
    // Pointers to members let one loop set a different field each time. An amount added to the
    // rule in hasData needs an entry here.
    for (double FinancialTotals::*amount : {&FinancialTotals::grossSales, &FinancialTotals::netRevenue,
                                            &FinancialTotals::cogs, &FinancialTotals::operatingExpenses,
                                            &FinancialTotals::netProfit}) {
        // A fresh copy for each round, so that a single deciding amount is set and earlier ones
        // cannot carry the result.
        FinancialReport one = report;
        // Small and negative on purpose: the rule is "not zero", and a check for amounts above
        // zero would fail here.
        one.summary.*amount = -0.01;
        EXPECT_TRUE(one.hasData());
    }
}

TEST(FinancialFilter, MonthsAndPeriodLabels)
{
    // Any day of the month gives the whole month: 9 December becomes 1 to 31 December, not the
    // month up to that day.
    const FinancialReportFilter december = FinancialReportFilter::currentMonth(QDate(2025, 12, 9));
    EXPECT_EQ(december, (FinancialReportFilter{SalesChannelFilter::all, QStringLiteral("2025-12-01"),
                                               QStringLiteral("2025-12-31")}));
    // The last day follows the calendar, so February 2024, a leap year, ends on the 29th.
    EXPECT_EQ(FinancialReportFilter::currentMonth(QDate(2024, 2, 29)).dateTo, QStringLiteral("2024-02-29"));
    // The year is padded to four digits, which keeps the text in the yyyy-MM-dd form.
    EXPECT_EQ(FinancialReportFilter::formatDate(QDate(987, 1, 2)), QStringLiteral("0987-01-02"));
    EXPECT_EQ(december.periodLabel(), QStringLiteral("2025-12-01 to 2025-12-31"));
    // A range with one end open is labelled like no range at all, even though date_from is set.
    EXPECT_EQ((FinancialReportFilter{SalesChannelFilter::all, QStringLiteral("2025-12-01"), {}}).periodLabel(),
              QStringLiteral("All dates"));
}

// An argument left out keeps the old value, while a passed std::nullopt clears it. The two must
// stay distinct, or a new load could not drop an old error or comparison.
TEST(FinancialState, CopyWithKeepsWhatIsLeftOutAndClearsAnExplicitNone)
{
    FinancialReportState s;
    s.report = FinancialReport{};
    s.comparison = FinancialComparison{};
    s.errorMessage = QStringLiteral("old");
    s.exportedFilePath = QStringLiteral("/tmp/a.csv");
    const FinancialReportState kept = s.copyWith(FinancialStatus::loaded);
    EXPECT_EQ(kept.status, FinancialStatus::loaded);
    EXPECT_TRUE(kept.report && kept.comparison && kept.errorMessage && kept.exportedFilePath);
    // The first nullopt stands in the filter's place, as the last call of this test shows; the
    // other four clear the optional fields, which were all set above.
    const FinancialReportState cleared =
        s.copyWith(FinancialStatus::error, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_FALSE(cleared.report || cleared.comparison || cleared.errorMessage || cleared.exportedFilePath);
    const FinancialReportFilter online{SalesChannelFilter::online, {}, {}};
    EXPECT_EQ(s.copyWith(FinancialStatus::loading, online).filter, online);
}

// The real repository and client over a local server, with fresh stores for each test.
class FinancialRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        ASSERT_TRUE(service.start());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        // The time zone offset is injected as a fixed +07:00, so the expected queries do not
        // change with the machine's own zone.
        repo = std::make_shared<ReportsRepositoryImpl>(std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings),
                                                       [] { return QStringLiteral("+07:00"); });
    }
    void TearDown() override
    {
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    QString queryOf(const char *path, qsizetype index = -1) const
    {
        const auto requests = service.requestsTo(QStringLiteral("GET"), QString::fromLatin1(path));
        if (requests.isEmpty())
            return QStringLiteral("<none>");
        // Fully encoded, to compare what goes over the wire: the plus of +07:00 must travel as
        // %2B, since a bare plus in a query is often read as a space.
        return requests.at(index < 0 ? requests.size() - 1 : index).query.toString(QUrl::FullyEncoded);
    }

    QTemporaryDir dir;
    testing::FakeService service;
    std::shared_ptr<ReportsRepositoryImpl> repo;
};

// The comparison must send the very query of the report, or the two would describe different
// sales.
TEST_F(FinancialRepositoryTest, BothRequestsSendTheFilterInItsOrder)
{
    service.on(QStringLiteral("GET"), QStringLiteral("reports/financial"), FakeResponse::ok(QJsonObject{}));
    service.on(QStringLiteral("GET"), QStringLiteral("reports/financial/comparison"), FakeResponse::ok(QJsonObject{}));
    struct Case {
        FinancialReportFilter filter;
        const char *query;
    };
    // The cases show the rules: tz goes along when a date is set, query_type is left out for
    // `all`, and a missing date_to is not sent as an empty parameter. With no dates and the pos
    // channel, query_type stands alone.
    const Case cases[] = {
        {{}, ""},
        {{SalesChannelFilter::all, QStringLiteral("2025-03-01"), {}}, "date_from=2025-03-01&tz=%2B07%3A00"},
        {{SalesChannelFilter::online, QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31")},
         "date_from=2025-03-01&date_to=2025-03-31&tz=%2B07%3A00&query_type=online"},
        {{SalesChannelFilter::pos, {}, {}}, "query_type=pos"},
    };
    for (const Case &c : cases) {
        // The requests are awaited within each round, so the latest one found by queryOf belongs
        // to this case.
        testing::await(repo->getFinancialReport(c.filter));
        testing::await(repo->getFinancialComparison(c.filter));
        EXPECT_EQ(queryOf("reports/financial").toStdString(), c.query);
        EXPECT_EQ(queryOf("reports/financial/comparison").toStdString(), c.query);
    }
}

TEST_F(FinancialRepositoryTest, NoDataGivesTheEmptyRecordsAndAMalformedAnswerFails)
{
    // The whole envelope is written out here, so that data can be null for one path and absent for
    // the other. Both have to read as the empty record, not as a failure.
    service.on(QStringLiteral("GET"), QStringLiteral("reports/financial"),
               FakeResponse::body(200, finJson(R"({"success":true,"data":null})")));
    service.on(QStringLiteral("GET"), QStringLiteral("reports/financial/comparison"),
               FakeResponse::body(200, finJson(R"({"success":true})")));
    EXPECT_EQ(testing::await(repo->getFinancialReport({})), FinancialReport{});
    EXPECT_EQ(testing::await(repo->getFinancialComparison({})), FinancialComparison{});

    service.on(QStringLiteral("GET"), QStringLiteral("reports/financial"),
               FakeResponse::body(200, finJson(R"({"success":true,"data":{"summary":{"gross_sales":"10"}}})")));
    // The same text amount that makes fromJson throw a JsonReadError is expected here as an
    // AppException, the type that callers of the repository handle.
    EXPECT_THROW(testing::await(repo->getFinancialReport({})), AppException);
    // A list where the object belongs is malformed, not empty, so it must fail and not fall back
    // to the default record.
    service.on(QStringLiteral("GET"), QStringLiteral("reports/financial"),
               FakeResponse::body(200, finJson(R"({"success":true,"data":[1]})")));
    EXPECT_THROW(testing::await(repo->getFinancialReport({})), AppException);
}

// The holder over the real client: the comparison leaves only once the report has answered.
TEST_F(FinancialRepositoryTest, TheComparisonIsAskedOnlyAfterTheReportAnswered)
{
    // Long enough to stand out from the time a local request takes. Sent side by side, the two
    // requests would arrive almost together; in sequence they are at least 400 ms apart.
    constexpr int delayMs = 400;
    FakeResponse slow = FakeResponse::body(
        200, finJson(R"({"success":true,"data":{"summary":{"gross_sales":100,"net_revenue":90}}})"));
    slow.delayMs = delayMs;
    service.on(QStringLiteral("GET"), QStringLiteral("reports/financial"), slow);
    service.on(QStringLiteral("GET"), QStringLiteral("reports/financial/comparison"),
               FakeResponse::body(200, finJson(R"({"success":true,"data":{"deltas":{"net_revenue":5}}})")));
    QElapsedTimer clock;
    // Optional, so that a request that never came differs from one that came at 0 ms.
    std::optional<qint64> reportAt, comparisonAt;
    // Notes the arrival of a request, not its answer. The paths are compared whole because one is
    // the beginning of the other.
    QObject::connect(&service, &testing::FakeService::requestReceived, &service, [&](const FakeRequest &request) {
        if (request.path == QLatin1String("reports/financial"))
            reportAt = clock.elapsed();
        else if (request.path == QLatin1String("reports/financial/comparison"))
            comparisonAt = clock.elapsed();
    });
    // The constructor wants an export service, but nothing is exported in this test.
    FinancialReportCubit cubit(repo, std::make_shared<DataExportService>(QString()));
    // Started before load(), since the handler above reads the clock as soon as the first request
    // arrives.
    clock.start();
    const FinancialReportFilter online{SalesChannelFilter::online, QStringLiteral("2025-03-01"),
                                       QStringLiteral("2025-03-31")};
    testing::await(cubit.load(online));
    // Both times are dereferenced next, so the test has to stop here if either request is missing.
    ASSERT_TRUE(reportAt && comparisonAt);
    // The report's request arrives at some time t and its answer is held back for 400 ms, so a
    // comparison that waits for it cannot arrive before t + 400.
    EXPECT_GE(*comparisonAt - *reportAt, delayMs);
    EXPECT_EQ(queryOf("reports/financial/comparison"), queryOf("reports/financial"));
    EXPECT_EQ(cubit.state().status, FinancialStatus::loaded);
    ASSERT_TRUE(cubit.state().comparison);
    EXPECT_EQ(cubit.state().comparison->delta(QStringLiteral("net_revenue")), 5);

    // A failing comparison leaves the report loaded without one.
    service.on(QStringLiteral("GET"), QStringLiteral("reports/financial/comparison"),
               FakeResponse::failure(500, QStringLiteral("boom")));
    // A different amount from the first load, so that the last check proves the new report was
    // taken and not the earlier one kept.
    service.on(QStringLiteral("GET"), QStringLiteral("reports/financial"),
               FakeResponse::body(200, finJson(R"({"success":true,"data":{"summary":{"cogs":7}}})")));
    testing::await(cubit.load(online));
    EXPECT_EQ(cubit.state().status, FinancialStatus::loaded);
    // The first load left a comparison with a delta of 5. It has to be gone now, or old changes
    // would stand beside the new report.
    EXPECT_FALSE(cubit.state().comparison);
    // The failure is not shown to the user: the state stays loaded and carries no message.
    EXPECT_FALSE(cubit.state().errorMessage);
    EXPECT_EQ(cubit.state().report->summary.cogs, 7);
}

} // namespace
} // namespace zv
