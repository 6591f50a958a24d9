#pragma once

#include <QString>

#include <exception>

namespace zv {

// The text shown for a caught failure. For a member of the AppException family, the first
// that applies: the service's Khmer text while the interface is Khmer; the translation of
// "apiError." + the service's message key, when the translation files have one; the
// translation of the member's own key ("error.network", ...); its message. Anything outside
// the family gives the translation of "error.generic". Never throws.
QString errorMessage(const std::exception &error);
// The same for a failure caught with catch (...).
QString errorMessage(std::exception_ptr error);

} // namespace zv
