#include "shared/widgets/date_picker.h"

#include "shared/widgets/dialog_buttons.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLocale>
#include <QVBoxLayout>

namespace zv {

void CalendarDatePicker::pick(QWidget *parent, QDate first, QDate initial, QDate last,
                              std::function<void(QDate)> onPicked)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("calendarDatePicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Month and day names in the interface language: the window it opens over keeps the
    // locale it was made with.
    dialog->setLocale(QLocale());
    auto *calendar = new QCalendarWidget(dialog);
    calendar->setMinimumDate(first);
    calendar->setMaximumDate(last);
    calendar->setSelectedDate(initial);
    auto *buttons = okCancelButtons(dialog);
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(calendar);
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    QObject::connect(dialog, &QDialog::accepted, dialog, [calendar, onPicked = std::move(onPicked)] {
        if (onPicked)
            onPicked(calendar->selectedDate());
    });
    dialog->open();
}

} // namespace zv
