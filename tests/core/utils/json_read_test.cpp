/*
 * Checks two families of JSON field readers. The read functions are lenient: they convert between
 * numbers, text and booleans where they can and otherwise return a fallback, nullopt or an empty
 * value. The strict and require functions throw JsonReadError on a value of the wrong kind; an
 * absent field is nullopt for strict and an error for require. jsonReadObj turns the test text
 * into the object they read.
 */
#include "core/utils/json_read.h"

#include <QJsonDocument>

#include <limits>
#include <optional>

#include <gtest/gtest.h>

namespace zv::json {
namespace {

QJsonObject jsonReadObj(const char *text)
{
    // Text that fails to parse gives an empty object here, so a typo in a case would look like an
    // absent field.
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(JsonRead, NumbersComeFromNumbersOrNumericTextAndFallBackOtherwise)
{
    struct Case {
        const char *json;
        double expected;
    } cases[] = {
        {R"({"v": 12.5})", 12.5},  {R"({"v": "12.5"})", 12.5}, {R"({"v": " 7 "})", 7.0},
        {R"({"v": "abc"})", -1.0}, {R"({"v": null})", -1.0},   {R"({})", -1.0},
        {R"({"v": true})", -1.0},  {R"({"v": [1]})", -1.0},    {R"({"v": "NaN"})", -1.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(readDouble(jsonReadObj(c.json), "v", -1.0), c.expected) << c.json;
    // Numeric text is truncated toward zero just as a number is: "42.9" gives 42 and -3.7 gives
    // -3.
    EXPECT_EQ(readInt(jsonReadObj(R"({"v": "42.9"})"), "v"), 42);
    EXPECT_EQ(readInt(jsonReadObj(R"({"v": -3.7})"), "v"), -3);
}

TEST(JsonRead, TextsBooleansAndAlternativeKeys)
{
    const QJsonObject o = jsonReadObj(R"({"a": 5, "b": "x", "flag": "TRUE", "n": 0, "total_count": 9, "alt": null})");
    EXPECT_EQ(readString(o, "a"), QStringLiteral("5"));
    EXPECT_EQ(readString(o, "b"), QStringLiteral("x"));
    EXPECT_EQ(readString(o, "missing", QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_TRUE(readBool(o, "flag"));
    // n is present, so 0 reads as false and the fallback of true isn't used.
    EXPECT_FALSE(readBool(o, "n", true));
    EXPECT_FALSE(readOptBool(o, "b").has_value());
    // The first present, non-null alternative wins.
    EXPECT_EQ(readInt(o, {"alt", "total", "total_count"}), 9);
}

// Whole numbers are written without a point, even 1e16, and fractions with the digits needed to
// read back the same double, so 0.1 + 0.2 shows its binary error. Arrays and objects become
// compact JSON; null and undefined have no text.
TEST(JsonRead, AnyValueHasOneTextForm)
{
    const struct {
        QJsonValue value;
        std::optional<QString> text;
    } cases[] = {
        {QJsonValue(QStringLiteral(" a ")), QStringLiteral(" a ")},
        {QJsonValue(4100), QStringLiteral("4100")},
        {QJsonValue(-3.0), QStringLiteral("-3")},
        {QJsonValue(0.1), QStringLiteral("0.1")},
        {QJsonValue(0.1 + 0.2), QStringLiteral("0.30000000000000004")},
        {QJsonValue(1e16), QStringLiteral("10000000000000000")},
        {QJsonValue(1e300), QStringLiteral("1e+300")},
        {QJsonValue(true), QStringLiteral("true")},
        {QJsonValue(QJsonArray{1, QStringLiteral("x")}), QStringLiteral(R"([1,"x"])")},
        {QJsonValue(QJsonObject{{QStringLiteral("k"), 2.5}}), QStringLiteral(R"({"k":2.5})")},
        {QJsonValue(QJsonValue::Null), std::nullopt},
        {QJsonValue(QJsonValue::Undefined), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(valueText(c.value), c.text) << c.text.value_or(QStringLiteral("none")).toStdString();
}

// _id wins over id, a number is turned into text, and an object holding $oid gives the inner
// string. An object with neither key gives empty text.
TEST(JsonRead, RecordIdComesFromUnderscoreIdOrId)
{
    struct Case {
        const char *json;
        const char *expected;
    } cases[] = {
        {R"({"_id": "64b7f0c2a1b2c3d4e5f60718"})", "64b7f0c2a1b2c3d4e5f60718"},
        {R"({"id": "abc"})", "abc"},
        {R"({"_id": "first", "id": "second"})", "first"},
        {R"({"id": 17})", "17"},
        {R"({"_id": {"$oid": "64b7f0c2a1b2c3d4e5f60718"}})", "64b7f0c2a1b2c3d4e5f60718"},
        {R"({})", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readId(jsonReadObj(c.json)), QString::fromLatin1(c.expected)) << c.json;
}

TEST(JsonRead, DatesListsAndObjectsOfTheWrongKindAreEmpty)
{
    const QJsonObject o = jsonReadObj(R"({"d": "2026-01-02T03:04:05.000Z", "bad": "yesterday", "l": [1, 2], "o": {"k": 1}})");
    // Stops the test here if the date is missing, since the next line dereferences it.
    ASSERT_TRUE(readDate(o, "d").has_value());
    EXPECT_EQ(readDate(o, "d")->toUTC().toString(Qt::ISODate), QStringLiteral("2026-01-02T03:04:05Z"));
    EXPECT_FALSE(readDate(o, "bad").has_value());
    EXPECT_EQ(readList(o, "l").size(), 2);
    EXPECT_TRUE(readList(o, "o").isEmpty());
    EXPECT_EQ(readObject(o, "o").value(QStringLiteral("k")).toInt(), 1);
    EXPECT_TRUE(readObject(o, "l").isEmpty());
}

TEST(JsonRead, StrictReadersRejectTheWrongKindWithTheFieldNamed)
{
    const QJsonObject o = jsonReadObj(R"({"name": 5, "ok": "text", "price": "1.5"})");
    EXPECT_FALSE(strictString(o, "absent").has_value());
    EXPECT_EQ(strictString(o, "ok").value(), QStringLiteral("text"));
    // EXPECT_THROW can't look at the message, so the exception is caught by hand to check that it
    // names the field.
    try {
        strictString(o, "name");
        FAIL() << "a number is not text";
    } catch (const JsonReadError &e) {
        EXPECT_NE(std::string(e.what()).find("name"), std::string::npos);
    }
    // The lenient readDouble accepts numeric text like this.
    EXPECT_THROW(strictDouble(o, "price"), JsonReadError);
    EXPECT_THROW(requireString(o, "absent"), JsonReadError);
    EXPECT_THROW(requireObject(o, "ok"), JsonReadError);
}

// Integers must not pass through double on the way; reals lose their fraction toward zero. 1e19
// exceeds the qint64 limit of about 9.22e18 and throws instead of wrapping or clamping.
TEST(JsonRead, StrictIntegersKeepEveryDigitAndTruncateReals)
{
    struct Case {
        const char *json;
        std::optional<qint64> expected; // none: absent
        bool throws;
    } cases[] = {
        {R"({"v": 9007199254740993})", 9007199254740993LL, false}, // 2^53 + 1: a double would lose it
        {R"({"v": -9223372036854775808})", std::numeric_limits<qint64>::min(), false},
        {R"({"v": 12.9})", 12, false},
        {R"({"v": -12.9})", -12, false},
        {R"({"v": null})", std::nullopt, false},
        {R"({})", std::nullopt, false},
        {R"({"v": "12"})", std::nullopt, true},
        {R"({"v": true})", std::nullopt, true},
        {R"({"v": 1e19})", std::nullopt, true},
        {R"({"v": -1e300})", std::nullopt, true},
    };
    for (const auto &c : cases) {
        const QJsonObject o = jsonReadObj(c.json);
        if (c.throws) {
            EXPECT_THROW(strictInt(o, "v"), JsonReadError) << c.json;
            continue;
        }
        EXPECT_EQ(strictInt(o, "v"), c.expected) << c.json;
    }
    EXPECT_THROW(requireInt(jsonReadObj("{}"), "v"), JsonReadError);
    // v is absent, so the search moves on to w instead of throwing.
    EXPECT_EQ(requireInt(jsonReadObj(R"({"w": 3})"), {"v", "w"}), 3);
}

} // namespace
} // namespace zv::json
