#include "shared/widgets/date_picker.h"

#include "core/services/translator.h"
#include "shared/widgets/dialog_buttons.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLocale>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace zv {

void CalendarDatePicker::pick(QWidget *parent, QDate first, QDate initial, QDate last,
                              std::function<void(QDate)> onPicked)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("calendarDatePicker"));
    // Its own title: untitled, the window manager shows the console's name, cut to fit.
    dialog->setWindowTitle(t("shared_widgets.dialog.date"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Month and day names in the interface language: the window it opens over keeps the
    // locale it was made with.
    dialog->setLocale(QLocale());
    auto *calendar = new QCalendarWidget(dialog);
    calendar->setMinimumDate(first);
    calendar->setMaximumDate(last);
    calendar->setSelectedDate(initial);
    // The calendar paints days outside the range like the others; grey the ones it can show
    // (up to six weeks either side), so that a day that cannot be picked does not look as if it could.
    QTextCharFormat outside;
    outside.setForeground(calendar->palette().brush(QPalette::Disabled, QPalette::Text));
    for (int back = 1; first.isValid() && back <= 42; ++back)
        calendar->setDateTextFormat(first.addDays(-back), outside);
    for (int ahead = 1; last.isValid() && ahead <= 42; ++ahead)
        calendar->setDateTextFormat(last.addDays(ahead), outside);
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
