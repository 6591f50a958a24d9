#pragma once

#include "feature/location/domain/repositories/location_repository.h"

#include <memory>

namespace zv {

class ApiClient;

// Ids become one path segment; an empty one fails before anything is sent. A successful
// answer without a record fails outside the client's failure family.
class LocationRepositoryImpl final : public LocationRepository {
public:
    explicit LocationRepositoryImpl(std::shared_ptr<ApiClient> client);

    QCoro::Task<QList<LocationModel>> getLocations(LocationQuery query) override;
    QCoro::Task<LocationModel> createLocation(CreateLocationPayload payload) override;
    QCoro::Task<LocationModel> updateLocation(QString id, UpdateLocationPayload payload) override;
    QCoro::Task<void> deleteLocation(QString id) override;
    QCoro::Task<LocationModel> getDefaultLocation() override;

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
