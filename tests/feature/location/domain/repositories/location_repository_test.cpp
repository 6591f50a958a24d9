/*
 * Checks how location records are read from and written to JSON, and what the repository sends and
 * returns for each kind of call. The model tests work on JSON alone. The repository tests script
 * an answer for a route, await a call, then look at the parsed result or at the requests the
 * service recorded. A route can be scripted again within one test, and the later script answers
 * the calls that follow.
 */
#include "../../location_fixture.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_message.h"
#include "core/utils/json_read.h"
#include "support/wait.h"

namespace zv {
namespace {

using testing::FakeResponse;
using testing::locationJson;

// One full record goes through reading, writing and reading again; after that, single faults are
// put into a good record to show that each one is refused.
TEST(LocationModelTest, ReadsStrictlyAndWritesTheSeventeenKeys)
{
    QJsonObject json = locationJson(QStringLiteral("a"));
    // The helper fills in "active", so the key has to go before the check on status can show the
    // value used when none is given.
    json.remove(QStringLiteral("status"));
    // A whole number must read as a coordinate too; JSON makes no difference between 11 and 11.0.
    json.insert(QStringLiteral("latitude"), 11);
    json.insert(QStringLiteral("metadata"), QJsonObject{{QStringLiteral("floor"), 2}});
    // The time is compared as a raw JSON value below, so the model must keep the number as it came
    // and not turn it into a date or text.
    json.insert(QStringLiteral("created_at"), 1700000000000.0);
    const LocationModel l = LocationModel::fromJson(json);
    EXPECT_EQ(l.status, Status::active);
    ASSERT_TRUE(l.latitude);
    EXPECT_DOUBLE_EQ(*l.latitude, 11.0);
    EXPECT_FALSE(l.addressLine2);
    EXPECT_EQ(l.createdAt, QJsonValue(1700000000000.0));

    const QJsonObject out = l.toJson();
    // The input held 11 keys: ten from locationJson, less status, plus metadata and created_at.
    // The written object has 17, because fields without a value are written as null instead of
    // being left out.
    EXPECT_EQ(out.size(), 17);
    EXPECT_TRUE(out.value(QStringLiteral("address_line2")).isNull());
    EXPECT_TRUE(out.value(QStringLiteral("updated_at")).isNull());
    EXPECT_EQ(out.value(QStringLiteral("status")).toString(), QStringLiteral("active"));
    // The round trip needs null to read as "no value" for optional keys such as address_line2,
    // since that is how toJson writes them.
    EXPECT_EQ(LocationModel::fromJson(out), l);

    struct Bad {
        const char *key;
        QJsonValue value;
    };
    // Each row spoils one key of a record that is otherwise good, so a throw can only come from
    // that key. Null is refused for postal_code although it is accepted for address_line2, and the
    // text "11.5" is not converted to a number.
    const Bad bad[] = {{"_id", QJsonValue::Undefined}, {"city", 5},           {"postal_code", QJsonValue::Null},
                       {"status", QStringLiteral("x")}, {"latitude", QStringLiteral("11.5")}, {"metadata", QJsonArray{}}};
    for (const Bad &b : bad) {
        QJsonObject broken = locationJson(QStringLiteral("a"));
        // Undefined marks a row whose key is to be missing altogether, which is a different case
        // from a key that holds null.
        if (b.value.isUndefined())
            broken.remove(QLatin1String(b.key));
        else
            broken.insert(QLatin1String(b.key), b.value);
        EXPECT_THROW(LocationModel::fromJson(broken), json::JsonReadError) << b.key;
    }
    // A plain "id" does not stand in for "_id", even when it holds a usable value.
    QJsonObject onlyId = locationJson(QStringLiteral("a"));
    onlyId.remove(QStringLiteral("_id"));
    onlyId.insert(QStringLiteral("id"), QStringLiteral("a"));
    EXPECT_THROW(LocationModel::fromJson(onlyId), json::JsonReadError);
}

using LocationRepositoryTest = testing::LocationServiceFixture;

TEST_F(LocationRepositoryTest, SearchAddsTheDefaultCountryOnlyWhenNotBlankAndNoCountryIsGiven)
{
    // One script serves all the cases, as only the outgoing query matters here and an empty list
    // is a valid answer.
    service.on(QStringLiteral("GET"), QStringLiteral("locations"), FakeResponse::ok(QJsonArray{}));
    struct Case {
        std::optional<QString> search;
        std::optional<QString> country;
        std::optional<QString> expectedCountry;
    };
    // Three spaces still go out as the search, unchanged, but do not count as text, so no country
    // is added. A country given by the caller wins over the default, and without a search there is
    // no default at all.
    const Case cases[] = {
        {QStringLiteral("Wat"), std::nullopt, QStringLiteral("Cambodia")},
        {QStringLiteral("   "), std::nullopt, std::nullopt},
        {QStringLiteral("Wat"), QStringLiteral("Thailand"), QStringLiteral("Thailand")},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        // Requests pile up in the service across cases; without clearing them the check for
        // exactly one request would fail from the second case on.
        service.clearRequests();
        LocationQuery query;
        query.page = 2;
        query.search = c.search;
        query.country = c.country;
        testing::await(repo->getLocations(query));
        const auto requests = service.requestsTo(QStringLiteral("GET"), QStringLiteral("locations"));
        ASSERT_EQ(requests.size(), 1);
        const auto &q = requests[0].query;
        EXPECT_EQ(requests[0].queryValue(QStringLiteral("page")), QStringLiteral("2"));
        // The query sets only the page, so the limit of 20 is the default.
        EXPECT_EQ(requests[0].queryValue(QStringLiteral("limit")), QStringLiteral("20"));
        EXPECT_EQ(q.hasQueryItem(QStringLiteral("search")), c.search.has_value());
        if (c.search)
            EXPECT_EQ(requests[0].queryValue(QStringLiteral("search")), *c.search);
        EXPECT_EQ(q.hasQueryItem(QStringLiteral("country")), c.expectedCountry.has_value());
        if (c.expectedCountry)
            EXPECT_EQ(requests[0].queryValue(QStringLiteral("country")), *c.expectedCountry);
        // A filter that is not set leaves its key out of the URL; it is not sent with an empty
        // value.
        EXPECT_FALSE(q.hasQueryItem(QStringLiteral("status")));
    }
}

TEST_F(LocationRepositoryTest, ListDataThatIsNotAnArrayIsEmptyAndOneBadRecordIsSkipped)
{
    // The payload is an object that merely contains an array. The reader must not throw on it, nor
    // dig out the inner list.
    service.on(QStringLiteral("GET"), QStringLiteral("locations"), FakeResponse::ok(QJsonObject{{QStringLiteral("data"), QJsonArray{}}}));
    EXPECT_TRUE(testing::await(repo->getLocations(LocationQuery{})).isEmpty());

    // Here the body has a success flag and no list of any kind, which also counts as an empty
    // result.
    service.on(QStringLiteral("GET"), QStringLiteral("locations"), FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}));
    EXPECT_TRUE(testing::await(repo->getLocations(LocationQuery{})).isEmpty());

