#pragma once

namespace zv {

// Registers "/app-config" with the seller shell.
void registerAppConfigRoutes();

} // namespace zv
