#pragma once

#include "feature/warehouse/data/models/payloads/warehouse_payloads.h"
#include "feature/warehouse/data/models/warehouse_location_model.h"
#include "feature/warehouse/data/models/warehouse_model.h"

#include <QCoro/QCoroTask>

namespace zv {

// The warehouses of the store and the zones and bins inside them. Failures reach the caller.
class WarehouseRepository {
public:
    virtual ~WarehouseRepository() = default;
    virtual QCoro::Task<QList<Warehouse>> getWarehouses(WarehouseListQuery query) = 0;
    virtual QCoro::Task<Warehouse> getWarehouse(QString id) = 0;
    virtual QCoro::Task<Warehouse> createWarehouse(CreateWarehousePayload payload) = 0;
    virtual QCoro::Task<Warehouse> updateWarehouse(QString id, UpdateWarehousePayload payload) = 0;
    virtual QCoro::Task<void> deleteWarehouse(QString id) = 0;
    virtual QCoro::Task<QList<WarehouseLocation>> getLocations(QString warehouseId) = 0;
    virtual QCoro::Task<WarehouseLocation> createLocation(QString warehouseId, warehouse::CreateLocationPayload payload) = 0;
    // Locations are changed and deleted by their own id, without their warehouse.
    virtual QCoro::Task<WarehouseLocation> updateLocation(QString locationId, warehouse::UpdateLocationPayload payload) = 0;
    virtual QCoro::Task<void> deleteLocation(QString locationId) = 0;
};

} // namespace zv
