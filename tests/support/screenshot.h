#pragma once

#include <QString>

class QWidget;

namespace zv::testing {

// Saves a PNG of `widget` as <ZV_SCREENSHOT_DIR>/<name>.png when that variable is set.
// Returns the file written, or an empty string when screenshots are off.
QString saveScreenshot(QWidget *widget, const QString &name);

} // namespace zv::testing
