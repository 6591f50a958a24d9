#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace zv {

class DatePicker;
class PermissionCubit;
class ProductRepository;
class PromotionRepository;
class TimePicker;

// What the promotion pages reach besides their state holders.
struct PromotionPageServices {
    std::shared_ptr<PromotionRepository> repository;
    PermissionCubit *permissions = nullptr;
    std::shared_ptr<DatePicker> datePicker;
    std::shared_ptr<TimePicker> timePicker;
    std::shared_ptr<ProductRepository> products; // the flash sale wizard's product picker
    std::function<QDateTime()> now;                  // local time
    std::function<quint32(quint32 bound)> randomIndex; // the coupon code source
};

} // namespace zv
