#pragma once

#include "core/utils/job.h"
#include "feature/staff/domain/entities/staff_entities.h"
#include "shared/bloc/cubit.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

class QTimer;

namespace zv {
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
struct StoreUsersLoaded {
    QList<StoreUser> users;
    QList<StoreRoleWithPermissions> roles;
    bool hasMore = false;
    int page = 1;
    std::optional<QString> status;
    std::optional<QString> search;
    bool operator==(const StoreUsersLoaded &) const = default;
};
struct StoreUsersError {
    QString message;
    bool operator==(const StoreUsersError &) const = default;
};

using StoreUsersState = std::variant<StoreUsersInitial, StoreUsersLoading, StoreUsersLoaded, StoreUsersError>;

// Pages of 20: a first page replaces, load-more appends, and only the newest request's answer
// is shown. Typing waits `searchDebounceMs` after the last keystroke.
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

protected:
    void onClose() override;

private:
    Job<> fetch(bool append, int page, std::optional<QString> search, std::optional<QString> status);
    Job<> runSearch(std::optional<QString> text);
    void cancelSearchDebounce();

    std::shared_ptr<StoreUsersRepository> m_repository;
    QList<StoreRoleWithPermissions> m_roles;
    QTimer *m_searchTimer;
    std::optional<QString> m_pendingSearch;
    // Every page asked for replaces the one before, a next page included.
    Newest m_requests;
};

} // namespace zv::staff
