#include "shared/widgets/date_range_picker.h"

#include "shared/widgets/dialog_buttons.h"

#include "core/theme/app_theme.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLocale>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace zv {

namespace {

// The toolkit paints weekends pure red and the neighbouring months' days, which can be chosen,
// in the disabled grey: neither reads on the day cells. The theme's red and muted text do.
void readableDays(QCalendarWidget *calendar)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    QTextCharFormat weekend = calendar->weekdayTextFormat(Qt::Saturday);
    weekend.setForeground(scheme.error);
    calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    calendar->setStyleSheet(
        QStringLiteral("QAbstractItemView:disabled { color: %1; }").arg(scheme.onSurfaceVariant.name()));
}

// A calendar's days keep Enter for themselves (it only "activates" the day): here Enter takes the
// period shown, as OK does. A held key takes it once.
class EnterTakesThePeriod final : public QObject {
public:
    EnterTakesThePeriod(QAbstractButton *ok, QObject *parent) : QObject(parent), m_ok(ok) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier)
            return false;
        if (!key->isAutoRepeat() && m_ok && m_ok->isEnabled())
            m_ok->click();
        return true;
    }

private:
    QPointer<QAbstractButton> m_ok;
};

} // namespace

void CalendarDateRangePicker::pick(QWidget *parent, QDate earliest, QDate latest, std::optional<DateRange> initial,
                                   std::function<void(DateRange)> picked)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("dateRangeDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Month and day names in the interface language: the window it opens over keeps the
    // locale it was made with.
    dialog->setLocale(QLocale());
    dialog->setWindowTitle(m_title);
    auto *from = new QCalendarWidget(dialog);
    auto *to = new QCalendarWidget(dialog);
    from->setObjectName(QStringLiteral("dateRangeFrom"));
    to->setObjectName(QStringLiteral("dateRangeTo"));
    for (QCalendarWidget *calendar : {from, to}) {
        calendar->setDateRange(earliest, latest);
        readableDays(calendar);
    }
    const auto inside = [earliest, latest](QDate day) {
        if (earliest.isValid() && day < earliest)
            return earliest;
        if (latest.isValid() && day > latest)
            return latest;
        return day;
    };
    const QDate today = QDate::currentDate();
    from->setSelectedDate(inside(initial ? initial->first : today));
    to->setSelectedDate(inside(initial ? std::max(initial->first, initial->last) : today));
    QObject::connect(from, &QCalendarWidget::selectionChanged, to, [from, to] {
        if (to->selectedDate() < from->selectedDate())
            to->setSelectedDate(from->selectedDate());
    });
    QObject::connect(to, &QCalendarWidget::selectionChanged, from, [from, to] {
        if (from->selectedDate() > to->selectedDate())
            from->setSelectedDate(to->selectedDate());
    });
    auto *buttons = okCancelButtons(dialog);
    auto *calendars = new QHBoxLayout;
    calendars->addWidget(from);
    calendars->addWidget(to);
    auto *column = new QVBoxLayout(dialog);
    column->addLayout(calendars);
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto *enter = new EnterTakesThePeriod(buttons->button(QDialogButtonBox::Ok), dialog);
    for (QCalendarWidget *calendar : {from, to})
        if (auto *days = calendar->findChild<QTableView *>())
            days->installEventFilter(enter);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, from, to, picked = std::move(picked)] {
        const DateRange range{from->selectedDate(), to->selectedDate()};
        dialog->accept();
        picked(range);
    });
    dialog->open();
}

} // namespace zv
