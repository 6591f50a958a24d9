#pragma once

#include <functional>

class QWidget;

namespace zv {

// The product pages' one question before unsaved input goes: `answered` gets true for the red
// discard button and false for keep editing or a dismissal, never after `parent` has gone.
// `kept`, when given, names what was saved as it was made and stays whatever is answered.
void askDiscardChanges(QWidget *parent, std::function<void(bool discard)> answered, const QString &kept = QString());

} // namespace zv
