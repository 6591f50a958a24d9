#pragma once

#include "core/utils/job.h"
#include "feature/subscription/data/models/admin_subscription_models.h"
#include "feature/subscription/domain/repositories/admin_subscription_repository.h"
#include "shared/bloc/cubit.h"
#include "shared/bloc/paged_loader.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

class ChangeFollower;
struct RecordChange;

// What the list of every store's subscription is asked for; the search is trimmed.
struct AdminSubscriptionListQuery {
    std::optional<QString> statusFilter;
    std::optional<QString> tierFilter;
    QString search;
    bool operator==(const AdminSubscriptionListQuery &) const = default;
};

// What the administrators' dashboard shows. No value equality: every emission is a change.
struct AdminSubscriptionDashboardState {
    // The figures and pending invoices of a full load are on their way.
    bool loadingFigures = false;
    bool isSubmitting = false;
    std::optional<QString> error;
    std::optional<SubscriptionStats> stats;
    PagedList<AdminSubscriptionRow, AdminSubscriptionListQuery> list;
    QList<AdminPendingInvoice> pendingInvoices;
    quint64 serial = 0;

    // A full load or a list reload is running.
    bool isLoading() const { return loadingFigures || list.isFirstLoad() || list.isRefreshing(); }
    bool isLoadingMore() const { return list.isLoadingMore(); }
    const QList<AdminSubscriptionRow> &rows() const { return list.rows; }
    qint64 page() const { return list.page > 0 ? list.page : 1; }
    qint64 total() const { return list.total.value_or(0); }
    const std::optional<QString> &statusFilter() const { return list.query.statusFilter; }
    const std::optional<QString> &tierFilter() const { return list.query.tierFilter; }
    const QString &search() const { return list.query.search; }
    bool hasMore() const { return list.hasMore; }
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

    static constexpr int pageSize = 20;

    // Whether a change made elsewhere is still being taken (tests wait on it).
    bool followingChange() const;

private:
    Job<> takeChanges(QList<RecordChange> changes);
    struct ListAccess;
    template <class Change> void update(Change change);
    Job<> reloadList(AdminSubscriptionListQuery query);
    Job<PagedAnswer<AdminSubscriptionRow>> fetchPage(AdminSubscriptionListQuery query, int page);
    auto pageFetcher();
    Job<bool> billingAction(QString invoiceId, std::optional<QString> reason);

    std::shared_ptr<AdminSubscriptionRepository> m_repository;
    PagedLoader<AdminSubscriptionRow, AdminSubscriptionListQuery> m_pages;
    // Only the newest full load ends the figures' loading.
    quint64 m_loads = 0;
    ChangeFollower *m_changes = nullptr;
};

} // namespace zv
