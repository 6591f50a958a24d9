/*
 * Reads the JSON of the store's analytics answers into model structs, writes models back as JSON
 * and copies their values into entities. Composite models pass nested objects and lists on to the
 * nested model's fromJson. Two ways of reading meet here: plain figures and texts go through the
 * strict json helpers, where a wrong kind is a format error, while forecast totals, the shape of
 * breakdown lists and the customer object of a recent order are read tolerantly and fall back to
 * zero, an empty list or a default text. No state is kept between calls.
 */
#include "feature/analytics/data/models/store_analytics_models.h"

#include "core/utils/api_date_time.h"
#include "core/utils/json_read.h"
#include "core/utils/store_clock.h"

#include <QJsonArray>

#include <cmath>

namespace zv {

namespace {

// Real: a number or null/missing (0); anything else is a format error.
double real(const QJsonObject &json, const char *key)
{
    // After this a missing figure and a figure of 0 look the same to the caller.
    return json::strictDouble(json, key).value_or(0.0);
}

// Integer: as real, truncated toward zero.
qint64 integer(const QJsonObject &json, const char *key)
{
    // The fraction is cut, not rounded: 12.9 becomes 12 and -12.9 becomes -12. The value passes
    // through a double, so whole numbers beyond 2^53 may lose their last digits.
    return qint64(std::trunc(real(json, key)));
}

// Text with null or missing read as empty. Fields that must tell absent from empty use
// json::strictString directly and stay optional.
QString text(const QJsonObject &json, const char *key)
{
    return json::strictString(json, key).value_or(QString());
}

// Optional object: null or missing gives none; another kind is a format error.
std::optional<QJsonObject> optionalObject(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json::pick(json, key);
    if (v.isUndefined())
        return std::nullopt;
    // Throwing keeps a section sent as a list or a text from passing for one that was left out.
    if (!v.isObject())
        throw json::JsonReadError(std::string("\"") + key + "\" must be an object");
    return v.toObject();
}

// The point value of a forecast object: the first present, non-null of the keys, only if a number.
std::optional<double> pointValue(const QJsonObject &point)
{
    for (const char *key : {"predicted_revenue", "revenue", "total_revenue", "value"}) {
        const QJsonValue v = point.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            continue;
        if (v.isDouble())
            return v.toDouble();
        // A value of another kind ends the search instead of moving on to the next key:
        // {"predicted_revenue": "12", "revenue": 5} gives none, not 5.
        return std::nullopt;
    }
    return std::nullopt;
}

// List: null or missing is empty; every element must be an object read as Model.
template <class Model> QList<Model> recordList(const QJsonObject &json, const char *key)
{
    QList<Model> out;
    const QJsonValue v = json::pick(json, key);
    if (v.isUndefined())
        return out;
    if (!v.isArray())
        throw json::JsonReadError(std::string("\"") + key + "\" must be a list");
    for (const QJsonValue &element : v.toArray()) {
        // One bad element fails the whole list. After three good objects and a number the caller
        // gets the error, not the three models read so far.
        if (!element.isObject())
            throw json::JsonReadError(std::string("every element of \"") + key + "\" must be an object");
        out.append(Model::fromJson(element.toObject()));
    }
    return out;
}

// Counterpart of recordList: order is kept, and an empty list is written as [] rather than null.
template <class Model> QJsonArray recordListJson(const QList<Model> &list)
{
    QJsonArray out;
    for (const Model &m : list)
        out.append(m.toJson());
    return out;
}

// A text that is not blank, trimmed; anything else none (never a format error).
std::optional<QString> trimmedText(const QJsonValue &v)
{
    if (!v.isString())
        return std::nullopt;
    const QString trimmed = v.toString().trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// A missing text is written as JSON null, so the key is still present in the output.
QJsonValue optionalTextJson(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

// Compares by position, so the same slices in another order count as different. Revenue is
// compared exactly, without a tolerance.
bool sameSlices(const QList<BreakdownSlice> &a, const QList<BreakdownSlice> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].key != b[i].key || a[i].revenue != b[i].revenue || a[i].orders != b[i].orders)
            return false;
    }
    return true;
}

} // namespace

