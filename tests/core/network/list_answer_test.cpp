/*
 * Checks how a list reply becomes typed rows and paging values. readListAnswer takes the data
 * value, and optionally the paging of the envelope around it, and yields the rows, the paging and
 * whether the shape was recognised. The rows then go to readListRows, which applies a reader such
 * as namedRow to them and leaves out those it cannot read. The paging is also tested alone through
 * readListPaging and pagesFor.
 */
#include "core/network/list_answer.h"

#include "core/network/api_response.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zv {
namespace {

// A QJsonDocument holds only an array or an object at its top level. Any other text ends up here
// as an empty object.
QJsonValue listAnswerJson(const char *json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json));
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

struct NamedRow {
    QString name;
};

// Throws when the name is missing or not text, which is how the tests below produce unreadable
// rows.
NamedRow namedRow(const QJsonObject &o)
{
    if (!o.value(QLatin1String("name")).isString())
        throw json::JsonReadError("field \"name\" must be text");
    return NamedRow{o.value(QLatin1String("name")).toString()};
}

QStringList namesOf(const QList<NamedRow> &rows)
{
    QStringList out;
    for (const NamedRow &row : rows)
        out << row.name;
    return out;
}

struct ShapeCase {
    const char *json;
    QStringList names;
    bool recognised;
};

TEST(ListAnswer, ReadsEveryShapeAndGivesNoRowsForAnyOther)
{
    // An object under data is not taken for a list, and items is not among the keys looked up by
    // default. The unrecognised answers still go through readListRows, which must then return no
    // rows.
    const ShapeCase cases[] = {
        {R"([{"name":"ផ្សារ"},{"name":"Kandal"}])", {QStringLiteral("ផ្សារ"), QStringLiteral("Kandal")}, true},
        {R"({"data":[{"name":"A"}]})", {QStringLiteral("A")}, true},
        {R"({"data":[{"name":"A"}],"meta":{"total":1}})", {QStringLiteral("A")}, true},
        {R"({"data":{"name":"A"}})", {}, false},
        {R"({"items":[{"name":"A"}]})", {}, false},
        {R"("text")", {}, false},
    };
    for (const ShapeCase &c : cases) {
        // A bare string cannot pass through listAnswerJson, so that value is built by hand.
        const QJsonValue data = QByteArray(c.json).startsWith('"') ? QJsonValue(QStringLiteral("text"))
                                                                    : listAnswerJson(c.json);
        const ListAnswer answer = readListAnswer(data);
        EXPECT_EQ(answer.recognised, c.recognised) << c.json;
        EXPECT_EQ(namesOf(readListRows(answer.rows, namedRow, "test row")), c.names) << c.json;
    }
    EXPECT_FALSE(readListAnswer(std::optional<QJsonValue>()).recognised);
}

TEST(ListAnswer, SkipsTheRowsThatCannotBeReadAndKeepsTheOthers)
{
    // The object goes straight to readListRows, which must find the array under data itself. The 7
    // is no object and the third name is no text, so A and C remain, in their order.
    const QJsonValue data = listAnswerJson(R"({"data":[{"name":"A"}, 7, {"name":{"b":1}}, {"name":"C"}]})");
    EXPECT_EQ(namesOf(readListRows(data, namedRow, "test row")), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));

    // A read failing with something other than a JSON fault skips the row all the same.
    const auto picky = [](const QJsonObject &o) {
        if (o.value(QLatin1String("name")) == QLatin1String("A"))
            throw std::runtime_error("unexpected photo shape");
        return namedRow(o);
    };
    EXPECT_EQ(namesOf(readListRows(data, picky, "test row")), QStringList{QStringLiteral("C")});
}

TEST(ListAnswer, TheObjectFormCanKeepItsRowsUnderOtherKeys)
{
    // Keys are tried in the order given, so items wins although data holds rows too.
    const QJsonValue items = listAnswerJson(R"({"items":[{"name":"A"}],"data":[{"name":"B"}]})");
    EXPECT_EQ(namesOf(readListRows(readListAnswer(items, std::nullopt, {"items", "data"}).rows, namedRow, "row")),
              QStringList{QStringLiteral("A")});
    // A null under the first key counts as absent, and the search moves on to data.
    const QJsonValue nullItems = listAnswerJson(R"({"items":null,"data":[{"name":"B"}]})");
    EXPECT_EQ(namesOf(readListRows(readListAnswer(nullItems, std::nullopt, {"items", "data"}).rows, namedRow, "row")),
              QStringList{QStringLiteral("B")});
}

struct PagingCase {
    const char *meta;
    ListPaging expected;
    int pagesFor20;
};

TEST(ListAnswer, ReadsThePagingAliasesAndComputesThePageCount)
{
    // A page count that was sent wins: 12 rows at 20 would give 1, but the sent 2 stands.
    // Otherwise the total is divided by the reply's own limit, rounding up, so 35 at 10 gives 4;
    // the 20 passed to pagesFor serves only when no limit was sent, as 45 gives 3. Numbers in text
    // are read, while true and 1e12 leave their field empty instead of throwing as
    // ApiMeta::fromJson does. With neither count nor total the result is 0.
    const PagingCase cases[] = {
        {R"({"page":2,"limit":10,"total":35})", {2, 10, 35, std::nullopt}, 4},
        {R"({"current_page":3,"per_page":5,"total_count":11,"last_page":3})", {3, 5, 11, 3}, 3},
        {R"({"currentPage":1,"pageSize":20,"totalCount":45})", {1, 20, 45, std::nullopt}, 3},
        {R"({"total":45})", {std::nullopt, std::nullopt, 45, std::nullopt}, 3},
        {R"({"total":41.9})", {std::nullopt, std::nullopt, 41, std::nullopt}, 3},
        {R"({"total":"12","totalPages":"2"})", {std::nullopt, std::nullopt, 12, 2}, 2},
        {R"({"total":0,"total_pages":0})", {std::nullopt, std::nullopt, 0, 0}, 0},
        {R"({"total":true,"page":1e12,"page_count":null,"lastPage":4})", {std::nullopt, std::nullopt, std::nullopt, 4}, 4},
        {R"({})", {}, 0},
    };
    for (const PagingCase &c : cases) {
        const ListPaging paging = readListPaging(listAnswerJson(c.meta).toObject());
        EXPECT_EQ(paging, c.expected) << c.meta;
        EXPECT_EQ(paging.pagesFor(20), c.pagesFor20) << c.meta;
    }
}

TEST(ListAnswer, TheObjectFormsOwnMetaOverridesTheEnvelopes)
{
    ApiMeta envelope;
    envelope.page = 1;
    envelope.limit = 10;
    envelope.total = 100;
    envelope.totalPages = 10;
    // A bare array has no room for a meta of its own, so the envelope's four values must come
    // through unchanged.
    const ListAnswer plain = readListAnswer(listAnswerJson(R"([])"), envelope);
    EXPECT_EQ(plain.paging, (ListPaging{1, 10, 100, 10}));

    // The inner meta sends no page count. 23 rows at 10 a page give 3, whereas the envelope's
    // count would still say 10.
    const ListAnswer inner = readListAnswer(listAnswerJson(R"({"data":[],"meta":{"total":23,"page":2}})"), envelope);
    EXPECT_EQ(inner.paging.page, 2);
    EXPECT_EQ(inner.paging.total, 23);
    // The envelope's count came from its own total: the inner total decides.
    EXPECT_EQ(inner.paging.pagesFor(10), 3);
}

} // namespace
} // namespace zv
