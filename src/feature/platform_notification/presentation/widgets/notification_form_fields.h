#pragma once

#include <QString>

#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace zv {

namespace notification {

// A bold heading: `pixelSize` 15 for the compose page's steps, 13 grey for the editor's sections.
QLabel *heading(const QString &text, int pixelSize, const QString &colour, QWidget *parent);
// A dense outlined one-line field with its label above.
QLineEdit *lineField(const QString &label, const QString &name, QWidget *parent, QWidget **box);
// The same with `lines` lines.
QPlainTextEdit *textField(const QString &label, const QString &name, int lines, QWidget *parent, QWidget **box);
// A field that shows its check under it, hidden while empty.
QLabel *fieldProblem(const QString &name, QWidget *parent);
// The add-link menu of the destinations; choosing one calls `chosen` with it.
QPushButton *destinationMenu(QWidget *parent, std::function<void(const QString &)> chosen);
// A checkable chip.
QPushButton *chip(const QString &text, QWidget *parent);
// A segment of a segmented button (checkable, no check mark).
QPushButton *segment(const QString &text, const QString &icon, QWidget *parent);
// An on/off switch.
QAbstractButton *toggle(const QString &name, QWidget *parent);

} // namespace notification

} // namespace zv
