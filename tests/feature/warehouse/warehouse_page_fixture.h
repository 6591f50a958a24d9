/*
 * Supplies the warehouse page tests with sample entities, scripted repositories and permission
 * holders. The fakes share one pattern: a call is recorded first, then waits at a CallGate, and
 * then throws the scripted failure or returns its answer. A test can thus see a call that is still
 * out, and decide when and how it ends. Changes sent to the fake warehouse repository are recorded
 * but not written into its sample rows, so later fetches return what the test itself has put
 * there.
 */
#pragma once

#include "core/errors/app_exception.h"
#include "core/services/translator.h"
#include "feature/location/domain/repositories/location_repository.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/warehouse/domain/repositories/warehouse_repository.h"

#include <QCoro/QCoroSignal>
#include <QAction>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace zv::testing {

// The pages' texts in English, loaded once per test program.
inline void warehouseTexts()
{
    // A local static is initialised on the first call alone, and the comma operator discards what
    // load() returns and stores true.
    static const bool loaded = (Translator::instance().load(), true);
    Q_UNUSED(loaded);
}

// Fills in the message and leaves the other details empty.
inline ServerException warehouseFailure(const QString &message)
{
    return ServerException(ExceptionInfo{message, {}, {}, {}, {}});
}

// The code is the id in capitals, so "wh-main" gives "WH-MAIN". Capacity and status are not set
// here; a test that needs them sets them on the result.
inline Warehouse warehouseOf(const QString &id, const QString &name, bool isDefault = false)
{
    Warehouse w;
    w.id = id;
    w.name = name;
    w.code = id.toUpper();
    w.storeId = QStringLiteral("store-1");
    w.type = WarehouseType::storage;
    w.isDefault = isDefault;
    return w;
}

// The zone belongs to "w1", the id of the fake repository's default detail. An empty parent gives
// a zone without a parent.
inline WarehouseLocation zoneOf(const QString &id, const QString &name, std::optional<QString> parent,
                                std::optional<LocationType> type = LocationType::zone)
{
    WarehouseLocation z;
    z.id = id;
    z.warehouseId = QStringLiteral("w1");
    z.name = name;
    z.code = id.toUpper();
    z.type = type;
    z.parentId = std::move(parent);
    return z;
}

// While a gate stands, calls made through it wait; opening it lets them all go on.
struct CallGate {
    // Null while the gate is open. The action is never shown; its triggered signal is what wakes
    // the waiting calls.
    std::shared_ptr<QAction> gate;
    // Calls let through so far; each caller has had its answer by the time a test reads this.
    std::shared_ptr<int> passed = std::make_shared<int>(0);
    // Open a closed gate before closing it again: a second close() replaces the action, and open()
    // would no longer reach the calls waiting on the first.
    void close() { gate = std::make_shared<QAction>(); }
    void open()
    {
        // The member is cleared before the trigger, so a call made by code that wakes up here
        // finds the gate open. The local copy keeps the action alive while it signals.
        if (auto g = std::exchange(gate, nullptr))
            g->trigger();
    }
    QCoro::Task<> pass() const
    {
        // Copied before the wait, so that the count can be raised afterwards without reading the
        // gate object, which may have gone by then.
        const std::shared_ptr<int> count = passed;
        // g lives in the coroutine's frame and so keeps the action alive for the whole wait, even
        // after open() has dropped it.
        if (auto g = gate)
            co_await qCoro(g.get(), &QAction::triggered);
        ++*count;
    }
};

// Answers from scripts and remembers each call.
class FakeWarehouseRepository final : public WarehouseRepository {
public:
    QList<Warehouse> all; // what list pages are cut from
    Warehouse detail = warehouseOf(QStringLiteral("w1"), QStringLiteral("ឃ្លាំងធំ Main Warehouse"), true);
    QList<WarehouseLocation> zones;
    // An empty text means success; any other text becomes the message of the exception. They are
    // read after the gate, so a test can still set one while a call waits.
    QString failList, failSave, failGet, failZones, failZoneChange, failDelete, failDefault;
    // Shared by all the calls of this repository. A list call with its own gate has to pass this
    // one as well.
    CallGate gate;
    int nextId = 1;

    QList<WarehouseListQuery> listQueries;
    QList<CreateWarehousePayload> creates;
    QList<std::pair<QString, UpdateWarehousePayload>> updates;
    QStringList deletes, gets, zoneGets, zoneDeletes;
    QList<std::pair<QString, warehouse::CreateLocationPayload>> zoneCreates;
    QList<std::pair<QString, warehouse::UpdateLocationPayload>> zoneUpdates;
    QStringList calls; // "get w1", "zones w1" ... in order

