#pragma once

#include <QDateTime>

#include <functional>
#include <memory>

namespace zv {

class DatePicker;
class ImagePicker;
class Navigator;
class PlatformNotificationRepository;
class TimePicker;

// Waits before the audience estimate goes out; a test fires it by hand.
class NotificationEstimateTimer {
public:
    virtual ~NotificationEstimateTimer() = default;
    // Cancels what waits and waits `ms` before calling `fire`.
    virtual void restart(int ms, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
};

// What the announcement pages need from outside; the hub lends the same to its sub-pages.
struct NotificationPageServices {
    std::shared_ptr<PlatformNotificationRepository> repository;
    std::shared_ptr<ImagePicker> imagePicker;
    std::shared_ptr<DatePicker> datePicker;
    std::shared_ptr<TimePicker> timePicker;
    // Makes the estimate timer of each compose page; a single-shot QTimer when null.
    std::function<std::unique_ptr<NotificationEstimateTimer>()> estimateTimer;
    // The current local time; the clock when null.
    std::function<QDateTime()> now;
    // The navigator the sub-pages go on; the one holding the page when null.
    Navigator *navigator = nullptr;
};

} // namespace zv
