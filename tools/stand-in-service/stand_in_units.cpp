// Units of measure: the platform's global units beside the store's custom ones. A global unit
// cannot be changed, a unit used by products cannot be deleted, and a name says one unit.
#include "stand_in_routes.h"

#include "support/fake_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <optional>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// One row of the built-in list. The strings are raw bytes that unitFromSeed decodes: the two
// names' and the description's Khmer needs UTF-8, while code, symbol and type are read as Latin-1
// and so must stay plain text.
struct UnitSeed {
    const char *name;
    const char *nameKm; // empty: none
    const char *code;
    const char *symbol;
    const char *type;
    double rate; // 0: none
    const char *description;
    bool global;
    int productCount;
};

// The position of a row becomes its id in unitFromSeed, so a row put in the middle shifts the ids
// of the rows after it. Codes are written in capitals here because the POST handler compares an
// upper-cased code with them exactly.
const UnitSeed kUnitSeeds[] = {
    {"Kilogram", "គីឡូក្រាម", "KG", "kg", "weight", 1000, "1 kg = 1000 g", true, 14},
    {"Gram", "ក្រាម", "G", "g", "weight", 0, "", true, 6},
    {"Litre", "លីត្រ", "L", "L", "volume", 1000, "1 L = 1000 mL", true, 9},
    {"Piece", "ដុំ", "PCS", "pcs", "quantity", 0, "", true, 31},
    {"Box", "ប្រអប់", "BOX", "box", "pack", 0, "", true, 4},
    {"Metre", "ម៉ែត្រ", "M", "m", "length", 100, "", true, 2},
    {"Bundle", "បាច់", "BDL", "bdl", "pack", 10, "Vegetables and herbs tied by hand", false, 1},
    {"Sack", "បាវ", "SACK", "sack", "weight", 50, "A 50 kg rice sack", false, 2},
};

// The list that the four handlers share, held in memory only. nextId only grows, so the id of a
// deleted unit is not handed out again.
struct UnitStore {
    QList<QJsonObject> units;
    int nextId = 100;
};

QJsonObject unitFromSeed(const UnitSeed &seed, int n)
{
    // The row number is padded to five digits, so the third row's id ends in 00003. Units created
    // by POST start with 67e1 instead of 67e0, which keeps the two ranges apart.
    QJsonObject unit{{QStringLiteral("_id"), QStringLiteral("67e0000000000000000%1").arg(n, 5, 10, QLatin1Char('0'))},
                     {QStringLiteral("name"), QString::fromUtf8(seed.name)},
                     {QStringLiteral("code"), QString::fromLatin1(seed.code)},
                     {QStringLiteral("symbol"), QString::fromLatin1(seed.symbol)},
                     {QStringLiteral("unit_type"), QString::fromLatin1(seed.type)},
                     {QStringLiteral("precision"), 2},
                     {QStringLiteral("status"), QStringLiteral("active")},
                     {QStringLiteral("is_global"), seed.global},
                     {QStringLiteral("product_count"), seed.productCount}};
    // A missing value is left out of the object instead of being sent as an empty string, the same
    // shape unitApplyBody leaves after it clears a text field.
    if (*seed.nameKm)
        unit.insert(QStringLiteral("name_km"), QString::fromUtf8(seed.nameKm));
    if (seed.rate > 0)
        unit.insert(QStringLiteral("conversion_rate"), seed.rate);
    if (*seed.description)
        unit.insert(QStringLiteral("description"), QString::fromUtf8(seed.description));
    return unit;
}

// Text fields that arrive empty are cleared; a null rate clears the rate.
void unitApplyBody(QJsonObject &unit, const QJsonObject &body, bool creating)
{
    // Only keys present in the body are written, so a PUT that carries just a symbol leaves the
    // name and the type as they were.
    for (const char *key : {"name", "symbol", "unit_type"})
        if (body.contains(QLatin1String(key)))
            unit.insert(QLatin1String(key), body.value(QLatin1String(key)));
    // The code is fixed once the unit exists: a PUT that sends one has it ignored.
    if (creating && body.contains(QStringLiteral("code")))
        unit.insert(QStringLiteral("code"), body.value(QStringLiteral("code")).toString().toUpper());
    for (const char *key : {"name_km", "description"}) {
        if (!body.contains(QLatin1String(key)))
            continue;
        // toString() gives an empty string for anything that is not a string, so a JSON null
        // clears the field just as "" does.
        const QString text = body.value(QLatin1String(key)).toString();
        if (text.isEmpty())
            unit.remove(QLatin1String(key));
        else
            unit.insert(QLatin1String(key), text);
    }
    if (body.contains(QStringLiteral("conversion_rate"))) {
        // Only a JSON number is stored. Null, and also a number sent as text such as "10", removes
        // the rate.
        const QJsonValue rate = body.value(QStringLiteral("conversion_rate"));
        if (rate.isDouble())
            unit.insert(QStringLiteral("conversion_rate"), rate);
        else
            unit.remove(QStringLiteral("conversion_rate"));
    }
}

