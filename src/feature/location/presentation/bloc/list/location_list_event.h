/*
 * Asks for locations under an optional search, or for the deletion of one by its id.
 */
#pragma once

#include <QString>

#include <optional>
#include <variant>

namespace zv {

struct FetchLocations {
    int page = 1;
    int limit = 20;
    std::optional<QString> search;
};

struct DeleteLocation {
    QString id;
};

using LocationListEvent = std::variant<FetchLocations, DeleteLocation>;

} // namespace zv
