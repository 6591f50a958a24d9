#pragma once

class QLayout;
class QScrollArea;
class QScrollBar;
class QWidget;

namespace zv {

// A state change may arrive while one of the widgets it replaces is still handling input (a card's
// button, the menu it opened): deleting it then frees an object whose handler is on the stack. These
// take the old widgets out of view at once and delete them once control is back in the event loop.

// Hides and detaches `widget`, then deletes it later.
void retireWidget(QWidget *widget);
// Empties `layout` (nested layouts included), retiring every widget it held.
void clearLayout(QLayout *layout);
// Puts `content` in `scroll`, retiring the widget it showed before.
void replaceScrollContent(QScrollArea *scroll, QWidget *content);

// Puts the bar back at `offset` after its content was built again. A page rebuilt while covered
// has not laid its new content out yet (its range is still empty), so the offset is put back
// once the range reaches it, unless the bar is moved first or asked for another place.
void keepScrollOffset(QScrollBar *bar, int offset);

} // namespace zv
