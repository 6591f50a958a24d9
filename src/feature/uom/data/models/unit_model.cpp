/*
 * Reads units from JSON, writes them back, and turns form text into a request body. unitsFromData
 * takes each element through UnitModel::fromJson and then toEntity. The small readers throw
 * json::JsonReadError naming the field when a value has the wrong type, so one bad unit fails the
 * whole list; a missing or null optional field is accepted. For the form, isValidUnitRate and
 * unitRequestBody both rely on parseUnitRate to decide what counts as a rate.
 */
#include "feature/uom/data/models/unit_model.h"

#include "core/utils/json_read.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace zv {

namespace {

// Does not return, so the readers below go on as if their check had passed. A message reads: unit
// field "name" must be text.
[[noreturn]] void unitReadFail(const char *key, const char *what)
{
    throw json::JsonReadError(std::string("unit field \"") + key + "\" " + what);
}

QString unitRequiredText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // A missing key gives an undefined value, which is no string, so it fails here too. An empty
    // string passes.
    if (!v.isString())
        unitReadFail(key, "must be text");
    return v.toString();
}

std::optional<QString> unitOptionalText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // Missing and null both read as none, while an empty string is kept as a value.
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        unitReadFail(key, "must be text or null");
    return v.toString();
}

std::optional<double> unitOptionalNumber(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    // No conversion from text: a number sent in quotes, such as "2", is an error.
    if (!v.isDouble())
        unitReadFail(key, "must be a number");
    return v.toDouble();
}

int unitWholeNumber(const QJsonObject &o, const char *key, int fallback)
{
    const std::optional<double> v = unitOptionalNumber(o, key);
    if (!v)
        return fallback;
    // Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2.
    const double truncated = std::trunc(*v);
    // Must come before the cast, because converting a double outside int's range is undefined
    // behaviour in C++.
    if (truncated > std::numeric_limits<int>::max() || truncated < std::numeric_limits<int>::min())
        unitReadFail(key, "is out of range");
    return int(truncated);
}

QString unitOptText(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("null");
}

} // namespace

UnitModel UnitModel::fromJson(const QJsonObject &json)
{
    UnitModel m;
    m.id = unitRequiredText(json, "_id");
    m.name = unitRequiredText(json, "name");
    m.nameKm = unitOptionalText(json, "name_km");
    m.code = unitRequiredText(json, "code");
    m.symbol = unitRequiredText(json, "symbol");
    // Null or missing falls back to "quantity", as the status below falls back to "active". An
    // empty string does not, since it counts as a value.
    m.unitType = unitOptionalText(json, "unit_type").value_or(QStringLiteral("quantity"));
    m.precision = unitWholeNumber(json, "precision", 2);
    m.conversionRate = unitOptionalNumber(json, "conversion_rate");
    m.description = unitOptionalText(json, "description");
    m.status = unitOptionalText(json, "status").value_or(QStringLiteral("active"));
    const QJsonValue global = json.value(QLatin1String("is_global"));
    // Missing or null leaves the flag as the new model had it; other types than boolean are
    // refused.
    if (!global.isUndefined() && !global.isNull()) {
        if (!global.isBool())
            unitReadFail("is_global", "must be a boolean");
        m.isGlobal = global.toBool();
    }
    m.productCount = unitWholeNumber(json, "product_count", 0);
    return m;
}

QJsonObject UnitModel::toJson() const
{
    // A missing optional is written as null instead of being left out, and fromJson reads that
    // back as none.
    auto text = [](const std::optional<QString> &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); };
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("name_km"), text(nameKm)},
                       {QStringLiteral("code"), code},
                       {QStringLiteral("symbol"), symbol},
                       {QStringLiteral("unit_type"), unitType},
                       {QStringLiteral("precision"), precision},
                       {QStringLiteral("conversion_rate"), conversionRate ? QJsonValue(*conversionRate) : QJsonValue(QJsonValue::Null)},
                       {QStringLiteral("description"), text(description)},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("is_global"), isGlobal},
                       {QStringLiteral("product_count"), productCount}};
}

