/*
 * Checks how analytics JSON becomes models and entities, and how the time-limited cache forgets
 * its entries. JSON text goes through parse into a model's fromJson, and the result is compared
 * directly or after toEntity. Wrong JSON kinds must throw JsonReadError while nulls and gaps give
 * defaults; forecast totals are the exception, where unusable values count as zero. The cache test
 * moves the cache's clock by hand and so needs no waiting.
 */
#include "core/utils/json_read.h"
#include "feature/analytics/data/models/store_analytics_models.h"
#include "feature/analytics/data/services/store_analytics_ttl_cache.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace zv {
namespace {

QJsonObject parse(const char *text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text));
    EXPECT_TRUE(doc.isObject()) << text;
    return doc.object();
}

TEST(StoreAnalyticsModels, ComparisonComputesDeltasAndPercentagesOnlyWithoutChanges)
{
    const char *blocks = R"("current":{"income":250,"orders":5,"avg_order_value":50},
                            "previous":{"income":200,"orders":0,"avg_order_value":50})";
    // The joined text is a temporary that lives until the end of the whole expression, so the
    // pointer stays valid while parse reads it.
    const PeriodComparison computed =
        ComparisonDataModel::fromJson(parse(QByteArray(QByteArray("{") + blocks + "}").constData())).toEntity();
    EXPECT_DOUBLE_EQ(computed.incomeDelta, 50);
    EXPECT_EQ(computed.ordersDelta, 5);
    EXPECT_DOUBLE_EQ(computed.aovDelta, 0);
    EXPECT_DOUBLE_EQ(computed.incomePct, 25);
    // There is no previous value to divide by, so growth from zero counts as 100 percent; income
    // is the plain case, (250 - 200) / 200 = 25 percent.
    EXPECT_DOUBLE_EQ(computed.ordersPct, 100);
    EXPECT_DOUBLE_EQ(computed.aovPct, 0);
    EXPECT_FALSE(computed.hasPreviousRange());

    const PeriodComparison given = ComparisonDataModel::fromJson(
        parse(QByteArray(QByteArray("{") + blocks + R"(,"changes":{"income_pct":12.5},
               "period":{"previous":{"from":"2026-12-01","to":"2026-12-07"}}})").constData())).toEntity();
    EXPECT_DOUBLE_EQ(given.incomePct, 12.5);
    // Once a changes block is present its gaps read as 0 and nothing is computed: orders would
    // otherwise give 100, as above.
    EXPECT_DOUBLE_EQ(given.ordersPct, 0);
    EXPECT_DOUBLE_EQ(given.aovPct, 0);
    EXPECT_EQ(given.previousFrom, QStringLiteral("2026-12-01"));
    EXPECT_TRUE(given.hasPreviousRange());
}

TEST(StoreAnalyticsModels, PercentChangeAgainstZeroAndNegativePreviousValues)
{
    // The division keeps the sign of the previous value: (5 - -10) / -10 gives -150 although the
    // figure rose. Over zero, a positive current gives 100, and zero or a negative one gives 0.
    struct Case {
        double current, previous, expected;
    } cases[] = {{0, 0, 0}, {-10, 0, 0}, {3, 0, 100}, {5, -10, -150}, {150, 100, 50}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(percentChange(c.current, c.previous), c.expected) << c.current << " over " << c.previous;
}

TEST(StoreAnalyticsModels, WrongKindsRejectTheAnswerWhileNullsAndGapsGiveDefaults)
{
    const SummaryCardModel card = SummaryCardModel::fromJson(parse(R"({"income":10,"orders":3.7,"refund_rate":null})"));
    EXPECT_DOUBLE_EQ(card.income, 10);
    EXPECT_EQ(card.orders, 3);
    EXPECT_EQ(SummaryCardModel::fromJson(parse(R"({"orders":-3.9})")).orders, -3);
    EXPECT_DOUBLE_EQ(card.refundRate, 0);
    const char *rejected[] = {
        R"({"orders":"3"})",
        R"({"income":"10"})",
    };
    for (const char *text : rejected)
        EXPECT_THROW(SummaryCardModel::fromJson(parse(text)), json::JsonReadError) << text;
    // Both blocks are required: a missing previous block is an error, not a block of zeros.
    EXPECT_THROW(ComparisonDataModel::fromJson(parse(R"({"current":{"income":1}})")), json::JsonReadError);
    EXPECT_THROW(ComparisonDataModel::fromJson(parse(R"({"current":{},"previous":[]})")), json::JsonReadError);
    EXPECT_THROW(RevenueDataModel::fromJson(parse(R"({"data":[{"revenue":1},3]})")), json::JsonReadError);
    EXPECT_THROW(RevenueDataModel::fromJson(parse(R"({"data":[{"label":7}]})")), json::JsonReadError);

    const RevenueDataModel revenue =
        RevenueDataModel::fromJson(parse(R"({"group_by":"hour","data":[{"label":"09:00","revenue":12.5},{}]})"));
    ASSERT_EQ(revenue.data.size(), 2);
    EXPECT_EQ(revenue.data[0].toEntity().label, QStringLiteral("09:00"));
    EXPECT_DOUBLE_EQ(revenue.data[0].toEntity().value, 12.5);
    EXPECT_TRUE(revenue.data[1].label.isEmpty());
    EXPECT_EQ(RevenueDataModel::fromJson(revenue.toJson()), revenue);
}

TEST(StoreAnalyticsModels, ForecastTotalsAcceptNumbersListsAndPointsAndNeverFail)
{
    // The list case adds 10 and 5 only: a revenue of the wrong kind counts as 0 and does not fall
    // through to value, so the 3 is left out. A null does fall through, which is why the sixth
    // case takes 2 from revenue.
    struct Case {
        const char *json;
        double expected;
    } cases[] = {
        {R"({"next_7_days":[10,{"predicted_revenue":5},{"revenue":"x","value":3},"t",null]})", 15},
        {R"({"next_7_days":{"total_revenue":7}})", 7},
        {R"({"next_7_days":"12"})", 0},
        {R"({})", 0},
        {R"({"next_7_days":42.5})", 42.5},
        {R"({"next_7_days":[{"predicted_revenue":null,"revenue":2}]})", 2},
        {R"({"next_7_days":true})", 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(RevenueForecastModel::fromJson(parse(c.json)).next7Days, c.expected) << c.json;
}

TEST(StoreAnalyticsTtlCache, ServesUpToTheExpiryInstantThenDropsTheEntry)
{
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'000'000, Qt::UTC);
    StoreAnalyticsTtlCache cache([&now] { return now; });
    cache.set(QStringLiteral("k"), 5, 120'000);
    now = now.addMSecs(120'000);
    EXPECT_EQ(cache.get<int>(QStringLiteral("k")), 5);
    // Another type answers nothing and leaves the entry.
    EXPECT_FALSE(cache.get<QString>(QStringLiteral("k")));
    EXPECT_EQ(cache.size(), 1);
    // The entry lives through 1'120'000 ms inclusive; one millisecond later the read misses and
    // removes it, as the size shows.
    now = now.addMSecs(1);
    EXPECT_FALSE(cache.get<int>(QStringLiteral("k")));
    EXPECT_EQ(cache.size(), 0);
    cache.set(QStringLiteral("k"), 6, 10);
    cache.clear();
    EXPECT_FALSE(cache.get<int>(QStringLiteral("k")));
}

} // namespace
} // namespace zv
