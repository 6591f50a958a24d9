#pragma once

#include "core/utils/job.h"
#include "feature/store_management/data/models/store_admin_models.h"
#include "shared/bloc/cubit.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zv::store_admin {

class StoreManagementRepository;

struct StoreManagementState {
    StoreManagementStatus status = StoreManagementStatus::initial;
    QList<AdminStore> stores;
    int total = 0;
    int page = 1; // the next page to ask for
    bool hasMore = true;
    std::optional<QString> search;
    std::optional<QString> filterStatus; // a StoreStatus wire name
    std::optional<QString> error;
    bool actionLoading = false;
    bool operator==(const StoreManagementState &) const = default;
};

// The administrators' store list: pages of 20 under one search and status filter, and
// status changes of single stores. Each query (a refresh, a search, a filter) replaces the one
// before: a page asked under an older one is dropped when it answers.
class StoreManagementCubit final : public Cubit<StoreManagementState> {
    Q_OBJECT
public:
    explicit StoreManagementCubit(std::shared_ptr<StoreManagementRepository> repository, QObject *parent = nullptr);

    Job<> load(bool refresh = false);
    // An empty text clears the search; the text is sent as it is.
    Job<> search(QString text);
    Job<> filterByStatus(std::optional<QString> status);
    // Drops the search and the filter and loads the first page once.
    Job<> resetAndReload();
    // False on failure, with the failure's text in the state's error.
    Job<bool> updateStatus(QString storeId, StoreStatus status);

private:
    std::shared_ptr<StoreManagementRepository> m_repository;
    Newest m_pages;
};

} // namespace zv::store_admin
