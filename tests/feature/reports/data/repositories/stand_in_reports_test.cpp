/*
 * Checks that the demo data served by the fake service is rich enough and consistent when read
 * through the real report repository. Each test gets a fresh service, API client and repository
 * from the fixture, then asks for sales, financial figures or user details and compares the
 * answers with each other. Most expectations are relations, such as parts adding up to a total,
 * because the data follows the current date and has no fixed amounts.
 */
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/reports/data/repositories/reports_repository_impl.h"
#include "feature/reports/domain/entities/sales_financial_summary.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace zv {
namespace {

class StandInReportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        standin::installRoutes(service);
        ASSERT_TRUE(service.start());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        client = std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings);
        // The offset is given as a fixed callback, so the dates sent do not depend on the zone of
        // the machine running the test.
        repo = std::make_unique<ReportsRepositoryImpl>(client, [] { return QStringLiteral("+07:00"); });
    }
    void TearDown() override
    {
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    QTemporaryDir dir;
    testing::FakeService service;
    std::shared_ptr<ApiClient> client;
    std::unique_ptr<ReportsRepositoryImpl> repo;
};

TEST_F(StandInReportsTest, ThisMonthHoldsBothChannelsAndEveryStatus)
{
    const QDate today = QDate::currentDate();
    const ReportPage<SalesReportRecord> month = testing::await(repo->getSalesReport(SalesReportFilter::currentMonth(today)));
    EXPECT_GE(month.records.size(), 250);
    // The reported total equals the rows received, so the whole month arrives in one answer and
    // the sums below cover all of it.
    EXPECT_EQ(month.total, month.records.size());
    // Statuses are collected apart for each channel. An order without a status goes in as an empty
    // string and so counts as one more status.
    std::set<QString> channels, online, pos;
    for (const SalesReportRecord &r : month.records) {
        channels.insert(r.channel);
        (r.channel == QLatin1String("online") ? online : pos).insert(r.orderStatus.value_or(QString()));
    }
    EXPECT_EQ(channels, (std::set<QString>{QStringLiteral("online"), QStringLiteral("pos")}));
    EXPECT_GE(online.size(), 6u);
    EXPECT_EQ(pos.size(), 3u);
    const SalesFinancialSummary summary = SalesFinancialSummary::fromRecords(month.records);
    EXPECT_GT(summary.refundedOrders, 0);
    EXPECT_GT(summary.recognizedIncome, 0);

    SalesReportFilter voided = SalesReportFilter::currentMonth(today);
    voided.channel = SalesChannelFilter::pos;
    voided.posStatus = QStringLiteral("voided");
    const auto page = testing::await(repo->getSalesReport(voided));
    // Stops on an empty page, since the loop below would pass without checking a single record.
    ASSERT_FALSE(page.records.isEmpty());
    for (const SalesReportRecord &r : page.records) {
        EXPECT_EQ(r.channel, QStringLiteral("pos"));
        EXPECT_EQ(r.orderStatus, QStringLiteral("voided"));
    }
    const auto year = testing::await(repo->getSalesReport(SalesReportFilter{}));
    // The default filter names no month, so its answer must hold at least as many records as the
    // month did.
    EXPECT_GE(year.records.size(), month.records.size());
}

TEST_F(StandInReportsTest, TheFinancialStatementFollowsThePeriodAndTheChannel)
{
    const QDate today = QDate::currentDate();
    const FinancialReportFilter month = FinancialReportFilter::currentMonth(today);
    const FinancialReport all = testing::await(repo->getFinancialReport(month));
    EXPECT_EQ(all.queryType, QStringLiteral("all"));
    EXPECT_TRUE(all.hasData());
    EXPECT_GT(all.online.netRevenue, 0);
    EXPECT_GT(all.pos.netRevenue, 0);
    // The channels are added here from amounts that may already be rounded, so a difference of up
    // to 0.02 is allowed.
    EXPECT_NEAR(all.total.grossSales, all.online.grossSales + all.pos.grossSales, 0.02);
    EXPECT_EQ(all.summary, all.total);
    double parts = 0;
    QStringList keys;
    for (const FinancialPieSegment &segment : all.segments) {
        parts += segment.amount;
        keys.append(segment.key);
    }
    // The segments must add up to the basis amount, within 0.05 for the rounding of the parts.
    // Their order is checked too, through the list of keys.
    EXPECT_NEAR(parts, all.basisAmount, 0.05);
    EXPECT_EQ(keys, (QStringList{QStringLiteral("cogs"), QStringLiteral("operating_expenses"),
                                 QStringLiteral("payment_processing"), QStringLiteral("net_profit")}));

    FinancialReportFilter online = month;
    online.channel = SalesChannelFilter::online;
    const FinancialReport onlineOnly = testing::await(repo->getFinancialReport(online));
    EXPECT_EQ(onlineOnly.queryType, QStringLiteral("online"));
    // For one channel the summary equals that channel's part of the combined report exactly, so
    // both requests must count the same orders.
    EXPECT_EQ(onlineOnly.summary, all.online);
    const FinancialComparison compared = testing::await(repo->getFinancialComparison(online));
    EXPECT_EQ(compared.current.summary, all.online);
    EXPECT_TRUE(compared.deltas.contains(QStringLiteral("net_revenue")));

    // Some months of the year lack cost data, and a month without sales is all zeros.
    bool missing = false;
    // Walks from January to the current month. Once a month with missing costs is found, the ||
    // skips the remaining requests.
    for (int m = 1; m <= today.month(); ++m)
        missing = missing ||
                  testing::await(repo->getFinancialReport(FinancialReportFilter::currentMonth(QDate(today.year(), m, 1))))
                          .summary.missingCostLines > 0;
    EXPECT_TRUE(missing);
    // January 2019 lies before the demo sales, so the report must come back as zeros and say that
    // it has no data, not fail.
    const FinancialReport empty = testing::await(repo->getFinancialReport(FinancialReportFilter::currentMonth(QDate(2019, 1, 1))));
    EXPECT_EQ(empty.summary, FinancialTotals{});
    EXPECT_FALSE(empty.hasData());
}

TEST_F(StandInReportsTest, TheDemoOwnerMayExportReports)
{
    const auto answer = testing::await(client->get<QJsonValue>(QStringLiteral("users/meta")));
    ASSERT_TRUE(answer.data);
    // The whole answer is searched as text, so the place of the permission in the JSON does not
    // matter. The quotes in the search keep a longer name from matching.
    const QString text = QString::fromUtf8(QJsonDocument(answer.data->toObject()).toJson());
    EXPECT_TRUE(text.contains(QStringLiteral("\"analytics.export\""))) << text.toStdString();
}

} // namespace
} // namespace zv
