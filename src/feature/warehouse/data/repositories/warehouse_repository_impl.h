/*
 * Puts the ApiClient behind the WarehouseRepository interface, so that blocs can depend on the
 * interface alone.
 */
#pragma once

#include "feature/warehouse/domain/repositories/warehouse_repository.h"

#include <memory>

namespace zv {

class ApiClient;

// Ids become one path segment each; an empty one fails before anything is sent.
class WarehouseRepositoryImpl final : public WarehouseRepository {
public:
    // A forward declaration of ApiClient is enough here, because a shared_ptr member does not need
    // the complete type.
    explicit WarehouseRepositoryImpl(std::shared_ptr<ApiClient> client);

    // Arguments come by value throughout: a coroutine may outlive its caller's objects while it is
    // suspended, so references could dangle.
    QCoro::Task<QList<Warehouse>> getWarehouses(WarehouseListQuery query) override;
    QCoro::Task<Warehouse> getWarehouse(QString id) override;
    QCoro::Task<Warehouse> createWarehouse(CreateWarehousePayload payload) override;
    QCoro::Task<Warehouse> updateWarehouse(QString id, UpdateWarehousePayload payload) override;
    QCoro::Task<void> deleteWarehouse(QString id) override;
    QCoro::Task<QList<WarehouseLocation>> getLocations(QString warehouseId) override;
    QCoro::Task<WarehouseLocation> createLocation(QString warehouseId, warehouse::CreateLocationPayload payload) override;
    QCoro::Task<WarehouseLocation> updateLocation(QString locationId, warehouse::UpdateLocationPayload payload) override;
    QCoro::Task<void> deleteLocation(QString locationId) override;

private:
    // Shared ownership keeps the client alive at least as long as this repository.
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
