/*
 * Bundles the registry's repositories, a new calendar picker and the system clock for the stock
 * forms.
 */
#include "feature/inventory/presentation/widgets/stock_form_services.h"

#include "core/di/service_locator.h"
#include "shared/widgets/date_picker.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "feature/warehouse/domain/repositories/warehouse_repository.h"

namespace zv {

StockFormServices StockFormServices::fromRegistry()
{
    StockFormServices services;
    services.products = sl().get<ProductRepository>();
    services.warehouses = sl().get<WarehouseRepository>();
    services.datePicker = std::make_shared<CalendarDatePicker>();
    // A function rather than a stored date, so a form left open past midnight reads the new day.
    services.today = [] { return QDate::currentDate(); };
    return services;
}

} // namespace zv
