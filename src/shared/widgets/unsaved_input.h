#pragma once

class QWidget;

namespace zv {

// The one leave guard of forms: once the user edits a field inside `form` (the page itself when
// null) by typing, choosing in a drop-down, stepping a number or ticking a box, leaving `page`
// by Esc, the back arrow or the rail asks first ("Discard changes?"); "Keep editing" stays on
// the page with what was typed. Values the page sets itself count for nothing.
void guardUnsavedInput(QWidget *page, QWidget *form = nullptr);
// The input was saved (or is to be dropped): leaving asks nothing until the next edit.
void markInputSaved(QWidget *page);
bool hasUnsavedInput(const QWidget *page);

} // namespace zv
