#pragma once

#include "core/utils/job.h"
#include "feature/store_management/data/models/store_admin_models.h"
#include "shared/bloc/cubit.h"
#include "shared/bloc/paged_loader.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zv {
class ChangeFollower;
struct RecordChange;
} // namespace zv

namespace zv::store_admin {

class StoreManagementRepository;

// What the store list is asked for: the search text as typed and a StoreStatus wire name.
struct StoreListQuery {
    std::optional<QString> search;
    std::optional<QString> filterStatus;
    bool operator==(const StoreListQuery &) const = default;
};

struct StoreManagementState {
    StoreManagementStatus status = StoreManagementStatus::initial;
    PagedList<AdminStore, StoreListQuery> list;
    int total = 0;
    std::optional<QString> error;
    bool actionLoading = false;

    const QList<AdminStore> &stores() const { return list.rows; }
    // Until a first page lands, there is one to ask for.
    bool hasMore() const { return list.phase == PagedPhase::idle || list.hasMore; }
    const std::optional<QString> &search() const { return list.query.search; }
    const std::optional<QString> &filterStatus() const { return list.query.filterStatus; }
    bool operator==(const StoreManagementState &) const = default;
};

// The administrators' store list: pages of 20 under one search and status filter, and
// status changes of single stores. Each query (a refresh, a search, a filter) replaces the one
// before: a page asked under an older one is dropped when it answers.
class StoreManagementCubit final : public Cubit<StoreManagementState> {
    Q_OBJECT
public:
    explicit StoreManagementCubit(std::shared_ptr<StoreManagementRepository> repository, QObject *parent = nullptr);

    // The first page of the current query, anew with `refresh`; else the next page once one
    // has landed.
    Job<> load(bool refresh = false);
    // An empty text clears the search; the text is sent as it is.
    Job<> search(QString text);
    Job<> filterByStatus(std::optional<QString> status);
    // Drops the search and the filter and loads the first page once.
    Job<> resetAndReload();
    // False on failure, with the failure's text in the state's error.
    Job<bool> updateStatus(QString storeId, StoreStatus status, QString reason = QString());

    // Whether a change made elsewhere is still being taken (tests wait on it).
    bool followingChange() const;

private:
    Job<> takeChanges(QList<RecordChange> changes);
    struct ListAccess;
    Job<PagedAnswer<AdminStore>> fetchPage(StoreListQuery query, int page);
    auto pageFetcher();
    Job<> startOver(StoreListQuery query);

    std::shared_ptr<StoreManagementRepository> m_repository;
    PagedLoader<AdminStore, StoreListQuery> m_pages;
    ChangeFollower *m_changes = nullptr;
};

} // namespace zv::store_admin
