#pragma once

#include "feature/location/data/models/location_model.h"
#include "feature/location/data/models/payloads/location_payloads.h"

#include <QCoro/QCoroTask>

namespace zv {

// The one gateway to the store's business locations. Every failure of the client, and a
// record that does not read, reaches the caller.
class LocationRepository {
public:
    virtual ~LocationRepository() = default;
    virtual QCoro::Task<QList<LocationModel>> getLocations(LocationQuery query) = 0;
    virtual QCoro::Task<LocationModel> createLocation(CreateLocationPayload payload) = 0;
    virtual QCoro::Task<LocationModel> updateLocation(QString id, UpdateLocationPayload payload) = 0;
    virtual QCoro::Task<void> deleteLocation(QString id) = 0;
    virtual QCoro::Task<LocationModel> getDefaultLocation() = 0;
};

} // namespace zv
