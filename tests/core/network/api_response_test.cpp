/*
 * Feeds small JSON literals to the readers of ApiMeta and ApiResponse and compares the result with
 * expected values, then covers writing, equality, hashing and the text form. Each literal first
 * becomes a QJsonObject; for ApiResponse the test also hands over a converter that turns the data
 * value into the payload type. Optional fields may be absent or null, while a value of the wrong
 * type must end in json::JsonReadError.
 */
#include "core/network/api_response.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Text that fails to parse, or whose top level is not an object, gives an empty object and no
// error, so a typo in a literal reads like a reply without fields.
QJsonObject apiResponseObj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

struct MetaCase {
    const char *json;
    ApiMeta expected;
};

TEST(ApiMeta, ReadsEveryAliasAndComputesThePageCountWhenAbsent)
{
    // A computed page count rounds up: 35 rows at 10 a page give 4. With no limit or a limit of 0
    // it stays 0. A count that was sent is kept even where the total disagrees, as with 9 for 51
    // rows at 25. In the last case the null page gives way to current_page, and fractions are cut
    // before dividing: 5 rows at 2 give 3, where 5.7 / 2.9 would give 2.
    const MetaCase cases[] = {
        {R"({"current_page":2,"per_page":10,"total_count":35})", {2, 10, 35, 4}},
        {R"({"total":0,"limit":20})", {1, 20, 0, 0}},
        {R"({"page":3})", {3, 0, 0, 0}},
        {R"({"total_pages":7,"total":100,"limit":10})", {1, 10, 100, 7}},
        {R"({"limit":0,"total":50})", {1, 0, 50, 0}},
        {R"({"page_size":25,"total":51,"page_count":9})", {1, 25, 51, 9}},
        {R"({"totalPages":5})", {1, 0, 0, 5}},
        {R"({"limit":20})", {1, 20, 0, 0}},
        {R"({"page":null,"current_page":4,"limit":2.9,"total":5.7})", {4, 2, 5, 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ApiMeta::fromJson(apiResponseObj(c.json)), c.expected);
    }
}

TEST(ApiMeta, RejectsAValueThatIsNotANumber)
{
    // The last literal does hold a number, but 1e12 does not fit a 32-bit int and must be refused
    // too.
    for (const char *json : {R"({"page":"2"})", R"({"total":true})", R"({"total_pages":[1]})", R"({"limit":1e12})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(ApiMeta::fromJson(apiResponseObj(json)), json::JsonReadError);
    }
}

TEST(ApiMeta, WritesTheFourCanonicalKeys)
{
    const QJsonObject written = ApiMeta{2, 10, 35, 4}.toJson();
    EXPECT_EQ(written, apiResponseObj(R"({"page":2,"limit":10,"total":35,"total_pages":4})"));
    EXPECT_EQ(ApiMeta::fromJson(written), (ApiMeta{2, 10, 35, 4}));
}

TEST(ApiResponse, ReadsPayloadAndPagingThroughTheConverter)
{
    const auto r = ApiResponse<QList<int>>::fromJson(
        apiResponseObj(R"({"success":true,"message":"ok","data":[1,2,3],"meta":{"page":1,"limit":3,"total":9}})"),
        [](const QJsonValue &v) {
            QList<int> out;
            for (const auto &e : v.toArray())
                out << e.toInt();
            return out;
        });
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.message, QStringLiteral("ok"));
    EXPECT_EQ(r.error, std::nullopt);
    EXPECT_EQ(r.data, (QList<int>{1, 2, 3}));
    ASSERT_TRUE(r.meta);
    // The literal sends no page count, so 9 rows at 3 a page must give it.
    EXPECT_EQ(r.meta->totalPages, 3);
}

TEST(ApiResponse, NullDataAndMetaLeaveThemEmptyWithoutCallingTheConverter)
{
    // Counts over both replies, so one check after the loop covers the explicit null and the
    // missing key.
    int calls = 0;
    const auto convert = [&](const QJsonValue &) {
        ++calls;
        return 1;
    };
    for (const char *json : {R"({"success":false,"error":"nope","data":null,"meta":null})", R"({"success":true})"}) {
        SCOPED_TRACE(json);
        const auto r = ApiResponse<int>::fromJson(apiResponseObj(json), convert);
        EXPECT_FALSE(r.data);
        EXPECT_FALSE(r.meta);
    }
    EXPECT_EQ(calls, 0);
}

TEST(ApiResponse, IsUnreadableWithoutABooleanSuccessOrWithMistypedFields)
{
    const auto identity = [](const QJsonValue &v) { return v; };
    // The first four break the rule for success: missing, text, number and null. The other three
    // have a valid success, so the mistyped message, error or meta alone must cause the throw.
    for (const char *json : {R"({"data":1})", R"({"success":"true"})", R"({"success":1})", R"({"success":null})",
                             R"({"success":true,"message":3})", R"({"success":true,"error":{}})",
                             R"({"success":true,"meta":[]})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(ApiResponse<QJsonValue>::fromJson(apiResponseObj(json), identity), json::JsonReadError);
    }
}

TEST(ApiResponse, ComparesAndHashesByValueAndNamesItsPayloadTypeInItsText)
{
    ApiResponse<QList<int>> a{true, QStringLiteral("m"), std::nullopt, QList<int>{1, 2}, ApiMeta{1, 2, 2, 1}};
    ApiResponse<QList<int>> b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.data = QList<int>{1, 3};
    EXPECT_NE(a, b);

    const QString text = a.toString();
    EXPECT_TRUE(text.startsWith(u"ApiResponse<QList<int>>(success: true")) << qPrintable(text);
    EXPECT_TRUE(text.contains(u"ApiMeta(page: 1, limit: 2, total: 2, totalPages: 1)")) << qPrintable(text);
}

} // namespace
} // namespace zv
