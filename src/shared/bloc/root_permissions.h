#pragma once

namespace zv {

class PermissionCubit;

// The registry name of the permission holder at the root of the window.
inline constexpr const char *rootPermissionHolder = "root";

// The signed-in user's permission holder, for a page that no route hands one; null outside the
// console (a registry without it), which a guard reads as "not allowed".
PermissionCubit *rootPermissions();

} // namespace zv
