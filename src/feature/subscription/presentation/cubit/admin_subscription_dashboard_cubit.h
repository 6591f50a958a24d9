#pragma once

#include "core/utils/job.h"
#include "feature/subscription/data/models/admin_subscription_models.h"
#include "feature/subscription/domain/repositories/admin_subscription_repository.h"
#include "shared/bloc/cubit.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

// What the administrators' dashboard shows. No value equality: every emission is a change.
struct AdminSubscriptionDashboardState {
    bool isLoading = false;
    bool isLoadingMore = false;
    bool isSubmitting = false;
    std::optional<QString> error;
    std::optional<SubscriptionStats> stats;
    QList<AdminSubscriptionRow> rows;
    qint64 page = 1;
    qint64 total = 0;
    std::optional<QString> statusFilter;
    std::optional<QString> tierFilter;
    QString search;
    QList<AdminPendingInvoice> pendingInvoices;
    quint64 serial = 0;

    bool hasMore() const { return rows.size() < total; }
    bool operator==(const AdminSubscriptionDashboardState &other) const { return serial == other.serial; }
};

// Each list query (load, refresh, a filter or search change) replaces the one before; a first or
// next page answered for an older query is dropped. A billing action is judged by its own request: once it
// succeeded the invoice leaves the pending list even when the reload after it fails. Only one
// billing action or announcement runs at a time.
class AdminSubscriptionDashboardCubit final : public Cubit<AdminSubscriptionDashboardState> {
    Q_OBJECT
public:
    explicit AdminSubscriptionDashboardCubit(std::shared_ptr<AdminSubscriptionRepository> repository, QObject *parent = nullptr);

    Job<> load();
    Job<> refresh() { return load(); }
    Job<> loadMore();
    Job<> setStatusFilter(std::optional<QString> status);
    Job<> setTierFilter(std::optional<QString> tier);
    Job<> setSearch(QString text);
    Job<bool> confirmInvoice(QString invoiceId);
    Job<bool> rejectInvoice(QString invoiceId, QString reason);
    Job<std::optional<qint64>> broadcast(QString tier, QString title, QString message);

    static QString failureText(const std::exception &error);

private:
    template <class Change> void update(Change change);
    Job<> reloadList();
    // The page `list` answers, or JobAbandoned once a newer list query began: `newQuery` begins
    // one, otherwise the page belongs to the current query (a next page).
    Job<AdminSubscriptionPage> queryPage(QCoro::Task<AdminSubscriptionPage> list, bool newQuery);
    Job<bool> billingAction(QString invoiceId, std::optional<QString> reason);

    std::shared_ptr<AdminSubscriptionRepository> m_repository;
    Newest m_queries;
};

} // namespace zv
