/*
 * Holds the outcome of a permission load as a variant, so a catalog exists only while loaded and a
 * message only after a failure. Equality compares the payload too: two loaded states with
 * different catalogs differ.
 */
#pragma once

#include "core/session/permission_entities.h"

#include <QString>

#include <variant>

namespace zv {

struct PermissionInitial {
    bool operator==(const PermissionInitial &) const = default;
};
struct PermissionLoading {
    bool operator==(const PermissionLoading &) const = default;
};
struct PermissionLoaded {
    RolePermissionCatalogEntity catalog;
    bool operator==(const PermissionLoaded &) const = default;
};
struct PermissionFailure {
    QString message;
    bool operator==(const PermissionFailure &) const = default;
};

using PermissionState = std::variant<PermissionInitial, PermissionLoading, PermissionLoaded, PermissionFailure>;

QString toString(const PermissionState &state);

} // namespace zv
