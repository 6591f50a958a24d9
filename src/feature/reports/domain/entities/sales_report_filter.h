#pragma once

#include "feature/reports/domain/entities/report_page.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace zv {

struct SalesReportFilter {
    SalesChannelFilter channel = SalesChannelFilter::all;
    std::optional<QString> dateFrom; // "yyyy-MM-dd"
    std::optional<QString> dateTo;   // "yyyy-MM-dd", included
    std::optional<QString> orderStatus;
    std::optional<QString> paymentStatus;
    std::optional<QString> posStatus;
    bool fetchAll = true;
    int page = 1;

    // Channel all, the first to the last day of `today`'s month, no status, page 1.
    static SalesReportFilter currentMonth(QDate today);
    SalesReportFilter withPage(int next) const
    {
        SalesReportFilter out = *this;
        out.page = next;
        return out;
    }
    // page, fetch_all, type, date_from, date_to, tz (only with a day), order_status,
    // payment_status, pos_status: in this order. No page size.
    QList<std::pair<QString, QString>> toQueryParams(const QString &tzOffset) const;

    bool operator==(const SalesReportFilter &) const = default;
};

} // namespace zv
