#pragma once

#include "core/utils/ordered_json.h"
#include "feature/uom/domain/entities/unit.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// A unit as the service sends it; the type and status keep the service's text.
struct UnitModel {
    QString id;
    QString name;
    std::optional<QString> nameKm;
    QString code;
    QString symbol;
    QString unitType = QStringLiteral("quantity");
    int precision = 2;
    std::optional<double> conversionRate;
    std::optional<QString> description;
    QString status = QStringLiteral("active");
    bool isGlobal = false;
    int productCount = 0;

    // Only "_id" names it; a missing required key or a value of the wrong JSON type throws
    // json::JsonReadError.
    static UnitModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    QString toString() const;
    Unit toEntity() const;

    bool operator==(const UnitModel &) const = default;
};

// The list answer's data: an array of units; anything else is an empty list.
QList<Unit> unitsFromData(const QJsonValue &data);

// A conversion rate typed by the user: ASCII digits with an optional sign, fraction and
// exponent, spaces around ignored. An empty text is no rate; anything else that is not such a
// number is none as well, which the caller tells apart by the text.
std::optional<double> parseUnitRate(const QString &text);
// Whether the text is acceptable as a rate: empty, or a number as above ("   " is not).
bool isValidUnitRate(const QString &text);

// What the unit form holds when it saves.
struct UnitFormInput {
    QString name;
    QString nameKm;
    QString code;
    QString symbol;
    UnitType unitType = UnitType::quantity;
    QString description;
    QString rate;
};

// The request body: name, name_km?, code (creating only), symbol, unit_type, description?,
// conversion_rate?. On an update, an optional field the edited unit had and the user emptied
// goes as "" (a rate as null), so that the service clears it.
json::OrderedObject unitRequestBody(const UnitFormInput &input, const std::optional<Unit> &editing);

} // namespace zv
