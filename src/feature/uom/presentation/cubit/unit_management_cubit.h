#pragma once

#include "core/utils/job.h"
#include "core/utils/ordered_json.h"
#include "feature/uom/domain/repositories/uom_repository.h"
#include "feature/uom/presentation/cubit/unit_management_state.h"
#include "shared/bloc/cubit.h"
#include "shared/bloc/paged_loader.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace zv {

class ChangeFollower;
struct RecordChange;

// The unit page's holder: loads every unit once, filters and searches the loaded list, and
// changes custom units. Of two loads the newer decides the list. Nothing throws to the caller; a
// closed holder emits nothing.
class UnitManagementCubit final : public Cubit<UnitManagementState> {
    Q_OBJECT
public:
    explicit UnitManagementCubit(std::shared_ptr<UomRepository> repository, QObject *parent = nullptr);

    Job<> load(bool silent = false);
    Job<bool> createUnit(json::OrderedObject body);
    Job<bool> updateUnit(QString id, json::OrderedObject body);
    Job<bool> deleteUnit(QString id);

    void search(const QString &text);
    void setTypeFilter(std::optional<UnitType> type);
    void setFilter(UnitFilter filter);
    void clearMessages();

    // Whether a change made elsewhere is still being taken (tests wait on it).
    bool followingChange() const;

private:
    Job<> takeChanges(QList<RecordChange> changes);
    // A copy of the current state with both messages dropped, as every change starts.
    UnitManagementState next() const;
    void publish(UnitManagementState state);
    Job<bool> change(std::function<QCoro::Task<>()> call, QString success);

    struct ListAccess;

    std::shared_ptr<UomRepository> m_repository;
    PagedLoader<Unit, UnitListQuery> m_pages{0, "[UnitManagementCubit]"};
    ChangeFollower *m_changes = nullptr;
};

} // namespace zv
