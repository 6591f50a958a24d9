#include "feature/product/presentation/bloc/product_list/product_list_bloc.h"

#include "core/enums/product_status.h"
#include "core/errors/error_message.h"
#include "feature/product/domain/repositories/product_repository.h"

#include <QElapsedTimer>
#include <QTimer>

#include <exception>
#include <utility>

namespace zv {

const QString ProductListBloc::projection = QStringLiteral(
    "name,sku,barcode,selling_price,status,price,compare_at_price,coin_config,hs_code,rating_avg,rating_count,"
    "thumbnail_url,inventories,has_variants,variants,ecommerce_status,image,images");

namespace {

std::optional<QString> productListStatusFromTab(const QString &tab)
{
    const std::optional<ProductStatus> status = productStatusFromTabKey(tab);
    if (!status)
        return std::nullopt;
    return toWire(*status);
}

bool productListPageIsShort(const QList<Product> &page)
{
    return page.size() < ProductListBloc::pageSize;
}

} // namespace

ProductListBloc::ProductListBloc(std::shared_ptr<ProductRepository> repository, std::function<qint64()> now,
                                 QObject *parent)
    : Bloc(ProductListState{}, parent), m_repository(std::move(repository)), m_now(std::move(now))
{
    if (!m_now) {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        m_now = [clock] { return clock->elapsed(); };
    }
    m_debounceTimer = makeTimer(searchDebounceMs, true);
    connect(m_debounceTimer, &QTimer::timeout, this, &ProductListBloc::tickSearchDebounce);
}

void ProductListBloc::onClose()
{
    m_searchDueAt.reset();
}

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
    if (!query || !query->categoryIds || query->categoryIds->isEmpty())
        return std::nullopt;
    return query->categoryIds;
}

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
        auto next = state();
        next.viewMode = mode->mode;
        emit(std::move(next));
    } else if (const auto *image = std::get_if<ProductListSearchByImage>(&event))
        co_await onSearchByImage(image->imageFile);
    else if (std::holds_alternative<ProductListClearImageSearch>(event))
        onClearImageSearch();
}

Job<> ProductListBloc::onLoad()
{
    auto loading = state();
    loading.status = ProductListStatus::loading;
    loading.products.clear();
    loading.hasReachedMax = false;
    emit(std::move(loading));

    const ProductListQuery query = buildQuery(1);
    std::exception_ptr failure;
    QList<Product> page;
    try {
        page = co_await m_loads.start(m_repository->listProducts(query));
    } catch (...) {
        failure = std::current_exception();
    }
    auto next = state();
    if (failure) {
        next.status = ProductListStatus::failure;
        next.errorMessage = errorMessage(failure);
    } else {
        next.status = ProductListStatus::success;
        next.hasReachedMax = productListPageIsShort(page);
        next.products = std::move(page);
        next.activeQuery = query;
    }
    emit(std::move(next));
}

Job<> ProductListBloc::onLoadMore()
{
    if (state().hasReachedMax || state().status == ProductListStatus::loadingMore)
        co_return;
    auto loadingMore = state();
    loadingMore.status = ProductListStatus::loadingMore;
    emit(std::move(loadingMore));

    const bool byImage = state().activeImageSearchFile != nullptr;
    QList<Product> page;
    std::optional<ProductListQuery> query;
    int imagePage = 0;
    bool failed = false;
    try {
        if (byImage) {
            imagePage = state().imageSearchPage.value_or(1) + 1;
            page = co_await m_loads.join(m_repository->searchByImage(*state().activeImageSearchFile, imagePage,
                                                                     pageSize, imageSearchCategory()));
        } else {
            const int nextPage = state().activeQuery ? int(state().activeQuery->page) + 1 : 2;
            query = buildQuery(nextPage);
            page = co_await m_loads.join(m_repository->listProducts(*query));
        }
    } catch (...) {
        failed = true;
    }
    auto next = state();
    next.status = ProductListStatus::success;
    if (!failed) {
        next.hasReachedMax = productListPageIsShort(page);
        next.products.append(page);
        if (byImage)
            next.imageSearchPage = imagePage;
        else
            next.activeQuery = query;
    }
    emit(std::move(next));
}

