#pragma once

#include <QString>

namespace zv {

// The kit's texts: the translation of `key`, or the English `fallback` when no
// translation file has it (a kit widget shown before translations load).
QString kitText(const char *key, const char *fallback);

} // namespace zv
