/*
 * Turns the service's JSON for an income statement and for a comparison of two periods into plain
 * value types, and turns the user's filter into query parameters and a label. Each fromJson builds
 * its result from nested readers, which share the helpers in the unnamed namespace. A missing
 * field becomes a default, while a wrong kind mostly throws, so the caller gets a whole value or
 * an exception. Only channels and expenses of the wrong kind are let through as if absent. The
 * screen state is copied with changes, not edited in place.
 */
#include "feature/reports/domain/entities/financial_report.h"

#include "core/utils/json_read.h"

#include <QJsonArray>
#include <QJsonValue>

namespace zv {

namespace {

// A missing amount becomes 0.0, so later code cannot tell it from a zero the service sent.
double financialAmount(const QJsonObject &json, const char *key) { return json::strictDouble(json, key).value_or(0.0); }

// An object under `key`, or none when absent or null; any other kind fails the read.
std::optional<QJsonObject> financialObject(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json::pick(json, key);
    if (v.isUndefined())
        return std::nullopt;
    // The key is wrapped in std::string first because two char pointers cannot be joined with +.
    // With "summary": 5 the message is: field "summary" must be an object.
    if (!v.isObject())
        throw json::JsonReadError(std::string("field \"") + key + "\" must be an object");
    return v.toObject();
}

// "period": its "from" and "to" must be texts when present; neither is kept.
void financialCheckPeriod(const QJsonObject &json)
{
    // The two reads are made only for the exception they raise on a wrong kind; their results are
    // dropped on purpose.
    if (const auto period = financialObject(json, "period")) {
        json::strictString(*period, "from");
        json::strictString(*period, "to");
    }
}

FinancialTotals financialTotalsOf(const QJsonObject &json, const char *key)
{
    const auto object = financialObject(json, key);
    return object ? FinancialTotals::fromJson(*object) : FinancialTotals{};
}

// A channel that is not an object reads as the empty totals.
FinancialTotals financialChannelOf(const QJsonObject &channels, const char *key)
{
    // Read directly, not through financialObject, so "pos": 5 gives zero totals instead of failing
    // the report. Once the channel is an object, its amounts are read as strictly as those of the
    // summary.
    const QJsonValue v = channels.value(QLatin1String(key));
    return v.isObject() ? FinancialTotals::fromJson(v.toObject()) : FinancialTotals{};
}

} // namespace

// An empty object gives a value equal to FinancialTotals{}, the same as financialTotalsOf returns
// for a missing key.
FinancialTotals FinancialTotals::fromJson(const QJsonObject &json)
{
    FinancialTotals t;
    t.grossSales = financialAmount(json, "gross_sales");
    t.discounts = financialAmount(json, "discounts");
    t.salesTax = financialAmount(json, "sales_tax");
    t.refunds = financialAmount(json, "refunds");
    t.netSales = financialAmount(json, "net_sales");
    t.netRevenue = financialAmount(json, "net_revenue");
    t.cogs = financialAmount(json, "cogs");
    t.grossProfit = financialAmount(json, "gross_profit");
    t.operatingExpenses = financialAmount(json, "operating_expenses");
    t.netProfit = financialAmount(json, "net_profit");
    t.missingCostLines = json::strictInt(json, "missing_cost_lines").value_or(0);
    return t;
}

FinancialPieSegment FinancialPieSegment::fromJson(const QJsonObject &json)
{
    FinancialPieSegment s;
    s.key = json::strictString(json, "key").value_or(QString());
    s.label = json::strictString(json, "label").value_or(QString());
    s.amount = financialAmount(json, "amount");
    return s;
}

FinancialExpenses FinancialExpenses::fromJson(const QJsonObject &json)
{
    json::strictDouble(json, "platform_commission");
    json::strictDouble(json, "commission_rate");
    return {};
}

FinancialReport FinancialReport::fromJson(const QJsonObject &json)
{
    FinancialReport r;
    r.queryType = json::strictString(json, "query_type").value_or(QStringLiteral("all"));
    financialCheckPeriod(json);
    r.summary = financialTotalsOf(json, "summary");
    if (const auto channels = financialObject(json, "channels")) {
        r.total = financialChannelOf(*channels, "total");
        r.online = financialChannelOf(*channels, "online");
        r.pos = financialChannelOf(*channels, "pos");
    }
    // Expenses of another kind leave the field empty without an error. As the type has no fields,
    // the optional only records that an object was there.
    if (const QJsonValue expenses = json.value(QLatin1String("expenses")); expenses.isObject())
        r.expenses = FinancialExpenses::fromJson(expenses.toObject());
    if (const auto pie = financialObject(json, "pie")) {
        r.basisAmount = financialAmount(*pie, "basis_amount");
        const QJsonValue segments = json::pick(*pie, "segments");
        if (!segments.isUndefined()) {
            if (!segments.isArray())
                throw json::JsonReadError("field \"segments\" must be a list");
            for (const QJsonValue &segment : segments.toArray()) {
                // One bad element rejects the whole report, so a pie is never shown with some of
                // its segments dropped.
                if (!segment.isObject())
                    throw json::JsonReadError("every element of \"segments\" must be an object");
                r.segments.append(FinancialPieSegment::fromJson(segment.toObject()));
            }
        }
    }
    return r;
}

bool FinancialReport::hasData() const
{
    // Looks at the summary alone and compares exactly with zero. A loss counts as data: netProfit
    // of -40 gives true.
    return summary.grossSales != 0 || summary.netRevenue != 0 || summary.cogs != 0 || summary.operatingExpenses != 0 ||
           summary.netProfit != 0;
}

FinancialComparisonSide FinancialComparisonSide::fromJson(const QJsonObject &json)
{
    financialCheckPeriod(json);
    return {financialTotalsOf(json, "summary")};
}

FinancialComparison FinancialComparison::fromJson(const QJsonObject &json)
{
    FinancialComparison c;
    // A missing side is read from an empty object and so ends as zero totals; a side of another
    // kind still throws.
    c.current = FinancialComparisonSide::fromJson(financialObject(json, "current").value_or(QJsonObject()));
    c.previous = FinancialComparisonSide::fromJson(financialObject(json, "previous").value_or(QJsonObject()));
    if (const auto deltas = financialObject(json, "deltas")) {
        for (auto it = deltas->constBegin(); it != deltas->constEnd(); ++it) {
            // A null change is stored as 0.0, so delta() answers 0 for it just as for a key that
            // was not sent, though the maps themselves differ under ==.
            if (it.value().isNull()) {
                c.deltas.insert(it.key(), 0.0);
                continue;
            }
            if (!it.value().isDouble())
                throw json::JsonReadError("field \"deltas." + it.key().toStdString() + "\" must be a number");
            c.deltas.insert(it.key(), it.value().toDouble());
        }
    }
    // Checked for its kind only; the comparison does not keep it.
    json::strictString(json, "query_type");
    return c;
}

FinancialReportFilter FinancialReportFilter::currentMonth(QDate today)
{
    const QDate first(today.year(), today.month(), 1);
    // The last day is found by stepping to the next month's first day and back one, which handles
    // month lengths, leap years and December. For 2024-02-10: 2024-02-01, then 2024-03-01, then
    // 2024-02-29.
    return {SalesChannelFilter::all, formatDate(first), formatDate(first.addMonths(1).addDays(-1))};
}

QString FinancialReportFilter::formatDate(QDate date)
{
    // Pads with zeros to a fixed width in base 10, so 7 March 2024 becomes 2024-03-07.
    const auto padded = [](int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); };
    return padded(date.year(), 4) + QLatin1Char('-') + padded(date.month(), 2) + QLatin1Char('-') + padded(date.day(), 2);
}

