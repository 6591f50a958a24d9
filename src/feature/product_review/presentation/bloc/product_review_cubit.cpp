#include "feature/product_review/presentation/bloc/product_review_cubit.h"

#include "core/errors/error_message.h"
#include "feature/product_review/domain/repositories/product_review_repository.h"

#include <QDebug>

#include <exception>

namespace zv {

namespace {

const QString kReviewCubitTag = QStringLiteral("[ProductReviews]");

void reviewLogFailure(const char *operation, const std::exception &e)
{
    qInfo().noquote() << kReviewCubitTag << operation << "failed:" << QString::fromUtf8(e.what());
}

ProductReviewQuery reviewQueryOf(const ProductReviewFilter &filter, int page)
{
    ProductReviewQuery query;
    query.page = page;
    query.limit = 10;
    query.query = filter.query;
    query.rating = filter.rating;
    if (filter.status == ReviewFilterStatus::replied)
        query.replied = true;
    else if (filter.status == ReviewFilterStatus::unreplied)
        query.replied = false;
    if (filter.hasImagesOnly)
        query.withImages = true;
    return query;
}

// A failed summary counts as the empty one.
const auto reviewSummaryOrEmpty = [](std::shared_ptr<ProductReviewRepository> repository) -> QCoro::Task<ProductReviewSummary> {
    try {
        co_return co_await repository->getSummary();
    } catch (const std::exception &e) {
        reviewLogFailure("summary", e);
    }
    co_return ProductReviewSummary{};
};

} // namespace

bool ProductReviewFilter::hasActiveFilters() const
{
    return rating.has_value() || status != ReviewFilterStatus::all || hasImagesOnly || !query.trimmed().isEmpty();
}

int ProductReviewFilter::activeCount() const
{
    return int(status != ReviewFilterStatus::all) + int(rating.has_value()) + int(hasImagesOnly)
        + int(!query.trimmed().isEmpty());
}

const ReviewFilterPtr &defaultReviewFilter()
{
    static const ReviewFilterPtr shared = std::make_shared<const ProductReviewFilter>();
    return shared;
}

ProductReviewCubit::ProductReviewCubit(std::shared_ptr<ProductReviewRepository> repository, QObject *parent)
    : Cubit(ProductReviewState{}, parent), m_repository(std::move(repository))
{
}

ProductReviewCubit::~ProductReviewCubit() = default;

Job<void> ProductReviewCubit::load(bool refresh)
{
    ProductReviewState start = state();
    if (refresh) {
        start.refreshing = true;
        start.error.reset();
        emit(start);
    } else if (start.items.isEmpty()) {
        start.initialLoading = true;
        start.error.reset();
        emit(start);
    }
    const ReviewFilterPtr filter = state().filter;
    const auto repository = m_repository;
    auto listTask = repository->listReviews(reviewQueryOf(*filter, 1));
    auto summaryTask = reviewSummaryOrEmpty(repository);
    std::optional<ProductReviewListResult> page;
    std::optional<QString> failure;
    try {
        page = co_await std::move(listTask);
    } catch (const std::exception &e) {
        reviewLogFailure("load", e);
        failure = errorMessage(e);
    }
    const ProductReviewSummary summary = co_await std::move(summaryTask);
    // An answer for a filter that is no longer current belongs to no one.
    if (state().filter != filter)
        co_return;
    ProductReviewState next = state();
    next.initialLoading = false;
    next.refreshing = false;
    if (page) {
        next.items = page->items;
        next.summary = summary;
        next.page = page->page;
        next.totalPages = page->totalPages;
        next.total = page->total;
        next.error.reset();
    } else {
        next.error = failure;
    }
    emit(next);
}

Job<void> ProductReviewCubit::loadMore()
{
    if (state().loadingMore || !state().hasMorePages())
        co_return;
    ProductReviewState start = state();
    start.loadingMore = true;
    emit(start);
    const ReviewFilterPtr filter = state().filter;
    const auto repository = m_repository;
    std::optional<ProductReviewListResult> page;
    std::optional<QString> failure;
    try {
        page = co_await repository->listReviews(reviewQueryOf(*filter, state().page + 1));
    } catch (const std::exception &e) {
        reviewLogFailure("loadMore", e);
        failure = errorMessage(e);
    }
    ProductReviewState next = state();
    next.loadingMore = false;
    if (next.filter == filter) {
        if (page) {
            next.items.append(page->items);
            next.page = page->page;
            next.totalPages = page->totalPages;
            next.total = page->total;
            next.error.reset();
        } else {
            next.error = failure;
        }
    }
    emit(next);
}

void ProductReviewCubit::patch(const ProductReview &review)
{
    ProductReviewState next = state();
    for (ProductReview &item : next.items)
        if (item.id == review.id)
            item = review;
    emit(next);
}

Job<void> ProductReviewCubit::refreshSummary()
{
    const auto repository = m_repository;
    try {
        const ProductReviewSummary summary = co_await repository->getSummary();
        ProductReviewState next = state();
        next.summary = summary;
        emit(next);
    } catch (const std::exception &e) {
        reviewLogFailure("summary", e);
    }
}

Job<ProductReview> ProductReviewCubit::replyToReview(QString reviewId, QString text)
{
    const auto repository = m_repository;
    const ProductReview answered = co_await repository->reply(reviewId, text);
    patch(answered);
    co_await refreshSummary();
    co_return answered;
}

Job<ProductReview> ProductReviewCubit::updateReply(QString reviewId, QString text)
{
    const auto repository = m_repository;
    const ProductReview changed = co_await repository->updateReply(reviewId, text);
    patch(changed);
    co_return changed;
}

Job<void> ProductReviewCubit::deleteReply(QString reviewId)
{
    const auto repository = m_repository;
    co_await repository->deleteReply(reviewId);
    ProductReviewState next = state();
    for (ProductReview &item : next.items) {
        if (item.id == reviewId) {
            item.reply.reset();
            item.repliedAt.reset();
        }
    }
    emit(next);
    co_await refreshSummary();
}

void ProductReviewCubit::updateFilter(ReviewFilterPtr filter)
{
    if (!filter || filter == state().filter)
        return;
    ProductReviewState next = state();
    next.filter = std::move(filter);
    next.items.clear();
    next.page = 1;
    next.totalPages = 0;
    emit(next);
    (void)load();
}

void ProductReviewCubit::clearFilters()
{
    updateFilter(defaultReviewFilter());
}

} // namespace zv
