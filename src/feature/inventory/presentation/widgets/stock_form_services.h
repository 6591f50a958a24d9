#pragma once

#include <QDate>

#include <functional>
#include <memory>

namespace zv {

class DatePicker;
class ProductRepository;
class WarehouseRepository;

// What the stock forms reach besides their state holder: the product and warehouse lists of
// their pickers, the date picker and today's date.
struct StockFormServices {
    std::shared_ptr<ProductRepository> products;
    std::shared_ptr<WarehouseRepository> warehouses;
    std::shared_ptr<DatePicker> datePicker;
    std::function<QDate()> today;

    // The registry's repositories, the calendar dialog and the system date.
    static StockFormServices fromRegistry();
};

} // namespace zv
