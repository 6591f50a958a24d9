#pragma once

#include "core/utils/ordered_json.h"

#include <QString>

#include <optional>

namespace zv {

// Which products a list request asks for. Built with designated initialisers; the defaults
// are the all-defaults query, which the product list compares against to tell whether any
// filter is set.
struct ProductListQuery {
    qint64 page = 1;
    qint64 limit = 10;
    std::optional<QString> search{};
    std::optional<QString> storeId{};
    // Ids joined by "," by the caller.
    std::optional<QString> categoryIds{};
    std::optional<QString> brandIds{};
    // A wire name of ProductStatus, e.g. "out_of_stock".
    std::optional<QString> status{};
    std::optional<double> minPrice{};
    std::optional<double> maxPrice{};
    std::optional<double> minRating{};
    std::optional<QString> sort{};
    std::optional<QString> tags{};
    std::optional<QString> autoTags{};
    // JSON key names joined by ",".
    std::optional<QString> projection{};

    // All 14 parameters in order, null for a field without a value (the repository drops
    // those); prices are reals.
    json::OrderedObject toJson() const;
    // "ProductListQuery(page: 1, limit: 10, search: null, ...)".
    QString toString() const;
    bool operator==(const ProductListQuery &) const = default;
};

// One product by its id or by a barcode.
struct ProductDetailQuery {
    std::optional<QString> id{};
    std::optional<QString> barcode{};

    json::OrderedObject toJson() const;
    QString toString() const;
    bool operator==(const ProductDetailQuery &) const = default;
};

size_t qHash(const ProductListQuery &query, size_t seed = 0);
size_t qHash(const ProductDetailQuery &query, size_t seed = 0);

} // namespace zv
