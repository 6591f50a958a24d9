/*
 * Drives the administrators' dashboard: a paged subscription list beside statistics and pending
 * invoices. Every state change goes through update, which emits a copy with a higher serial. The
 * list is run by m_pages, which reads and writes it through ListAccess and gets rows from
 * fetchPage; a new filter or search starts it again from the first page. Invoice decisions and
 * broadcasts share the isSubmitting flag, so one blocks the other. Change notices make the shown
 * pages be read again.
 */
#include "feature/subscription/presentation/cubit/admin_subscription_dashboard_cubit.h"

#include "core/errors/app_exception.h"
#include "shared/bloc/change_follower.h"

#include <exception>

namespace zv {

AdminSubscriptionDashboardCubit::AdminSubscriptionDashboardCubit(std::shared_ptr<AdminSubscriptionRepository> repository,
                                                                 QObject *parent)
    : Cubit(AdminSubscriptionDashboardState{}, parent), m_repository(std::move(repository)),
      m_pages(pageSize, "[AdminSubscriptionDashboardCubit]")
{
    // Notices of these three kinds end in takeChanges, which reads the list pages again but not
    // the statistics or pending invoices.
    m_changes = new ChangeFollower(this, {RecordKind::subscription, RecordKind::store, RecordKind::plan},
                                   [this](QList<RecordChange> changes) { return takeChanges(std::move(changes)); });
}

// Shows the message of an AppException. Other exceptions, such as AnswerWithoutData, get the
// general sentence, so their internal wording does not reach the screen.
QString AdminSubscriptionDashboardCubit::failureText(const std::exception &error)
{
    if (const auto *app = dynamic_cast<const AppException *>(&error))
        return app->message();
    return QStringLiteral("Something went wrong. Please try again.");
}

template <class Change> void AdminSubscriptionDashboardCubit::update(Change change)
{
    AdminSubscriptionDashboardState next = state();
    change(next);
    next.serial = state().serial + 1;
    emit(std::move(next));
}

// Connects m_pages to this cubit's state: it reads the list from there, writes it back through
// update and puts failures into words.
struct AdminSubscriptionDashboardCubit::ListAccess {
    AdminSubscriptionDashboardCubit *cubit;
    const PagedList<AdminSubscriptionRow, AdminSubscriptionListQuery> &read() const { return cubit->state().list; }
    void write(PagedList<AdminSubscriptionRow, AdminSubscriptionListQuery> list) const
    {
        cubit->update([&](auto &s) {
            // A starting load or refresh clears the error and a failed list sets it. In other
            // phases the error is left alone, so rows that arrive do not wipe out a failure of the
            // figures.
            if (list.isFirstLoad() || list.isRefreshing())
                s.error.reset();
            else if (list.isFailed())
                s.error = list.error;
            // The move comes last because the tests above still read the list.
            s.list = std::move(list);
        });
    }
    QString failureText(const std::exception &error) const { return AdminSubscriptionDashboardCubit::failureText(error); }
};

Job<PagedAnswer<AdminSubscriptionRow>> AdminSubscriptionDashboardCubit::fetchPage(AdminSubscriptionListQuery query, int page)
{
    const auto repository = m_repository;
    // Adding pageSize - 1 below rounds the division up: with pages of 20, 41 rows give 60 / 20 = 3
    // pages and 40 rows give 59 / 20 = 2. A total of 0 gives no pages.
    const AdminSubscriptionPage answer =
        co_await repository->listSubscriptions(page, query.statusFilter, query.tierFilter, query.search);
    // The service counts rows, not pages: the count of pages of 20 ends the list.
    const int pages = answer.total > 0 ? int((answer.total + pageSize - 1) / pageSize) : 0;
    co_return PagedAnswer<AdminSubscriptionRow>{answer.rows, pages, int(answer.total)};
}

// The return type is deduced, so this definition must stand above the methods that call it.
auto AdminSubscriptionDashboardCubit::pageFetcher()
{
    return [this](const AdminSubscriptionListQuery &query, int page, int) { return fetchPage(query, page); };
}

Job<> AdminSubscriptionDashboardCubit::load()
{
    // Numbers this load so that, at its end, it can tell whether a newer one has begun.
    const quint64 serial = ++m_loads;
    update([](auto &s) {
        s.loadingFigures = true;
        s.error.reset();
    });
    const auto repository = m_repository;
    // QCoro tasks start when called, so both requests are under way before the first is awaited.
    auto statsTask = repository->getStats();
    auto invoicesTask = repository->listPendingInvoices();
    // The rows shown stay until the first page of the same query lands.
    Job<> listJob = state().list.phase == PagedPhase::idle || state().list.isFirstLoad()
                        ? m_pages.first(this, state().list.query, ListAccess{this}, pageFetcher())
                        : m_pages.refresh(this, ListAccess{this}, pageFetcher());
    std::optional<SubscriptionStats> stats;
    std::optional<QList<AdminPendingInvoice>> invoices;
    std::optional<QString> failure;
    // Each result has its own try, so failing statistics do not keep the invoices from being
    // shown. When both fail, the statistics' text is kept.
    try {
        stats = co_await std::move(statsTask);
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    try {
        invoices = co_await std::move(invoicesTask);
    } catch (const std::exception &e) {
        if (!failure)
            failure = failureText(e);
    }
    co_await listJob;
    update([&](auto &s) {
        // With loads 1 and 2 overlapping, load 1 finds m_loads at 2 and leaves the flag set; load
        // 2 clears it.
        if (serial == m_loads)
            s.loadingFigures = false;
        if (stats)
            s.stats = stats;
        if (invoices)
            s.pendingInvoices = *invoices;
        // Written just when there is a failure, so an error that the list has put there meanwhile
        // is not erased.
        if (failure)
            s.error = failure;
    });
}

Job<> AdminSubscriptionDashboardCubit::reloadList(AdminSubscriptionListQuery query)
{
    co_await m_pages.first(this, std::move(query), ListAccess{this}, pageFetcher());
}

Job<> AdminSubscriptionDashboardCubit::loadMore()
{
    co_await m_pages.more(this, ListAccess{this}, pageFetcher());
}

Job<> AdminSubscriptionDashboardCubit::setStatusFilter(std::optional<QString> status)
{
    AdminSubscriptionListQuery query = state().list.query;
    query.statusFilter = std::move(status);
    co_await reloadList(std::move(query));
}

Job<> AdminSubscriptionDashboardCubit::setTierFilter(std::optional<QString> tier)
{
    AdminSubscriptionListQuery query = state().list.query;
    query.tierFilter = std::move(tier);
    co_await reloadList(std::move(query));
}

Job<> AdminSubscriptionDashboardCubit::setSearch(QString text)
{
    AdminSubscriptionListQuery query = state().list.query;
    // Text of blanks alone becomes empty, and the repository then sends no search at all.
    query.search = text.trimmed();
    co_await reloadList(std::move(query));
}

// Confirms when no reason is given and rejects otherwise; an empty reason still rejects. The
// answer tells whether the decision went through, not whether the reload after it did.
Job<bool> AdminSubscriptionDashboardCubit::billingAction(QString invoiceId, std::optional<QString> reason)
{
    if (state().isSubmitting)
        co_return false;
    update([](auto &s) {
        s.isSubmitting = true;
        s.error.reset();
    });
    const auto repository = m_repository;
    try {
        if (reason)
            co_await repository->rejectInvoice(invoiceId, *reason);
        else
            co_await repository->confirmInvoice(invoiceId);
    } catch (const std::exception &e) {
        const QString failure = failureText(e);
        update([&](auto &s) {
            s.isSubmitting = false;
            s.error = failure;
        });
        co_return false;
    }
    // The action went through: the invoice is no longer pending, whatever the reload says.
    update([&](auto &s) {
        s.pendingInvoices.removeIf([&](const AdminPendingInvoice &i) { return i.id == invoiceId; });
    });
    auto invoicesTask = repository->listPendingInvoices();
    auto statsTask = repository->getStats();
    std::optional<QList<AdminPendingInvoice>> invoices;
    std::optional<SubscriptionStats> stats;
    std::optional<QString> failure;
    try {
        invoices = co_await std::move(invoicesTask);
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    try {
        stats = co_await std::move(statsTask);
    } catch (const std::exception &e) {
        if (!failure)
            failure = failureText(e);
    }
    // If the invoices could not be read again, the list stays as it was after the removal above.
    // The error is overwritten either way, so a clean reload leaves none.
    update([&](auto &s) {
        s.isSubmitting = false;
        s.error = failure;
        if (invoices)
            s.pendingInvoices = *invoices;
        if (stats)
            s.stats = stats;
    });
    co_return true;
}

Job<bool> AdminSubscriptionDashboardCubit::confirmInvoice(QString invoiceId)
{
    return billingAction(std::move(invoiceId), std::nullopt);
}

Job<bool> AdminSubscriptionDashboardCubit::rejectInvoice(QString invoiceId, QString reason)
{
    return billingAction(std::move(invoiceId), std::move(reason));
}

// An empty result means busy or failed, and just the failure sets an error. A result of 0 is a
// broadcast that went through with no count or a count of zero.
Job<std::optional<qint64>> AdminSubscriptionDashboardCubit::broadcast(QString tier, QString title, QString message)
{
    if (state().isSubmitting)
        co_return std::nullopt;
    update([](auto &s) {
        s.isSubmitting = true;
        s.error.reset();
    });
    const auto repository = m_repository;
    std::optional<qint64> sent;
    std::optional<QString> failure;
    try {
        sent = co_await repository->broadcast(tier, title, message);
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    update([&](auto &s) {
        s.isSubmitting = false;
        s.error = failure;
    });
    co_return sent;
}

bool AdminSubscriptionDashboardCubit::followingChange() const
{
    return m_changes->isBusy();
}

// A store's subscription changed elsewhere (its detail page): the pages shown are read again
// quietly, under the same filters and search.
Job<> AdminSubscriptionDashboardCubit::takeChanges(QList<RecordChange> changes)
{
    (void)changes;
    // What changed is not looked at: any followed notice makes the shown pages be read again.
    co_await m_pages.reread(this, ListAccess{this}, pageFetcher());
}

} // namespace zv
