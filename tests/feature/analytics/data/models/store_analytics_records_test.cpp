/*
 * Exercises the readers and writers of the record models: revenue slices, profit and loss, order
 * counts, recent orders, customers, stock and pending orders. JSON text goes to a model's fromJson
 * and the model or its entity is inspected; several tests also send toJson output back through
 * fromJson and expect an equal model. The readers differ in strictness: some skip or default a
 * value of the wrong kind where others throw JsonReadError, so the cases record which fields do
 * which.
 */
#include "core/utils/json_read.h"
#include "feature/analytics/data/models/store_analytics_models.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace zv {
namespace {

QJsonObject recordsParse(const char *text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text));
    EXPECT_TRUE(doc.isObject()) << text;
    return doc.object();
}

TEST(StoreAnalyticsRecords, SlicesTakeTheFirstNonEmptyNameKeyAndToleratePoorLists)
{
    // The four payment elements give three slices, since the bare 3 is skipped. The empty
    // payment_method falls back to key, two spaces count as a name and stay untrimmed, and an
    // element with no name at all becomes unknown. by_product_type fills byOrderType, and an
    // object in place of a list reads as an empty list.
    const RevenueBreakdown breakdown = RevenueBreakdownModel::fromJson(recordsParse(R"({
        "by_payment_method":[{"payment_method":"","key":"cash","revenue":5,"orders":2},
                             {"payment_method":"  ","revenue":1},{"revenue":7.5},3],
        "by_product_type":[{"order_type":"pickup","key":"x"}],
        "by_order_source":{}})")).toEntity();
    ASSERT_EQ(breakdown.byPaymentMethod.size(), 3);
    EXPECT_EQ(breakdown.byPaymentMethod[0].key, QStringLiteral("cash"));
    EXPECT_EQ(breakdown.byPaymentMethod[0].orders, 2);
    EXPECT_EQ(breakdown.byPaymentMethod[1].key, QStringLiteral("  "));
    EXPECT_EQ(breakdown.byPaymentMethod[2].key, QStringLiteral("unknown"));
    EXPECT_DOUBLE_EQ(breakdown.byPaymentMethod[2].revenue, 7.5);
    EXPECT_EQ(breakdown.byPaymentMethod[2].orders, 0);
    ASSERT_EQ(breakdown.byOrderType.size(), 1);
    EXPECT_EQ(breakdown.byOrderType[0].key, QStringLiteral("pickup"));
    EXPECT_TRUE(breakdown.bySource.isEmpty());
    EXPECT_TRUE(RevenueBreakdownModel::fromJson(recordsParse(R"({"by_payment_method":{}})")).byPaymentMethod.isEmpty());
    // Leniency ends inside a slice: a count given as text throws instead of being skipped.
    EXPECT_THROW(RevenueBreakdownModel::fromJson(recordsParse(R"({"by_payment_method":[{"orders":"3"}]})")),
                 json::JsonReadError);
    EXPECT_TRUE(RevenueBreakdownModel().toJson().isEmpty());
}

TEST(StoreAnalyticsRecords, ProfitAndLossDefaultsAndChannelReading)
{
    const ProfitAndLossModel empty = ProfitAndLossModel::fromJson(recordsParse("{}"));
    EXPECT_EQ(empty.queryType, SalesQueryType::all);
    const ProfitAndLoss zero = empty.toEntity();
    EXPECT_DOUBLE_EQ(zero.summary.netProfit, 0);
    EXPECT_TRUE(zero.pie.segments.isEmpty());
    EXPECT_TRUE(zero.pie.basis.isEmpty());
    EXPECT_TRUE(zero.period.from.isEmpty());

    // The channel is trimmed and matched without regard to case, so " POS " gives pos. An unknown
    // word or a number falls back to all and does not throw.
    struct Case {
        const char *json;
        SalesQueryType expected;
    } cases[] = {{R"({"query_type":" POS "})", SalesQueryType::pos},
                 {R"({"query_type":"online"})", SalesQueryType::online},
                 {R"({"query_type":"shop"})", SalesQueryType::all},
                 {R"({"query_type":1})", SalesQueryType::all}};
    for (const auto &c : cases)
        EXPECT_EQ(ProfitAndLossModel::fromJson(recordsParse(c.json)).queryType, c.expected) << c.json;

    const ProfitAndLossModel full = ProfitAndLossModel::fromJson(recordsParse(R"({"query_type":"pos",
        "period":{"from":"2026-12-01","to":"2026-12-07"},
        "summary":{"gross_sales":100,"sales_tax":10,"net_profit":40,"missing_cost_lines":2.9},
        "pie":{"basis":"net_sales","basis_amount":90,"segments":[{"key":"cogs","label":"Cost","amount":50}]}})"));
    EXPECT_DOUBLE_EQ(full.summary.salesTax, 10);
    const ProfitAndLoss entity = full.toEntity();
    EXPECT_DOUBLE_EQ(entity.summary.grossSales, 100);
    EXPECT_EQ(entity.summary.missingCostLines, 2);
    ASSERT_EQ(entity.pie.segments.size(), 1);
    EXPECT_EQ(entity.pie.segments[0].label, QStringLiteral("Cost"));
    EXPECT_EQ(full.toJson().value(QLatin1String("query_type")).toString(), QStringLiteral("pos"));
    EXPECT_EQ(ProfitAndLossModel::fromJson(full.toJson()), full);
    // Unlike the revenue slices, a pie segment that is not an object rejects the whole answer.
    EXPECT_THROW(ProfitAndLossModel::fromJson(recordsParse(R"({"pie":{"segments":[1]}})")), json::JsonReadError);
}

