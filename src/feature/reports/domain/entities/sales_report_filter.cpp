/*
 * Builds the sales report's default month filter and writes a filter as query parameters. Choices
 * that are not set are left out of the query rather than sent empty.
 */
#include "feature/reports/domain/entities/sales_report_filter.h"

namespace zv {

// The last day is found by stepping to the next month's first day and back one, so a leap-year
// February ends on the 29th. `today` must be a valid date.
SalesReportFilter SalesReportFilter::currentMonth(QDate today)
{
    const QDate first(today.year(), today.month(), 1);
    SalesReportFilter filter;
    filter.dateFrom = first.toString(QStringLiteral("yyyy-MM-dd"));
    filter.dateTo = first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    return filter;
}

QList<std::pair<QString, QString>> SalesReportFilter::toQueryParams(const QString &tzOffset) const
{
    QList<std::pair<QString, QString>> query{{QStringLiteral("page"), QString::number(page)},
                                             {QStringLiteral("fetch_all"), QStringLiteral("true")}};
    if (channel != SalesChannelFilter::all)
        query.append({QStringLiteral("type"), salesChannelName(channel)});
    if (dateFrom)
        query.append({QStringLiteral("date_from"), *dateFrom});
    if (dateTo)
        query.append({QStringLiteral("date_to"), *dateTo});
    // One day bound is enough to need the offset; without any, it is left out.
    if (dateFrom || dateTo)
        query.append({QStringLiteral("tz"), tzOffset});
    if (orderStatus)
        query.append({QStringLiteral("order_status"), *orderStatus});
    if (paymentStatus)
        query.append({QStringLiteral("payment_status"), *paymentStatus});
    if (posStatus)
        query.append({QStringLiteral("pos_status"), *posStatus});
    return query;
}

} // namespace zv
