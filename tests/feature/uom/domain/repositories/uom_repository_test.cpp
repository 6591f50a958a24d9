/*
 * Pins down how units are read from JSON, how a form becomes a request body, and how the
 * repository talks to the service. The model tests call the conversion functions directly. The
 * repository tests use the fixture's fake service: a test registers an answer for a method and
 * path, awaits the repository call, then looks at the recorded request or the exception.
 */
#include "core/errors/app_exception.h"
#include "feature/uom/data/models/unit_model.h"
#include "support/wait.h"
#include "../../uom_fixture.h"

namespace zv {
namespace {

using testing::FakeResponse;
using testing::unitJson;

TEST(UnitModelTest, ReadingRules)
{
    QJsonObject json = unitJson(QStringLiteral("u1"), QStringLiteral("Kilogram"), QStringLiteral("kg"), QStringLiteral("Kg"));
    Unit unit = UnitModel::fromJson(json).toEntity();
    EXPECT_EQ(unit.unitType, UnitType::quantity);
    EXPECT_TRUE(unit.isActive);
    EXPECT_EQ(unit.precision, 2);
    EXPECT_FALSE(unit.conversionRate.has_value());

    // A fractional precision is cut, not rounded, so 3.9 reads as 3. The status is compared with
    // its case, so "Active" does not count as active.
    json.insert(QStringLiteral("precision"), 3.9);
    json.insert(QStringLiteral("conversion_rate"), 1000);
    json.insert(QStringLiteral("status"), QStringLiteral("Active"));
    unit = UnitModel::fromJson(json).toEntity();
    EXPECT_EQ(unit.precision, 3);
    EXPECT_EQ(unit.conversionRate, 1000.0);
    EXPECT_FALSE(unit.isActive);

    // A capitalised, empty or unknown type name falls back to quantity instead of failing the
    // read.
    for (const char *type : {"Weight", "", "litre"}) {
        json.insert(QStringLiteral("unit_type"), QString::fromLatin1(type));
        EXPECT_EQ(UnitModel::fromJson(json).toEntity().unitType, UnitType::quantity) << type;
    }
    json.insert(QStringLiteral("unit_type"), QStringLiteral("weight"));
    EXPECT_EQ(UnitModel::fromJson(json).toEntity().unitType, UnitType::weight);

    // A value of the wrong JSON kind is refused, unlike an unknown type name. `wrong` is copied
    // from `json` again for the second check, so that each object has a single bad field.
    QJsonObject wrong = json;
    wrong.insert(QStringLiteral("is_global"), QStringLiteral("true"));
    EXPECT_THROW(UnitModel::fromJson(wrong), std::exception);
    wrong = json;
    wrong.insert(QStringLiteral("precision"), QStringLiteral("2"));
    EXPECT_THROW(UnitModel::fromJson(wrong), std::exception);
}

TEST(UnitModelTest, RateReadsAsciiNumbersOnly)
{
    struct Case {
        const char *text;
        bool valid;
    };
    // An empty text is valid because the rate is optional, but one of spaces alone is not. Spaces
    // around a number are accepted. A minus sign passes here, as this function judges the number
    // format and not the range. Khmer digits, a decimal comma, "inf" and "nan" are refused.
    const Case cases[] = {{"", true},      {"1000", true}, {" 12.5 ", true}, {"1e3", true},  {"-2", true},
                          {".5", true},    {"12a", false}, {"   ", false},   {"inf", false}, {"nan", false},
                          {"១២", false}, {"1,5", false}, {"e3", false}};
    for (const Case &c : cases)
        EXPECT_EQ(isValidUnitRate(QString::fromUtf8(c.text)), c.valid) << c.text;
    EXPECT_EQ(parseUnitRate(QStringLiteral("1e3")), 1000.0);
}

TEST(UnitModelTest, BodyForCreateAndUpdate)
{
    // The form text is raw: the name and code carry spaces, the Khmer name is empty and the
    // description is blank. On create the texts are trimmed, the code is put in upper case and the
    // two blank fields are left out. "1000.0" goes out as the number 1000.
    UnitFormInput input{QStringLiteral(" Bundle "), QStringLiteral(""), QStringLiteral(" bdl "), QStringLiteral("bdl"),
                        UnitType::pack, QStringLiteral("  "), QStringLiteral("1000.0")};
    json::OrderedObject created = unitRequestBody(input, std::nullopt);
    // The comparison depends on order, which QJsonObject could not satisfy because it sorts its
    // keys.
    EXPECT_EQ(created.keys(), QStringLiteral("name,code,symbol,unit_type,conversion_rate").split(u','));
    EXPECT_EQ(created.value(QStringLiteral("name")).toString(), QStringLiteral("Bundle"));
    EXPECT_EQ(created.value(QStringLiteral("code")).toString(), QStringLiteral("BDL"));
    EXPECT_EQ(created.toJson(), QByteArray(R"({"name":"Bundle","code":"BDL","symbol":"bdl","unit_type":"pack","conversion_rate":1000})"));

    Unit had;
    had.nameKm = QStringLiteral("បាច់");
    had.description = QStringLiteral("Tied by hand");
    had.conversionRate = 10;
    // The unit had a Khmer name, a description and a rate, and the form now has none of them.
    // Leaving the keys out would not tell the service to clear them, so the texts go as empty
    // strings and the rate as null. The code is not sent on update.
    input.rate = QString();
    const json::OrderedObject updated = unitRequestBody(input, had);
    EXPECT_FALSE(updated.contains(QStringLiteral("code")));
    EXPECT_EQ(updated.value(QStringLiteral("name_km")), QJsonValue(QString()));
    EXPECT_EQ(updated.value(QStringLiteral("description")), QJsonValue(QString()));
    EXPECT_TRUE(updated.contains(QStringLiteral("conversion_rate")));
    EXPECT_TRUE(updated.value(QStringLiteral("conversion_rate")).isNull());

    // A unit that never had them gets none of the clearing keys.
    const json::OrderedObject plain = unitRequestBody(input, Unit{});
    EXPECT_EQ(plain.keys(), QStringLiteral("name,symbol,unit_type").split(u','));
}

using UomRepositoryTest = testing::UomServiceFixture;

TEST_F(UomRepositoryTest, ListAsksForGlobalUnitsOnlyAndReadsArraysOnly)
{
    // An object where an array is expected reads as an empty list, not as an error.
    service.on(QStringLiteral("GET"), QStringLiteral("units"), FakeResponse::ok(QJsonObject{}));
    EXPECT_TRUE(testing::await(repo->getUnits()).isEmpty());
    const auto requests = service.requestsTo(QStringLiteral("GET"), QStringLiteral("units"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].query.toString(), QStringLiteral("include_global=true"));

    QJsonObject onlyId = unitJson(QStringLiteral("x"), QStringLiteral("Gram"), QStringLiteral("G"), QStringLiteral("g"));
    // The id is read from "_id" alone. One unit that has just "id" fails the whole list, even
    // though the unit before it is complete.
    onlyId.remove(QStringLiteral("_id"));
    onlyId.insert(QStringLiteral("id"), QStringLiteral("x"));
    service.on(QStringLiteral("GET"), QStringLiteral("units"),
               FakeResponse::ok(QJsonArray{unitJson(QStringLiteral("a"), QStringLiteral("Kilogram"), QStringLiteral("KG"), QStringLiteral("kg")), onlyId}));
    EXPECT_THROW(testing::await(repo->getUnits()), UnknownException);
}

TEST_F(UomRepositoryTest, ChangesUseOneSegmentAndNeedData)
{
    service.on(QStringLiteral("POST"), QStringLiteral("units"), FakeResponse::ok(QJsonValue::Null));
    // A successful answer with null data holds no unit to return, so the create fails.
    EXPECT_THROW(testing::await(repo->createUnit(json::OrderedObject{})), std::runtime_error);

    service.on(QStringLiteral("DELETE"), QStringLiteral("units/*"), FakeResponse::ok(QJsonValue(7)));
    // The slash in the id is encoded as %2F, which keeps the id in one path segment; unencoded it
    // would address units/a/b. The data in the answer, here 7, does not matter to a delete.
    testing::await(repo->deleteUnit(QStringLiteral("a/b")));
    EXPECT_EQ(service.requestsTo(QStringLiteral("DELETE"), QStringLiteral("units/*")).at(0).path, QStringLiteral("units/a%2Fb"));
    EXPECT_THROW(testing::await(repo->deleteUnit(QString())), ValidationException);
}

} // namespace
} // namespace zv
