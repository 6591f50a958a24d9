/*
 * Keeps the state of the reviews list. Paged loads run through m_pages, which reads and writes the
 * list by way of ListAccess, and fetchPage supplies the rows, joined by the summary on page 1. A
 * changed filter replaces the list with an empty one and starts a load. Replies go to the
 * repository first and are put into the loaded rows only after it has answered, so a failed call
 * leaves the rows untouched.
 */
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

// The status "all" leaves replied unset, so it puts no restriction on the request, and the images
// flag is set only when it is on.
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
    // The repository is a parameter and not a capture, so the coroutine holds its own shared
    // pointer until the summary has arrived.
    try {
        co_return co_await repository->getSummary();
    } catch (const std::exception &e) {
        reviewLogFailure("summary", e);
    }
    co_return ProductReviewSummary{};
};

} // namespace

// True exactly when activeCount() is above 0. Both test the same four criteria and have to change
// together.
bool ProductReviewFilter::hasActiveFilters() const
{
    return rating.has_value() || status != ReviewFilterStatus::all || hasImagesOnly || !query.trimmed().isEmpty();
}

int ProductReviewFilter::activeCount() const
{
    return int(status != ReviewFilterStatus::all) + int(rating.has_value()) + int(hasImagesOnly)
        + int(!query.trimmed().isEmpty());
}

// One object for the whole run, so that updateFilter can recognise the default by its address.
const ReviewFilterPtr &defaultReviewFilter()
{
    static const ReviewFilterPtr shared = std::make_shared<const ProductReviewFilter>();
    return shared;
}

// A page as the service counts it; page 1 brings the summary beside it.
struct ProductReviewCubit::PageAnswer : PagedAnswer<ProductReview> {
    std::optional<ProductReviewSummary> summary;
};

// The loader's access to the cubit's list. The summary handed to answered() is kept until write()
// receives the loaded list, so rows and summary reach the state in one emit.
struct ProductReviewCubit::ListAccess {
    ProductReviewCubit *cubit;
    // A reload over rows shown waits quietly for its answer.
    bool silent;
    // The summary of the answer that lands.
    mutable std::optional<ProductReviewSummary> summary;
    const PagedList<ProductReview, ReviewFilterPtr> &read() const { return cubit->state().list; }
    void answered(const PageAnswer &answer) const { summary = answer.summary; }
    void write(PagedList<ProductReview, ReviewFilterPtr> list) const
    {
        // A silent reload does not publish the busy phase; the state changes only when rows or a
        // failure arrive.
        if (silent && list.isBusy())
            return;
        ProductReviewState next = cubit->state();
        if (list.isFirstLoad() || list.isRefreshing()) {
            next.error.reset();
        } else if (list.isFailed()) {
            next.error = list.error;
        } else if (list.phase == PagedPhase::loaded) {
            next.error.reset();
            // Further pages bring no summary, so the one already in the state is kept.
            if (summary)
                next.summary = summary;
        }
        next.list = std::move(list);
        cubit->emit(std::move(next));
    }
};

ProductReviewCubit::ProductReviewCubit(std::shared_ptr<ProductReviewRepository> repository, QObject *parent)
    : Cubit(ProductReviewState{}, parent), m_repository(std::move(repository)), m_pages(10, "[ProductReviews]")
{
}

ProductReviewCubit::~ProductReviewCubit() = default;

Job<ProductReviewCubit::PageAnswer> ProductReviewCubit::fetchPage(ReviewFilterPtr filter, int number)
{
    const auto repository = m_repository;
    // A QCoro task starts running when it is created, so on page 1 the list and the summary are
    // requested side by side and only then awaited.
    auto listTask = repository->listReviews(reviewQueryOf(*filter, number));
    std::optional<QCoro::Task<ProductReviewSummary>> summaryTask;
    if (number == 1)
        summaryTask = reviewSummaryOrEmpty(repository);
    std::optional<ProductReviewListResult> page;
    std::exception_ptr failure;
    // The exception is stored because co_await is not allowed inside a catch handler; it is thrown
    // again once the summary is in.
    try {
        page = co_await std::move(listTask);
    } catch (...) {
        failure = std::current_exception();
    }
    PageAnswer answer;
    // The summary is awaited even after a failed page, so that nothing is left unobserved.
    if (summaryTask)
        answer.summary = co_await std::move(*summaryTask);
    if (failure)
        std::rethrow_exception(failure);
    // The page is set here, since a failed request has already left through the rethrow.
    answer.rows = page->items;
    answer.totalPages = page->totalPages;
    answer.total = page->total;
    co_return answer;
}

// Chooses between a first load and a refresh. An idle list, one still on its first load, or an
// empty one without `refresh` starts from the loading state. Otherwise the rows stay, and the busy
// phase shows only for load(true).
Job<void> ProductReviewCubit::load(bool refresh)
{
    const auto pages = [this](ReviewFilterPtr filter, int number, int) { return fetchPage(std::move(filter), number); };
    const PagedList<ProductReview, ReviewFilterPtr> &now = state().list;
    if (now.phase == PagedPhase::idle || now.isFirstLoad() || (!refresh && now.rows.isEmpty()))
        co_await m_pages.first(this, now.query, ListAccess{this, false, std::nullopt}, pages);
    else
        co_await m_pages.refresh(this, ListAccess{this, !refresh, std::nullopt}, pages);
}

Job<void> ProductReviewCubit::loadMore()
{
    const auto pages = [this](ReviewFilterPtr filter, int number, int) { return fetchPage(std::move(filter), number); };
    co_await m_pages.more(this, ListAccess{this, false, std::nullopt}, pages);
}

// Replaces the loaded row of the same id with the service's version; if the review is not among
// the rows, they stay as they are.
void ProductReviewCubit::patch(const ProductReview &review)
{
    ProductReviewState next = state();
    for (ProductReview &item : next.list.rows)
        if (item.id == review.id)
            item = review;
    emit(next);
}

// A failure here is logged and keeps the last summary, whereas a failed summary in fetchPage
// counts as an empty one.
Job<void> ProductReviewCubit::refreshSummary()
{
    const auto repository = m_repository;
    try {
        const ProductReviewSummary summary = co_await repository->getSummary();
        // The state is read after the wait, so that a filter or rows changed meanwhile are not
        // overwritten by an older copy.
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
    // A first reply shifts the replied and unreplied counts, so the summary is fetched again;
    // updateReply leaves them alone and skips this.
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
    // The deletion returns no review to patch in, so the two reply fields are cleared by hand.
    for (ProductReview &item : next.list.rows) {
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
    if (!filter || filter == state().filter())
        return;
    ProductReviewState next = state();
    // The fresh list is idle, which makes initialLoading() true at once and sends load() down the
    // first-page route.
    next.list = reviewListUnder(std::move(filter));
    emit(next);
    (void)load();
}

void ProductReviewCubit::clearFilters()
{
    updateFilter(defaultReviewFilter());
}

} // namespace zv
