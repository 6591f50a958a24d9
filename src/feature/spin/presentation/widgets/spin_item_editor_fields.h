#pragma once

#include <QString>

class QLabel;
class QWidget;

// The item editor's form pieces, shared by its sections.
namespace zv {

class CustomTextField;

QLabel *spinSheetAffix(const QString &text, QWidget *parent);
CustomTextField *spinSheetField(const QString &name, const QString &label, const QString &text, QWidget *parent);
QLabel *spinSheetHint(const QString &text, QWidget *parent);
// A caption above a control, with an icon when given.
QWidget *spinSheetCaption(const QString &text, QWidget *parent, const QString &icon = {});
QString spinSheetChipStyle();

} // namespace zv