    QJsonObject noId = locationJson(QStringLiteral("b"));
    noId.remove(QStringLiteral("_id"));
    // One bad record lacks its id, the other has the unknown status "x". LocationModel::fromJson
    // throws for both, so the list call has to catch that per record to still return the good row
    // "a".
    for (const QJsonObject &bad : {noId, locationJson(QStringLiteral("c"), QStringLiteral("C"), QStringLiteral("x"))}) {
        service.on(QStringLiteral("GET"), QStringLiteral("locations"), FakeResponse::ok(QJsonArray{locationJson(QStringLiteral("a")), bad}));
        const QList<LocationModel> rows = testing::await(repo->getLocations(LocationQuery{}));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().id, QStringLiteral("a"));
    }
}

TEST_F(LocationRepositoryTest, CreateAndUpdateSendOnlyTheSetKeys)
{
    service.on(QStringLiteral("POST"), QStringLiteral("locations"), FakeResponse::ok(locationJson(QStringLiteral("n"))));
    CreateLocationPayload create;
    create.name = QStringLiteral("ឃ្លាំងថ្មី");
    create.addressLine1 = QStringLiteral("Street 271");
    // A null QString is still sent, as an empty string; that is not the same as a key being
    // absent.
    create.city = QString();
    const LocationModel created = testing::await(repo->createLocation(create));
    EXPECT_EQ(created.id, QStringLiteral("n"));
    const QJsonObject sent = service.requestsTo(QStringLiteral("POST"), QStringLiteral("locations")).first().jsonObject();
    EXPECT_EQ(sent.value(QStringLiteral("city")), QJsonValue(QString()));
    // The test never sets a status: creating sends "active" by default, while the update further
    // down sends no status, so an edit cannot reset it unnoticed.
    EXPECT_EQ(sent.value(QStringLiteral("status")), QJsonValue(QStringLiteral("active")));
    for (const char *absent : {"address_line2", "latitude", "longitude", "contact_person", "metadata"})
        EXPECT_FALSE(sent.contains(QLatin1String(absent))) << absent;

    // The slash in the id must be escaped as %2F. Left as it is, "a/b" would become two path
    // segments and name another resource.
    service.on(QStringLiteral("PATCH"), QStringLiteral("locations/*"), FakeResponse::ok(locationJson(QStringLiteral("a/b"))));
    UpdateLocationPayload update;
    update.name = QStringLiteral("Riverside");
    update.latitude = 11.5;
    update.longitude = 104.9;
    testing::await(repo->updateLocation(QStringLiteral("a/b"), update));
    const auto patches = service.requestsTo(QStringLiteral("PATCH"), QStringLiteral("locations/*"));
    ASSERT_EQ(patches.size(), 1);
    EXPECT_EQ(patches[0].path, QStringLiteral("locations/a%2Fb"));
    EXPECT_FALSE(patches[0].jsonObject().contains(QStringLiteral("status")));
    EXPECT_DOUBLE_EQ(patches[0].jsonObject().value(QStringLiteral("latitude")).toDouble(), 11.5);
}

