#pragma once

class QWidget;

namespace zv {

// Whether the window system shows what lies under a window's transparent pixels. On X11 that
// takes a compositor; without one they show black.
bool windowsAreSeeThrough();
// Tests stand for either kind of desktop; cleared, the window system is asked again.
void setWindowsAreSeeThroughForTesting(int seeThrough); // 1, 0, or -1 to ask

// Makes `layer`, a frameless window over the window it was opened from (a barrier, a sheet
// with round corners), look see-through on every desktop: translucent where windows are, and
// elsewhere painted over a copy of that window taken as it is shown, so that its translucent
// colours dim the page rather than black. Call once, before the layer is first shown.
void makeSeeThrough(QWidget *layer);

} // namespace zv
