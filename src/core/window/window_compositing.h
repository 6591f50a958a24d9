#pragma once

namespace zv {

// Whether the window system shows what lies under a window's transparent pixels; on X11 that
// takes a compositing manager, without one they show black. Defined with the platform part of
// the window code.
bool windowSystemComposites();

} // namespace zv
