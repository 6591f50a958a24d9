/*
 * Opens a small dialog around a time field and hands the confirmed time to the callback;
 * cancelling just closes it.
 */
#include "feature/inventory/presentation/widgets/time_picker.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace zv {

void ClockTimePicker::pick(QWidget *parent, QTime initial, std::function<void(QTime)> onPicked)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("clockTimePicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Only hour and minute are taken over: 14:35:50 starts as 14:35:00. Otherwise the seconds,
    // which the format hides, would be passed on.
    auto *field = new QTimeEdit(QTime(initial.hour(), initial.minute()), dialog);
    field->setObjectName(QStringLiteral("clockTimeField"));
    field->setDisplayFormat(QStringLiteral("h:mm AP"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(field);
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The callback is moved into the connection because pick() returns before the user answers.
    // With the dialog as context, the connection ends together with the field it reads.
    QObject::connect(dialog, &QDialog::accepted, dialog, [field, onPicked = std::move(onPicked)] {
        if (onPicked)
            onPicked(field->time());
    });
    dialog->open();
    field->setFocus();
}

} // namespace zv
