#pragma once

#include "core/enums/status.h"
#include "core/enums/warehouse_enums.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// Readers of this feature throw json::JsonReadError on a missing required field, a value of
// the wrong kind or an enum text outside its wire values.
struct OperatingHours {
    QString day;
    QString open;
    QString close;
    std::optional<bool> isClosed;

    static OperatingHours fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const OperatingHours &) const = default;
};

struct Warehouse {
    QString id; // "_id" only
    QString name;
    QString code;
    QString storeId;
    std::optional<QString> locationId;
    std::optional<WarehouseType> type;
    std::optional<double> capacity;
    std::optional<WarehouseCapacityUnit> capacityUnit;
    std::optional<double> capacityUsed;
    bool isDefault = false;
    Status status = Status::active;
    std::optional<QString> contactName;
    std::optional<QString> phone;
    QList<SpecialHandlingType> specialHandling;
    QList<OperatingHours> operatingHours;
    int totalSkuCount = 0;
    double totalInventoryValue = 0.0;
    int locationCount = 0;
    QJsonValue createdAt; // as received, null when absent
    QJsonValue updatedAt;

    static Warehouse fromJson(const QJsonObject &json);
    // Every element must be an object.
    static QList<Warehouse> fromJsonList(const QJsonArray &array);
    QJsonObject toJson() const;
    bool operator==(const Warehouse &) const = default;
};

namespace warehouse_json {
// An optional enum read through its wire value; an unknown text throws.
template <class E> std::optional<E> optEnum(const QJsonObject &o, const char *key);
int truncatedCount(double value, const char *key);
QJsonValue untyped(const QJsonObject &o, const char *key);
template <class T> QJsonValue orNull(const std::optional<T> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
} // namespace warehouse_json

} // namespace zv
