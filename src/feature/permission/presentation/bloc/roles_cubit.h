#pragma once

#include "core/utils/job.h"
#include "feature/permission/domain/entities/role_entities.h"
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

class RolesRepository;

struct RolesInitial {
    bool operator==(const RolesInitial &) const = default;
};
struct RolesLoading {
    bool operator==(const RolesLoading &) const = default;
};
// What the roles list is asked with; none shows every role.
struct RolesQuery {
    std::optional<QString> search;
    std::optional<QString> status;
    bool operator==(const RolesQuery &) const = default;
};
using RolesList = PagedList<Role, RolesQuery>;

struct RolesLoaded {
    RolesList list;
    // The roles fetched so far, with the search text and status filter they were fetched with.
    const QList<Role> &roles() const { return list.rows; }
    bool hasMore() const { return list.hasMore; }
    int page() const { return list.page; }
    const std::optional<QString> &search() const { return list.query.search; }
    const std::optional<QString> &status() const { return list.query.status; }
    bool operator==(const RolesLoaded &) const = default;
};
struct RolesError {
    QString message;
    bool operator==(const RolesError &) const = default;
};

using RolesState = std::variant<RolesInitial, RolesLoading, RolesLoaded, RolesError>;

// The roles list through the shared paged list: a load, refresh, search or filter starts the
// list anew (the newest wins), a further page asked under an older query is dropped, and a
// failure shows the error in place of the list. Typing waits `searchDebounceMs` after the last
// keystroke.
class RolesCubit final : public Cubit<RolesState> {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;
    static constexpr int defaultSearchDebounceMs = 350;

    explicit RolesCubit(std::shared_ptr<RolesRepository> repository, int searchDebounceMs = defaultSearchDebounceMs,
                        QObject *parent = nullptr);

    Job<> load();
    Job<> refresh();
    // None shows every status.
    Job<> filterByStatus(std::optional<QString> status);
    Job<> search(QString text, bool immediate = false);
    Job<> loadMore();

    bool searchPending() const;

    // Whether a change made elsewhere is still being taken (tests wait on it).
    bool followingChange() const;

protected:
    void onClose() override;

private:
    Job<> takeChanges(QList<RecordChange> changes);
    struct ListAccess;

    // The query of a loaded state; none otherwise.
    RolesQuery shownQuery() const;
    Job<> start(RolesQuery query);
    Job<> runSearch(std::optional<QString> text);
    void cancelSearchDebounce();

    std::shared_ptr<RolesRepository> m_repository;
    QTimer *m_searchTimer;
    std::optional<QString> m_pendingSearch;
    RolesList m_list;
    PagedLoader<Role, RolesQuery> m_pages{pageSize, "[RolesCubit]"};
    ChangeFollower *m_changes = nullptr;
};

} // namespace zv
