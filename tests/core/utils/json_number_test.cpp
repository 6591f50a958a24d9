/*
 * Checks the lenient number readers, which turn a JSON value into a qint64 or double and give zero
 * or nullopt instead of failing. The cases are written as JSON text, so they pass through Qt's own
 * number parsing first. The last test reads by key from an object, where several alternative keys
 * may be given.
 */
#include "core/utils/json_number.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

namespace zv::json {
namespace {

QJsonValue numberTestValue(const char *json)
{
    // QJsonDocument takes an array or object at the top level, so a bare value is wrapped in an
    // array and taken out again.
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}

// JSON reals are truncated toward zero, but text has to be a whole number: 2.6 gives 2, "7.9"
// gives 0. Values beyond qint64 give 0 rather than the nearest limit.
TEST(JsonNumber, WholeNumbersComeFromNumbersOrWholeNumberTextsAndZeroOtherwise)
{
    struct Case {
        const char *json;
        qint64 expected;
    } cases[] = {
        {"2.6", 2},
        {"-2.6", -2},
        {R"("7")", 7},
        {R"(" 42 ")", 42},
        {R"("-3")", -3},
        {R"("7.9")", 0}, // readInt would truncate it to 7
        {R"("1e3")", 0},
        {R"("abc")", 0},
        {R"("")", 0},
        {"true", 0},
        {"null", 0},
        {"[5]", 0},
        {R"({"n": 5})", 0},
        {"1e16", 10000000000000000}, // past readInt's range, inside qint64's
        {"9.1e18", 9100000000000000000},
        {"1e19", 0},
        {"-1e19", 0},
        {R"("9223372036854775807")", std::numeric_limits<qint64>::max()},
        {R"("9223372036854775808")", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wholeNumberOrZero(numberTestValue(c.json)), c.expected) << c.json;
    EXPECT_EQ(wholeNumberOrZero(QJsonValue(QJsonValue::Undefined)), 0);
}

TEST(JsonNumber, DecimalsComeFromNumbersOrNumericTexts)
{
    struct Case {
        const char *json;
        std::optional<double> expected;
    } cases[] = {
        {"12.5", 12.5},       {R"("12.5")", 12.5}, {R"(" 7 ")", 7.0},    {R"("-0.25")", -0.25},
        {"0", 0.0},           {R"("abc")", {}},    {R"("")", {}},        {R"("1,5")", {}},
        {"true", {}},         {"null", {}},        {"[1]", {}},          {R"({"v": 1})", {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(toDecimal(numberTestValue(c.json)), c.expected) << c.json;
        // The two functions must agree, with zero in place of nullopt.
        EXPECT_EQ(decimalOrZero(numberTestValue(c.json)), c.expected.value_or(0.0)) << c.json;
    }
}

TEST(JsonNumber, FieldReadersTakeTheFirstPresentNonNullKey)
{
    const QJsonObject o = QJsonDocument::fromJson(R"({"stock_qty": null, "stockQty": "12", "price": "3.25"})").object();
    // stock_qty is present but null, so the search goes on to stockQty.
    EXPECT_EQ(readWholeNumberOrZero(o, {"stock_qty", "stockQty", "stock"}), 12);
    EXPECT_EQ(readWholeNumberOrZero(o, "absent"), 0);
    EXPECT_DOUBLE_EQ(readDecimalOrZero(o, {"selling_price", "price"}), 3.25);
    EXPECT_DOUBLE_EQ(readDecimalOrZero(o, "absent"), 0.0);
}

} // namespace
} // namespace zv::json
