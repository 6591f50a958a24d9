/*
 * Describes the product grid and the last scan as one comparable value that is changed by copying.
 * The rows, query, page and phase of the grid sit in list, and the accessors only read through to
 * it, while status sums up the latest load or scan. The with functions leave the original
 * untouched, so several can be chained into one emit.
 */
#pragma once

#include "feature/pos/domain/entities/pos_entities.h"
#include "shared/bloc/paged_list.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv {

// The last three are outcomes of a barcode scan; the rows of the grid do not change with them.
enum class PosProductStatus { initial, loading, loaded, error, productFound, productNotFound, outOfStock };

// What the product grid is asked with: a category and a search text, none for all.
struct PosProductQuery {
    std::optional<QString> categoryId;
    std::optional<QString> search;
    bool operator==(const PosProductQuery &) const = default;
};
using PosProductList = PagedList<PosProductEntity, PosProductQuery>;

struct PosProductState {
    PosProductStatus status = PosProductStatus::initial;
    PosProductList list{};
    QList<PosProductEntity> filteredProducts{};
    QList<PosPromotionEntity> promotions{};
    QList<QString> categories{};
    std::optional<PosProductEntity> scannedProduct{};
    // Shared by loads and scans: withScan replaces it each time, so a successful scan also clears
    // a load error.
    std::optional<QString> errorMessage{};

    const QList<PosProductEntity> &products() const { return list.rows; }
    const std::optional<QString> &selectedCategoryId() const { return list.query.categoryId; }
    const std::optional<QString> &searchQuery() const { return list.query.search; }
    int page() const { return list.page; }
    bool hasMore() const { return list.hasMore; }
    bool isLoadingMore() const { return list.isLoadingMore(); }

    bool operator==(const PosProductState &) const = default;

    PosProductState withStatus(PosProductStatus next) const
    {
        PosProductState out = *this;
        out.status = next;
        return out;
    }
    PosProductState withScan(std::optional<PosProductEntity> product, std::optional<QString> error) const
    {
        PosProductState out = *this;
        out.scannedProduct = std::move(product);
        out.errorMessage = std::move(error);
        return out;
    }
};

} // namespace zv
