/*
 * Checks how review JSON becomes models and how the repository talks to the review routes. The
 * reading tests feed JSON text straight to the parsing functions. The repository tests register
 * canned answers on the fake service, await a call, then inspect both the parsed result and the
 * recorded requests. Routes must be registered before the call that uses them, and registering a
 * route again replaces its earlier answer.
 */
#include "feature/product_review/data/models/product_review_model.h"
#include "feature/product_review/data/repositories/product_review_repository_impl.h"
#include "../../review_fixture_test.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;

// Malformed text gives an empty object instead of an error, so a typo in a test's JSON looks like
// every field falling back.
QJsonObject reviewJson(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(ProductReviewReading, FieldsFallBackWithoutFailing)
{
    struct Case {
        const char *json;
        int rating;
        const char *id;
    };
    // Numeric text is read as a number and fractions are cut, so 4.7 gives 4, while unreadable
    // text and booleans give 0. The id is taken from _id, also in its $oid form, and a null _id
    // lets id step in. A numeric id becomes text.
    const Case cases[] = {
        {R"({"rating": "4", "_id": {"$oid": "abc"}})", 4, "abc"},
        {R"({"rating": 4.7, "id": 7})", 4, "7"},
        {R"({"rating": "x", "_id": null, "id": "r-1"})", 0, "r-1"},
        {R"({"rating": true})", 0, ""},
    };
    for (const Case &c : cases) {
        const ProductReview review = productReviewFromJson(reviewJson(c.json));
        EXPECT_EQ(review.rating, c.rating) << c.json;
        EXPECT_EQ(review.id, QLatin1String(c.id)) << c.json;
        EXPECT_EQ(review.status, QStringLiteral("approved")) << c.json;
        EXPECT_FALSE(review.user) << c.json;
    }

    // Covers the values the table leaves out: a mixed image list, a blank reply, an explicit
    // status and the nested user and product.
    const ProductReview full = productReviewFromJson(reviewJson(
        R"({"images": ["a", null, "", 3], "reply": "  ", "status": "hidden", "user": {"first_name": "Dara"},
            "product": {"name": "Iced Coffee", "thumbnailUrl": "t.png"}, "created_at": "2026-12-01T02:00:00Z"})"));
    // Null and empty entries are dropped and the number 3 is kept as text, so four entries become
    // two.
    EXPECT_EQ(full.images, QStringList({QStringLiteral("a"), QStringLiteral("3")}));
    // A reply made only of blanks counts as no reply.
    EXPECT_FALSE(full.hasReply());
    EXPECT_EQ(full.status, QStringLiteral("hidden"));
    ASSERT_TRUE(full.user);
    EXPECT_EQ(full.user->firstName, QStringLiteral("Dara"));
    EXPECT_FALSE(full.user->lastName);
    ASSERT_TRUE(full.product);
    // The camel case key is accepted for the thumbnail.
    EXPECT_EQ(full.product->thumbnailUrl, QStringLiteral("t.png"));
    ASSERT_TRUE(full.createdAt);
    // Converting to UTC first keeps the expected hour independent of the time zone of the machine
    // running the test.
    EXPECT_EQ(full.createdAt->toUTC().time().hour(), 2);
}

TEST(ProductReviewReading, SummaryKeepsOnlyStarsOneToFive)
{
    const ProductReviewSummary summary = productReviewSummaryFromJson(reviewJson(
        R"({"total": "23", "replied": 20.9, "average": "4.25", "breakdown": {"5": 10, "4": "3", "0": 7, "x": 1, "6": 2}})"));
    EXPECT_EQ(summary.total, 23);
    EXPECT_EQ(summary.replied, 20);
    // The missing count stays 0; it is not worked out as 23 - 20 = 3.
    EXPECT_EQ(summary.unreplied, 0);
    EXPECT_DOUBLE_EQ(summary.average, 4.25);
    // Keys outside 1 to 5 and keys that are not numbers are dropped, while the text count "3" is
    // still read.
    EXPECT_EQ(summary.breakdown, (QMap<int, int>{{5, 10}, {4, 3}}));
    // A breakdown of the wrong JSON type gives an empty map and no failure.
    EXPECT_TRUE(productReviewSummaryFromJson(reviewJson(R"({"breakdown": [1, 2]})")).breakdown.isEmpty());
}

class ProductReviewRepositoryTest : public testing::ReviewServiceFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the repository is built on the client that the
        // fixture provides.
        ReviewServiceFixture::SetUp();
        repo = std::make_shared<ProductReviewRepositoryImpl>(client);
    }
    std::shared_ptr<ProductReviewRepositoryImpl> repo;
};

