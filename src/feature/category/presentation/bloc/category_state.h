#pragma once

#include "feature/category/data/models/category_model.h"
#include "feature/category/data/models/category_payloads.h"
#include "shared/bloc/paged_list.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace zv {

enum class CategoryStatus { initial, loading, success, failure };

struct CategoryState {
    CategoryStatus status = CategoryStatus::initial;
    // The rows of pages 1..n of one query, each id once (the platform's first where asked).
    PagedList<CategoryModel, CategoryListQuery> list;
    // The latest failure of a load or a save; a later success leaves it in place.
    std::optional<QString> errorMessage;
    CategoryStatus formStatus = CategoryStatus::initial;

    const QList<CategoryModel> &categories() const { return list.rows; }
    bool hasReachedMax() const { return list.phase == PagedPhase::loaded && !list.hasMore; }
    bool isFetchingMore() const { return list.isLoadingMore(); }

    QString toString() const;
    bool operator==(const CategoryState &) const = default;
};

struct FetchCategories {
    std::optional<CategoryListQuery> query;
    bool includePlatform = false;
    bool operator==(const FetchCategories &) const = default;
};

struct CreateCategory {
    CategoryCreateRequest request;
    bool operator==(const CreateCategory &) const = default;
};

struct UpdateCategory {
    QString id;
    CategoryUpdateRequest request;
    bool operator==(const UpdateCategory &) const = default;
};

using CategoryEvent = std::variant<FetchCategories, CreateCategory, UpdateCategory>;

QString categoryEventText(const CategoryEvent &event);

} // namespace zv
