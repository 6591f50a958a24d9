/*
 * Builds a dialog's OK and Cancel row with translated labels; the standard buttons keep their
 * roles, so accepted and rejected fire whatever the text.
 */
#include "shared/widgets/dialog_buttons.h"

#include "core/services/translator.h"

#include <QDialogButtonBox>
#include <QPushButton>

namespace zv {

QDialogButtonBox *okCancelButtons(QWidget *parent)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, parent);
    buttons->button(QDialogButtonBox::Ok)->setText(t("shared_widgets.dialog.ok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(t("shared_widgets.dialog.cancel"));
    return buttons;
}

} // namespace zv
