/*
 * Names the shift status choices, writes the shift filter as query parameters and reads one shift
 * from JSON. The status name feeds the query directly, so changing its text changes the request.
 * Figures are copied as sent, including the cash variance, which is not recomputed from expected
 * and closing cash.
 */
#include "feature/reports/domain/entities/shift_report.h"

#include "core/utils/json_read.h"

namespace zv {

QString shiftStatusName(ShiftStatusFilter status)
{
    // There is no default branch, so a compiler can warn when a new status is not handled. Closed
    // leaves the switch and shares the final return.
    switch (status) {
    case ShiftStatusFilter::open: return QStringLiteral("open");
    case ShiftStatusFilter::all: return QStringLiteral("all");
    case ShiftStatusFilter::closed: break;
    }
    return QStringLiteral("closed");
}

QList<std::pair<QString, QString>> ShiftReportFilter::toQueryParams(const QString &tzOffset) const
{
    // Status is part of the fixed head of the query: "all" is sent in words, unlike the sales
    // filter, which drops its channel in that case.
    QList<std::pair<QString, QString>> query{{QStringLiteral("page"), QString::number(page)},
                                             {QStringLiteral("limit"), QString::number(limit)},
                                             {QStringLiteral("status"), shiftStatusName(status)}};
    if (dateFrom)
        query.append({QStringLiteral("date_from"), *dateFrom});
    if (dateTo)
        query.append({QStringLiteral("date_to"), *dateTo});
    // With only dateTo set, the query ends in date_to and tz.
    if (dateFrom || dateTo)
        query.append({QStringLiteral("tz"), tzOffset});
    return query;
}

// Absent ids and times become empty text and absent figures 0. The names and closedAt stay
// optional because terminalText, cashierText and lastTime test for absence to choose their
// fallback; an empty text in their place would be shown as it is.
ShiftReportRecord ShiftReportRecord::fromJson(const QJsonObject &json)
{
    ShiftReportRecord r;
    r.shiftId = json::strictString(json, "shift_id").value_or(QString());
    r.terminalId = json::strictString(json, "terminal_id").value_or(QString());
    r.terminalName = json::strictString(json, "terminal_name");
    r.cashierId = json::strictString(json, "cashier_id").value_or(QString());
    r.cashierName = json::strictString(json, "cashier_name");
    r.status = json::strictString(json, "status").value_or(QString());
    r.openedAt = json::strictString(json, "opened_at").value_or(QString());
    r.closedAt = json::strictString(json, "closed_at");
    r.openingFloat = json::strictDouble(json, "opening_float").value_or(0);
    r.closingCash = json::strictDouble(json, "closing_cash").value_or(0);
    r.expectedCash = json::strictDouble(json, "expected_cash").value_or(0);
    r.cashVariance = json::strictDouble(json, "cash_variance").value_or(0);
    r.salesCount = json::strictInt(json, "sales_count").value_or(0);
    r.totalRevenue = json::strictDouble(json, "total_revenue").value_or(0);
    r.cashSales = json::strictDouble(json, "cash_sales").value_or(0);
    r.cardSales = json::strictDouble(json, "card_sales").value_or(0);
    r.qrSales = json::strictDouble(json, "qr_sales").value_or(0);
    r.totalDiscounts = json::strictDouble(json, "total_discounts").value_or(0);
    r.totalTax = json::strictDouble(json, "total_tax").value_or(0);
    // Checked, not kept.
    json::strictString(json, "store_id");
    // Nothing keeps this amount, so cash, card and QR sales need not add up to the revenue.
    json::strictDouble(json, "other_sales");
    return r;
}

} // namespace zv
