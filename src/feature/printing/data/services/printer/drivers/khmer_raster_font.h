#pragma once

#include <QString>

namespace zv {

// The family of the bundled Khmer font, registered with the font database on first use
// (regular and bold). Empty when the font could not be registered; Qt then falls back
// to whatever font covers the text.
QString khmerRasterFontFamily();

} // namespace zv
