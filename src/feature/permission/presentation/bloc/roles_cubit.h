#pragma once

#include "core/utils/job.h"
#include "feature/permission/domain/entities/role_entities.h"
#include "shared/bloc/cubit.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

class QTimer;

namespace zv {

class RolesRepository;

struct RolesInitial {
    bool operator==(const RolesInitial &) const = default;
};
struct RolesLoading {
    bool operator==(const RolesLoading &) const = default;
};
struct RolesLoaded {
    QList<Role> roles;
    bool hasMore = false;
    int page = 1;
    std::optional<QString> search;
    std::optional<QString> status;
    bool operator==(const RolesLoaded &) const = default;
};
struct RolesError {
    QString message;
    bool operator==(const RolesError &) const = default;
};

using RolesState = std::variant<RolesInitial, RolesLoading, RolesLoaded, RolesError>;

// The roles list: first pages replace, load-more appends, and only the newest request's
// answer is shown. Typing waits `searchDebounceMs` after the last keystroke.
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

protected:
    void onClose() override;

private:
    Job<> fetch(bool append, int page, std::optional<QString> search, std::optional<QString> status);
    Job<> runSearch(std::optional<QString> text);
    void cancelSearchDebounce();

    std::shared_ptr<RolesRepository> m_repository;
    QTimer *m_searchTimer;
    std::optional<QString> m_pendingSearch;
    Newest m_loads;
};

} // namespace zv