// The braces fill the fields by position. The reads must stay in the order in which the struct
// declares its fields, or figures of the same type change places without a compile error. The same
// holds for the other braced returns below.
SummaryCardModel SummaryCardModel::fromJson(const QJsonObject &json)
{
    return {real(json, "income"), integer(json, "orders"), real(json, "avg_order_value"), real(json, "refund_rate")};
}

QJsonObject SummaryCardModel::toJson() const
{
    return {{QStringLiteral("income"), income},
            {QStringLiteral("orders"), orders},
            {QStringLiteral("avg_order_value"), aov},
            {QStringLiteral("refund_rate"), refundRate}};
}

SummaryCard SummaryCardModel::toEntity() const
{
    return {income, orders, aov, refundRate};
}

ComparisonBlockModel ComparisonBlockModel::fromJson(const QJsonObject &json)
{
    return {real(json, "income"), integer(json, "orders"), real(json, "avg_order_value")};
}

QJsonObject ComparisonBlockModel::toJson() const
{
    return {{QStringLiteral("income"), income},
            {QStringLiteral("orders"), orders},
            {QStringLiteral("avg_order_value"), avgOrderValue}};
}

// These percentages are taken as sent. An absent one becomes 0 here, and toEntity then reports 0
// rather than working it out from the blocks.
ComparisonChangesModel ComparisonChangesModel::fromJson(const QJsonObject &json)
{
    return {real(json, "income_pct"), real(json, "orders_pct"), real(json, "avg_order_value_pct")};
}

QJsonObject ComparisonChangesModel::toJson() const
{
    return {{QStringLiteral("income_pct"), incomePct},
            {QStringLiteral("orders_pct"), ordersPct},
            {QStringLiteral("avg_order_value_pct"), aovPct}};
}

ComparisonPeriodRangeModel ComparisonPeriodRangeModel::fromJson(const QJsonObject &json)
{
    return {text(json, "from"), text(json, "to")};
}

QJsonObject ComparisonPeriodRangeModel::toJson() const
{
    return {{QStringLiteral("from"), from}, {QStringLiteral("to"), to}};
}

// Either range may be absent and then stays unset, which toJson writes as null. Reading that null
// gives an unset range again.
ComparisonPeriodModel ComparisonPeriodModel::fromJson(const QJsonObject &json)
{
    ComparisonPeriodModel model;
    if (const auto current = optionalObject(json, "current"))
        model.current = ComparisonPeriodRangeModel::fromJson(*current);
    if (const auto previous = optionalObject(json, "previous"))
        model.previous = ComparisonPeriodRangeModel::fromJson(*previous);
    return model;
}

QJsonObject ComparisonPeriodModel::toJson() const
{
    return {{QStringLiteral("current"), current ? QJsonValue(current->toJson()) : QJsonValue()},
            {QStringLiteral("previous"), previous ? QJsonValue(previous->toJson()) : QJsonValue()}};
}

ComparisonDataModel ComparisonDataModel::fromJson(const QJsonObject &json)
{
    ComparisonDataModel model;
    // Both blocks go through requireObject because toEntity subtracts one from the other. The
    // changes and the period may be left out.
    model.current = ComparisonBlockModel::fromJson(json::requireObject(json, "current"));
    model.previous = ComparisonBlockModel::fromJson(json::requireObject(json, "previous"));
    if (const auto changes = optionalObject(json, "changes"))
        model.changes = ComparisonChangesModel::fromJson(*changes);
    if (const auto period = optionalObject(json, "period"))
        model.period = ComparisonPeriodModel::fromJson(*period);
    return model;
}

QJsonObject ComparisonDataModel::toJson() const
{
    return {{QStringLiteral("current"), current.toJson()},
            {QStringLiteral("previous"), previous.toJson()},
            {QStringLiteral("changes"), changes ? QJsonValue(changes->toJson()) : QJsonValue()},
            {QStringLiteral("period"), period ? QJsonValue(period->toJson()) : QJsonValue()}};
}

// Change in percent of the previous value: 150 after 100 gives 50, and 80 after 100 gives -20. A
// previous value of 0 cannot be divided by, so any growth from 0 counts as 100, and a current
// value of 0 or less as 0.
double percentChange(double current, double previous)
{
    if (previous != 0)
        return (current - previous) / previous * 100.0;
    return current > 0 ? 100.0 : 0.0;
}

