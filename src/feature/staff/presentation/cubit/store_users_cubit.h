#pragma once

#include "core/utils/job.h"
#include "feature/staff/domain/entities/staff_entities.h"
#include "shared/bloc/cubit.h"
#include "shared/bloc/paged_loader.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

class QTimer;

namespace zv {
class ChangeFollower;
struct RecordChange;
class StoreUsersRepository;
}

// The store's staff list (the store administration hub has a holder of the same name).
namespace zv::staff {

struct StoreUsersInitial {
    bool operator==(const StoreUsersInitial &) const = default;
};
struct StoreUsersLoading {
    bool operator==(const StoreUsersLoading &) const = default;
};
// What the staff list is asked with; none shows every account.
struct StoreUsersQuery {
    std::optional<QString> search;
    std::optional<QString> status;
    bool operator==(const StoreUsersQuery &) const = default;
};
using StoreUsersList = PagedList<StoreUser, StoreUsersQuery>;

struct StoreUsersLoaded {
    StoreUsersList list;
    QList<StoreRoleWithPermissions> roles;
    // The accounts fetched so far, with the search text and status filter they were fetched with.
    const QList<StoreUser> &users() const { return list.rows; }
    bool hasMore() const { return list.hasMore; }
    int page() const { return list.page; }
    const std::optional<QString> &status() const { return list.query.status; }
    const std::optional<QString> &search() const { return list.query.search; }
    bool operator==(const StoreUsersLoaded &) const = default;
};
struct StoreUsersError {
    QString message;
    bool operator==(const StoreUsersError &) const = default;
};

using StoreUsersState = std::variant<StoreUsersInitial, StoreUsersLoading, StoreUsersLoaded, StoreUsersError>;

// The staff list through the shared paged list, in pages of 20: a load, refresh, search or
// filter starts the list anew (the newest wins), a further page asked under an older query is
// dropped, and a failure shows the error in place of the list. Typing waits `searchDebounceMs`
// after the last keystroke.
class StoreUsersCubit final : public Cubit<StoreUsersState> {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;
    static constexpr int defaultSearchDebounceMs = 350;

    explicit StoreUsersCubit(std::shared_ptr<StoreUsersRepository> repository,
                             int searchDebounceMs = defaultSearchDebounceMs, QObject *parent = nullptr);

    // The first page and the roles staff can be given.
    Job<> load();
    Job<> refresh();
    Job<> loadMore();
    Job<> search(QString text, bool immediate = false);
    // None shows every status.
    Job<> filterByStatus(std::optional<QString> status);

    bool searchPending() const;
    // Whether a change made elsewhere is still being taken (tests wait on it).
    bool followingChange() const;

protected:
    void onClose() override;

private:
    struct ListAccess;

    Job<> start(StoreUsersQuery query);
    Job<> takeChanges(QList<RecordChange> changes);
    StoreUsersQuery shownQuery() const;
    Job<> runSearch(std::optional<QString> text);
    void cancelSearchDebounce();

    std::shared_ptr<StoreUsersRepository> m_repository;
    QList<StoreRoleWithPermissions> m_roles;
    QTimer *m_searchTimer;
    ChangeFollower *m_changes;
    std::optional<QString> m_pendingSearch;
    StoreUsersList m_list;
    PagedLoader<StoreUser, StoreUsersQuery> m_pages{pageSize, "[StoreUsersCubit]"};
};

} // namespace zv::staff