TEST_F(ProductReviewRepositoryTest, ListQueryKeepsItsOrderAndLeavesOutUnsetFilters)
{
    service.on(QStringLiteral("GET"), QStringLiteral("store/reviews"), FakeResponse::ok(QJsonArray{}));
    struct Case {
        ProductReviewQuery query;
        const char *expected;
    };
    ProductReviewQuery all;
    ProductReviewQuery every;
    every.page = 2;
    // The limit of 50 is there to show that the field is not used: the expected query still says
    // limit=10.
    every.limit = 50; // every caller sends 10
    every.rating = 5;
    every.replied = false;
    every.withImages = true;
    every.query = QStringLiteral(" ab ");
    ProductReviewQuery replied;
    replied.replied = true;
    replied.withImages = false;
    replied.query = QStringLiteral("   ");
    // The two flags differ when false: replied=false is a filter of its own and is sent, whereas
    // withImages=false is left out like an unset one. Search text is trimmed, so " ab " goes out
    // as q=ab and a blank one is omitted. The comparison is on the whole string, so parameter
    // order matters too.
    const Case cases[] = {
        {all, "page=1&limit=10"},
        {every, "page=2&limit=10&rating=5&replied=false&has_images=true&q=ab"},
        {replied, "page=1&limit=10&replied=true"},
    };
    for (const Case &c : cases) {
        // Without this the recorded requests would pile up and the count of one would fail from
        // the second case on.
        service.clearRequests();
        testing::await(repo->listReviews(c.query));
        ASSERT_EQ(service.requests().size(), 1);
        EXPECT_EQ(service.requests().first().query.toString(), QLatin1String(c.expected));
    }
}

TEST_F(ProductReviewRepositoryTest, ListAnswersOfEveryShapeGiveTheirPaging)
{
    const QJsonObject item{{QStringLiteral("_id"), QStringLiteral("r1")}, {QStringLiteral("rating"), 5}};
    struct Case {
        QJsonValue body;
        int askedPage;
        int page, total, totalPages, items;
    };
    // In the first case the entry 7 is not an object and is skipped, leaving 2 items, and 23
    // reviews at 10 a page make 3 pages. In the last case the data is plain text, which gives an
    // empty list on the asked page and no exception.
    const Case cases[] = {
        // Paging inside the data part, page count from the total.
        {QJsonObject{{QStringLiteral("success"), true},
                     {QStringLiteral("data"),
                      QJsonObject{{QStringLiteral("data"), QJsonArray{item, 7, item}},
                                  {QStringLiteral("meta"), QJsonObject{{QStringLiteral("total"), 23},
                                                                       {QStringLiteral("page"), 2}}}}}},
         1, 2, 23, 3, 2},
        // A bare array without paging keeps the asked page.
        {QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), QJsonArray{item}}}, 4, 4, 0, 0, 1},
        // The envelope's paging block.
        {QJsonObject{{QStringLiteral("success"), true},
                     {QStringLiteral("data"), QJsonArray{item}},
                     {QStringLiteral("meta"), QJsonObject{{QStringLiteral("page"), 3}, {QStringLiteral("limit"), 10},
                                                          {QStringLiteral("total"), 31},
                                                          {QStringLiteral("total_pages"), 4}}}},
         1, 3, 31, 4, 1},
        {QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), QStringLiteral("x")}}, 1, 1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        service.on(QStringLiteral("GET"), QStringLiteral("store/reviews"), FakeResponse::body(200, c.body));
        ProductReviewQuery query;
        query.page = c.askedPage;
        const ProductReviewListResult result = testing::await(repo->listReviews(query));
        EXPECT_EQ(result.page, c.page);
        EXPECT_EQ(result.total, c.total);
        EXPECT_EQ(result.totalPages, c.totalPages);
        EXPECT_EQ(result.items.size(), c.items);
    }
}