// Builds the entity from both blocks. The differences are computed here, while the percentages
// come from the changes block when there is one. With incomes of 120 and 100 and no changes block,
// incomeDelta is 20 and incomePct is 20.
PeriodComparison ComparisonDataModel::toEntity() const
{
    PeriodComparison entity;
    entity.incomeDelta = current.income - previous.income;
    entity.ordersDelta = current.orders - previous.orders;
    entity.aovDelta = current.avgOrderValue - previous.avgOrderValue;
    // The source is chosen for all three percentages together; sent and computed values are not
    // mixed.
    if (changes) {
        entity.incomePct = changes->incomePct;
        entity.ordersPct = changes->ordersPct;
        entity.aovPct = changes->aovPct;
    } else {
        entity.incomePct = percentChange(current.income, previous.income);
        entity.ordersPct = percentChange(double(current.orders), double(previous.orders));
        entity.aovPct = percentChange(current.avgOrderValue, previous.avgOrderValue);
    }
    // Only the previous range is passed on. Without it the two texts keep what the entity starts
    // with.
    if (period && period->previous) {
        entity.previousFrom = period->previous->from;
        entity.previousTo = period->previous->to;
    }
    return entity;
}

RevenuePointModel RevenuePointModel::fromJson(const QJsonObject &json)
{
    return {text(json, "label"), real(json, "revenue")};
}

QJsonObject RevenuePointModel::toJson() const
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("revenue"), value}};
}

RevenuePoint RevenuePointModel::toEntity() const
{
    return {label, value};
}

// A null or missing list still gives a usable model with group_by set and no points. A list of the
// wrong kind, or a point that is not an object, throws.
RevenueDataModel RevenueDataModel::fromJson(const QJsonObject &json)
{
    RevenueDataModel model;
    model.groupBy = text(json, "group_by");
    const QJsonValue list = json::pick(json, "data");
    if (list.isUndefined())
        return model;
    if (!list.isArray())
        throw json::JsonReadError("\"data\" must be a list");
    for (const QJsonValue &element : list.toArray()) {
        if (!element.isObject())
            throw json::JsonReadError("every revenue point must be an object");
        model.data.append(RevenuePointModel::fromJson(element.toObject()));
    }
    return model;
}

QJsonObject RevenueDataModel::toJson() const
{
    QJsonArray points;
    for (const RevenuePointModel &point : data)
        points.append(point.toJson());
    return {{QStringLiteral("group_by"), groupBy}, {QStringLiteral("data"), points}};
}

// Reduces the shapes a forecast may arrive in to one total. A number is taken as it is, a list is
// summed and an object is searched by pointValue. For example, [10, {"revenue": 5}, "x"] gives 10
// + 5 = 15, as the text adds nothing.
double forecastTotalFromJson(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isArray()) {
        double sum = 0;
        for (const QJsonValue &element : value.toArray()) {
            if (element.isDouble())
                sum += element.toDouble();
            else if (element.isObject())
                sum += pointValue(element.toObject()).value_or(0.0);
        }
        return sum;
    }
    if (value.isObject())
        return pointValue(value.toObject()).value_or(0.0);
    // Null, a missing key, a text or a boolean ends here as 0, so a forecast of an odd kind does
    // not fail the parse.
    return 0;
}

// The two totals are fetched with plain value() because forecastTotalFromJson must see the raw
// kind. The day counts go through the strict reader, so a text there is a format error. toJson
// writes the totals as numbers, which read back unchanged through the first branch of
// forecastTotalFromJson.
RevenueForecastModel RevenueForecastModel::fromJson(const QJsonObject &json)
{
    return {forecastTotalFromJson(json.value(QLatin1String("next_7_days"))),
            forecastTotalFromJson(json.value(QLatin1String("next_30_days"))), integer(json, "based_on_days"),
            integer(json, "days_with_sales")};
}

QJsonObject RevenueForecastModel::toJson() const
{
    return {{QStringLiteral("next_7_days"), next7Days},
            {QStringLiteral("next_30_days"), next30Days},
            {QStringLiteral("based_on_days"), basedOnDays},
            {QStringLiteral("days_with_sales"), daysWithSales}};
}

RevenueForecast RevenueForecastModel::toEntity() const
{
    return {next7Days, next30Days, basedOnDays, daysWithSales};
}

