/*
 * Turns list events into pages of products. onEvent hands each event to a handler, which first
 * emits the changed query or flags and then lets m_pages fetch through pageFetcher and write back
 * through ListAccess. What a run asks for travels as one ProductListPages, and fetchPage picks the
 * text or the photo call from it. Typing only stores the search and arms a timer;
 * tickSearchDebounce later posts a refresh, whose query is built from the state of that moment.
 * Changes to products made elsewhere arrive through takeChanges, outside the event path.
 */
#include "feature/product/presentation/bloc/product_list/product_list_bloc.h"

#include "core/enums/product_status.h"
#include "core/errors/error_message.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "shared/bloc/change_follower.h"

#include <QElapsedTimer>
#include <QTimer>

#include <exception>
#include <utility>

namespace zv {

const QString ProductListBloc::projection = QStringLiteral(
    "name,sku,barcode,selling_price,status,price,compare_at_price,coin_config,hs_code,rating_avg,rating_count,"
    "thumbnail_url,inventories,has_variants,variants,ecommerce_status,image,images");

namespace {

// A tab key that maps to no product status gives nullopt, which leaves the status of the query
// unset.
std::optional<QString> productListStatusFromTab(const QString &tab)
{
    const std::optional<ProductStatus> status = productStatusFromTabKey(tab);
    if (!status)
        return std::nullopt;
    return toWire(*status);
}

} // namespace

ProductListBloc::ProductListBloc(std::shared_ptr<ProductRepository> repository, std::function<qint64()> now,
                                 QObject *parent)
    : Bloc(ProductListState{}, parent), m_repository(std::move(repository)), m_now(std::move(now))
{
    // The lambda shares ownership of the running timer, so the clock lives as long as m_now or a
    // copy of it does.
    if (!m_now) {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        m_now = [clock] { return clock->elapsed(); };
    }
    m_debounceTimer = makeTimer(searchDebounceMs, true);
    // The timer only wakes the check; the due time in m_searchDueAt decides whether the wait is
    // over.
    connect(m_debounceTimer, &QTimer::timeout, this, &ProductListBloc::tickSearchDebounce);
    m_changes = new ChangeFollower(this, {RecordKind::product},
                                   [this](QList<RecordChange> changes) { return takeChanges(std::move(changes)); });
}

bool ProductListBloc::followingChange() const
{
    return m_changes->isBusy();
}

void ProductListBloc::onClose()
{
    // A timeout that still arrives finds no due time and returns without posting a refresh.
    m_searchDueAt.reset();
}

// Search, categories, prices and sort carry over from the active query, but the status is derived
// again from selectedTab each time. Whoever changes the status must therefore change the tab too,
// or the next query loses it.
ProductListQuery ProductListBloc::buildQuery(int page) const
{
    const ProductListQuery base = state().activeQuery.value_or(ProductListQuery{});
    return ProductListQuery{.page = page,
                            .limit = pageSize,
                            .search = base.search,
                            .categoryIds = base.categoryIds,
                            .status = productListStatusFromTab(state().selectedTab),
                            .minPrice = base.minPrice,
                            .maxPrice = base.maxPrice,
                            .sort = base.sort,
                            .projection = projection};
}

std::optional<QString> ProductListBloc::imageSearchCategory() const
{
    const auto &query = state().activeQuery;
    // An empty category text counts as no category, so the photo search is then not narrowed.
    if (!query || !query->categoryIds || query->categoryIds->isEmpty())
        return std::nullopt;
    return query->categoryIds;
}

// The event is taken by value and so lives in the coroutine's frame; the pointers that get_if
// returns stay valid across the awaits below.
Job<> ProductListBloc::onEvent(ProductListEvent event)
{
    if (std::holds_alternative<ProductListLoad>(event))
        co_await onLoad();
    else if (std::holds_alternative<ProductListLoadMore>(event))
        co_await onLoadMore();
    else if (std::holds_alternative<ProductListRefresh>(event))
        co_await onRefresh();
    else if (const auto *search = std::get_if<ProductListSearchChanged>(&event))
        onSearchChanged(search->search);
    else if (const auto *filters = std::get_if<ProductListFiltersApplied>(&event))
        co_await onFiltersApplied(filters->query, filters->tab);
    else if (const auto *mode = std::get_if<ProductListViewModeChanged>(&event)) {
        // Only the presentation changes here; the rows and the query stay, so nothing is loaded.
        auto next = state();
        next.viewMode = mode->mode;
        emit(std::move(next));
    } else if (const auto *image = std::get_if<ProductListSearchByImage>(&event))
        co_await onSearchByImage(image->imageFile);
    else if (std::holds_alternative<ProductListClearImageSearch>(event))
        onClearImageSearch();
}

// What m_pages reads and writes the list through. A write turns the loader's phase into the page's
// status, depending on the kind of load, and emits status and rows together so that they never
// disagree.
struct ProductListBloc::ListAccess {
    ProductListBloc *bloc;
    LoadKind kind;
    const PagedList<Product, ProductListPages> &read() const { return bloc->state().list; }
    void write(PagedList<Product, ProductListPages> list) const
    {
        ProductListState next = bloc->state();
        switch (list.phase) {
        case PagedPhase::idle:
            break;
        case PagedPhase::firstLoad:
        case PagedPhase::refreshing:
            if (kind != LoadKind::photo)
                next.status = ProductListStatus::loading;
            break;
        case PagedPhase::loadingMore:
            next.status = ProductListStatus::loadingMore;
            break;
        case PagedPhase::loaded:
            next.status = ProductListStatus::success;
            break;
        case PagedPhase::failed:
            // A failed photo search reports in imageSearchError alone: a status of success from
            // the rows before it stays success.
            if (kind == LoadKind::photo) {
                next.imageSearchError = list.error;
            } else if (kind == LoadKind::more) {
                // A further page that failed is silent: the same page is asked next time.
                next.status = ProductListStatus::success;
            } else {
                next.status = ProductListStatus::failure;
                next.errorMessage = list.error;
            }
            break;
        }
        // The list is moved only now, because the switch above still reads its phase and error.
        next.list = std::move(list);
        bloc->emit(std::move(next));
    }
};

// Takes the pages by value, since a coroutine may outlive its caller's arguments. The page and
// limit stored in a text query are placeholders: asked for page 3 at size 20, the request goes out
// with page 3 and limit 20 even though textPages built it for page 1.
Job<QList<Product>> ProductListBloc::fetchPage(ProductListPages pages, int page, int size)
{
    // The local copy keeps the repository alive while its answer is awaited.
    const auto repository = m_repository;
    if (pages.image)
        co_return co_await repository->searchByImage(*pages.image, page, size, pages.imageCategory);
    ProductListQuery query = std::move(pages.query);
    query.page = page;
    query.limit = size;
    co_return co_await repository->listProducts(std::move(query));
}

// The return type is deduced from the lambda, so this definition has to stay above its first use
// in the loads below.
auto ProductListBloc::pageFetcher()
{
    return [this](const ProductListPages &pages, int page, int size) { return fetchPage(pages, page, size); };
}

// Reads the current state, so a handler must emit its changed activeQuery before calling this.
ProductListPages ProductListBloc::textPages() const
{
    return ProductListPages{buildQuery(1), nullptr, std::nullopt};
}

// The text query stays at its defaults: of the active filters, only the category goes along with a
// photo.
ProductListPages ProductListBloc::photoPages(std::shared_ptr<const PickedFile> file) const
{
    return ProductListPages{ProductListQuery{}, std::move(file), imageSearchCategory()};
}

Job<> ProductListBloc::loadFirstPage(ProductListPages pages, LoadKind kind, bool keepRows)
{
    const PagedList<Product, ProductListPages> &now = state().list;
    // Keeping rows needs rows to keep: an idle list, or one still on its first load, takes the
    // first-page path even when keepRows is set. The reference is read only before the await, as
    // the load writes a new state.
    if (keepRows && now.phase != PagedPhase::idle && !now.isFirstLoad())
        co_await m_pages.refresh(this, ListAccess{this, kind}, pageFetcher(), std::move(pages));
    else
        co_await m_pages.first(this, std::move(pages), ListAccess{this, kind}, pageFetcher());
}

Job<> ProductListBloc::onLoad()
{
    auto next = state();
    // Stores the completed query, with limit, tab status and projection filled in, so that the
    // state shows what is asked.
    next.activeQuery = buildQuery(1);
    emit(std::move(next));
    co_await loadFirstPage(textPages(), LoadKind::first, false);
}

Job<> ProductListBloc::onLoadMore()
{
    // No query is passed: a further page continues the run the list already holds, be it text or
    // photo.
    co_await m_pages.more(this, ListAccess{this, LoadKind::more}, pageFetcher());
}

Job<> ProductListBloc::onRefresh()
{
    // While a photo is active, a refresh repeats the photo search. It runs as LoadKind::first, so
    // here the status does show loading and a failure goes to errorMessage.
    if (const std::shared_ptr<const PickedFile> file = state().activeImageSearchFile) {
        co_await loadFirstPage(photoPages(file), LoadKind::first, true);
        co_return;
    }
    auto next = state();
    next.activeQuery = buildQuery(1);
    emit(std::move(next));
    co_await loadFirstPage(textPages(), LoadKind::first, true);
}

void ProductListBloc::onSearchChanged(const QString &search)
{
    m_debounceTimer->stop();
    ProductListQuery query = state().activeQuery.value_or(ProductListQuery{});
    query.page = 1;
    // An emptied search box removes the search from the query instead of asking for an empty text.
    query.search = search.isEmpty() ? std::nullopt : std::optional<QString>(search);
    auto next = state();
    next.activeQuery = query;
    emit(std::move(next));
    // Each keystroke moves the due time: typed at 0 ms and again at 200 ms, the search is due at
    // 500 ms and one refresh is posted.
    m_searchDueAt = m_now() + searchDebounceMs;
    m_debounceTimer->start(searchDebounceMs);
}

void ProductListBloc::tickSearchDebounce()
{
    if (!m_searchDueAt || isClosed())
        return;
    // Woken too early, it waits for the rest only: due at 500 and called at 480, the timer starts
    // again for 20 ms.
    const qint64 left = *m_searchDueAt - m_now();
    if (left > 0) {
        m_debounceTimer->start(int(left));
        return;
    }
    // Cleared before the refresh is posted, so a further tick cannot post the same search twice.
    m_searchDueAt.reset();
    m_debounceTimer->stop();
    add(ProductListRefresh{});
}

Job<> ProductListBloc::onFiltersApplied(ProductListQuery query, std::optional<QString> tab)
{
    // Three cases: a given tab decides alone; a default query without a tab clears the status; any
    // other query uses its own status or, lacking one, that of the selected tab.
    std::optional<QString> status;
    if (tab)
        status = productListStatusFromTab(*tab);
    else if (!(query == ProductListQuery{}))
        status = query.status ? query.status : productListStatusFromTab(state().selectedTab);

    const ProductListQuery applied{.page = 1,
                                   .limit = pageSize,
                                   .search = state().activeQuery ? state().activeQuery->search : std::nullopt,
                                   .categoryIds = query.categoryIds,
                                   .status = status,
                                   .minPrice = query.minPrice,
                                   .maxPrice = query.maxPrice,
                                   .sort = query.sort,
                                   .projection = projection};
    auto next = state();
    // The tab is derived back from the status, because buildQuery will later derive the status
    // from the tab.
    next.selectedTab = productStatusTabKeyFromApiValue(status);
    next.activeQuery = applied;
    emit(std::move(next));
    co_await loadFirstPage(ProductListPages{applied, nullptr, std::nullopt}, LoadKind::first, false);
}

Job<> ProductListBloc::onSearchByImage(std::shared_ptr<const PickedFile> file)
{
    if (!file)
        co_return;
    // A later load leaves this search's answer out of the list but not its running flag; only a
    // later image search ends it outright.
    const quint64 search = ++m_photoSearches;
    auto searching = state();
    searching.isImageSearching = true;
    searching.imageSearchError.reset();
    searching.activeImageSearchFile = file;
    emit(std::move(searching));
    co_await loadFirstPage(photoPages(file), LoadKind::photo, true);
    // With search 1 still waiting, a second search raises the counter to 2; search 1 then sees 1
    // against 2 and leaves the flag to the newer one.
    if (search != m_photoSearches)
        co_return;
    // The state is read afresh, since the load has written its rows during the await.
    auto next = state();
    next.isImageSearching = false;
    emit(std::move(next));
}

void ProductListBloc::onClearImageSearch()
{
    // The photo's answer still on its way is dropped; the page refreshes right after.
    m_pages.drop();
    // Makes a waiting onSearchByImage return without touching the flags that are reset here.
    ++m_photoSearches;
    auto next = state();
    next.isImageSearching = false;
    next.imageSearchError.reset();
    next.activeImageSearchFile.reset();
    emit(std::move(next));
}

// A product changed elsewhere (the edit wizard, its detail, a stock move): a text list reads its
// pages again quietly under the same search, filters and tab; a photo search, which would send
// the picture again, puts in place the rows the changes carry and drops removed ones.
Job<> ProductListBloc::takeChanges(QList<RecordChange> changes)
{
    // Nothing has been loaded yet, so there are no rows to bring up to date.
    if (state().list.phase == PagedPhase::idle)
        co_return;
    if (!state().activeImageSearchFile) {
        co_await m_pages.reread(this, ListAccess{this, LoadKind::first}, pageFetcher());
        co_return;
    }
    ProductListState next = state();
    for (const RecordChange &change : std::as_const(changes)) {
        if (change.kind != RecordKind::product)
            continue;
        // Rows are matched by id, and a change whose product is not among them has no effect: a
        // new product is not added to the photo's results.
        if (change.type == ChangeType::removed)
            next.list.rows.removeIf([&change](const Product &row) { return row.id == change.id; });
        else if (const auto *product = change.recordAs<Product>())
            for (Product &row : next.list.rows)
                if (row.id == product->id)
                    row = *product;
    }
    emit(std::move(next));
}

} // namespace zv
