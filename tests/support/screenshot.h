#pragma once

#include <QString>

class QWidget;

namespace zv::testing {

// Saves a PNG of `widget` as <ZV_SCREENSHOT_DIR>/<name>.png when that variable is set.
// Returns the file written, or an empty string when screenshots are off.
QString saveScreenshot(QWidget *widget, const QString &name);

// As saveScreenshot, with an open popup (a menu, a tooltip) drawn over `window` where it stands.
QString saveScreenshotWithPopup(QWidget *window, QWidget *popup, const QString &name);

} // namespace zv::testing