// The check runs before the network is touched: both calls throw, and the service has recorded
// nothing.
TEST_F(LocationRepositoryTest, AnEmptyIdFailsBeforeAnyRequest)
{
    EXPECT_THROW(testing::await(repo->updateLocation(QString(), UpdateLocationPayload{})), ValidationException);
    EXPECT_THROW(testing::await(repo->deleteLocation(QString())), ValidationException);
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(LocationRepositoryTest, DeleteIgnoresTheAnswerAndMissingRecordsFailOutsideTheFamily)
{
    // The answer is a bare string, not a record. Deleting succeeds anyway, because the body is not
    // read as a location.
    service.on(QStringLiteral("DELETE"), QStringLiteral("locations/*"), FakeResponse::ok(QJsonValue(QStringLiteral("whatever"))));
    testing::await(repo->deleteLocation(QStringLiteral("a")));
    EXPECT_EQ(service.countOf(QStringLiteral("DELETE"), QStringLiteral("locations/a")), 1);

    // A good status code without a record must fail, since there is no location to return.
    service.on(QStringLiteral("GET"), QStringLiteral("locations/default"), FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}));
    // Handlers are tried in order. An AppException lands in the first and fails the test, while
    // another standard exception reaches the empty one, which is the passing path. FAIL() returns
    // from the test at once.
    try {
        testing::await(repo->getDefaultLocation());
        FAIL() << "no record should fail";
    } catch (const AppException &) {
        FAIL() << "the failure belongs outside the client's family";
    } catch (const std::exception &) {
    }
    service.on(QStringLiteral("GET"), QStringLiteral("locations/default"), FakeResponse::ok(locationJson(QStringLiteral("d"))));
    EXPECT_EQ(testing::await(repo->getDefaultLocation()).id, QStringLiteral("d"));
}

} // namespace
} // namespace zv
