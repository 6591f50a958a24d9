#pragma once

#include "feature/product/presentation/bloc/product_list/product_list_event.h"
#include "feature/product/presentation/bloc/product_list/product_list_state.h"
#include "shared/bloc/bloc.h"
#include "shared/bloc/paged_loader.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class ChangeFollower;
struct RecordChange;
class ProductRepository;

// The seller's product list: pages of 20, text and photo search, filters, list or grid.
// The newest load, refresh, search, filter or photo decides the list: an answer to an older
// one is dropped (an image search still clears its own running flag), and a further page
// asked under an older query never lands.
class ProductListBloc final : public Bloc<ProductListEvent, ProductListState> {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;
    static constexpr int searchDebounceMs = 300;
    static const QString projection;

    // `now` gives milliseconds for the search debounce (the monotonic clock by default).
    explicit ProductListBloc(std::shared_ptr<ProductRepository> repository,
                             std::function<qint64()> now = {}, QObject *parent = nullptr);

    // Dispatches the pending search refresh once its 300 ms have passed on the clock; the
    // debounce timer calls it, and so can a test that drives the clock.
    void tickSearchDebounce();
    bool hasPendingSearch() const { return m_searchDueAt.has_value(); }

    // The page-1 (or given page) query of the current state.
    ProductListQuery buildQuery(int page = 1) const;

    // Whether a change made elsewhere is still being taken (tests wait on it).
    bool followingChange() const;

protected:
    Job<> onEvent(ProductListEvent event) override;
    void onClose() override;

private:
    // Which load writes the list: a first page, a further page, or a photo search, whose
    // failure is its own and whose start leaves the status as it is.
    enum class LoadKind { first, more, photo };
    struct ListAccess;
    Job<QList<Product>> fetchPage(ProductListPages pages, int page, int size);
    auto pageFetcher();
    ProductListPages textPages() const;
    ProductListPages photoPages(std::shared_ptr<const PickedFile> file) const;
    // Page 1 of `pages`; with `keepRows`, the rows stay in view until it answers.
    Job<> loadFirstPage(ProductListPages pages, LoadKind kind, bool keepRows);

    Job<> takeChanges(QList<RecordChange> changes);
    Job<> onLoad();
    Job<> onLoadMore();
    Job<> onRefresh();
    void onSearchChanged(const QString &search);
    Job<> onFiltersApplied(ProductListQuery query, std::optional<QString> tab);
    Job<> onSearchByImage(std::shared_ptr<const PickedFile> file);
    void onClearImageSearch();
    std::optional<QString> imageSearchCategory() const;

    std::shared_ptr<ProductRepository> m_repository;
    std::function<qint64()> m_now;
    QTimer *m_debounceTimer = nullptr;
    std::optional<qint64> m_searchDueAt{};
    PagedLoader<Product, ProductListPages> m_pages{pageSize, "[ProductListBloc]"};
    quint64 m_photoSearches = 0;
    ChangeFollower *m_changes = nullptr;
};

} // namespace zv
