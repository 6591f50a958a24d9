/*
 * Describes what a user can ask of the product detail page as small value types joined in one
 * variant, so a single handler can branch on the alternative held. The types without fields carry
 * no data, so what they act on has to come from the bloc's current state. Two events compare equal
 * when they hold the same alternative with equal fields.
 */
#pragma once

#include "core/enums/product_status.h"
#include "feature/product/data/models/product_payloads.h"

#include <QString>
#include <QVariant>

#include <variant>

namespace zv {

struct ProductDetailLoad {
    ProductDetailQuery query;
    bool operator==(const ProductDetailLoad &) const = default;
};
struct ProductDetailEditToggled {
    bool operator==(const ProductDetailEditToggled &) const = default;
};
struct ProductDetailStepChanged {
    int step = 0;
    bool operator==(const ProductDetailStepChanged &) const = default;
};
struct ProductDetailFieldUpdated {
    QString key;
    // Keeps its own type: the save code tells an accepted number from refused text by it.
    QVariant value;
    bool operator==(const ProductDetailFieldUpdated &) const = default;
};
struct ProductDetailSaved {
    bool operator==(const ProductDetailSaved &) const = default;
};
struct ProductDetailDiscarded {
    bool operator==(const ProductDetailDiscarded &) const = default;
};
struct ProductDetailStatusChanged {
    ProductStatus newStatus = ProductStatus::active;
    bool operator==(const ProductDetailStatusChanged &) const = default;
};
struct ProductDetailDeleted {
    bool operator==(const ProductDetailDeleted &) const = default;
};
struct ProductDetailMarketplaceListingRequested {
    bool operator==(const ProductDetailMarketplaceListingRequested &) const = default;
};

using ProductDetailEvent =
    std::variant<ProductDetailLoad, ProductDetailEditToggled, ProductDetailStepChanged, ProductDetailFieldUpdated,
                 ProductDetailSaved, ProductDetailDiscarded, ProductDetailStatusChanged, ProductDetailDeleted,
                 ProductDetailMarketplaceListingRequested>;

} // namespace zv
