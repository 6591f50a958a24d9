#pragma once

#include <functional>

class QWidget;

namespace zv {

// The product pages' one question before unsaved input goes: `answered` gets true for the red
// discard button and false for keep editing or a dismissal, never after `parent` has gone.
void askDiscardChanges(QWidget *parent, std::function<void(bool discard)> answered);

} // namespace zv
