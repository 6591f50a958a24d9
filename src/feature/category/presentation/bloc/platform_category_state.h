#pragma once

#include "feature/category/data/models/category_model.h"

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
    QList<CategoryModel> categories{};
    std::optional<QString> error{};
    bool isMutating = false;
    int page = 1;
    int totalPages = 1;
    bool isLoadingMore = false;
    // How many loads have failed so far: a view tells a fresh failure from one carried along.
    int loadFailures = 0;
    quint64 serial = 0;

    bool hasMore() const { return page < totalPages; }
    int activeCount() const { return countOf([](const CategoryModel &c) { return c.status == Status::active; }); }
    int inactiveCount() const { return countOf([](const CategoryModel &c) { return c.status == Status::inactive; }); }
    int featuredCount() const { return countOf([](const CategoryModel &c) { return c.isFeatured; }); }

    bool operator==(const PlatformCategoryState &) const = default;

private:
    template <class Test> int countOf(Test test) const
    {
        return int(std::count_if(categories.begin(), categories.end(), test));
    }
};

} // namespace zv
