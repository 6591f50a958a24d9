/*
 * Defines the requests the product list accepts, as small comparable values gathered in one
 * variant. The bloc's onEvent tests for each alternative, so a new event needs both an entry in
 * the variant and a branch there.
 */
#pragma once

#include "feature/product/data/models/product_payloads.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "feature/product/presentation/bloc/product_list/product_list_state.h"

#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace zv {

struct ProductListLoad {
    bool operator==(const ProductListLoad &) const = default;
};
struct ProductListLoadMore {
    bool operator==(const ProductListLoadMore &) const = default;
};
// Also posted by the bloc itself once the search debounce has run out.
struct ProductListRefresh {
    bool operator==(const ProductListRefresh &) const = default;
};
struct ProductListSearchChanged {
    // The whole text of the search box, not the last keystroke; empty means no search.
    QString search;
    bool operator==(const ProductListSearchChanged &) const = default;
};
struct ProductListFiltersApplied {
    ProductListQuery query;
    // The filter sheet's tab ("all" for none): when given, the status follows it alone, so
    // clearing the sheet also leaves the old tab.
    std::optional<QString> tab{};
    bool operator==(const ProductListFiltersApplied &) const = default;
};
struct ProductListViewModeChanged {
    ProductListViewMode mode = ProductListViewMode::list;
    bool operator==(const ProductListViewModeChanged &) const = default;
};
struct ProductListSearchByImage {
    // A null file is ignored by the bloc. Events compare the pointer, so two loads of the same
    // picture are different events.
    std::shared_ptr<const PickedFile> imageFile;
    bool operator==(const ProductListSearchByImage &) const = default;
};
struct ProductListClearImageSearch {
    bool operator==(const ProductListClearImageSearch &) const = default;
};

using ProductListEvent =
    std::variant<ProductListLoad, ProductListLoadMore, ProductListRefresh, ProductListSearchChanged,
                 ProductListFiltersApplied, ProductListViewModeChanged, ProductListSearchByImage,
                 ProductListClearImageSearch>;

} // namespace zv
