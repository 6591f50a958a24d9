#pragma once

#include <QTime>

#include <functional>

class QWidget;

namespace zv {

// Asks the user for an hour and a minute, starting at `initial`; `onPicked` runs only when a
// time is confirmed. Returns at once (the dialog opens with open()).
class TimePicker {
public:
    virtual ~TimePicker() = default;
    virtual void pick(QWidget *parent, QTime initial, std::function<void(QTime)> onPicked) = 0;
};

// A time field in a small dialog.
class ClockTimePicker final : public TimePicker {
public:
    void pick(QWidget *parent, QTime initial, std::function<void(QTime)> onPicked) override;
};

} // namespace zv
