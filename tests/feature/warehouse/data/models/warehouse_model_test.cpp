/*
 * Pins how warehouses and their locations are read from JSON and written back, and what the
 * payloads and the list query send. Absent optional keys take defaults, while a value that is
 * present but unreadable makes the whole record throw; only the list reader skips such a row and
 * goes on. Round trips through toJson() and fromJson() check that both directions agree on names
 * and forms.
 */
#include "core/utils/json_read.h"
#include "feature/warehouse/data/models/payloads/warehouse_payloads.h"
#include "feature/warehouse/data/models/warehouse_location_model.h"
#include "feature/warehouse/data/models/warehouse_model.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Text that does not parse gives an empty object rather than an error, so a typo in a test's JSON
// shows up as missing keys.
QJsonObject warehouseObject(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(WarehouseModelTest, AWarehouseWithOnlyItsRequiredKeysTakesTheDefaults)
{
    const Warehouse w =
        Warehouse::fromJson(warehouseObject(R"({"_id": "w1", "name": "Main", "code": "MAIN", "store_id": "s1"})"));
    EXPECT_FALSE(w.isDefault);
    EXPECT_EQ(w.status, Status::active);
    EXPECT_TRUE(w.specialHandling.isEmpty());
    EXPECT_TRUE(w.operatingHours.isEmpty());
    EXPECT_EQ(w.totalSkuCount, 0);
    EXPECT_EQ(w.locationCount, 0);
    EXPECT_EQ(w.totalInventoryValue, 0.0);
    // Capacity is optional and stays empty when absent, unlike the counts above, which fall back
    // to 0.
    EXPECT_FALSE(w.capacity);
    EXPECT_TRUE(w.createdAt.isNull());
}

TEST(WarehouseModelTest, NumbersListsAndEnumsAreReadThroughTheirWireForms)
{
    const Warehouse w = Warehouse::fromJson(warehouseObject(R"({"_id": "w1", "name": "Cold Room", "code": "CR",
        "store_id": "s1", "capacity": 500, "capacity_unit": "cubic_meters", "total_sku_count": 12.0,
        "location_count": 3.9, "type": "cold_storage", "status": "inactive", "created_at": "2026-01-01T00:00:00Z",
        "special_handling": ["fragile", "temperature_controlled"],
        "operating_hours": [{"day": "mon", "open": "08:00", "close": "17:00"}]})"));
    EXPECT_EQ(w.capacity, 500.0);
    // The wire name differs from the enumerator: "cubic_meters" is read as m3.
    EXPECT_EQ(w.capacityUnit, WarehouseCapacityUnit::m3);
    EXPECT_EQ(w.totalSkuCount, 12);
    // A fractional count is cut, not rounded: 3.9 becomes 3, while 12.0 above is accepted as 12.
    EXPECT_EQ(w.locationCount, 3);
    EXPECT_EQ(w.type, WarehouseType::coldStorage);
    EXPECT_EQ(w.status, Status::inactive);
    EXPECT_EQ(w.specialHandling, (QList<SpecialHandlingType>{SpecialHandlingType::fragile,
                                                             SpecialHandlingType::temperatureControlled}));
    ASSERT_EQ(w.operatingHours.size(), 1);
    // The row has no closed flag, which reads as open.
    EXPECT_FALSE(w.operatingHours[0].isClosed);
    EXPECT_EQ(w.createdAt.toString(), QStringLiteral("2026-01-01T00:00:00Z"));
    // Writing and reading again must give an equal record, so a key or enum name that differs
    // between the two directions fails here.
    EXPECT_EQ(Warehouse::fromJson(w.toJson()), w);
}

TEST(WarehouseModelTest, AnUnreadableWarehouseFailsWhole)
{
    // Each row has one fault: "id" in place of "_id", a number as code, an unknown handling type,
    // a null in that list, an unknown warehouse type, and opening hours with only a day. One bad
    // list entry fails the record; it is not dropped on its own.
    const char *rows[] = {
        R"({"id": "w1", "name": "Main", "code": "MAIN", "store_id": "s1"})",
        R"({"_id": "w1", "name": "Main", "code": 7, "store_id": "s1"})",
        R"({"_id": "w1", "name": "Main", "code": "M", "store_id": "s1", "special_handling": ["fragile", "explosive"]})",
        R"({"_id": "w1", "name": "Main", "code": "M", "store_id": "s1", "special_handling": [null]})",
        R"({"_id": "w1", "name": "Main", "code": "M", "store_id": "s1", "type": "garage"})",
        R"({"_id": "w1", "name": "Main", "code": "M", "store_id": "s1", "operating_hours": [{"day": "mon"}]})",
    };
    for (const char *row : rows)
        EXPECT_THROW(Warehouse::fromJson(warehouseObject(row)), json::JsonReadError) << row;
    // In a list, a row that does not read is left out and the others stay.
    const QList<Warehouse> listed =
        Warehouse::fromJsonList(QJsonArray{QStringLiteral("w1"), warehouseObject(rows[0]), warehouseObject(R"({"_id": "w2", "name": "Main", "code": "M", "store_id": "s1"})")});
    // Of the three entries, the plain string and the row without "_id" are left out, and only w2
    // remains.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().id, QStringLiteral("w2"));
}

TEST(WarehouseModelTest, ALocationTemperatureZoneNeedsItsUnit)
{
    // The keys shared by all cases, without braces. The lambda adds these and the part under test,
    // so cases differ only in what they pass.
    const char *base = R"("_id": "l1", "warehouse_id": "w1", "name": "Chiller", "code": "Z-C", "capacity_unit": "crates")";
    const auto location = [base](const char *rest) {
        return WarehouseLocation::fromJson(warehouseObject((std::string("{") + base + ", " + rest + "}").c_str()));
    };
    // An explicit null reads as no zone and is not an error.
    EXPECT_FALSE(location(R"("temperature_zone": null)").temperatureZone);
    const WarehouseLocation cold = location(R"("temperature_zone": {"min": 2, "max": 8, "unit": "celsius"}, "type": "zone")");
    ASSERT_TRUE(cold.temperatureZone);
    EXPECT_EQ(*cold.temperatureZone, (TemperatureZone{2.0, 8.0, TemperatureUnit::celsius}));
    // A location's capacity unit is free text and comes back as written, while a warehouse's is an
    // enum.
    EXPECT_EQ(cold.capacityUnit, QStringLiteral("crates"));
    EXPECT_FALSE(cold.parentId);
    EXPECT_EQ(WarehouseLocation::fromJson(cold.toJson()), cold);
    // A range without a unit, or with an unknown one, throws; it is not quietly read as no zone.
    EXPECT_THROW(location(R"("temperature_zone": {"min": 2, "max": 8})"), json::JsonReadError);
    EXPECT_THROW(location(R"("temperature_zone": {"min": 2, "max": 8, "unit": "kelvin"})"), json::JsonReadError);
    EXPECT_THROW(location(R"("product_type_restrictions": ["frozen", 3])"), json::JsonReadError);
}

TEST(WarehouseModelTest, PayloadsWriteEveryKeyAndTheQuerySendsOnlyWhatIsSet)
{
    UpdateWarehousePayload onlyDefault;
    onlyDefault.isDefault = true;
    // Unset fields are written as null, so all 11 keys appear although one is set. withoutNulls()
    // then reduces the body to that one.
    EXPECT_EQ(onlyDefault.toJson().size(), 11);
    EXPECT_EQ(withoutNulls(onlyDefault.toJson()), (QJsonObject{{QStringLiteral("is_default"), true}}));

    // Filled by position, so this depends on the order of the struct's fields; each {} leaves an
    // optional one unset.
    warehouse::CreateLocationPayload zone{QStringLiteral("Chiller"), QStringLiteral("Z-C"), {}, LocationType::zone, {}, {}, {}, {},
                                          TemperatureZonePayload{2, 8, TemperatureUnit::celsius}};
    const QJsonObject body = withoutNulls(zone.toJson());
    // QJsonObject keeps its keys sorted, so the expected order is alphabetical and not that of the
    // fields.
    EXPECT_EQ(body.keys(), (QStringList{QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("temperature_zone"),
                                        QStringLiteral("type")}));
    EXPECT_EQ(body.value(QStringLiteral("temperature_zone")).toObject().value(QStringLiteral("unit")),
              QJsonValue(QStringLiteral("celsius")));

    const WarehouseListQuery query{1, 20, {}, {}, {}, Status::active};
    // Three of the six fields are unset and send nothing, and the numbers go out as text. toJson()
    // below still lists all six.
    EXPECT_EQ(query.toQueryItems(), (QList<std::pair<QString, QString>>{{QStringLiteral("page"), QStringLiteral("1")},
                                                                         {QStringLiteral("limit"), QStringLiteral("20")},
                                                                         {QStringLiteral("status"), QStringLiteral("active")}}));
    EXPECT_EQ(query.toJson().size(), 6);
}

} // namespace
} // namespace zv
