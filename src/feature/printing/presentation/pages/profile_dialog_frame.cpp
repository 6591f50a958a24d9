/*
 * Builds the common parts of the profile dialogs and gives them their object names and styling
 * properties. Callers create the dialog, fill its column, connect the buttons and open it
 * themselves.
 */
#include "feature/printing/presentation/pages/profile_dialog_frame.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/plain_label.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv::profile_dialog {

QDialog *newDialog(QWidget *context, const QString &objectName, const QString &title, int minimumWidth)
{
    // The context deletes the dialog only when it goes itself, so a caller that is done earlier
    // has to arrange the deletion.
    auto *dialog = new QDialog(context);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    if (minimumWidth > 0)
        dialog->setMinimumWidth(minimumWidth);
    return dialog;
}

QLabel *titleLabel(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setObjectName(QStringLiteral("dialogTitle"));
    label->setProperty("role", QStringLiteral("dialogTitle"));
    label->setFont(AppTheme::current().font(TextRole::titleLarge));
    return label;
}

QPushButton *button(const QString &text, const QString &name, const QString &variant, QWidget *parent)
{
    auto *out = new QPushButton(text, parent);
    out->setObjectName(name);
    out->setProperty("variant", variant);
    return out;
}

QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons)
{
    // The row has no owner until the caller adds it to a layout. The leading stretch takes the
    // spare width and pushes the buttons to the end.
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : buttons)
        row->addWidget(b);
    return row;
}

QVBoxLayout *column(QDialog *dialog)
{
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    return layout;
}

} // namespace zv::profile_dialog
