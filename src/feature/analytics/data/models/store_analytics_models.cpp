#include "feature/analytics/data/models/store_analytics_models.h"

#include "core/utils/json_read.h"

#include <QJsonArray>

#include <cmath>

namespace zv {

namespace {

// Real: a number or null/missing (0); anything else is a format error.
double real(const QJsonObject &json, const char *key)
{
    return json::strictDouble(json, key).value_or(0.0);
}

// Integer: as real, truncated toward zero.
qint64 integer(const QJsonObject &json, const char *key)
{
    return qint64(std::trunc(real(json, key)));
}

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
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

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

double percentChange(double current, double previous)
{
    if (previous != 0)
        return (current - previous) / previous * 100.0;
    return current > 0 ? 100.0 : 0.0;
}

PeriodComparison ComparisonDataModel::toEntity() const
{
    PeriodComparison entity;
    entity.incomeDelta = current.income - previous.income;
    entity.ordersDelta = current.orders - previous.orders;
    entity.aovDelta = current.avgOrderValue - previous.avgOrderValue;
    if (changes) {
        entity.incomePct = changes->incomePct;
        entity.ordersPct = changes->ordersPct;
        entity.aovPct = changes->aovPct;
    } else {
        entity.incomePct = percentChange(current.income, previous.income);
        entity.ordersPct = percentChange(double(current.orders), double(previous.orders));
        entity.aovPct = percentChange(current.avgOrderValue, previous.avgOrderValue);
    }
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
    return 0;
}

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

} // namespace zv
