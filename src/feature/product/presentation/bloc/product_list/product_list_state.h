#pragma once

#include "feature/product/data/models/product_payloads.h"
#include "feature/product/domain/entities/product.h"
#include "feature/product/domain/repositories/product_repository.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

enum class ProductListStatus { initial, loading, loadingMore, success, failure };
enum class ProductListViewMode { list, grid };

// What the seller's product list shows. The photo is compared by identity: picking the same
// file again is a new search.
struct ProductListState {
    ProductListStatus status = ProductListStatus::initial;
    QList<Product> products{};
    bool hasReachedMax = false;
    QString selectedTab = QStringLiteral("all");
    std::optional<ProductListQuery> activeQuery{};
    std::optional<QString> errorMessage{};
    QList<QString> selectedIds{};
    ProductListViewMode viewMode = ProductListViewMode::list;
    bool isImageSearching = false;
    std::optional<QString> imageSearchError{};
    std::shared_ptr<const PickedFile> activeImageSearchFile{};
    std::optional<int> imageSearchPage{};

    bool operator==(const ProductListState &) const = default;
};

} // namespace zv
