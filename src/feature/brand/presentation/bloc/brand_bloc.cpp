/*
 * Keeps the brand list and the form's save outcome in one state. Events either go to fetch, which
 * picks how the paged loader should read, or to save, which writes through the repository and then
 * queues a fresh fetch. The loader never touches the state directly: it reads and writes through
 * ListAccess, which also derives the list status. Changes made elsewhere come in through the
 * follower and use the same loader.
 */
#include "feature/brand/presentation/bloc/brand_bloc.h"

#include "core/errors/error_message.h"
#include "shared/bloc/change_follower.h"

#include <QCoro/QCoroTask>

#include <exception>

namespace zv {

namespace {

QString brandStatusName(BrandStatus status)
{
    switch (status) {
    case BrandStatus::initial:
        return QStringLiteral("initial");
    case BrandStatus::loading:
        return QStringLiteral("loading");
    case BrandStatus::success:
        return QStringLiteral("success");
    case BrandStatus::failure:
        return QStringLiteral("failure");
    }
    return {};
}

} // namespace

QString BrandState::toString() const
{
    QStringList names;
    for (const Brand &b : list.rows)
        names.append(b.toString());
    return QStringLiteral("BrandState(status: %1, formStatus: %2, brands: [%3], totalCount: %4, currentPage: %5, "
                          "limit: %6, hasMore: %7, loadingMore: %8, errorMessage: %9)")
        .arg(brandStatusName(status), brandStatusName(formStatus), names.join(QStringLiteral(", ")),
             QString::number(list.total.value_or(0)), QString::number(list.page), QString::number(limit),
             list.hasMore ? QStringLiteral("true") : QStringLiteral("false"),
             list.isLoadingMore() ? QStringLiteral("true") : QStringLiteral("false"),
             errorMessage.value_or(QStringLiteral("null")));
}

QString brandEventText(const BrandEvent &event)
{
    if (const auto *fetch = std::get_if<FetchBrands>(&event))
        return QStringLiteral("BrandEvent.fetchBrands(query: ")
            + (fetch->query ? fetch->query->toString() : QStringLiteral("null")) + u')';
    if (const auto *create = std::get_if<CreateBrand>(&event))
        return QStringLiteral("BrandEvent.createBrand(payload: ") + create->payload.toString() + u')';
    // Whatever is neither a fetch nor a create is taken for an update; with a further event type
    // in the variant, std::get would throw here.
    const auto &update = std::get<UpdateBrand>(event);
    return QStringLiteral("BrandEvent.updateBrand(id: ") + update.id + QStringLiteral(", payload: ")
        + update.payload.toString() + u')';
}

BrandBloc::BrandBloc(std::shared_ptr<BrandRepository> repository, QObject *parent)
    : Bloc(BrandState{}, parent), m_repository(std::move(repository))
{
    m_changes = new ChangeFollower(this, {RecordKind::brand},
                                   [this](QList<RecordChange> changes) { return takeChanges(std::move(changes)); });
}

// The event is taken by value, so it lives in the coroutine's frame and can be moved from after
// the dispatch. Everything that is not a fetch counts as a save.
Job<> BrandBloc::onEvent(BrandEvent event)
{
    if (auto *fetchEvent = std::get_if<FetchBrands>(&event))
        co_await fetch(std::move(*fetchEvent));
    else
        co_await save(std::move(event));
}

struct BrandBloc::ListAccess {
    BrandBloc *bloc;
    const PagedList<Brand, BrandListQuery> &read() const { return bloc->state().list; }
    void write(PagedList<Brand, BrandListQuery> list) const
    {
        // Starts from the current state so that formStatus and the other fields outside the list
        // survive a list change.
        BrandState next = bloc->state();
        // Loading a further page leaves status alone, so a list in success stays in success while
        // page 2 is fetched; a first load or a refresh sets loading. All three clear the last
        // error.
        if (list.isFirstLoad() || list.isRefreshing() || list.isLoadingMore()) {
            if (!list.isLoadingMore())
                next.status = BrandStatus::loading;
            next.errorMessage.reset();
        } else if (list.isFailed()) {
            next.status = BrandStatus::failure;
            next.errorMessage = list.error;
        } else {
            next.status = BrandStatus::success;
        }
        next.list = std::move(list);
        bloc->emit(std::move(next));
    }
};

Job<> BrandBloc::fetch(FetchBrands event)
{
    // A fetch without a query asks for the default one (page 1, ten rows, verified, by created_at
    // descending), not for the query currently shown.
    BrandListQuery query = event.query.value_or(BrandListQuery{});
    const auto repository = m_repository;
    // Pages of the asked size; the count of pages follows from the service's total.
    const auto pages = [repository](BrandListQuery asked, int number, int) -> QCoro::Task<PagedAnswer<Brand>> {
        const BrandPage answer = co_await repository->getBrands(asked.withPage(number));
        // A limit of zero or less would break the division below, so 10 stands in for it.
        const int size = asked.limit > 0 ? asked.limit : 10;
        // Rounds up to whole pages: with size 10, a total of 21 gives (21 + 9) / 10 = 3, 20 gives
        // 2 and 0 gives 0.
        co_return PagedAnswer<Brand>{answer.brands, (answer.total + size - 1) / size, answer.total};
    };
    // Any page above 1 only means "more": neither the number nor the filters of this query are
    // handed on, so asking for page 5 does not jump there.
    if (query.page > 1) {
        co_await m_pages.more(this, ListAccess{this}, pages);
        co_return;
    }
    // Brings page 0 or a negative page to 1, so the comparison with the stored first-page query is
    // not upset by the number.
    query = query.withPage(1);
    // The same query with no rows to keep on screen is loaded as a first load, which also covers
    // the very first fetch of a default query.
    if (query == state().list.query && !state().list.rows.isEmpty())
        co_await m_pages.refresh(this, ListAccess{this}, pages);
    else
        co_await m_pages.first(this, std::move(query), ListAccess{this}, pages);
}

Job<> BrandBloc::save(BrandEvent event)
{
    BrandState start = state();
    start.formStatus = BrandStatus::loading;
    emit(start);

    bool saved = false;
    QString failure;
    try {
        // This bloc reads its own save back; the notice tells the other pages.
        const auto own = m_changes->ownWrite();
        if (auto *create = std::get_if<CreateBrand>(&event))
            co_await m_repository->createBrand(create->payload);
        else {
            auto &update = std::get<UpdateBrand>(event);
            co_await m_repository->updateBrand(update.id, update.payload);
        }
        // Reached only when the awaited save returned normally; a throw leaves it false and fills
        // failure instead.
        saved = true;
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    // The state is taken afresh, since the list may have changed while the save was awaited;
    // reusing start would put old rows back.
    BrandState next = state();
    if (saved) {
        next.formStatus = BrandStatus::success;
        emit(next);
        // Queued after the success state is emitted. It carries no query, so the list returns to
        // the default search.
        add(FetchBrands{});
    } else {
        next.formStatus = BrandStatus::failure;
        next.errorMessage = failure;
        emit(next);
    }
}

bool BrandBloc::followingChange() const
{
    return m_changes->isBusy();
}

// A brand saved elsewhere: the pages shown are read again quietly, under the same search.
Job<> BrandBloc::takeChanges(QList<RecordChange> changes)
{
    (void)changes;
    // Which brands changed is not looked at, so a batch of notices leads to one reread.
    const auto repository = m_repository;
    const auto pages = [repository](BrandListQuery asked, int number, int) -> QCoro::Task<PagedAnswer<Brand>> {
        const BrandPage answer = co_await repository->getBrands(asked.withPage(number));
        // Same page arithmetic as in fetch; the two must stay in step or the page count would
        // depend on which path read last.
        const int size = asked.limit > 0 ? asked.limit : 10;
        co_return PagedAnswer<Brand>{answer.brands, (answer.total + size - 1) / size, answer.total};
    };
    co_await m_pages.reread(this, ListAccess{this}, pages);
}

} // namespace zv
