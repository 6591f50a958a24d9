/*
 * Holds the unit page's state and moves it forward by publishing changed copies. Each step takes
 * next(), alters the copy and hands it to publish(), so a message lasts for one emission unless it
 * is set again. Loads go through m_pages, which reads and writes the list by way of ListAccess;
 * writes go through change(), which calls the repository and then reads the list again. Notices
 * from elsewhere arrive through m_changes and end in a silent reread.
 */
#include "feature/uom/presentation/cubit/unit_management_cubit.h"

#include "core/errors/error_message.h"
#include "shared/bloc/change_follower.h"

#include <algorithm>

#include <exception>

namespace zv {

// A unit has to pass each test that is set, and the rows keep their order. The query is lowered
// but not trimmed: "KG" finds the symbol "kg", while a single space finds just units with a space
// in one of the four texts.
QList<Unit> UnitManagementState::filteredUnits() const
{
    const QString query = searchQuery.toLower();
    QList<Unit> out;
    for (const Unit &unit : list.rows) {
        if (filter == UnitFilter::global && !unit.isGlobal)
            continue;
        if (filter == UnitFilter::custom && unit.isGlobal)
            continue;
        if (typeFilter && unit.unitType != *typeFilter)
            continue;
        if (!query.isEmpty()) {
            const bool found = unit.name.toLower().contains(query)
                || (unit.nameKm && unit.nameKm->toLower().contains(query)) || unit.symbol.toLower().contains(query)
                || unit.code.toLower().contains(query);
            if (!found)
                continue;
        }
        out.append(unit);
    }
    return out;
}

int UnitManagementState::globalCount() const
{
    return int(std::count_if(list.rows.begin(), list.rows.end(), [](const Unit &u) { return u.isGlobal; }));
}

int UnitManagementState::customCount() const
{
    // Taken from the loaded rows, not the filtered ones, so the two counts add up to the whole
    // list whatever is searched.
    return int(list.rows.size()) - globalCount();
}

UnitManagementCubit::UnitManagementCubit(std::shared_ptr<UomRepository> repository, QObject *parent)
    : Cubit(UnitManagementState{}, parent), m_repository(std::move(repository))
{
    m_changes = new ChangeFollower(this, {RecordKind::unit},
                                   [this](QList<RecordChange> changes) { return takeChanges(std::move(changes)); });
}

UnitManagementState UnitManagementCubit::next() const
{
    UnitManagementState s = state();
    s.error.reset();
    s.successMessage.reset();
    return s;
}

void UnitManagementCubit::publish(UnitManagementState s)
{
    // Counted from the current state, not from s, so a copy taken before another emission still
    // gets a new number. As operator== compares the serial, states with equal content still
    // differ.
    s.serial = state().serial + 1;
    emit(std::move(s));
}

struct UnitManagementCubit::ListAccess {
    UnitManagementCubit *cubit;
    bool silent = false;
    const PagedList<Unit, UnitListQuery> &read() const { return cubit->state().list; }
    void write(PagedList<Unit, UnitListQuery> list) const
    {
        // A silent load shows nothing until it answers.
        if (silent && list.isBusy())
            return;
        // Copied from the state at the time of the write, so a search or filter set while the load
        // ran is kept.
        UnitManagementState s = cubit->next();
        // The list's error is also raised to the state's own, where the pages look for a message.
        if (list.isFailed())
            s.error = list.error;
        s.list = std::move(list);
        cubit->publish(std::move(s));
    }
};

Job<> UnitManagementCubit::load(bool silent)
{
    if (isClosed())
        co_return;
    const auto repository = m_repository;
    // The whole list is one page: nothing follows it.
    const auto pages = [repository](UnitListQuery, int, int) -> QCoro::Task<PagedAnswer<Unit>> {
        co_return PagedAnswer<Unit>{co_await repository->getUnits(), 1, std::nullopt};
    };
    // A first load shows no rows until it answers; a later one keeps them in place.
    const PagedList<Unit, UnitListQuery> &now = state().list;
    if (now.phase == PagedPhase::idle || now.isFirstLoad())
        co_await m_pages.first(this, UnitListQuery{}, ListAccess{this, silent}, pages);
    else
        co_await m_pages.refresh(this, ListAccess{this, silent}, pages);
}

// Runs one write and returns whether it went through; true speaks for the write alone, not for the
// reload after it. The callable is taken by value because a coroutine lambda reads its captures
// from the closure, which therefore has to live in this frame until the await ends.
Job<bool> UnitManagementCubit::change(std::function<QCoro::Task<>()> call, QString success)
{
    if (isClosed())
        co_return false;
    UnitManagementState start = next();
    start.saving = true;
    publish(start);
    QString failure;
    bool done = false;
    try {
        // This holder reads its own change back; the notice tells the other pages.
        const auto own = m_changes->ownWrite();
        // The repository announces the change inside this call, so `own` has to be held before it
        // starts.
        co_await call();
        done = true;
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    if (!done) {
        // On failure the list is not read again; the rows stay as they were.
        UnitManagementState s = next();
        s.saving = false;
        s.error = failure;
        publish(s);
        co_return false;
    }
    // Saving stays true during this reload, because next() carries it along. The success message
    // therefore comes out after the fresh rows, not before them.
    co_await load(true);
    UnitManagementState s = next();
    s.saving = false;
    s.successMessage = success;
    publish(s);
    co_return true;
}

Job<bool> UnitManagementCubit::createUnit(json::OrderedObject body)
{
    // The shared pointer is captured instead of `this`, so the repository outlives the call even
    // if the holder goes away.
    const auto repository = m_repository;
    auto call = [repository, body]() -> QCoro::Task<> { co_await repository->createUnit(body); };
    co_return co_await change(call, QStringLiteral("Unit created successfully"));
}

Job<bool> UnitManagementCubit::updateUnit(QString id, json::OrderedObject body)
{
    const auto repository = m_repository;
    auto call = [repository, id, body]() -> QCoro::Task<> { co_await repository->updateUnit(id, body); };
    co_return co_await change(call, QStringLiteral("Unit updated successfully"));
}

Job<bool> UnitManagementCubit::deleteUnit(QString id)
{
    const auto repository = m_repository;
    auto call = [repository, id]() -> QCoro::Task<> { co_await repository->deleteUnit(id); };
    co_return co_await change(call, QStringLiteral("Unit deleted"));
}

void UnitManagementCubit::search(const QString &text)
{
    UnitManagementState s = next();
    s.searchQuery = text;
    publish(s);
}

void UnitManagementCubit::setTypeFilter(std::optional<UnitType> type)
{
    // An empty type lifts this filter; the search text and the global or custom filter stay as
    // they are.
    UnitManagementState s = next();
    s.typeFilter = type;
    publish(s);
}

void UnitManagementCubit::setFilter(UnitFilter filter)
{
    UnitManagementState s = next();
    s.filter = filter;
    publish(s);
}

void UnitManagementCubit::clearMessages()
{
    publish(next());
}

bool UnitManagementCubit::followingChange() const
{
    return m_changes->isBusy();
}

// A unit changed elsewhere: the list is read again quietly.
Job<> UnitManagementCubit::takeChanges(QList<RecordChange> changes)
{
    (void)changes;
    const auto repository = m_repository;
    const auto pages = [repository](UnitListQuery, int, int) -> QCoro::Task<PagedAnswer<Unit>> {
        co_return PagedAnswer<Unit>{co_await repository->getUnits(), 1, std::nullopt};
    };
    co_await m_pages.reread(this, ListAccess{this, true}, pages);
}

} // namespace zv
