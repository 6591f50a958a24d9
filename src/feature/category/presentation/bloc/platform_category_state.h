#pragma once

#include "feature/category/data/models/category_model.h"
#include "feature/category/domain/repositories/platform_category_repository.h"
#include "shared/bloc/paged_list.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <optional>

namespace zv {

enum class PlatformCategoryStatus { initial, loading, loaded, error };

// The administrators' view of the platform tree. `serial` grows with every emission, so that
// two states never compare equal and each one reaches the views.
struct PlatformCategoryState {
    PlatformCategoryStatus status = PlatformCategoryStatus::initial;
    PagedList<CategoryModel, PlatformCategoryQuery> list{};
    std::optional<QString> error{};
    bool isMutating = false;
    // As the last answer's paging block gave it (1 without one).
    int totalPages = 1;
    // How many loads have failed so far: a view tells a fresh failure from one carried along.
    int loadFailures = 0;
    quint64 serial = 0;

    const QList<CategoryModel> &categories() const { return list.rows; }
    int page() const { return list.page > 0 ? list.page : 1; }
    bool isLoadingMore() const { return list.isLoadingMore(); }
    bool hasMore() const { return list.hasMore; }
    int activeCount() const { return countOf([](const CategoryModel &c) { return c.status == Status::active; }); }
    int inactiveCount() const { return countOf([](const CategoryModel &c) { return c.status == Status::inactive; }); }
    int featuredCount() const { return countOf([](const CategoryModel &c) { return c.isFeatured; }); }

    bool operator==(const PlatformCategoryState &) const = default;

private:
    template <class Test> int countOf(Test test) const
    {
        return int(std::count_if(list.rows.begin(), list.rows.end(), test));
    }
};

} // namespace zv
