#pragma once

class QAbstractButton;
class QWidget;

namespace zv {

// The one rule behind every back arrow and Esc: the innermost navigator that holds `from`
// takes off the page holding it. A page that is the first of its navigator leaves through
// the navigator around that one, outwards. False when there is nothing to leave. The page's
// back guard on its navigator may keep it (goBack then still answers true).
bool canGoBack(const QWidget *from);
bool goBack(QWidget *from);

// Esc clicks `back` while it shows, enabled, in the active window; a dialog or menu above
// keeps its own Esc. Where several such arrows show at once, the innermost page's wins.
void bindEscapeToBack(QAbstractButton *back);

} // namespace zv
