#pragma once

#include "core/utils/job.h"
#include "feature/product_review/domain/entities/product_review.h"
#include "shared/bloc/cubit.h"
#include "shared/bloc/paged_loader.h"

#include <memory>
#include <optional>

namespace zv {

class ProductReviewRepository;

enum class ReviewFilterStatus { all, replied, unreplied };

// Filters are compared by identity: a new filter object is a change even when its fields
// equal the current ones, and clearFilters on the shared default does nothing.
struct ProductReviewFilter {
    std::optional<int> rating;
    ReviewFilterStatus status = ReviewFilterStatus::all;
    bool hasImagesOnly = false;
    QString query;

    bool hasActiveFilters() const;
    // The criteria in force, 0 to 4: status, rating, photos only and a query that is not blank.
    int activeCount() const;
    bool operator==(const ProductReviewFilter &) const = default;
};
using ReviewFilterPtr = std::shared_ptr<const ProductReviewFilter>;

// The one shared default filter.
const ReviewFilterPtr &defaultReviewFilter();
// A new filter object from `base` with `change` applied.
template <class Change> ReviewFilterPtr withReviewFilter(const ProductReviewFilter &base, Change change)
{
    auto next = std::make_shared<ProductReviewFilter>(base);
    change(*next);
    return next;
}

using ReviewList = PagedList<ProductReview, ReviewFilterPtr>;

// An empty list under `filter`, nothing asked yet.
inline ReviewList reviewListUnder(ReviewFilterPtr filter)
{
    ReviewList list;
    list.query = std::move(filter);
    return list;
}

// The paged reviews under their filter (the list's query).
struct ProductReviewState {
    ReviewList list = reviewListUnder(defaultReviewFilter());
    std::optional<QString> error;
    std::optional<ProductReviewSummary> summary;

    const ReviewFilterPtr &filter() const { return list.query; }
    const QList<ProductReview> &items() const { return list.rows; }
    bool initialLoading() const { return list.phase == PagedPhase::idle || list.isFirstLoad(); }
    bool refreshing() const { return list.isRefreshing(); }
    bool loadingMore() const { return list.isLoadingMore(); }
    int page() const { return list.page; }
    int total() const { return list.total.value_or(0); }
    bool hasMorePages() const { return list.hasMore; }
    bool operator==(const ProductReviewState &) const = default;
};

// The reviews page's list: page 1 with the summary, further pages, filters and replies. Of two
// loads the newer decides, and a further page on its way when page 1 is asked again is dropped.
// Loads never fail towards the caller; reply operations do, leaving the state as it was.
class ProductReviewCubit final : public Cubit<ProductReviewState> {
    Q_OBJECT
public:
    explicit ProductReviewCubit(std::shared_ptr<ProductReviewRepository> repository, QObject *parent = nullptr);
    ~ProductReviewCubit() override;

    Job<void> load(bool refresh = false);
    Job<void> loadMore();
    Job<ProductReview> replyToReview(QString reviewId, QString text);
    Job<ProductReview> updateReply(QString reviewId, QString text);
    Job<void> deleteReply(QString reviewId);
    // Sets the filter and reloads from page 1; the current filter object itself does nothing.
    void updateFilter(ReviewFilterPtr filter);
    void clearFilters();

private:
    struct ListAccess;
    struct PageAnswer;

    // One page under `filter`, with the summary on page 1; bound to the holder.
    Job<PageAnswer> fetchPage(ReviewFilterPtr filter, int number);

    void patch(const ProductReview &review);
    Job<void> refreshSummary();

    std::shared_ptr<ProductReviewRepository> m_repository;
    PagedLoader<ProductReview, ReviewFilterPtr> m_pages;
};

} // namespace zv
