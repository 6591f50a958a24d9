#pragma once

#include <QTime>

#include <functional>

class QWidget;

namespace zv {

// Asks the user for a time of day; `onPicked` runs only when a time is confirmed. Returns at
// once (the dialog opens with open()).
class TimePicker {
public:
    virtual ~TimePicker() = default;
    virtual void pick(QWidget *parent, QTime initial, std::function<void(QTime)> onPicked) = 0;
};

// Hours and minutes in a small dialog, 24-hour.
class DialogTimePicker final : public TimePicker {
public:
    void pick(QWidget *parent, QTime initial, std::function<void(QTime)> onPicked) override;
};

} // namespace zv
