/*
 * Checks the reports repository through real HTTP requests to a local fake service: which query
 * goes out, how page fields are filled in and what happens to data of the wrong shape. A test sets
 * the body with answer(), awaits the call and then looks at the returned page or at rawQuery(), so
 * the answer must be in place before the call. The last test reads a sales record straight from
 * JSON, without a service.
 */
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/services/locale_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/reports/data/repositories/reports_repository_impl.h"
#include "support/fake_service.h"
#include "support/wait.h"
#include "support/machine_zone.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zv {
namespace {

using testing::FakeResponse;

// Text that does not parse becomes an empty object, so a mistyped body turns up as missing fields
// and not as a parse error.
QJsonObject reportsJson(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Builds the repository over a real ApiClient, with storage and server replaced for each test.
class ReportsRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        Translator::instance().load();
        LocaleService::instance().updateLocale(QLocale(QStringLiteral("en")));
        ASSERT_TRUE(service.start());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        // The offset comes from a fixed function, so the queries are the same on any machine.
        repo = std::make_unique<ReportsRepositoryImpl>(std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings),
                                                       [] { return QStringLiteral("+07:00"); });
    }
    void TearDown() override
    {
        // These stores belong to the whole process and would otherwise outlive the temporary
        // directory of this test.
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    // Sets the body for the sales report. Calling it again changes what later requests get, which
    // the tests that loop over bodies rely on.
    void answer(const char *body)
    {
        service.on(QStringLiteral("GET"), QStringLiteral("reports/sales"), FakeResponse::body(200, reportsJson(body)));
    }
    // Returns the latest query in its encoded form, so +07:00 reads as %2B07%3A00; it is empty
    // when no request was made.
    QString rawQuery() const
    {
        const auto requests = service.requestsTo(QStringLiteral("GET"), QStringLiteral("reports/sales"));
        return requests.isEmpty() ? QString() : requests.last().query.toString(QUrl::FullyEncoded);
    }

    QTemporaryDir dir;
    testing::FakeService service;
    std::unique_ptr<ReportsRepositoryImpl> repo;
};

// On a machine set to UTC the reports still ask for the store's day, as the till and the
// overview do.
TEST_F(ReportsRepositoryTest, OnAMachineInUtcTheQueriesSendTheStoresOffset)
{
    testing::MachineZone utc("UTC");
    AppSettings settings;
    settings.apiBaseUrl = service.baseUrl();
    settings.serviceToken = QStringLiteral("svc");
    // Built without an offset function, unlike the fixture's repository, so the default of the
    // class is what gets tested.
    ReportsRepositoryImpl byDefault(std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings));
    answer(R"({"success":true,"data":[]})");
    testing::await(byDefault.getSalesReport(SalesReportFilter::currentMonth(QDate(2025, 3, 15))));
    // An offset taken from the machine would be that of UTC. The check is on the end of the query
    // because tz comes last when no status is set.
    EXPECT_TRUE(rawQuery().endsWith(QStringLiteral("&tz=%2B07%3A00"))) << rawQuery().toStdString();
}

// Compares whole query strings, so the order of the parameters counts as well as their values. The
// channel goes before the dates, and the statuses follow tz.
TEST_F(ReportsRepositoryTest, SalesQueryGoesOutInItsOrderWithoutAPageSize)
{
    answer(R"({"success":true,"data":[]})");
    struct Case {
        const char *name;
        SalesReportFilter filter;
        const char *query;
    };
    // The filter covers the whole month of the given day: 15 March gives the 1st to the 31st, not
    // the 1st to the 15th.
    SalesReportFilter march = SalesReportFilter::currentMonth(QDate(2025, 3, 15));
    SalesReportFilter online = march;
    online.channel = SalesChannelFilter::online;
    online.orderStatus = QStringLiteral("posted");
    online.paymentStatus = QStringLiteral("paid");
    SalesReportFilter pos = march;
    pos.channel = SalesChannelFilter::pos;
    pos.posStatus = QStringLiteral("voided");
    // One date is enough to bring tz along. The case without dates shows that it is left out
    // otherwise.
    SalesReportFilter onlyFrom;
    onlyFrom.dateFrom = QStringLiteral("2025-03-01");
    const Case cases[] = {
        {"month", march, "page=1&fetch_all=true&date_from=2025-03-01&date_to=2025-03-31&tz=%2B07%3A00"},
        {"online", online,
         "page=1&fetch_all=true&type=online&date_from=2025-03-01&date_to=2025-03-31&tz=%2B07%3A00&order_status=posted&"
         "payment_status=paid"},
        {"pos", pos, "page=1&fetch_all=true&type=pos&date_from=2025-03-01&date_to=2025-03-31&tz=%2B07%3A00&pos_status=voided"},
        {"no dates", SalesReportFilter{}, "page=1&fetch_all=true"},
        {"one date", onlyFrom, "page=1&fetch_all=true&date_from=2025-03-01&tz=%2B07%3A00"},
    };
    for (const Case &c : cases) {
        testing::await(repo->getSalesReport(c.filter));
        EXPECT_EQ(rawQuery(), QString::fromLatin1(c.query)) << c.name;
    }
}

