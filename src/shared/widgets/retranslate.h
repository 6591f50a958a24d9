#pragma once

#include <functional>

class QObject;

namespace zv {

// Texts of a view that follow the interface language. `apply` sets them: it runs now and again
// whenever QEvent::LanguageChange reaches `owner` (the language switch sends it to every window
// and Qt passes it down to every child). `apply` may touch only what lives as long as `owner`.
void applyTexts(QObject *owner, std::function<void()> apply);

// For views that render their texts from state: `render` runs (without a first run) once the
// event has been handed on, so it may replace children the event is still on its way to.
void onLanguageChange(QObject *owner, std::function<void()> render);

} // namespace zv
