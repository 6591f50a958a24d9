#pragma once

#include "feature/product/domain/entities/ordered_variant_map.h"
#include "feature/product/domain/entities/product.h"

#include <QString>

#include <optional>

namespace zv {

enum class ProductDetailStatus { initial, loading, loaded, saving, deleted, error };

// One product on the detail page, and the editing wizard's working copy of it.
struct ProductDetailState {
    static constexpr int editSteps = 7;

    ProductDetailStatus status = ProductDetailStatus::initial;
    std::optional<Product> product{};
    // Empty outside edit mode; every change replaces the whole map.
    OrderedVariantMap editData{};
    bool isEditing = false;
    int currentEditStep = 0;
    int totalEditSteps = editSteps;
    bool hasUnsavedChanges = false;
    std::optional<double> uploadProgress{};
    std::optional<QString> errorMessage{};
    std::optional<QString> successMessage{};
    // Counts refusals and failures: the same refusal twice is still a new state, shown again.
    int failureCount = 0;

    bool operator==(const ProductDetailState &) const = default;
};

} // namespace zv