QString UnitModel::toString() const
{
    // The first arg call fills %1 to %9 and the second fills %10 to %12, so a new field must keep
    // values and numbers in step.
    return QStringLiteral("UnitModel(id: %1, name: %2, nameKm: %3, code: %4, symbol: %5, unitType: %6, precision: %7, "
                          "conversionRate: %8, description: %9, status: %10, isGlobal: %11, productCount: %12)")
        .arg(id, name, unitOptText(nameKm), code, symbol, unitType, QString::number(precision),
             conversionRate ? json::numberText(*conversionRate) : QStringLiteral("null"), unitOptText(description))
        .arg(status, isGlobal ? QStringLiteral("true") : QStringLiteral("false"), QString::number(productCount));
}

Unit UnitModel::toEntity() const
{
    Unit u;
    u.id = id;
    u.name = name;
    u.nameKm = nameKm;
    u.code = code;
    u.symbol = symbol;
    u.unitType = unitTypeFromString(unitType);
    u.precision = precision;
    u.conversionRate = conversionRate;
    u.description = description;
    // Only the exact text "active" counts; other statuses become inactive, and their text is not
    // carried into the entity.
    u.isActive = status == QLatin1String("active");
    u.isGlobal = isGlobal;
    u.productCount = productCount;
    return u;
}

QList<Unit> unitsFromData(const QJsonValue &data)
{
    QList<Unit> out;
    // Data that is no array, null included, gives an empty list, whereas a wrong element inside an
    // array throws.
    if (!data.isArray())
        return out;
    for (const QJsonValue &element : data.toArray()) {
        if (!element.isObject())
            throw json::JsonReadError("a unit in the list is not an object");
        out.append(UnitModel::fromJson(element.toObject()).toEntity());
    }
    return out;
}

std::optional<double> parseUnitRate(const QString &text)
{
    // ASCII only: no "inf" or "nan", no digits of other scripts.
    static const QRegularExpression number(QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    // Blanks around the number are allowed. ".5", "5." and "1e3" pass; "1,5" does not.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !number.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // The pattern doesn't limit the exponent, so "1e999" matches it and is turned away here as too
    // large.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool isValidUnitRate(const QString &text)
{
    // Empty passes because the rate is optional.
    return text.isEmpty() || parseUnitRate(text).has_value();
}

// Optional fields have three outcomes: a filled one is sent, one emptied while the edited unit had
// a value is sent as a clearing value, and otherwise the key is left out. The clearing value is an
// empty string for texts and null for the rate.
json::OrderedObject unitRequestBody(const UnitFormInput &input, const std::optional<Unit> &editing)
{
    json::OrderedObject body;
    body.insert(QStringLiteral("name"), input.name.trimmed());
    const QString nameKm = input.nameKm.trimmed();
    if (!nameKm.isEmpty())
        body.insert(QStringLiteral("name_km"), nameKm);
    else if (editing && editing->nameKm && !editing->nameKm->isEmpty())
        body.insert(QStringLiteral("name_km"), QString());
    // The code is sent only on creation, trimmed and upper-cased: " kg " goes out as "KG". An edit
    // never includes it.
    if (!editing)
        body.insert(QStringLiteral("code"), input.code.trimmed().toUpper());
    body.insert(QStringLiteral("symbol"), input.symbol.trimmed());
    body.insert(QStringLiteral("unit_type"), unitTypeWire(input.unitType));
    const QString description = input.description.trimmed();
    if (!description.isEmpty())
        body.insert(QStringLiteral("description"), description);
    else if (editing && editing->description && !editing->description->isEmpty())
        body.insert(QStringLiteral("description"), QString());
    // Text that is neither a number nor blank adds no key at all, so check it with isValidUnitRate
    // beforehand. With a stored rate of 12, a blank field sends null.
    if (const std::optional<double> rate = parseUnitRate(input.rate))
        body.insert(QStringLiteral("conversion_rate"), *rate);
    else if (input.rate.trimmed().isEmpty() && editing && editing->conversionRate)
        body.insert(QStringLiteral("conversion_rate"), QJsonValue(QJsonValue::Null));
    return body;
}

} // namespace zv