TEST_F(ProductReviewRepositoryTest, SummaryReadsItsDataOrGivesTheEmptyOne)
{
    service.on(QStringLiteral("GET"), QStringLiteral("store/reviews/summary"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("total"), 9}}}}));
    EXPECT_EQ(testing::await(repo->getSummary()).total, 9);
    service.on(QStringLiteral("GET"), QStringLiteral("store/reviews/summary"), FakeResponse::ok(QJsonArray{1}));
    // An array where an object is expected yields the default summary; unlike a reply, a summary
    // of the wrong shape does not throw.
    EXPECT_EQ(testing::await(repo->getSummary()), ProductReviewSummary{});
}

TEST_F(ProductReviewRepositoryTest, RepliesGoToTheEncodedReviewAndReadTheAnswer)
{
    const QJsonObject answered{{QStringLiteral("_id"), QStringLiteral("a/b")}, {QStringLiteral("reply"), QStringLiteral("Thanks")}};
    // The star stands for the review id. POST answers with the review nested under data and PUT
    // with the review itself, so both shapes are read below.
    service.on(QStringLiteral("POST"), QStringLiteral("store/reviews/*/reply"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("data"), answered}}));
    service.on(QStringLiteral("PUT"), QStringLiteral("store/reviews/*/reply"), FakeResponse::ok(answered));
    service.on(QStringLiteral("DELETE"), QStringLiteral("store/reviews/*/reply"), FakeResponse::ok(QJsonValue()));

    EXPECT_EQ(testing::await(repo->reply(QStringLiteral("a/b"), QStringLiteral("Thanks"))).reply, QStringLiteral("Thanks"));
    EXPECT_EQ(testing::await(repo->updateReply(QStringLiteral("a/b"), QStringLiteral("Thanks"))).id, QStringLiteral("a/b"));
    testing::await(repo->deleteReply(QStringLiteral("a/b")));
    const QList<FakeRequest> requests = service.requests();
    ASSERT_EQ(requests.size(), 3);
    // The slash in the id must travel as %2F; left as it is, it would split the id into two path
    // segments.
    for (const FakeRequest &request : requests)
        EXPECT_EQ(request.path, QStringLiteral("store/reviews/a%2Fb/reply")) << request.method.toStdString();
    EXPECT_EQ(requests[0].jsonObject(), QJsonObject({{QStringLiteral("reply"), QStringLiteral("Thanks")}}));
    EXPECT_EQ(requests[1].method, QStringLiteral("PUT"));

    // An empty id is refused before anything is sent, which is why the request count stays at 3.
    EXPECT_THROW(testing::await(repo->reply(QString(), QStringLiteral("x"))), ValidationException);
    EXPECT_EQ(service.requests().size(), 3);

    // A reply has to return a review, so plain text is an error here. The try block is used
    // because the message is checked as well as the exception type.
    service.on(QStringLiteral("POST"), QStringLiteral("store/reviews/*/reply"), FakeResponse::ok(QStringLiteral("x")));
    try {
        testing::await(repo->reply(QStringLiteral("r1"), QStringLiteral("x")));
        ADD_FAILURE() << "a text answer must fail";
    } catch (const AppException &e) {
        EXPECT_EQ(e.info().message, QStringLiteral("Unexpected review response shape"));
    }
}

} // namespace
} // namespace zv
