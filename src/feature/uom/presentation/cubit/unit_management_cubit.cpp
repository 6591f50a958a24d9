#include "feature/uom/presentation/cubit/unit_management_cubit.h"

#include "core/errors/error_message.h"

#include <algorithm>

#include <exception>

namespace zv {

QList<Unit> UnitManagementState::filteredUnits() const
{
    const QString query = searchQuery.toLower();
    QList<Unit> out;
    for (const Unit &unit : units) {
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
    return int(std::count_if(units.begin(), units.end(), [](const Unit &u) { return u.isGlobal; }));
}

int UnitManagementState::customCount() const
{
    return int(units.size()) - globalCount();
}

UnitManagementCubit::UnitManagementCubit(std::shared_ptr<UomRepository> repository, QObject *parent)
    : Cubit(UnitManagementState{}, parent), m_repository(std::move(repository))
{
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
    s.serial = state().serial + 1;
    emit(std::move(s));
}

Job<> UnitManagementCubit::load(bool silent)
{
    if (isClosed())
        co_return;
    if (!silent) {
        UnitManagementState s = next();
        s.loading = true;
        publish(s);
    }
    const auto repository = m_repository;
    std::optional<QList<Unit>> units;
    QString failure;
    try {
        units = co_await repository->getUnits();
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    UnitManagementState s = next();
    s.loading = false;
    if (units)
        s.units = *units;
    else
        s.error = failure;
    publish(s);
}

Job<bool> UnitManagementCubit::change(std::function<QCoro::Task<>()> call, QString success)
{
    if (isClosed())
        co_return false;
    UnitManagementState start = next();
    start.loading = true;
    publish(start);
    QString failure;
    bool done = false;
    try {
        co_await call();
        done = true;
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    if (!done) {
        UnitManagementState s = next();
        s.loading = false;
        s.error = failure;
        publish(s);
        co_return false;
    }
    co_await load(true);
    UnitManagementState s = next();
    s.loading = false;
    s.successMessage = success;
    publish(s);
    co_return true;
}

Job<bool> UnitManagementCubit::createUnit(json::OrderedObject body)
{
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

} // namespace zv
