#pragma once

#include <functional>

class QDialog;
class QWidget;

namespace zv {

// The one leave guard of forms: once the user edits a field inside `form` (the page itself when
// null) by typing, choosing in a drop-down, stepping a number or ticking a box, leaving `page`
// by Esc, the back arrow or the rail asks first ("Discard changes?"); "Keep editing" stays on
// the page with what was typed. Values the page sets itself count for nothing.
void guardUnsavedInput(QWidget *page, QWidget *form = nullptr);
// The input was saved (or is to be dropped): leaving asks nothing until the next edit. A form
// inside the page may say so for it.
void markInputSaved(QWidget *page);
// The user changed what the page will save without typing in a field (a rule added through a
// dialog, a list cleared): leaving asks, as after an edit.
void markInputEdited(QWidget *page);
bool hasUnsavedInput(const QWidget *page);

// The same for a sheet or dialog: once the user types in it or chooses in one of its drop-downs,
// Esc or a click beside it asks before the input goes. The sheet host guards every dialog it
// shows; a password field counts for nothing.
void guardDialogInput(QDialog *dialog);
// True when `dialog` may close at once; otherwise the question is asked and `close` runs once
// the user agrees to discard what they entered.
bool dialogMayClose(QDialog *dialog, std::function<void()> close);

} // namespace zv