// Reads one breakdown list. nameKeys are tried in the order given, and the first non-empty text
// names the slice: with {"payment_method", "key"}, a slice holding an empty payment_method and
// "cash" under key is named "cash".
QList<BreakdownSlice> slicesFromJson(const QJsonValue &value, std::initializer_list<const char *> nameKeys)
{
    QList<BreakdownSlice> out;
    if (!value.isArray())
        return out;
    for (const QJsonValue &element : value.toArray()) {
        // Elements that are not objects are skipped, unlike in recordList, where they throw.
        if (!element.isObject())
            continue;
        const QJsonObject slice = element.toObject();
        BreakdownSlice entry;
        // Stays when none of the name keys holds a text, so the slice's revenue and orders still
        // appear in the list.
        entry.key = QStringLiteral("unknown");
        for (const char *key : nameKeys) {
            const QJsonValue name = slice.value(QLatin1String(key));
            if (name.isString() && !name.toString().isEmpty()) {
                entry.key = name.toString();
                break;
            }
        }
        // The figures are read strictly even though the shape is not: a revenue sent as text
        // throws out of this function.
        entry.revenue = real(slice, "revenue");
        entry.orders = integer(slice, "orders");
        out.append(entry);
    }
    return out;
}

// The lists differ in the key that names a slice. Each tries its own first and then the shared
// "key".
RevenueBreakdownModel RevenueBreakdownModel::fromJson(const QJsonObject &json)
{
    return {slicesFromJson(json.value(QLatin1String("by_payment_method")), {"payment_method", "key"}),
            slicesFromJson(json.value(QLatin1String("by_product_type")), {"order_type", "key"}),
            slicesFromJson(json.value(QLatin1String("by_order_source")), {"source", "key"})};
}

QJsonObject RevenueBreakdownModel::toJson() const
{
    return {};
}

RevenueBreakdown RevenueBreakdownModel::toEntity() const
{
    return {byPaymentMethod, byOrderType, bySource};
}

// Equal only when all three lists match slice by slice, in the same order.
bool RevenueBreakdownModel::operator==(const RevenueBreakdownModel &other) const
{
    return sameSlices(byPaymentMethod, other.byPaymentMethod) && sameSlices(byOrderType, other.byOrderType)
        && sameSlices(bySource, other.bySource);
}

ProfitAndLossPeriodModel ProfitAndLossPeriodModel::fromJson(const QJsonObject &json)
{
    return {text(json, "from"), text(json, "to")};
}

QJsonObject ProfitAndLossPeriodModel::toJson() const
{
    return {{QStringLiteral("from"), from}, {QStringLiteral("to"), to}};
}

ProfitAndLossPeriod ProfitAndLossPeriodModel::toEntity() const
{
    return {from, to};
}

// Eleven values filled by position, ten of them amounts of the same type, so the compiler would
// not notice two swapped lines. Only the last, a count of lines, is cut to a whole number.
ProfitAndLossSummaryModel ProfitAndLossSummaryModel::fromJson(const QJsonObject &json)
{
    return {real(json, "gross_sales"),  real(json, "discounts"),          real(json, "sales_tax"),
            real(json, "refunds"),      real(json, "net_sales"),          real(json, "net_revenue"),
            real(json, "cogs"),         real(json, "gross_profit"),       real(json, "operating_expenses"),
            real(json, "net_profit"),   integer(json, "missing_cost_lines")};
}

QJsonObject ProfitAndLossSummaryModel::toJson() const
{
    return {{QStringLiteral("gross_sales"), grossSales},
            {QStringLiteral("discounts"), discounts},
            {QStringLiteral("sales_tax"), salesTax},
            {QStringLiteral("refunds"), refunds},
            {QStringLiteral("net_sales"), netSales},
            {QStringLiteral("net_revenue"), netRevenue},
            {QStringLiteral("cogs"), cogs},
            {QStringLiteral("gross_profit"), grossProfit},
            {QStringLiteral("operating_expenses"), operatingExpenses},
            {QStringLiteral("net_profit"), netProfit},
            {QStringLiteral("missing_cost_lines"), missingCostLines}};
}

