#pragma once

#include "feature/product/data/models/product_payloads.h"
#include "feature/product/domain/entities/product.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "shared/bloc/paged_list.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

enum class ProductListStatus { initial, loading, loadingMore, success, failure };
enum class ProductListViewMode { list, grid };

// What one run of the list's pages is asked with: the query (its page set per request), or a
// photo with the categories it is searched in. The photo is compared by identity.
struct ProductListPages {
    ProductListQuery query{};
    std::shared_ptr<const PickedFile> image{};
    std::optional<QString> imageCategory{};

    bool operator==(const ProductListPages &) const = default;
};

// What the seller's product list shows; the products and their paging live in the shared paged
// list. The photo is compared by identity: picking the same file again is a new search.
struct ProductListState {
    ProductListStatus status = ProductListStatus::initial;
    PagedList<Product, ProductListPages> list{};
    QString selectedTab = QStringLiteral("all");
    std::optional<ProductListQuery> activeQuery{};
    std::optional<QString> errorMessage{};
    QList<QString> selectedIds{};
    ProductListViewMode viewMode = ProductListViewMode::list;
    bool isImageSearching = false;
    std::optional<QString> imageSearchError{};
    std::shared_ptr<const PickedFile> activeImageSearchFile{};

    const QList<Product> &products() const { return list.rows; }
    // No further page is to be asked for: a page has landed and it ended the list.
    bool hasReachedMax() const { return list.page > 0 && !list.hasMore; }
    // The last page of the photo's results loaded, while the list shows them.
    std::optional<int> imageSearchPage() const
    {
        return list.query.image ? std::optional<int>(list.page) : std::nullopt;
    }

    bool operator==(const ProductListState &) const = default;
};

} // namespace zv
