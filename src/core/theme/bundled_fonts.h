#pragma once

#include <QString>

namespace zv {

// The faces the console bundles, registered with the font database once per process.
// Registering a font clears every font cache, also of engines the interface and the print
// workers are using, so it must happen once, on the interface thread, before anything is
// painted: the application's start-up (and every test program's) asks for it first.
struct BundledFonts {
    QString latin; // Noto Sans, regular, bold and italic
    QString khmer; // Noto Sans Khmer, regular and bold
    bool complete = false;
};

const BundledFonts &bundledFonts();

} // namespace zv