TEST(StoreAnalyticsRecords, OrderStatsReadTheServiceNames)
{
    // The service's processing count becomes confirmed and its delivered count becomes completed.
    // The 99 under confirmed must be ignored: reading that key would break the expected 2.
    const OrderStatusStats stats = OrderStatusStatsModel::fromJson(recordsParse(
        R"({"pending":1,"processing":2,"shipped":3,"delivered":4,"cancelled":5,"confirmed":99})")).toEntity();
    EXPECT_EQ(stats.pending, 1);
    EXPECT_EQ(stats.confirmed, 2);
    EXPECT_EQ(stats.shipped, 3);
    EXPECT_EQ(stats.completed, 4);
    EXPECT_EQ(stats.cancelled, 5);
}

TEST(StoreAnalyticsRecords, RecentOrderCustomerFieldsAreTrimmedAndOnlyFromAnObject)
{
    // The blank customer_name is passed over for the nested name. A wrong kind for email gives an
    // empty text, a blank picture counts as none, and a missing channel means online.
    const RecentOrderItemModel named = RecentOrderItemModel::fromJson(recordsParse(R"({"_id":"o1",
        "customer_name":"  ","customer":{"name":" Sok ","phone":" 012 ","email":5,"profile_picture":" ",
        "customer_type":" vip "},"total_amount":12.5})"));
    EXPECT_EQ(named.customerName, QStringLiteral("Sok"));
    EXPECT_EQ(named.customerPhone, QStringLiteral("012"));
    EXPECT_TRUE(named.customerEmail.isEmpty());
    EXPECT_FALSE(named.profilePicture);
    EXPECT_EQ(named.customerType, QStringLiteral("vip"));
    EXPECT_EQ(named.channel, QStringLiteral("online"));

    // A customer that is text supplies nothing, so phone stays empty and the type becomes normal,
    // while the top-level name is still used after trimming.
    const RecentOrderItemModel plain =
        RecentOrderItemModel::fromJson(recordsParse(R"({"customer_name":" សុខា ","customer":"x","channel":"pos"})"));
    EXPECT_EQ(plain.customerName, QStringLiteral("សុខា"));
    EXPECT_TRUE(plain.customerPhone.isEmpty());
    EXPECT_FALSE(plain.profilePicture);
    EXPECT_EQ(plain.customerType, QStringLiteral("normal"));
    EXPECT_EQ(plain.channel, QStringLiteral("pos"));
    EXPECT_THROW(RecentOrderItemModel::fromJson(recordsParse(R"({"total_amount":"3"})")), json::JsonReadError);

    const QJsonObject written = named.toJson();
    EXPECT_EQ(written.value(QLatin1String("customerName")).toString(), QStringLiteral("Sok"));
    EXPECT_EQ(written.value(QLatin1String("customerType")).toString(), QStringLiteral("vip"));
    // isNull is false for an absent key, so this also proves that a missing date is written as an
    // explicit null.
    EXPECT_TRUE(written.value(QLatin1String("created_at")).isNull());
}

