#pragma once

#include "feature/category/presentation/bloc/platform_category_state.h"
#include "core/utils/job.h"
#include "shared/bloc/cubit.h"
#include "shared/bloc/paged_loader.h"

#include <QString>

#include <memory>
#include <optional>

namespace zv {

class PlatformCategoryRepository;

// The platform's categories for administrators, twenty a page, with the name and status
// filter of the last load; every change reloads the first page. The newest load wins: answers
// of a superseded load, and a next page for a list since replaced, are dropped. A reload keeps
// the rows in view until its answer lands, and a failed one leaves them with their own filter.
class PlatformCategoryCubit final : public Cubit<PlatformCategoryState> {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;

    explicit PlatformCategoryCubit(std::shared_ptr<PlatformCategoryRepository> repository, QObject *parent = nullptr);

    // Never throws; every call replaces the remembered filter.
    Job<> load(std::optional<QString> name = std::nullopt, std::optional<Status> filterStatus = std::nullopt);
    // True when the page just loaded is not the last one.
    Job<bool> loadMore();
    Job<bool> create(PlatformCategoryFields fields, std::optional<QString> bannerFile = std::nullopt,
                     std::optional<QString> iconFile = std::nullopt);
    Job<bool> update(QString id, PlatformCategoryFields fields, std::optional<QString> bannerFile = std::nullopt,
                     std::optional<QString> iconFile = std::nullopt);
    Job<bool> remove(QString id);

private:
    struct ListAccess;
    struct CategoryPage;
    void push(PlatformCategoryState next);
    Job<CategoryPage> fetchPage(PlatformCategoryQuery query, int page);
    auto pageFetcher();
    // Runs `send` as one change: a failure keeps the list and tells the error, a success reloads it.
    template <class Send> Job<bool> change(Send send);

    std::shared_ptr<PlatformCategoryRepository> m_repository;
    // The filter of the last load asked, which a change reloads.
    PlatformCategoryQuery m_asked;
    PagedLoader<CategoryModel, PlatformCategoryQuery> m_pages;
    int m_landingPages = 1;
};

} // namespace zv
