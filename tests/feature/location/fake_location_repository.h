/*
 * Replaces the location repository in bloc tests, without a client or a network. List, create,
 * update and delete calls record their arguments, then go through pass(), and build their answer
 * last. A test can therefore see a call before it is answered, and even change the script while
 * the call waits. Asking for the default location neither records nor waits.
 */
#pragma once

#include "core/errors/app_exception.h"
#include "feature/location/domain/repositories/location_repository.h"
#include "location_fixture.h"

#include <QCoro/QCoroSignal>
#include <QList>
#include <QObject>

#include <functional>

namespace zv::testing {

// Answers from scripts and remembers what it was asked; with `held` set, answers wait until
// release().
class FakeLocationRepository final : public LocationRepository {
public:
    // A script may throw instead of returning; the exception then comes out of the awaited task
    // like a real failure.
    std::function<QList<LocationModel>(const LocationQuery &)> onList = [](const LocationQuery &) { return QList<LocationModel>(); };
    std::function<LocationModel(const CreateLocationPayload &)> onCreate = [](const CreateLocationPayload &p) {
        LocationModel l = locationModel(QStringLiteral("new1"), p.name);
        return l;
    };
    std::function<void(const QString &)> onDelete = [](const QString &) {};
    QList<LocationQuery> queries;
    QList<CreateLocationPayload> creates;
    QList<std::pair<QString, UpdateLocationPayload>> updates;
    QStringList deletes;
    bool held = false;
    // Counts calls that got through pass(). It rises before the script runs, so calls that end in
    // an exception count too.
    int answered = 0;
    // Its name change is the signal that waiting calls listen for. A test may put in a new object
    // to hold later calls apart from earlier ones.
    std::shared_ptr<QObject> gate = std::make_shared<QObject>();

    // Qt signals a name change only when the name differs, so each release adds a letter: "", "x",
    // "xx". It wakes the calls already waiting; `held` stays set, and later calls wait for the
    // next release.
    void release() { gate->setObjectName(gate->objectName() + u'x'); }

    QCoro::Task<QList<LocationModel>> getLocations(LocationQuery query) override
    {
        queries.append(query);
        co_await pass();
        co_return onList(query);
    }
    QCoro::Task<LocationModel> createLocation(CreateLocationPayload payload) override
    {
        creates.append(payload);
        co_await pass();
        co_return onCreate(payload);
    }
    QCoro::Task<LocationModel> updateLocation(QString id, UpdateLocationPayload payload) override
    {
        updates.append({id, payload});
        co_await pass();
        // Only the id and the name come from the call; the other fields are those of locationJson.
        LocationModel l = locationModel(id, payload.name);
        co_return l;
    }
    QCoro::Task<void> deleteLocation(QString id) override
    {
        deletes.append(id);
        co_await pass();
        onDelete(id);
    }
    QCoro::Task<LocationModel> getDefaultLocation() override { co_return locationModel(QStringLiteral("d")); }

private:
    QCoro::Task<> pass()
    {
        if (held) {
            // The local copy keeps the awaited object alive if the test replaces `gate` in the
            // meantime.
            const std::shared_ptr<QObject> g = gate;
            co_await qCoro(g.get(), &QObject::objectNameChanged);
        }
        ++answered;
    }
};

// Numbers run on from `first`, so locationPage(20, 2) gives l20 and l21, and a count of 0 gives an
// empty page.
inline QList<LocationModel> locationPage(int first, int count)
{
    QList<LocationModel> out;
    for (int i = first; i < first + count; ++i)
        out.append(locationModel(QStringLiteral("l%1").arg(i), QStringLiteral("Location %1").arg(i)));
    return out;
}

inline ServerException locationServerFailure(const QString &message)
{
    return ServerException(ExceptionInfo{message, {}, {}, {}, {}});
}

} // namespace zv::testing
