#pragma once

#include "feature/category/domain/repositories/category_repository.h"
#include "feature/category/presentation/bloc/category_state.h"
#include "shared/bloc/bloc.h"
#include "shared/bloc/paged_loader.h"

#include <memory>

namespace zv {

class ChangeFollower;
struct RecordChange;

// The paged category list, optionally led by the platform's categories, and the outcome of the
// last create or update. Page 1 of a new query starts the list anew (the newest query wins), page
// 1 of the query shown refreshes it in place, and a later page asks the next page of the current
// query; a page begun under an older query is dropped.
class CategoryBloc final : public Bloc<CategoryEvent, CategoryState> {
    Q_OBJECT
public:
    explicit CategoryBloc(std::shared_ptr<CategoryRepository> repository, QObject *parent = nullptr);

    // The first occurrence of each id, in order.
    static QList<CategoryModel> dedupById(const QList<CategoryModel> &categories);

    // Whether a change made elsewhere is still being taken (tests wait on it).
    bool followingChange() const;

protected:
    Job<> onEvent(CategoryEvent event) override;

private:
    Job<> takeChanges(QList<RecordChange> changes);
    Job<> fetch(FetchCategories event);
    // One page of the store's categories, led on page 1 by the platform's where asked; bound
    // to the holder, so that a closed one asks nothing further.
    Job<PagedAnswer<CategoryModel>> storePage(CategoryListQuery asked, bool includePlatform);
    Job<> save(CategoryEvent event);

    struct ListAccess;

    std::shared_ptr<CategoryRepository> m_repository;
    PagedLoader<CategoryModel, CategoryListQuery> m_pages{CategoryListQuery{}.limit, "[CategoryBloc]"};
    ChangeFollower *m_changes = nullptr;
    bool m_withPlatform = false; // whether the first page shown carries the platform's categories
};

} // namespace zv
