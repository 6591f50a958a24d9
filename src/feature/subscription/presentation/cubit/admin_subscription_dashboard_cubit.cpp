#include "feature/subscription/presentation/cubit/admin_subscription_dashboard_cubit.h"

#include "core/errors/app_exception.h"

#include <exception>

namespace zv {

AdminSubscriptionDashboardCubit::AdminSubscriptionDashboardCubit(std::shared_ptr<AdminSubscriptionRepository> repository,
                                                                 QObject *parent)
    : Cubit(AdminSubscriptionDashboardState{}, parent), m_repository(std::move(repository))
{
}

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

Job<AdminSubscriptionPage> AdminSubscriptionDashboardCubit::queryPage(QCoro::Task<AdminSubscriptionPage> list, bool newQuery)
{
    if (newQuery)
        co_return co_await m_queries.start(std::move(list));
    co_return co_await m_queries.join(std::move(list));
}

Job<> AdminSubscriptionDashboardCubit::load()
{
    update([](auto &s) {
        s.isLoading = true;
        s.error.reset();
    });
    const auto repository = m_repository;
    const AdminSubscriptionDashboardState at = state();
    auto statsTask = repository->getStats();
    Job<AdminSubscriptionPage> listJob =
        queryPage(repository->listSubscriptions(1, at.statusFilter, at.tierFilter, at.search), true);
    auto invoicesTask = repository->listPendingInvoices();
    std::optional<SubscriptionStats> stats;
    std::optional<AdminSubscriptionPage> list;
    std::optional<QList<AdminPendingInvoice>> invoices;
    std::optional<QString> failure;
    bool superseded = false;
    try {
        stats = co_await std::move(statsTask);
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    try {
        list = co_await listJob;
    } catch (const JobAbandoned &) {
        superseded = true;
    } catch (const std::exception &e) {
        if (!failure)
            failure = failureText(e);
    }
    try {
        invoices = co_await std::move(invoicesTask);
    } catch (const std::exception &e) {
        if (!failure)
            failure = failureText(e);
    }
    if (superseded) {
        // A newer list query owns the rows and the loading flag; the figures still count.
        if (stats && invoices)
            update([&](auto &s) {
                s.stats = stats;
                s.pendingInvoices = *invoices;
            });
        co_return;
    }
    update([&](auto &s) {
        s.isLoading = false;
        if (failure) {
            s.error = failure;
            return;
        }
        s.stats = stats;
        s.rows = list->rows;
        s.page = list->page;
        s.total = list->total;
        s.pendingInvoices = *invoices;
    });
}

Job<> AdminSubscriptionDashboardCubit::reloadList()
{
    update([](auto &s) {
        s.isLoading = true;
        s.error.reset();
    });
    const auto repository = m_repository;
    const AdminSubscriptionDashboardState at = state();
    std::optional<AdminSubscriptionPage> list;
    std::optional<QString> failure;
    try {
        list = co_await m_queries.start(repository->listSubscriptions(1, at.statusFilter, at.tierFilter, at.search));
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    update([&](auto &s) {
        s.isLoading = false;
        if (failure) {
            s.error = failure;
            return;
        }
        s.rows = list->rows;
        s.page = list->page;
        s.total = list->total;
    });
}

Job<> AdminSubscriptionDashboardCubit::loadMore()
{
    if (state().isLoadingMore || !state().hasMore())
        co_return;
    update([](auto &s) { s.isLoadingMore = true; });
    const auto repository = m_repository;
    const AdminSubscriptionDashboardState at = state();
    std::optional<AdminSubscriptionPage> list;
    std::optional<QString> failure;
    // A next page asked under an older query is dropped, but it still ends the loading of more.
    bool stale = false;
    try {
        list = co_await queryPage(repository->listSubscriptions(at.page + 1, at.statusFilter, at.tierFilter, at.search),
                                  false);
    } catch (const JobAbandoned &) {
        stale = true;
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    update([&](auto &s) {
        s.isLoadingMore = false;
        if (stale)
            return;
        if (failure) {
            s.error = failure;
            return;
        }
        s.rows.append(list->rows);
        s.page = list->page;
        s.total = list->total;
    });
}

Job<> AdminSubscriptionDashboardCubit::setStatusFilter(std::optional<QString> status)
{
    update([&](auto &s) { s.statusFilter = status; });
    co_await reloadList();
}

Job<> AdminSubscriptionDashboardCubit::setTierFilter(std::optional<QString> tier)
{
    update([&](auto &s) { s.tierFilter = tier; });
    co_await reloadList();
}

Job<> AdminSubscriptionDashboardCubit::setSearch(QString text)
{
    update([&](auto &s) { s.search = text.trimmed(); });
    co_await reloadList();
}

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

} // namespace zv
