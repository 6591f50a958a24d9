#pragma once

#include "core/enums/status.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// A store's business location: a named postal address with optional map coordinates.
// Reading throws json::JsonReadError on a missing or non-text required key, a status outside
// its wire names, a non-numeric coordinate or a metadata value that is not an object.
struct LocationModel {
    QString id; // "_id" only
    QString name;
    QString addressLine1;
    std::optional<QString> addressLine2;
    QString city;
    QString state;
    QString country;
    QString postalCode;
    std::optional<double> latitude;
    std::optional<double> longitude;
    Status status = Status::active;
    std::optional<QString> contactPerson;
    std::optional<QString> contactEmail;
    std::optional<QString> contactPhone;
    std::optional<QJsonObject> metadata;
    QJsonValue createdAt = QJsonValue::Null; // as received
    QJsonValue updatedAt = QJsonValue::Null;

    bool hasCoordinates() const { return latitude && longitude; }

    static LocationModel fromJson(const QJsonObject &json);
    // Every element must be an object.
    static QList<LocationModel> fromJsonList(const QJsonArray &array);
    // All seventeen keys, empty ones as null.
    QJsonObject toJson() const;
    bool operator==(const LocationModel &) const = default;
};

} // namespace zv
