#pragma once

class QAbstractButton;
class QWidget;

namespace zv {

// The default button rule of a form on a page (a dialog's is the sheet host's): Enter in a field
// of `form` that leaves the key unused (a line, a number, a closed drop-down; a multi-line field
// keeps its Enter for new lines) presses `button` while it shows enabled, once per key press.
void submitOnEnter(QWidget *form, QAbstractButton *button);

} // namespace zv
