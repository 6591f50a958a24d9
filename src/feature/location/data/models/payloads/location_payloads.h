#pragma once

#include "core/enums/status.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace zv {

// The filter of the business-location list.
struct LocationQuery {
    int page = 1;
    int limit = 20;
    std::optional<Status> status;
    std::optional<QString> country;
    std::optional<QString> city;
    std::optional<QString> search;

    // The set parameters in the order page, limit, status, country, city, search; a search
    // that is not blank and comes without a country brings "country" = "Cambodia".
    QList<std::pair<QString, QString>> toQueryItems() const;
    bool operator==(const LocationQuery &) const = default;
};

// The body of a new business location. toJson() writes every key, empty ones as null.
struct CreateLocationPayload {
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

    QJsonObject toJson() const;
    bool operator==(const CreateLocationPayload &) const = default;
};

// The same content as a change; an unset status is not sent.
struct UpdateLocationPayload {
    QString name;
    QString addressLine1;
    std::optional<QString> addressLine2;
    QString city;
    QString state;
    QString country;
    QString postalCode;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<Status> status;
    std::optional<QString> contactPerson;
    std::optional<QString> contactEmail;
    std::optional<QString> contactPhone;
    std::optional<QJsonObject> metadata;

    QJsonObject toJson() const;
    bool operator==(const UpdateLocationPayload &) const = default;
};

// A copy of a body without its null entries; empty texts stay.
QJsonObject locationBodyWithoutNulls(const QJsonObject &object);

} // namespace zv
