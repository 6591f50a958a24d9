#pragma once

#include "feature/category/domain/repositories/category_repository.h"
#include "feature/category/presentation/bloc/category_state.h"
#include "shared/bloc/bloc.h"

#include <memory>

namespace zv {

// The paged category list, optionally led by the platform's categories, and the outcome of the
// last create or update. Handlers run side by side: further pages never overlap, and of two
// first-page loads the newer one decides the list, whatever order their answers come in.
class CategoryBloc final : public Bloc<CategoryEvent, CategoryState> {
    Q_OBJECT
public:
    explicit CategoryBloc(std::shared_ptr<CategoryRepository> repository, QObject *parent = nullptr);

    // The first occurrence of each id, in order.
    static QList<CategoryModel> dedupById(const QList<CategoryModel> &categories);

protected:
    Job<> onEvent(CategoryEvent event) override;

private:
    Job<> fetch(FetchCategories event);
    Job<> save(CategoryEvent event);

    std::shared_ptr<CategoryRepository> m_repository;
    // First-page loads: of two, the newer decides the list.
    Newest m_firstPages;
};

} // namespace zv
