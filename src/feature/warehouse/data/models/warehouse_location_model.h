#pragma once

#include "core/enums/status.h"
#include "core/enums/warehouse_enums.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <optional>

namespace zv {

struct TemperatureZone {
    double min = 0.0;
    double max = 0.0;
    TemperatureUnit unit = TemperatureUnit::celsius;

    // "min", "max" and a known "unit" are all required.
    static TemperatureZone fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const TemperatureZone &) const = default;
};

// A zone, aisle, bay, shelf or bin inside a warehouse; the locations of one warehouse form a
// tree through parentId (none: a root).
struct WarehouseLocation {
    QString id; // "_id" only
    QString warehouseId;
    QString name;
    QString code;
    std::optional<LocationType> type;
    std::optional<QString> parentId;
    std::optional<double> capacity;
    std::optional<QString> capacityUnit; // free text
    std::optional<double> capacityUsed;
    QStringList productTypeRestrictions;
    std::optional<TemperatureZone> temperatureZone;
    std::optional<QString> binLocation;
    Status status = Status::active;
    QJsonValue createdAt; // as received, null when absent
    QJsonValue updatedAt;

    static WarehouseLocation fromJson(const QJsonObject &json);
    static QList<WarehouseLocation> fromJsonList(const QJsonArray &array);
    QJsonObject toJson() const;
    bool operator==(const WarehouseLocation &) const = default;
};

} // namespace zv
