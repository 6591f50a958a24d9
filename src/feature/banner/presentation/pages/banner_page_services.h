#pragma once

#include <QDateTime>

#include <functional>
#include <memory>

namespace zv {

class BannerRepository;
class DatePicker;
class ImagePicker;
class PermissionCubit;

// What the banner pages reach besides their state holder.
struct BannerPageServices {
    std::shared_ptr<BannerRepository> repository;
    PermissionCubit *permissions = nullptr;
    std::shared_ptr<ImagePicker> imagePicker;
    std::shared_ptr<DatePicker> datePicker;
    std::function<QDateTime()> now; // local time
};

} // namespace zv
