#pragma once

#include <QDate>

#include <functional>

class QWidget;

namespace zv {

// Asks the user for a calendar date between `first` and `last`; `onPicked` runs only when a
// date is confirmed. Returns at once (the dialog opens with open()).
class DatePicker {
public:
    virtual ~DatePicker() = default;
    virtual void pick(QWidget *parent, QDate first, QDate initial, QDate last, std::function<void(QDate)> onPicked) = 0;
};

// The desktop calendar in a small dialog.
class CalendarDatePicker final : public DatePicker {
public:
    void pick(QWidget *parent, QDate first, QDate initial, QDate last, std::function<void(QDate)> onPicked) override;
};

} // namespace zv
