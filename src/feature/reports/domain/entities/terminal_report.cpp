/*
 * Writes the terminal report's filter as query parameters and reads one terminal's figures from
 * JSON. The query begins with page and limit and grows only by the day bounds that are set.
 */
#include "feature/reports/domain/entities/terminal_report.h"

#include "core/utils/json_read.h"

namespace zv {

QList<std::pair<QString, QString>> TerminalReportFilter::toQueryParams(const QString &tzOffset) const
{
    QList<std::pair<QString, QString>> query{{QStringLiteral("page"), QString::number(page)},
                                             {QStringLiteral("limit"), QString::number(limit)}};
    if (dateFrom)
        query.append({QStringLiteral("date_from"), *dateFrom});
    if (dateTo)
        query.append({QStringLiteral("date_to"), *dateTo});
    // Either bound alone brings the offset along; a filter without days sends just page and limit.
    if (dateFrom || dateTo)
        query.append({QStringLiteral("tz"), tzOffset});
    return query;
}

// Name, code and status keep the difference between absent and empty, while an absent id becomes
// empty text and absent counts and amounts become 0.
TerminalReportRecord TerminalReportRecord::fromJson(const QJsonObject &json)
{
    TerminalReportRecord r;
    r.terminalId = json::strictString(json, "terminal_id").value_or(QString());
    r.terminalName = json::strictString(json, "terminal_name");
    r.terminalCode = json::strictString(json, "terminal_code");
    r.status = json::strictString(json, "status");
    r.salesCount = json::strictInt(json, "sales_count").value_or(0);
    r.totalRevenue = json::strictDouble(json, "total_revenue").value_or(0);
    // Taken as sent rather than divided from revenue and count, so no zero count needs handling
    // here.
    r.averageSale = json::strictDouble(json, "average_sale").value_or(0);
    r.cashSales = json::strictDouble(json, "cash_sales").value_or(0);
    r.cardSales = json::strictDouble(json, "card_sales").value_or(0);
    r.qrSales = json::strictDouble(json, "qr_sales").value_or(0);
    r.totalDiscounts = json::strictDouble(json, "total_discounts").value_or(0);
    r.totalTax = json::strictDouble(json, "total_tax").value_or(0);
    r.shiftsCount = json::strictInt(json, "shifts_count").value_or(0);
    // Checked, not kept.
    json::strictString(json, "last_seen_at");
    // Read for its type check alone; the amount does not reach the record.
    json::strictDouble(json, "other_sales");
    return r;
}

} // namespace zv