    // When set, each list call waits at its own gate (listGates, in the order of the calls), and
    // a search keeps the warehouses whose name holds it.
    bool gateEachList = false;
    QList<std::shared_ptr<CallGate>> listGates;
    // When set, every page is full and its ids read "<search>|<status>#<page>#<n>".
    bool taggedPages = false;

    // Waits at its own gate if asked to, then at the shared one, then fails, makes up tagged rows
    // or cuts a page from the rows. Filtering happens with gateEachList only; otherwise the
    // query's search and status have no effect on the rows.
    QCoro::Task<QList<Warehouse>> getWarehouses(WarehouseListQuery query) override
    {
        listQueries.append(query);
        // Taken before the wait, so rows added to the list meanwhile are missing from this answer.
        QList<Warehouse> rows = all;
        if (gateEachList) {
            auto own = std::make_shared<CallGate>();
            own->close();
            // The gate is closed and listed before the call waits, so a test that sees it can open
            // it. The coroutine holds its own reference, so clearing the list does not destroy a
            // gate in use.
            listGates.append(own);
            co_await own->pass();
            if (query.search)
                rows.removeIf([&](const Warehouse &w) { return !w.name.contains(*query.search, Qt::CaseInsensitive); });
            if (query.status)
                rows.removeIf([&](const Warehouse &w) { return w.status != *query.status; });
        }
        co_await gate.pass();
        if (!failList.isEmpty())
            throw warehouseFailure(failList);
        if (taggedPages) {
            QList<Warehouse> tagged;
            // A search for "ab" without status on page 2 gives the tag "ab|#2" and ids from
            // "ab|#2#0" on, so a row tells which query it came from.
            const QString tag = query.search.value_or(QString()) + u'|'
                + (query.status ? QString::number(int(*query.status)) : QString()) + u'#' + QString::number(query.page);
            for (int i = 0; i < query.limit; ++i)
                tagged.append(warehouseOf(tag + u'#' + QString::number(i), QStringLiteral("Depot %1").arg(i)));
            co_return tagged;
        }
        // With 28 rows and a limit of 20, page 2 starts at index 20 and holds 8. A page past the
        // end is empty.
        co_return rows.mid((query.page - 1) * query.limit, query.limit);
    }
    QCoro::Task<Warehouse> getWarehouse(QString id) override
    {
        gets.append(id);
        // Shares one log with getLocations, which lets a test check the order of the two kinds of
        // call.
        calls.append(QStringLiteral("get ") + id);
        co_await gate.pass();
        if (!failGet.isEmpty())
            throw warehouseFailure(failGet);
        // The id asked for plays no part: the answer is the same detail for any id.
        Warehouse answer = detail; // co_return of a member would move it away
        co_return answer;
    }
    QCoro::Task<Warehouse> createWarehouse(CreateWarehousePayload payload) override
    {
        creates.append(payload);
        co_await gate.pass();
        if (!failSave.isEmpty())
            throw warehouseFailure(failSave);
        co_return warehouseOf(QStringLiteral("new"), payload.name);
    }
    QCoro::Task<Warehouse> updateWarehouse(QString id, UpdateWarehousePayload payload) override
    {
        updates.append({id, payload});
        co_await gate.pass();
        if (!failSave.isEmpty())
            throw warehouseFailure(failSave);
        // Built anew from the id and the name, with "x" when the payload has no name. Other
        // changes in the payload show up in updates, not in the answer.
        co_return warehouseOf(id, payload.name.value_or(QStringLiteral("x")));
    }
    QCoro::Task<void> deleteWarehouse(QString id) override
    {
        // Recorded even if the delete then fails.
        deletes.append(id);
        co_await gate.pass();
        if (!failDelete.isEmpty())
            throw warehouseFailure(failDelete);
    }
    QCoro::Task<QList<WarehouseLocation>> getLocations(QString warehouseId) override
    {
        zoneGets.append(warehouseId);
        calls.append(QStringLiteral("zones ") + warehouseId);
        co_await gate.pass();
        if (!failZones.isEmpty())
            throw warehouseFailure(failZones);
        QList<WarehouseLocation> answer = zones;
        co_return answer;
    }
    QCoro::Task<WarehouseLocation> createLocation(QString warehouseId, warehouse::CreateLocationPayload payload) override
    {
        zoneCreates.append({warehouseId, payload});
        // Numbered before the wait, so ids follow the order of the calls and not that of the
        // answers.
        const QString id = QStringLiteral("new%1").arg(nextId++);
        co_await gate.pass();
        if (!failZoneChange.isEmpty())
            throw warehouseFailure(failZoneChange);
        WarehouseLocation z = zoneOf(id, payload.name, payload.parentId, payload.type);
        z.code = payload.code;
        co_return z;
    }
    // Lays the payload over the known zone with that id, or over a blank one if none matches. A
    // missing name or code keeps the old value, while the type is taken as sent.
    QCoro::Task<WarehouseLocation> updateLocation(QString locationId, warehouse::UpdateLocationPayload payload) override
    {
        zoneUpdates.append({locationId, payload});
        co_await gate.pass();
        if (!failZoneChange.isEmpty())
            throw warehouseFailure(failZoneChange);
        WarehouseLocation z;
        for (const WarehouseLocation &known : zones)
            if (known.id == locationId)
                z = known;
        z.id = locationId;
        z.name = payload.name.value_or(z.name);
        z.code = payload.code.value_or(z.code);
        z.type = payload.type;
        // A new temperature zone wins over the remove flag; with neither, the known one stays.
        if (payload.temperatureZone)
            z.temperatureZone = TemperatureZone{payload.temperatureZone->min, payload.temperatureZone->max,
                                                payload.temperatureZone->unit};
        else if (payload.removeTemperatureZone)
            z.temperatureZone.reset();
        co_return z;
    }
    QCoro::Task<void> deleteLocation(QString locationId) override
    {
        zoneDeletes.append(locationId);
        co_await gate.pass();
        // One failure text serves creating, updating and deleting zones.
        if (!failZoneChange.isEmpty())
            throw warehouseFailure(failZoneChange);
    }
};