QList<std::pair<QString, QString>> FinancialReportFilter::toQueryParams(const QString &tzOffset) const
{
    QList<std::pair<QString, QString>> query;
    if (dateFrom)
        query.append({QStringLiteral("date_from"), *dateFrom});
    if (dateTo)
        query.append({QStringLiteral("date_to"), *dateTo});
    // One set day is enough to send the offset: with only dateFrom set and channel all, the list
    // is date_from, tz.
    if (dateFrom || dateTo)
        query.append({QStringLiteral("tz"), tzOffset});
    if (channel != SalesChannelFilter::all)
        query.append({QStringLiteral("query_type"), salesChannelName(channel)});
    return query;
}

QString FinancialReportFilter::periodLabel() const
{
    if (!dateFrom || !dateTo)
        return QStringLiteral("All dates");
    return *dateFrom + QStringLiteral(" to ") + *dateTo;
}

// For the filter std::nullopt means keep, while for the four arguments after it std::nullopt means
// clear. Nothing here ties the fields to the status: a caller leaving exported must clear nextPath
// itself, or the old path stays.
FinancialReportState FinancialReportState::copyWith(FinancialStatus nextStatus,
                                                    std::optional<FinancialReportFilter> nextFilter,
                                                    ClearableArg<FinancialReport> nextReport,
                                                    ClearableArg<FinancialComparison> nextComparison,
                                                    ClearableArg<QString> nextError, ClearableArg<QString> nextPath) const
{
    FinancialReportState s = *this;
    s.status = nextStatus;
    if (nextFilter)
        s.filter = std::move(*nextFilter);
    nextReport.applyTo(s.report);
    nextComparison.applyTo(s.comparison);
    nextError.applyTo(s.errorMessage);
    nextPath.applyTo(s.exportedFilePath);
    return s;
}

} // namespace zv
