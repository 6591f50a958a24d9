#pragma once

#include "feature/auth/presentation/pages/auth_page_context.h"

#include <functional>

namespace zv {

class AppRouter;

// Registers the sign-in pages' builders. `context` is asked each time a page is built, so the
// navigator may be made after this call.
void registerAuthPages(AppRouter &router, std::function<AuthPageContext()> context);

} // namespace zv