TEST(StoreAnalyticsRecords, RecentOrderCreationTimes)
{
    // The fallback passed to toEntity lies in 2020, far from the 2024 date, so a case that took
    // the wrong one cannot pass by chance.
    const QDateTime mapping = QDateTime::fromMSecsSinceEpoch(1'600'000'000'000, Qt::UTC);
    const QDateTime expected = QDateTime(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc());
    // 1714557600000 ms is 2024-05-01T10:00 UTC, so text without a zone must be read as UTC to
    // match it. The .7 is cut off, as rounding would land one millisecond later. Empty text, a
    // missing key and a boolean take the mapping time.
    struct Case {
        const char *json;
        QDateTime expected;
    } cases[] = {
        {R"({"created_at":"2024-05-01T10:00:00"})", expected},
        {R"({"created_at":{"$date":1714557600000}})", expected},
        {R"({"created_at":1714557600000.7})", expected},
        {R"({"created_at":""})", mapping},
        {R"({})", mapping},
        {R"({"created_at":true})", mapping},
    };
    for (const auto &c : cases) {
        const RecentOrderItem item = RecentOrderItemModel::fromJson(recordsParse(c.json)).toEntity(mapping);
        EXPECT_EQ(item.createdAt.toMSecsSinceEpoch(), c.expected.toMSecsSinceEpoch()) << c.json;
    }
    const RecentOrderItemModel dated = RecentOrderItemModel::fromJson(recordsParse(cases[0].json));
    EXPECT_EQ(RecentOrderItemModel::fromJson(dated.toJson()).createdAt, dated.createdAt);
}

TEST(StoreAnalyticsRecords, TopCustomerIdNameAndType)
{
    // A null customer_id lets user_id stand in, but c1 wins when both are present. A name of the
    // wrong kind reads as empty, whereas a numeric customer_id throws further down.
    struct Case {
        const char *json;
        const char *id, *name, *type;
    } cases[] = {
        {R"({"customer_id":null,"user_id":"u1","name":"  Dara  "})", "u1", "Dara", "normal"},
        {R"({"customer_id":"c1","user_id":"u1","name":5,"customer_type":"vip"})", "c1", "", "vip"},
        {R"({"name":"   "})", "", "", "normal"},
    };
    for (const auto &c : cases) {
        const TopCustomer customer = TopCustomerModel::fromJson(recordsParse(c.json)).toEntity();
        EXPECT_EQ(customer.id, QString::fromUtf8(c.id)) << c.json;
        EXPECT_EQ(customer.name, QString::fromUtf8(c.name)) << c.json;
        EXPECT_EQ(customer.customerType, QString::fromUtf8(c.type)) << c.json;
    }
    EXPECT_THROW(TopCustomerModel::fromJson(recordsParse(R"({"customer_id":7})")), json::JsonReadError);
    const TopCustomerModel model = TopCustomerModel::fromJson(recordsParse(cases[0].json));
    // The writer puts the chosen id under id, whichever key it was read from.
    EXPECT_EQ(model.toJson().value(QLatin1String("id")).toString(), QStringLiteral("u1"));
    EXPECT_THROW(TopCustomersDataModel::fromJson(recordsParse(R"({"top_customers":[1]})")), json::JsonReadError);
}

TEST(StoreAnalyticsRecords, CountsAndListsRoundTripThroughTheirWriters)
{
    const CustomerStatsModel stats = CustomerStatsModel::fromJson(
        recordsParse(R"({"new_customers":3,"returning_customers":2.5,"total":5,"churn_rate":0.1,"avg_ltv":42})"));
    EXPECT_EQ(stats.returningCustomers, 2);
    EXPECT_EQ(CustomerStatsModel::fromJson(stats.toJson()), stats);
    const StockLevelModel level = StockLevelModel::fromJson(
        recordsParse(R"({"total_products":10,"high_stock":6,"low_stock":3,"out_of_stock":1})"));
    EXPECT_EQ(level.toEntity().outOfStock, 1);
    EXPECT_EQ(StockLevelModel::fromJson(level.toJson()), level);
    const PendingActionDataModel pending = PendingActionDataModel::fromJson(
        recordsParse(R"({"unconfirmed":[{"_id":"a","total_amount":3}],"dispute_open":null})"));
    ASSERT_EQ(pending.unconfirmed.size(), 1);
    // A null list reads as empty, but an object in a list's place throws, unlike by_payment_method
    // above.
    EXPECT_TRUE(pending.disputeOpen.isEmpty());
    EXPECT_EQ(PendingActionDataModel::fromJson(pending.toJson()), pending);
    EXPECT_THROW(PendingActionDataModel::fromJson(recordsParse(R"({"unconfirmed":{}})")), json::JsonReadError);
}

} // namespace
} // namespace zv
