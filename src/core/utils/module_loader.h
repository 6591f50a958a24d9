#pragma once

#include <QFunctionPointer>

namespace zv {

// Resolves `symbol` in the module `moduleName` (a library without prefix or suffix), looked for
// beside the program first, then in the build's output folder. Modules hold what only some
// consoles use, so that its libraries are not mapped into every one. The module stays loaded
// once found; nullptr, with a warning, when it cannot be loaded.
QFunctionPointer resolveModuleSymbol(const char *moduleName, const char *symbol);

} // namespace zv