TEST_F(ReportsRepositoryTest, PageFieldsComeFromMetaOrFromTheAskedPage)
{
    struct Case {
        const char *body;
        int records, page, totalPages, total;
    };
    // Without a meta object the page is the one asked for (3), with one page in total and a total
    // of 0. An empty meta counts as present and gives page 1 and 0 pages instead. A null data is
    // an empty list, and two empty objects still count as two records.
    const Case cases[] = {
        {R"({"success":true,"data":[{"transaction_id":"a"}]})", 1, 3, 1, 0},
        {R"({"success":true,"data":null})", 0, 3, 1, 0},
        {R"({"success":true,"data":[],"meta":{}})", 0, 1, 0, 0},
        {R"({"success":true,"data":[{},{}],"meta":{"page":2,"total_pages":4,"total":70}})", 2, 2, 4, 70},
    };
    SalesReportFilter filter;
    // Page 3 appears in none of the meta objects, so a 3 in the result can only come from the
    // request.
    filter.page = 3;
    for (const Case &c : cases) {
        answer(c.body);
        const ReportPage<SalesReportRecord> page = testing::await(repo->getSalesReport(filter));
        EXPECT_EQ(page.records.size(), c.records) << c.body;
        EXPECT_EQ(page.page, c.page) << c.body;
        EXPECT_EQ(page.totalPages, c.totalPages) << c.body;
        EXPECT_EQ(page.total, c.total) << c.body;
    }
}

// Separates two kinds of bad data: a list that is no list fails the whole call, while a single
// unreadable row costs only that row.
TEST_F(ReportsRepositoryTest, AnAnswerOfTheWrongShapeFailsButABadRowIsSkipped)
{
    answer(R"({"success":true,"data":"rows"})");
    EXPECT_ANY_THROW(testing::await(repo->getSalesReport(SalesReportFilter{})));
    // One row that cannot be read leaves the others, in their order.
    for (const char *bad : {R"(1)", R"({"subtotal":"12"})", R"({"store_id":5})", R"({"coins_earned":"3"})"}) {
        // Puts the bad row between two good ones, so the checks show both that reading goes on
        // after it and that the order is kept.
        const QByteArray body = QByteArray(R"({"success":true,"data":[{"transaction_id":"a"},)") + bad +
                                R"(,{"transaction_id":"b"}],"meta":{"page":1,"total_pages":1,"total":3}})";
        answer(body.constData());
        const ReportPage<SalesReportRecord> page = testing::await(repo->getSalesReport(SalesReportFilter{}));
        // Has to stop the test on failure, because the next lines index both records.
        ASSERT_EQ(page.records.size(), 2) << bad;
        EXPECT_EQ(page.records.at(0).transactionId, QStringLiteral("a")) << bad;
        EXPECT_EQ(page.records.at(1).transactionId, QStringLiteral("b")) << bad;
        // The total is the one the server sent and is not lowered for the skipped row.
        EXPECT_EQ(page.total, 3) << bad;
    }
    // The object form of a list answer reads as the bare list.
    answer(R"({"success":true,"data":{"data":[{"transaction_id":"c"}]}})");
    EXPECT_EQ(testing::await(repo->getSalesReport(SalesReportFilter{})).records.size(), 1);
}

TEST(SalesReportRecordTest, ReadsEveryFieldAndLeavesAbsentOnesEmpty)
{
    // The object also has a key the record does not know, with an array as its value, which must
    // not disturb the reading.
    const SalesReportRecord full = SalesReportRecord::fromJson(reportsJson(
        R"({"transaction_id":"t1","reference_number":"R-1","channel":"online","date":"2025-03-02T10:00:00Z",
            "subtotal":10,"discount_amount":1.5,"tax_amount":0.5,"total_amount":9,"payment_mode":"cod",
            "payment_method":null,"order_status":"posted","payment_status":"paid","platform_fee":0.45,
            "seller_payout":8.55,"customer_id":"c","exchange_rate":4100,"unknown":[1]})"));
    EXPECT_EQ(full.transactionId, QStringLiteral("t1"));
    EXPECT_EQ(full.referenceNumber, QStringLiteral("R-1"));
    EXPECT_DOUBLE_EQ(full.discountAmount, 1.5);
    EXPECT_EQ(full.paymentMode, QStringLiteral("cod"));
    // An explicit null reads the same as an absent field.
    EXPECT_EQ(full.paymentMethod, std::nullopt);
    EXPECT_EQ(full.platformFee, 0.45);
    EXPECT_EQ(full.sellerPayout, 8.55);
    // No field is required: an empty object gives a record equal to a default one.
    const SalesReportRecord empty = SalesReportRecord::fromJson({});
    EXPECT_EQ(empty, SalesReportRecord{});
}

} // namespace
} // namespace zv
