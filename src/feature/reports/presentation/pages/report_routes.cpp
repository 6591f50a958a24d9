/*
 * Connects the report tabs to the reports page and puts together the services their views share.
 * Tabs should be registered before a page is built, because the page shows its first tab in its
 * constructor, and a tab without an entry gets an empty view.
 */
#include "feature/reports/presentation/pages/report_routes.h"

#include "core/services/translator.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/reports/data/services/report_export_location_service.h"
#include "feature/reports/presentation/pages/financial_report_tab.h"
#include "feature/reports/presentation/pages/inventory_report_tab.h"
#include "feature/reports/presentation/pages/inventory_transactions_tab.h"
#include "feature/reports/presentation/pages/reports_page.h"
#include "feature/reports/presentation/pages/sales_report_tab.h"
#include "feature/reports/presentation/pages/shift_report_tab.h"
#include "feature/reports/presentation/pages/terminal_report_tab.h"
#include "shared/widgets/date_range_picker.h"
#include "core/utils/store_clock.h"

#include <QDate>

#include <memory>

namespace zv {

// The order of these calls does not set the order on screen: the registry is keyed by tab.
void registerReportTabs()
{
    registerFinancialReportTab(ReportTabRegistry::shared());
    registerSalesReportTab(ReportTabRegistry::shared());
    registerShiftReportTab(ReportTabRegistry::shared());
    registerTerminalReportTab(ReportTabRegistry::shared());
    registerInventoryReportTab(ReportTabRegistry::shared());
    registerInventoryTransactionsTab(ReportTabRegistry::shared());
}

QWidget *buildReportsRoutePage(PermissionCubit *permissions)
{
    ReportTabContext context;
    // May be null when the route has no permission provider; the context's QPointer also turns
    // null if the cubit is destroyed.
    context.permissions = permissions;
    context.exportLocation = std::make_shared<ReportExportLocationService>(std::make_shared<QtSaveFileDialog>());
    context.rangePicker = std::make_shared<CalendarDateRangePicker>(t("reports.sales.period_label"));
    // A function and not a fixed date, so a page left open past midnight gets the new day on its
    // next call.
    context.today = [] { return StoreClock::now().date(); };
    return new ReportsPage(std::move(context));
}

} // namespace zv
