#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace zv {

// A range of calendar days, both ends included.
struct DateRange {
    QDate first;
    QDate last;
    bool operator==(const DateRange &) const = default;
};

// Asks for a range of calendar days between `earliest` and `latest`; `picked` runs only when
// the user confirms one. Returns at once.
class DateRangePicker {
public:
    virtual ~DateRangePicker() = default;
    virtual void pick(QWidget *parent, QDate earliest, QDate latest, std::optional<DateRange> initial,
                      std::function<void(DateRange)> picked) = 0;
};

// Two calendars side by side in a window-modal dialog titled `title`. An initial range is
// kept inside the selectable days; without one both calendars start on today.
class CalendarDateRangePicker final : public DateRangePicker {
public:
    explicit CalendarDateRangePicker(QString title) : m_title(std::move(title)) {}
    void pick(QWidget *parent, QDate earliest, QDate latest, std::optional<DateRange> initial,
              std::function<void(DateRange)> picked) override;

private:
    QString m_title;
};

} // namespace zv