inline LocationModel businessLocationOf(const QString &id, const QString &name)
{
    LocationModel l;
    l.id = id;
    l.name = name;
    l.addressLine1 = QStringLiteral("12 Preah Sisowath Quay");
    l.city = QStringLiteral("Phnom Penh");
    l.latitude = 11.570612;
    l.longitude = 104.930134;
    return l;
}

// Only the default location matters to the warehouse form.
class FakeBusinessLocations final : public LocationRepository {
public:
    // Reset it to make getDefaultLocation fail as for a store without a default.
    std::optional<LocationModel> defaultLocation = businessLocationOf(QStringLiteral("loc-1"), QStringLiteral("ហាងកណ្តាល Riverside"));
    int defaultAsks = 0;
    CallGate gate;

    QCoro::Task<QList<LocationModel>> getLocations(LocationQuery) override { co_return QList<LocationModel>(); }
    QCoro::Task<LocationModel> createLocation(CreateLocationPayload) override { co_return LocationModel(); }
    QCoro::Task<LocationModel> updateLocation(QString, UpdateLocationPayload) override { co_return LocationModel(); }
    QCoro::Task<void> deleteLocation(QString) override { co_return; }
    QCoro::Task<LocationModel> getDefaultLocation() override
    {
        // Counted before the gate, so a request still waiting is included.
        ++defaultAsks;
        co_await gate.pass();
        if (!defaultLocation)
            throw warehouseFailure(QStringLiteral("The store has no default location"));
        LocationModel answer = *defaultLocation;
        co_return answer;
    }
};

// A permission holder holding exactly the given (resource, action) pairs.
inline std::unique_ptr<PermissionCubit> warehouseGrants(const QList<std::pair<QString, QString>> &pairs)
{
    // Built on two null dependencies, so the grants are put in by emitting a loaded state directly
    // instead of fetching them.
    auto holder = std::make_unique<PermissionCubit>(nullptr, nullptr);
    QList<PermissionEntity> granted;
    for (const auto &[resource, action] : pairs)
        granted.append(PermissionEntity{resource + u'.' + action, resource + u'.' + action, QStringLiteral("inventory"), resource,
                                        action, {}});
    // All the grants sit in a single role, since the state carries permissions by role.
    holder->emit(PermissionLoaded{RolePermissionCatalogEntity{
        {RoleWithPermissionsEntity{QStringLiteral("r1"), QStringLiteral("Stock keeper"), QStringLiteral("stock"), {}, granted}}}});
    return holder;
}

// Adds managing and stock transfer to viewing. Tests for a reduced set call warehouseGrants with
// their own pairs.
inline std::unique_ptr<PermissionCubit> warehouseManager()
{
    return warehouseGrants({{QStringLiteral("warehouse"), QStringLiteral("view")},
                            {QStringLiteral("warehouse"), QStringLiteral("manage")},
                            {QStringLiteral("inventory"), QStringLiteral("transfer")}});
}

} // namespace zv::testing