// A unit's name (English or Khmer) says one unit of the store's list, the global ones included.
std::optional<FakeResponse> unitNameTaken(const UnitStore &store, const QJsonObject &body, const QString &self)
{
    // Each field is compared with the same field of the other units, so an English name is not
    // checked against Khmer ones. The unit whose id equals self is passed over; an empty self
    // matches no id, so every unit is compared.
    for (const char *key : {"name", "name_km"}) {
        // Runs of white space collapse and letter case is ignored below, so "  big   box " clashes
        // with "Big Box".
        const QString name = body.value(QLatin1String(key)).toString().simplified();
        // Without this skip, a body with no Khmer name would clash with any unit that has none
        // either.
        if (name.isEmpty())
            continue;
        for (const QJsonObject &u : store.units)
            if (u.value(QStringLiteral("_id")).toString() != self
                && u.value(QLatin1String(key)).toString().simplified().compare(name, Qt::CaseInsensitive) == 0)
                return FakeResponse::failure(409, QStringLiteral("A unit named %1 already exists").arg(name));
    }
    return std::nullopt;
}

void installUnitRoutes(zv::testing::FakeService &service)
{
    // The handlers hold copies of this pointer, so a unit added by POST is seen by the next GET,
    // and the list lives as long as any handler does.
    auto store = std::make_shared<UnitStore>();
    int n = 0;
    for (const UnitSeed &seed : kUnitSeeds)
        store->units.append(unitFromSeed(seed, ++n));

    // Takes the id from the second path segment, so units/abc gives abc. The result points into
    // the shared list: callers compare it with end() before reading it, and it must not be used
    // after the list grows or shrinks.
    auto find = [store](const FakeRequest &r) {
        const QString id = QUrl::fromPercentEncoding(r.path.section(u'/', 1, 1).toUtf8());
        return std::find_if(store->units.begin(), store->units.end(),
                            [&](const QJsonObject &u) { return u.value(QStringLiteral("_id")).toString() == id; });
    };

    service.onHandler(QStringLiteral("GET"), QStringLiteral("units"), [store](const FakeRequest &r) {
        // Only the exact text "true" adds the global units. With the seeds alone, that gives eight
        // units instead of the two custom ones.
        const bool withGlobal = r.queryValue(QStringLiteral("include_global")) == QLatin1String("true");
        QJsonArray data;
        for (const QJsonObject &u : store->units)
            if (withGlobal || !u.value(QStringLiteral("is_global")).toBool())
                data.append(u);
        return FakeResponse::ok(data);
    });

    service.onHandler(QStringLiteral("POST"), QStringLiteral("units"), [store](const FakeRequest &r) {
        const QJsonObject body = r.jsonObject();
        // Upper-casing first makes "kg" clash with the seeded KG.
        const QString code = body.value(QStringLiteral("code")).toString().trimmed().toUpper();
        if (body.value(QStringLiteral("name")).toString().trimmed().isEmpty() || code.isEmpty()
            || body.value(QStringLiteral("symbol")).toString().trimmed().isEmpty())
            return FakeResponse::failure(422, QStringLiteral("Name, code and symbol are required"));
        for (const QJsonObject &u : store->units)
            if (u.value(QStringLiteral("code")).toString() == code)
                return FakeResponse::failure(409, QStringLiteral("A unit with code %1 already exists").arg(code));
        // The new unit has no id yet, so nothing is excluded from the comparison.
        if (auto refused = unitNameTaken(*store, body, QString()))
            return *refused;
        // The counter is raised before use, so the first created unit ends in 00101. unitApplyBody
        // does not write these fields, so a request cannot make its unit global or give it a
        // product count.
        QJsonObject unit{{QStringLiteral("_id"), QStringLiteral("67e1000000000000000%1").arg(++store->nextId, 5, 10, QLatin1Char('0'))},
                         {QStringLiteral("precision"), 2},
                         {QStringLiteral("status"), QStringLiteral("active")},
                         {QStringLiteral("is_global"), false},
                         {QStringLiteral("product_count"), 0}};
        unitApplyBody(unit, body, true);
        store->units.append(unit);
        return FakeResponse::body(201, QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), unit}});
    });

    service.onHandler(QStringLiteral("PUT"), QStringLiteral("units/*"), [store, find](const FakeRequest &r) {
        const auto it = find(r);
        if (it == store->units.end())
            return FakeResponse::failure(404, QStringLiteral("Unit not found"));
        if (it->value(QStringLiteral("is_global")).toBool())
            return FakeResponse::failure(403, QStringLiteral("Global units cannot be changed"));
        // The unit's own id is passed so that saving it with an unchanged name is not refused as a
        // duplicate.
        if (auto refused = unitNameTaken(*store, r.jsonObject(), it->value(QStringLiteral("_id")).toString()))
            return *refused;
        // The iterator refers to the stored object, so this changes the list itself and the answer
        // shows the result.
        unitApplyBody(*it, r.jsonObject(), false);
        return FakeResponse::ok(*it);
    });

    service.onHandler(QStringLiteral("DELETE"), QStringLiteral("units/*"), [store, find](const FakeRequest &r) {
        const auto it = find(r);
        if (it == store->units.end())
            return FakeResponse::failure(404, QStringLiteral("Unit not found"));
        if (it->value(QStringLiteral("is_global")).toBool())
            return FakeResponse::failure(403, QStringLiteral("Global units cannot be deleted"));
        // Counts come from the seeds and no handler changes them. Bundle and Sack are therefore
        // refused here, while a unit made by POST starts at 0 and can be deleted.
        if (it->value(QStringLiteral("product_count")).toInt() > 0)
            return FakeResponse::failure(409, QStringLiteral("The unit is used by products"));
        store->units.erase(it);
        return FakeResponse::ok(QJsonValue::Null);
    });
}

const RouteArea kUnitArea{"units", installUnitRoutes};

} // namespace

} // namespace zv::standin