ProfitAndLossSummary ProfitAndLossSummaryModel::toEntity() const
{
    // The sales tax is not part of the entity, so refunds follow discounts directly here. It stays
    // available in the model and in toJson.
    return {grossSales, discounts, refunds, netSales, netRevenue, cogs, grossProfit, operatingExpenses, netProfit,
            missingCostLines};
}

ProfitAndLossSegmentModel ProfitAndLossSegmentModel::fromJson(const QJsonObject &json)
{
    return {text(json, "key"), text(json, "label"), real(json, "amount")};
}

QJsonObject ProfitAndLossSegmentModel::toJson() const
{
    return {{QStringLiteral("key"), key}, {QStringLiteral("label"), label}, {QStringLiteral("amount"), amount}};
}

ProfitAndLossSegment ProfitAndLossSegmentModel::toEntity() const
{
    return {key, label, amount};
}

ProfitAndLossPieModel ProfitAndLossPieModel::fromJson(const QJsonObject &json)
{
    // A missing segments list gives a pie without segments; the basis and its amount are read
    // independently of it.
    return {text(json, "basis"), real(json, "basis_amount"), recordList<ProfitAndLossSegmentModel>(json, "segments")};
}

QJsonObject ProfitAndLossPieModel::toJson() const
{
    return {{QStringLiteral("basis"), basis},
            {QStringLiteral("basis_amount"), basisAmount},
            {QStringLiteral("segments"), recordListJson(segments)}};
}

ProfitAndLossPie ProfitAndLossPieModel::toEntity() const
{
    // The pie starts with an empty segment list, because the segments have to be converted one by
    // one. Their order is kept.
    ProfitAndLossPie pie{basis, basisAmount, {}};
    pie.segments.reserve(segments.size());
    for (const ProfitAndLossSegmentModel &segment : segments)
        pie.segments.append(segment.toEntity());
    return pie;
}

// Sections that are null or missing keep the value of a freshly made model, so a partial answer
// still gives a full object. A section of the wrong kind throws.
ProfitAndLossModel ProfitAndLossModel::fromJson(const QJsonObject &json)
{
    ProfitAndLossModel model;
    const QJsonValue queryType = json::pick(json, "query_type");
    // A query type that is missing or not a text means all sales, not an error. What a text stands
    // for is left to salesQueryTypeFromText.
    model.queryType = queryType.isString() ? salesQueryTypeFromText(queryType.toString()) : SalesQueryType::all;
    if (const auto period = optionalObject(json, "period"))
        model.period = ProfitAndLossPeriodModel::fromJson(*period);
    if (const auto summary = optionalObject(json, "summary"))
        model.summary = ProfitAndLossSummaryModel::fromJson(*summary);
    if (const auto pie = optionalObject(json, "pie"))
        model.pie = ProfitAndLossPieModel::fromJson(*pie);
    return model;
}

QJsonObject ProfitAndLossModel::toJson() const
{
    return {{QStringLiteral("query_type"), salesQueryTypeText(queryType)},
            {QStringLiteral("period"), period.toJson()},
            {QStringLiteral("summary"), summary.toJson()},
            {QStringLiteral("pie"), pie.toJson()}};
}

ProfitAndLoss ProfitAndLossModel::toEntity() const
{
    // The query type ends with the model; the entity carries the period, the summary and the pie.
    return {period.toEntity(), summary.toEntity(), pie.toEntity()};
}

OrderStatusStatsModel OrderStatusStatsModel::fromJson(const QJsonObject &json)
{
    // Two names differ between JSON and model: "processing" fills confirmed and "delivered" fills
    // completed. toJson maps them back the same way.
    return {integer(json, "pending"), integer(json, "processing"), integer(json, "shipped"),
            integer(json, "delivered"), integer(json, "cancelled")};
}

QJsonObject OrderStatusStatsModel::toJson() const
{
    return {{QStringLiteral("pending"), pending},
            {QStringLiteral("processing"), confirmed},
            {QStringLiteral("shipped"), shipped},
            {QStringLiteral("delivered"), completed},
            {QStringLiteral("cancelled"), cancelled}};
}

OrderStatusStats OrderStatusStatsModel::toEntity() const
{
    return {pending, confirmed, shipped, completed, cancelled};
}

