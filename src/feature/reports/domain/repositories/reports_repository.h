#pragma once

#include "feature/reports/domain/entities/report_page.h"
#include "feature/reports/domain/entities/sales_report_filter.h"
#include "feature/reports/domain/entities/sales_report_record.h"

namespace QCoro {
template <typename T> class Task;
}

namespace zv {

// The one gateway to the report endpoints. Nothing is cached; failures pass through.
class ReportsRepository {
public:
    virtual ~ReportsRepository() = default;
    virtual QCoro::Task<ReportPage<SalesReportRecord>> getSalesReport(SalesReportFilter filter) = 0;
};

} // namespace zv