Job<> ProductListBloc::onRefresh()
{
    auto loading = state();
    loading.status = ProductListStatus::loading;
    loading.hasReachedMax = false;
    emit(std::move(loading));

    const std::shared_ptr<const PickedFile> file = state().activeImageSearchFile;
    std::optional<ProductListQuery> query;
    QList<Product> page;
    std::exception_ptr failure;
    try {
        if (file) {
            page = co_await m_loads.start(m_repository->searchByImage(*file, 1, pageSize, imageSearchCategory()));
        } else {
            query = buildQuery(1);
            page = co_await m_loads.start(m_repository->listProducts(*query));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    auto next = state();
    if (failure) {
        next.status = ProductListStatus::failure;
        next.errorMessage = errorMessage(failure);
    } else {
        next.status = ProductListStatus::success;
        next.hasReachedMax = productListPageIsShort(page);
        next.products = std::move(page);
        if (file)
            next.imageSearchPage = 1;
        else
            next.activeQuery = query;
    }
    emit(std::move(next));
}

void ProductListBloc::onSearchChanged(const QString &search)
{
    m_loads.drop();
    m_debounceTimer->stop();
    ProductListQuery query = state().activeQuery.value_or(ProductListQuery{});
    query.page = 1;
    query.search = search.isEmpty() ? std::nullopt : std::optional<QString>(search);
    auto next = state();
    next.activeQuery = query;
    emit(std::move(next));
    m_searchDueAt = m_now() + searchDebounceMs;
    m_debounceTimer->start(searchDebounceMs);
}

void ProductListBloc::tickSearchDebounce()
{
    if (!m_searchDueAt || isClosed())
        return;
    const qint64 left = *m_searchDueAt - m_now();
    if (left > 0) {
        m_debounceTimer->start(int(left));
        return;
    }
    m_searchDueAt.reset();
    m_debounceTimer->stop();
    add(ProductListRefresh{});
}

Job<> ProductListBloc::onFiltersApplied(ProductListQuery query, std::optional<QString> tab)
{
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
    auto loading = state();
    loading.status = ProductListStatus::loading;
    loading.products.clear();
    loading.hasReachedMax = false;
    loading.selectedTab = productStatusTabKeyFromApiValue(status);
    loading.activeQuery = applied;
    emit(std::move(loading));

    QList<Product> page;
    std::exception_ptr failure;
    try {
        page = co_await m_loads.start(m_repository->listProducts(applied));
    } catch (...) {
        failure = std::current_exception();
    }
    auto next = state();
    if (failure) {
        next.status = ProductListStatus::failure;
        next.errorMessage = errorMessage(failure);
    } else {
        next.status = ProductListStatus::success;
        next.hasReachedMax = page.isEmpty();
        next.products = std::move(page);
    }
    emit(std::move(next));
}

Job<> ProductListBloc::onSearchByImage(std::shared_ptr<const PickedFile> file)
{
    if (!file)
        co_return;
    // A later load leaves this search's answer out of the list but not its running flag; only a
    // later image search ends it outright.
    m_loads.drop();
    const quint64 listTicket = m_loads.serial();
    auto searching = state();
    searching.hasReachedMax = false;
    searching.isImageSearching = true;
    searching.imageSearchError.reset();
    searching.activeImageSearchFile = file;
    searching.imageSearchPage = 1;
    emit(std::move(searching));

    QList<Product> page;
    std::exception_ptr failure;
    try {
        page = co_await m_imageSearches.start(m_repository->searchByImage(*file, 1, pageSize, imageSearchCategory()));
    } catch (...) {
        failure = std::current_exception();
    }
    auto next = state();
    next.isImageSearching = false;
    if (listTicket == m_loads.serial()) {
        if (failure) {
            next.imageSearchError = errorMessage(failure);
        } else {
            next.status = ProductListStatus::success;
            next.hasReachedMax = productListPageIsShort(page);
            next.products = std::move(page);
        }
    }
    emit(std::move(next));
}

void ProductListBloc::onClearImageSearch()
{
    m_loads.drop();
    auto next = state();
    next.isImageSearching = false;
    next.imageSearchError.reset();
    next.activeImageSearchFile.reset();
    next.imageSearchPage = 1;
    emit(std::move(next));
}

} // namespace zv