// Takes a date either plain or wrapped in an object as {"$date": ...}. The result is empty when
// parseApiDateTime yields none.
std::optional<QDateTime> analyticsDateTimeFromJson(const QJsonValue &value)
{
    QJsonValue v = value;
    // One level is unwrapped. An object without "$date" becomes an undefined value, which goes on
    // to the last return.
    if (v.isObject())
        v = v.toObject().value(QLatin1String("$date"));
    // JSON numbers are doubles, so the fraction is cut and a whole qint64 is handed over:
    // 1700000000123.7 becomes 1700000000123.
    if (v.isDouble())
        return parseApiDateTime(QVariant(qint64(std::trunc(v.toDouble()))));
    return parseApiDateTime(v);
}

// Mixes both ways of reading: the order's own fields are strict, while the customer details and
// customer_name take any kind and fall back, so a damaged customer does not cost the whole order.
RecentOrderItemModel RecentOrderItemModel::fromJson(const QJsonObject &json)
{
    RecentOrderItemModel model;
    model.id = text(json, "_id");
    model.orderNumber = text(json, "order_number");
    model.channel = json::strictString(json, "channel").value_or(QStringLiteral("online"));
    model.customerId = text(json, "customer_id");
    const QJsonValue customerValue = json.value(QLatin1String("customer"));
    // Anything but an object becomes an empty one, so the lookups below need no check of their own
    // and end in their defaults.
    const QJsonObject customer = customerValue.isObject() ? customerValue.toObject() : QJsonObject();
    // The order's own customer_name comes first, and the customer object's name is used when that
    // is blank or not a text. With "  " in the first and " Guest " in the second the result is
    // "Guest".
    model.customerName = trimmedText(json.value(QLatin1String("customer_name")))
                             .value_or(trimmedText(customer.value(QLatin1String("name"))).value_or(QString()));
    model.customerPhone = trimmedText(customer.value(QLatin1String("phone"))).value_or(QString());
    model.customerEmail = trimmedText(customer.value(QLatin1String("email"))).value_or(QString());
    // Kept optional, unlike the phone and the email, so a blank picture is the same as none and is
    // written as null.
    model.profilePicture = trimmedText(customer.value(QLatin1String("profile_picture")));
    model.customerType = trimmedText(customer.value(QLatin1String("customer_type"))).value_or(QStringLiteral("normal"));
    model.total = real(json, "total_amount");
    model.status = text(json, "status");
    model.paymentStatus = text(json, "payment_status");
    model.createdAt = analyticsDateTimeFromJson(json.value(QLatin1String("created_at")));
    return model;
}

QJsonObject RecentOrderItemModel::toJson() const
{
    return {{QStringLiteral("_id"), id},
            {QStringLiteral("order_number"), orderNumber},
            {QStringLiteral("channel"), channel},
            {QStringLiteral("customer_id"), customerId},
            {QStringLiteral("customerName"), customerName},
            {QStringLiteral("customerPhone"), customerPhone},
            {QStringLiteral("customerEmail"), customerEmail},
            {QStringLiteral("profilePicture"), optionalTextJson(profilePicture)},
            {QStringLiteral("customerType"), customerType},
            {QStringLiteral("total_amount"), total},
            {QStringLiteral("status"), status},
            {QStringLiteral("payment_status"), paymentStatus},
            {QStringLiteral("created_at"), createdAt ? QJsonValue(createdAt->toString(Qt::ISODateWithMs)) : QJsonValue()}};
}

// An order without a date takes now, or the store clock's time when now is not valid. Passing a
// valid now therefore makes the result independent of the clock. The customer type is not handed
// to the entity.
RecentOrderItem RecentOrderItemModel::toEntity(const QDateTime &now) const
{
    return {id,           orderNumber,   channel,       customerId, customerName,
            customerPhone, customerEmail, profilePicture, total,     status,
            paymentStatus, createdAt ? *createdAt : (now.isValid() ? now : StoreClock::now())};
}

PendingActionOrderModel PendingActionOrderModel::fromJson(const QJsonObject &json)
{
    return {text(json, "_id"), text(json, "type"), text(json, "customer_name"), real(json, "total_amount")};
}

QJsonObject PendingActionOrderModel::toJson() const
{
    return {{QStringLiteral("_id"), id},
            {QStringLiteral("type"), type},
            {QStringLiteral("customer_name"), customerName},
            {QStringLiteral("total_amount"), total}};
}

