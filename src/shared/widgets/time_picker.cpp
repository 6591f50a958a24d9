#include "shared/widgets/time_picker.h"

#include "core/services/translator.h"
#include "shared/widgets/dialog_buttons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLocale>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace zv {

void DialogTimePicker::pick(QWidget *parent, QTime initial, std::function<void(QTime)> onPicked)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("dialogTimePicker"));
    // Its own title: untitled, the window manager shows the console's name, cut to fit.
    dialog->setWindowTitle(t("shared_widgets.dialog.time"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Month and day names in the interface language: the window it opens over keeps the
    // locale it was made with.
    dialog->setLocale(QLocale());
    auto *edit = new QTimeEdit(QTime(initial.hour(), initial.minute()), dialog);
    edit->setObjectName(QStringLiteral("dialogTimePickerEdit"));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    auto *buttons = okCancelButtons(dialog);
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(edit);
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(dialog, &QDialog::accepted, dialog, [edit, onPicked = std::move(onPicked)] {
        if (onPicked)
            onPicked(QTime(edit->time().hour(), edit->time().minute()));
    });
    dialog->open();
}

} // namespace zv
