#pragma once

#include "core/enums/status.h"
#include "core/enums/warehouse_enums.h"
#include "feature/warehouse/data/models/warehouse_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Every toJson here writes all its keys, absent values as null; the repository drops the nulls.
namespace zv {

struct TemperatureZonePayload {
    double min = 0.0;
    double max = 0.0;
    TemperatureUnit unit = TemperatureUnit::celsius;

    QJsonObject toJson() const;
    bool operator==(const TemperatureZonePayload &) const = default;
};

struct CreateWarehousePayload {
    QString name;
    QString locationId;
    std::optional<QString> code;
    WarehouseType type = WarehouseType::storage;
    std::optional<double> capacity;
    std::optional<WarehouseCapacityUnit> capacityUnit;
    std::optional<bool> isDefault;
    std::optional<Status> status;
    std::optional<QString> contactName;
    std::optional<QString> phone;
    std::optional<QList<SpecialHandlingType>> specialHandling;
    std::optional<QList<OperatingHours>> operatingHours;

    QJsonObject toJson() const;
    bool operator==(const CreateWarehousePayload &) const = default;
};

struct UpdateWarehousePayload {
    std::optional<QString> name;
    std::optional<QString> locationId;
    std::optional<WarehouseType> type;
    std::optional<double> capacity;
    std::optional<WarehouseCapacityUnit> capacityUnit;
    std::optional<bool> isDefault;
    std::optional<Status> status;
    std::optional<QString> contactName;
    std::optional<QString> phone;
    std::optional<QList<SpecialHandlingType>> specialHandling;
    std::optional<QList<OperatingHours>> operatingHours;

    QJsonObject toJson() const;
    bool operator==(const UpdateWarehousePayload &) const = default;
};

// Zones and bins inside a warehouse; apart from the business-location payloads of the same names.
namespace warehouse {

struct CreateLocationPayload {
    QString name;
    QString code;
    std::optional<QString> binLocation;
    std::optional<LocationType> type;
    std::optional<QString> parentId;
    std::optional<double> capacity;
    std::optional<QString> capacityUnit;
    std::optional<QStringList> productTypeRestrictions;
    std::optional<TemperatureZonePayload> temperatureZone;

    QJsonObject toJson() const;
    bool operator==(const CreateLocationPayload &) const = default;
};

struct UpdateLocationPayload {
    std::optional<QString> name;
    std::optional<QString> code;
    std::optional<QString> binLocation;
    std::optional<LocationType> type;
    std::optional<QString> parentId;
    std::optional<double> capacity;
    std::optional<QString> capacityUnit;
    std::optional<QStringList> productTypeRestrictions;
    std::optional<TemperatureZonePayload> temperatureZone;
    std::optional<Status> status;
    // Without a temperature zone: the body keeps "temperature_zone": null, which removes the
    // stored range (an absent key would leave it).
    bool removeTemperatureZone = false;

    QJsonObject toJson() const;
    // The body sent: toJson without its nulls, but for a removed temperature zone.
    QJsonObject body() const;
    bool operator==(const UpdateLocationPayload &) const = default;
};

} // namespace warehouse

struct WarehouseListQuery {
    int page = 1;
    int limit = 20;
    std::optional<QString> storeId;
    std::optional<QString> search;
    std::optional<WarehouseType> type;
    std::optional<Status> status;

    QJsonObject toJson() const;
    // The set parameters in the order page, limit, store_id, search, type, status.
    QList<std::pair<QString, QString>> toQueryItems() const;
    bool operator==(const WarehouseListQuery &) const = default;
};

// A copy without its null entries (top level only).
QJsonObject withoutNulls(const QJsonObject &object);

} // namespace zv
