#pragma once

#include <QString>

#include <initializer_list>

class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The pieces the printer-profile dialogs (create, delete, import, export) are
// built from.
namespace zv::profile_dialog {

// A modal dialog; a minimum width of 0 leaves the width to its content.
QDialog *newDialog(QWidget *context, const QString &objectName,
                   const QString &title, int minimumWidth = 380);
QLabel *titleLabel(const QString &text, QWidget *parent);
QPushButton *button(const QString &text, const QString &name,
                    const QString &variant, QWidget *parent);
// The buttons at the end of a row.
QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons);
// The dialog's own column, with the dialogs' margins.
QVBoxLayout *column(QDialog *dialog);

} // namespace zv::profile_dialog
