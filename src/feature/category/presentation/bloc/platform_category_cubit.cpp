/*
 * Loads and pages the platform's categories and sends creates, updates and deletes for them. Page
 * answers come from fetchPage and enter the state through ListAccess, and each new state leaves
 * through push, which numbers it. The three changes share change, which on success loads the first
 * page again under m_asked. The page total takes a side path: answered puts it in m_landingPages,
 * and the write of the same answer copies it into the state.
 */
#include "feature/category/presentation/bloc/platform_category_cubit.h"

#include "core/errors/error_message.h"
#include "feature/category/domain/repositories/platform_category_repository.h"

#include <exception>

namespace zv {

PlatformCategoryCubit::PlatformCategoryCubit(std::shared_ptr<PlatformCategoryRepository> repository, QObject *parent)
    : Cubit<PlatformCategoryState>(PlatformCategoryState{}, parent), m_repository(std::move(repository)),
      m_pages(pageSize, "[PlatformCategoryCubit]")
{
}

void PlatformCategoryCubit::push(PlatformCategoryState next)
{
    // Counted from the current state, not from next, so a copy taken before other emissions still
    // gets a higher number.
    next.serial = state().serial + 1;
    emit(std::move(next));
}

// Adds no member of its own: rows and totalPages come from PagedAnswer.
struct PlatformCategoryCubit::CategoryPage : PagedAnswer<CategoryModel> {};

struct PlatformCategoryCubit::ListAccess {
    PlatformCategoryCubit *cubit;
    const PagedList<CategoryModel, PlatformCategoryQuery> &read() const { return cubit->state().list; }
    // Seen just before the rows of the same answer land.
    void answered(const CategoryPage &page) const { cubit->m_landingPages = page.totalPages; }
    void write(PagedList<CategoryModel, PlatformCategoryQuery> list) const
    {
        PlatformCategoryState next = cubit->state();
        if (list.isFirstLoad() || list.isRefreshing()) {
            next.status = PlatformCategoryStatus::loading;
            // Only a first load sets the total back; a refresh keeps the old total beside the old
            // rows until its answer lands.
            if (list.isFirstLoad())
                next.totalPages = 1;
        } else if (list.phase == PagedPhase::loaded) {
            next.status = PlatformCategoryStatus::loaded;
            next.totalPages = cubit->m_landingPages;
        } else if (list.isFailed()) {
            next.error = list.error;
            // A failed next page keeps the list loaded; a failed load counts.
            if (!next.list.isLoadingMore()) {
                next.status = PlatformCategoryStatus::error;
                ++next.loadFailures;
            }
        }
        // The old list is replaced only now, because the failure branch reads it to tell a failed
        // next page from a failed load.
        next.list = std::move(list);
        cubit->push(std::move(next));
    }
};

Job<PlatformCategoryCubit::CategoryPage> PlatformCategoryCubit::fetchPage(PlatformCategoryQuery query, int page)
{
    // The local copy keeps the repository alive while this coroutine waits, even if the cubit goes
    // away.
    const std::shared_ptr<PlatformCategoryRepository> repository = m_repository;
    PlatformCategoryListPage answer = co_await repository->getCategories(std::move(query), page, pageSize);
    CategoryPage out;
    out.rows = std::move(answer.rows);
    out.totalPages = answer.totalPages;
    co_return out;
}

// The loader's third argument is left unused, since fetchPage asks for pageSize, the size the
// loader was built with. The return type is deduced, so this definition must stay above load and
// loadMore, which call it.
auto PlatformCategoryCubit::pageFetcher()
{
    return [this](const PlatformCategoryQuery &query, int page, int) { return fetchPage(query, page); };
}

Job<> PlatformCategoryCubit::load(std::optional<QString> name, std::optional<Status> filterStatus)
{
    if (isClosed())
        co_return;
    // Remembered before the request goes out, so a later change reloads this filter even if this
    // load fails.
    m_asked = PlatformCategoryQuery{std::move(name), filterStatus};
    const PagedList<CategoryModel, PlatformCategoryQuery> &now = state().list;
    // An idle, still first-loading or empty list has no rows worth keeping in view, so it starts
    // anew.
    if (now.phase == PagedPhase::idle || now.isFirstLoad() || now.rows.isEmpty())
        co_await m_pages.first(this, m_asked, ListAccess{this}, pageFetcher());
    else
        co_await m_pages.refresh(this, ListAccess{this}, pageFetcher(), m_asked);
}

Job<bool> PlatformCategoryCubit::loadMore()
{
    if (isClosed())
        co_return false;
    // A copy, not a reference, because the state is replaced during the await. Starting from page
    // 1, true needs the same query, page 2 loaded and more to come.
    const PagedList<CategoryModel, PlatformCategoryQuery> before = state().list;
    co_await m_pages.more(this, ListAccess{this}, pageFetcher());
    const PagedList<CategoryModel, PlatformCategoryQuery> &after = state().list;
    // False when nothing was asked, the page failed, or a newer load replaced the list.
    co_return after.phase == PagedPhase::loaded && after.query == before.query && after.page == before.page + 1
        && after.hasMore;
}

// isMutating stays true from before the request until the failure is told or the reload has ended.
// The state is read again after each await, so that list changes made meanwhile are kept.
template <class Send> Job<bool> PlatformCategoryCubit::change(Send send)
{
    PlatformCategoryState mutating = state();
    mutating.isMutating = true;
    push(mutating);
    std::optional<QString> failure;
    try {
        co_await send(m_repository);
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (failure) {
        PlatformCategoryState failed = state();
        failed.isMutating = false;
        failed.error = failure;
        push(failed);
        co_return false;
    }
    // The result speaks of the change alone: if this reload fails, the state tells it and true is
    // still returned.
    co_await load(m_asked.name, m_asked.status);
    PlatformCategoryState done = state();
    done.isMutating = false;
    push(done);
    co_return true;
}

Job<bool> PlatformCategoryCubit::create(PlatformCategoryFields fields, std::optional<QString> bannerFile,
                                        std::optional<QString> iconFile)
{
    // Capturing by reference works because this coroutine awaits change, which keeps the
    // parameters in its frame until the request is over. send runs once, so they may be moved
    // from.
    co_return co_await change([&](const std::shared_ptr<PlatformCategoryRepository> &repository) {
        return repository->createCategory(std::move(fields), std::move(bannerFile), std::move(iconFile));
    });
}

Job<bool> PlatformCategoryCubit::update(QString id, PlatformCategoryFields fields, std::optional<QString> bannerFile,
                                        std::optional<QString> iconFile)
{
    co_return co_await change([&](const std::shared_ptr<PlatformCategoryRepository> &repository) {
        return repository->updateCategory(std::move(id), std::move(fields), std::move(bannerFile), std::move(iconFile));
    });
}

Job<bool> PlatformCategoryCubit::remove(QString id)
{
    co_return co_await change([&](const std::shared_ptr<PlatformCategoryRepository> &repository) {
        return repository->deleteCategory(std::move(id));
    });
}

} // namespace zv