PendingActionOrder PendingActionOrderModel::toEntity() const
{
    return {id, type, customerName, total};
}

// The two lists are read separately, and a missing one is simply empty. A bad element in either
// fails both.
PendingActionDataModel PendingActionDataModel::fromJson(const QJsonObject &json)
{
    return {recordList<PendingActionOrderModel>(json, "unconfirmed"),
            recordList<PendingActionOrderModel>(json, "dispute_open")};
}

QJsonObject PendingActionDataModel::toJson() const
{
    return {{QStringLiteral("unconfirmed"), recordListJson(unconfirmed)},
            {QStringLiteral("dispute_open"), recordListJson(disputeOpen)}};
}

CustomerStatsModel CustomerStatsModel::fromJson(const QJsonObject &json)
{
    // The three counts are cut to whole numbers, while the churn rate and the average keep their
    // fractions.
    return {integer(json, "new_customers"), integer(json, "returning_customers"), integer(json, "total"),
            real(json, "churn_rate"), real(json, "avg_ltv")};
}

QJsonObject CustomerStatsModel::toJson() const
{
    return {{QStringLiteral("new_customers"), newCustomers},
            {QStringLiteral("returning_customers"), returningCustomers},
            {QStringLiteral("total"), total},
            {QStringLiteral("churn_rate"), churnRate},
            {QStringLiteral("avg_ltv"), avgLtv}};
}

CustomerStats CustomerStatsModel::toEntity() const
{
    return {newCustomers, returningCustomers, total, churnRate, avgLtv};
}

TopCustomerModel TopCustomerModel::fromJson(const QJsonObject &json)
{
    TopCustomerModel model;
    // The id may come from either key, while userId reads user_id alone, so the two can hold the
    // same text.
    model.id = json::strictString(json, {"customer_id", "user_id"}).value_or(QString());
    model.userId = text(json, "user_id");
    // The name is read tolerantly and trimmed: a number or a blank text gives an empty name. The
    // email and phone beside it are strict and are not trimmed here.
    model.name = trimmedText(json.value(QLatin1String("name"))).value_or(QString());
    model.email = text(json, "email");
    model.phone = text(json, "phone");
    model.profilePicture = json::strictString(json, "profile_picture");
    model.customerType = json::strictString(json, "customer_type").value_or(QStringLiteral("normal"));
    model.totalSpend = real(json, "total_spend");
    model.orderCount = integer(json, "order_count");
    return model;
}

QJsonObject TopCustomerModel::toJson() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("user_id"), userId},
            {QStringLiteral("name"), name},
            {QStringLiteral("email"), email},
            {QStringLiteral("phone"), phone},
            {QStringLiteral("profile_picture"), optionalTextJson(profilePicture)},
            {QStringLiteral("customer_type"), customerType},
            {QStringLiteral("total_spend"), totalSpend},
            {QStringLiteral("order_count"), orderCount}};
}

TopCustomer TopCustomerModel::toEntity() const
{
    // The entity gets the id but not the separate userId, which stays in the model.
    return {id, name, email, phone, profilePicture, customerType, totalSpend, orderCount};
}

TopCustomersDataModel TopCustomersDataModel::fromJson(const QJsonObject &json)
{
    // An answer without the list gives no customers rather than an error.
    return {recordList<TopCustomerModel>(json, "top_customers")};
}

QJsonObject TopCustomersDataModel::toJson() const
{
    return {{QStringLiteral("top_customers"), recordListJson(topCustomers)}};
}

StockLevelModel StockLevelModel::fromJson(const QJsonObject &json)
{
    // The four counts are taken as sent; nothing here checks that the stock groups add up to the
    // total.
    return {integer(json, "total_products"), integer(json, "high_stock"), integer(json, "low_stock"),
            integer(json, "out_of_stock")};
}

QJsonObject StockLevelModel::toJson() const
{
    return {{QStringLiteral("total_products"), totalProducts},
            {QStringLiteral("high_stock"), highStock},
            {QStringLiteral("low_stock"), lowStock},
            {QStringLiteral("out_of_stock"), outOfStock}};
}

StockLevel StockLevelModel::toEntity() const
{
    return {totalProducts, highStock, lowStock, outOfStock};
}

} // namespace zv
