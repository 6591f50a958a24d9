/*
 * Drives the geocoder against a local fake HTTP service, reads single place objects from JSON,
 * loads two address settings and walks the location permission flow over a scripted platform. In
 * the geocoder tests an answer is first set on the fake, then the call is awaited, then the result
 * or the recorded requests are inspected. The settings tests share the process environment, so
 * they clear their variable before and after use. The permission test swaps in its platform
 * through a static setter and takes it out again at the end.
 */
#include "core/services/geocoding_service.h"

#include "core/services/app_settings.h"
#include "core/services/location_permission_service.h"

#include "support/fake_service.h"
#include "support/media_fakes.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace zv;
using zv::testing::await;
using zv::testing::FakeResponse;

namespace {

// GoogleTest builds a new fixture object for each test, so the fake and its list of recorded
// requests start empty each time.
class GeocodingServiceTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so origin() is not
    // used on a fake that did not start.
    void SetUp() override { ASSERT_TRUE(service.start()); }
    // Points the geocoder at the fake, with a slash after the origin so that the requests arrive
    // as /search and /reverse. The timeout can be shortened for tests that wait for it to run out.
    // The object is built directly in the caller's variable, so nothing is copied or moved.
    GeocodingService geocoder(int timeoutMs = GeocodingService::timeoutMs)
    {
        return GeocodingService(service.origin() + u'/', nullptr, timeoutMs);
    }

    zv::testing::FakeService service;
};

// Both checks are needed: an empty list is also what a failed request gives, so only the empty
// request list shows that nothing was sent.
TEST_F(GeocodingServiceTest, ABlankQueryAsksNothing)
{
    auto g = geocoder();
    EXPECT_TRUE(await(g.searchPlaces(QStringLiteral("  \t "))).isEmpty());
    EXPECT_TRUE(service.requests().isEmpty());
}

// Six places come back although the request asks for five: the limit is only a wish sent to the
// server, and the reply is not cut down on arrival.
TEST_F(GeocodingServiceTest, SearchSendsTheQueryAsTypedAndPassesEveryResultThrough)
{
    QJsonArray results;
    // The latitudes run from 11.55 to 11.60, so the last place read must carry the value for i =
    // 5.
    for (int i = 0; i < 6; ++i)
        results.append(zv::testing::placeResult(11.55 + i / 100.0, 104.92, QStringLiteral("ផ្សារធំថ្មី %1, Phnom Penh").arg(i)));
    // An entry that is not an object is skipped, unlike a place object with an unreadable address,
    // which voids the whole answer in a later test.
    results.append(QStringLiteral("not a place"));
    zv::testing::servePlaceSearch(service, results);

    auto g = geocoder();
    // The outer spaces must survive, so trimming may decide whether a query is blank but must not
    // change what is sent. An unescaped & would split the query string and an unescaped + could be
    // read as a space.
    const QString typed = QStringLiteral(" Toul Kork & Co+1 ");
    const QList<PlaceSuggestion> places = await(g.searchPlaces(typed));
    EXPECT_EQ(places.size(), 6);
    EXPECT_EQ(places.first().displayName, QStringLiteral("ផ្សារធំថ្មី 0, Phnom Penh"));
    // 11.55 + 5 / 100.0 may differ from 11.60 in the last bits, which this comparison tolerates.
    EXPECT_DOUBLE_EQ(places.last().latitude, 11.60);

    ASSERT_EQ(service.requests().size(), 1);
    const auto r = service.requests().first();
    EXPECT_EQ(r.method, QStringLiteral("GET"));
    EXPECT_EQ(r.path, QStringLiteral("/search"));
    EXPECT_EQ(r.queryValue(QStringLiteral("q")), typed);
    EXPECT_EQ(r.queryValue(QStringLiteral("format")), QStringLiteral("json"));
    EXPECT_EQ(r.queryValue(QStringLiteral("addressdetails")), QStringLiteral("1"));
    EXPECT_EQ(r.queryValue(QStringLiteral("limit")), QStringLiteral("5"));
    EXPECT_FALSE(r.query.hasQueryItem(QStringLiteral("accept-language")));
    EXPECT_EQ(r.header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(r.header("User-Agent"), QByteArray("zv_store_app/1.0"));
}

// With no house number in the address, the street is the road alone. The coordinates must be
// written without padding or rounding, so 11.5564 travels as exactly that text.
TEST_F(GeocodingServiceTest, ReverseSendsThePositionAndAnEmptyAnswerGivesNothing)
{
    zv::testing::serveReverseGeocode(
        service, zv::testing::placeResult(11.5564, 104.9282, QStringLiteral("Wat Phnom"),
                                          {{QStringLiteral("road"), QStringLiteral("Street 96")},
                                           {QStringLiteral("city"), QStringLiteral("Phnom Penh")}}));
    auto g = geocoder();
    const std::optional<PlaceSuggestion> place = await(g.reverseGeocode(11.5564, 104.9282));
    ASSERT_TRUE(place);
    EXPECT_EQ(place->street, QStringLiteral("Street 96"));
    const auto r = service.requests().first();
    EXPECT_EQ(r.path, QStringLiteral("/reverse"));
    EXPECT_EQ(r.queryValue(QStringLiteral("lat")), QStringLiteral("11.5564"));
    EXPECT_EQ(r.queryValue(QStringLiteral("lon")), QStringLiteral("104.9282"));
    EXPECT_EQ(r.queryValue(QStringLiteral("format")), QStringLiteral("json"));
    EXPECT_EQ(r.queryValue(QStringLiteral("addressdetails")), QStringLiteral("1"));

    // This answer takes the place of the one set above. An empty object must give no place at all,
    // not a place at position 0, 0.
    zv::testing::serveReverseGeocode(service, QJsonObject{});
    EXPECT_FALSE(await(g.reverseGeocode(11.5, 104.9)));
}

// Callers see no difference between a server error, a time-out, a lost connection and a reply of
// the wrong shape: search gives an empty list and reverse gives no value.
TEST_F(GeocodingServiceTest, FailuresGiveAnEmptyListOrNothing)
{
    struct Case {
        const char *name;
        FakeResponse response;
    };
    // The body is a valid place on purpose. If the geocoder waited for it, the search would return
    // one entry, so an empty list shows that the 300 ms timeout ended the call long before the 60
    // second delay.
    FakeResponse stalled = FakeResponse::body(200, QJsonArray{zv::testing::placeResult(1, 2, QStringLiteral("late"))});
    stalled.delayMs = 60000;
    FakeResponse dropped;
    dropped.dropConnection = true;
    const Case cases[] = {
        {"server error", FakeResponse::failure(500, QStringLiteral("boom"))},
        {"time-out", stalled},
        {"dropped", dropped},
        {"not an array", FakeResponse::body(200, QJsonObject{{QStringLiteral("lat"), 1}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both routes get the same answer, and each round relies on it replacing the answer of the
        // round before.
        service.on(QStringLiteral("GET"), QStringLiteral("/search"), c.response);
        service.on(QStringLiteral("GET"), QStringLiteral("/reverse"), c.response);
        auto g = geocoder(300);
        EXPECT_TRUE(await(g.searchPlaces(QStringLiteral("Siem Reap")), 30000).isEmpty());
        // A single object is the wrong shape for a search but the right one for a reverse lookup,
        // so this case says nothing about reverse. Wrapping the name in std::string compares the
        // text and not the pointers.
        if (std::string(c.name) != "not an array") {
            EXPECT_FALSE(await(g.reverseGeocode(13.36, 103.86), 30000));
        }
    }
}

// Each row gives the JSON, the fields expected from it and the short label built from those
// fields.
TEST(PlaceSuggestionTest, ReadsTheServiceFieldsAndBuildsTheShortLabel)
{
    struct Case {
        const char *name;
        QJsonObject json;
        PlaceSuggestion expected;
        QString shortLabel;
    };
    const auto obj = [](std::initializer_list<QPair<QString, QJsonValue>> entries) {
        QJsonObject o;
        for (const auto &[k, v] : entries)
            o.insert(k, v);
        return o;
    };
    // Fills the address parts by position: street, city, state, country, postcode. A shorter list
    // leaves the rest unset and std::nullopt skips one, so {nullopt, nullopt, "Siem Reap",
    // "Cambodia"} sets only state and country. At most five texts may be passed, because the index
    // walks a five-entry array.
    const auto place = [](double lat, double lon, const QString &display, std::initializer_list<std::optional<QString>> texts = {}) {
        PlaceSuggestion p;
        p.latitude = lat;
        p.longitude = lon;
        p.displayName = display;
        std::optional<QString> *fields[] = {&p.street, &p.city, &p.state, &p.country, &p.postcode};
        int i = 0;
        for (const auto &t : texts)
            *fields[i++] = t;
        return p;
    };
    // Leaves out lat and lon, so the rows built with it expect the position 0, 0.
    const auto withAddress = [&](const QJsonObject &address) {
        return obj({{QStringLiteral("display_name"), QStringLiteral("Wat Phnom, Daun Penh")}, {QStringLiteral("address"), address}});
    };
    const QString display = QStringLiteral("Wat Phnom, Daun Penh");
    // Coordinates may be text or numbers, and a missing or unparsable one becomes 0. Pedestrian
    // and footway stand in for road, village for city and province for state. The label joins
    // street, city and country and skips what is unset, so 12 and St 51 in Phnom Penh give "12 St
    // 51, Phnom Penh, Cambodia". State and postcode stay out of it, and with none of the three
    // parts the full display name is used.
    const Case cases[] = {
        {"lat as text", obj({{QStringLiteral("lat"), QStringLiteral("11.5")}, {QStringLiteral("lon"), 104.9}}), place(11.5, 104.9, {}), {}},
        {"lat as number", obj({{QStringLiteral("lat"), 11.5}, {QStringLiteral("lon"), QStringLiteral("104.9")}}), place(11.5, 104.9, {}), {}},
        {"unparsable lat", obj({{QStringLiteral("lat"), QStringLiteral("x")}}), place(0, 0, {}), {}},
        {"house number and road",
         withAddress(obj({{QStringLiteral("house_number"), QStringLiteral("12")},
                          {QStringLiteral("road"), QStringLiteral("St 51")},
                          {QStringLiteral("city"), QStringLiteral("Phnom Penh")},
                          {QStringLiteral("country"), QStringLiteral("Cambodia")},
                          {QStringLiteral("postcode"), 12202}})),
         place(0, 0, display, {QStringLiteral("12 St 51"), QStringLiteral("Phnom Penh"), std::nullopt, QStringLiteral("Cambodia"), QStringLiteral("12202")}),
         QStringLiteral("12 St 51, Phnom Penh, Cambodia")},
        {"pedestrian only",
         withAddress(obj({{QStringLiteral("pedestrian"), QStringLiteral("Riverside")},
                          {QStringLiteral("village"), QStringLiteral("ភូមិ១")},
                          {QStringLiteral("province"), QStringLiteral("Kampot")}})),
         place(0, 0, display, {QStringLiteral("Riverside"), QStringLiteral("ភូមិ១"), QStringLiteral("Kampot")}),
         QStringLiteral("Riverside, ភូមិ១")},
        {"no street, no city",
         withAddress(obj({{QStringLiteral("state"), QStringLiteral("Siem Reap")}, {QStringLiteral("country"), QStringLiteral("Cambodia")}})),
         place(0, 0, display, {std::nullopt, std::nullopt, QStringLiteral("Siem Reap"), QStringLiteral("Cambodia")}),
         QStringLiteral("Cambodia")},
        {"street and country, no city",
         withAddress(obj({{QStringLiteral("footway"), QStringLiteral("Lane 3")}, {QStringLiteral("country"), QStringLiteral("Cambodia")}})),
         place(0, 0, display, {QStringLiteral("Lane 3"), std::nullopt, std::nullopt, QStringLiteral("Cambodia")}),
         QStringLiteral("Lane 3, Cambodia")},
        {"nothing", withAddress(QJsonObject{}), place(0, 0, display), display},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlaceSuggestion read = PlaceSuggestion::fromNominatim(c.json);
        EXPECT_EQ(read, c.expected) << QJsonDocument(c.json).toJson().toStdString();
        EXPECT_EQ(read.shortLabel(), c.shortLabel);
    }
}

// Unlike a bad latitude, which becomes 0, an address part of the wrong JSON kind makes the reading
// throw. A number is accepted for the postcode in the test above but not for the road or the house
// number.
TEST(PlaceSuggestionTest, AnAddressPartOfTheWrongKindFailsTheResult)
{
    // Each object has just one wrong value, so a throw can only come from that one. In the first
    // row the address itself is text instead of an object.
    const QJsonObject cases[] = {
        {{QStringLiteral("address"), QStringLiteral("odd")}},
        {{QStringLiteral("address"), QJsonObject{{QStringLiteral("road"), 51}}}},
        {{QStringLiteral("address"), QJsonObject{{QStringLiteral("house_number"), 12}}}},
        {{QStringLiteral("address"), QJsonObject{{QStringLiteral("city"), QJsonArray{}}}}},
        {{QStringLiteral("address"), QJsonObject{{QStringLiteral("state"), true}}}},
    };
    for (const QJsonObject &c : cases)
        EXPECT_THROW(PlaceSuggestion::fromNominatim(c), std::exception) << QJsonDocument(c).toJson().toStdString();
}

// The exception from one place discards the complete search result, the good entry included, and
// must not escape to the caller. The bad place has the number 51 as its road, one of the kinds
// that throws above.
TEST_F(GeocodingServiceTest, OneUnreadablePlaceFailsTheWholeAnswer)
{
    const QJsonObject bad = zv::testing::placeResult(11.5, 104.9, QStringLiteral("bad"), {{QStringLiteral("road"), 51}});
    zv::testing::servePlaceSearch(service, QJsonArray{zv::testing::placeResult(11.5, 104.9, QStringLiteral("good")), bad});
    zv::testing::serveReverseGeocode(service, bad);
    auto g = geocoder();
    EXPECT_TRUE(await(g.searchPlaces(QStringLiteral("Wat"))).isEmpty());
    EXPECT_FALSE(await(g.reverseGeocode(11.5, 104.9)));
}

// The environment wins over the file, and the file wins over the built-in default. Each step adds
// a stronger source while the weaker one stays in place.
TEST(GeocoderSetting, ComesFromTheFileThenTheEnvironmentElseThePublicService)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    // The variable may be inherited from the shell that started the tests, which would hide the
    // default.
    qunsetenv("ZV_GEOCODER_BASE_URL");
    EXPECT_EQ(AppSettings::load(path).geocoderBaseUrl, AppSettings::defaultGeocoderBaseUrl());
    {
        // QSettings writes pending changes when it is destroyed, so the block must close before
        // load reads the file.
        QSettings file(path, QSettings::IniFormat);
        file.setValue(QStringLiteral("geo/base_url"), QStringLiteral("http://127.0.0.1:7070/geo"));
    }
    // Loading adds the missing final slash: /geo becomes /geo/. The environment value below
    // already ends in one and gets no second.
    EXPECT_EQ(AppSettings::load(path).geocoderBaseUrl, QStringLiteral("http://127.0.0.1:7070/geo/"));
    qputenv("ZV_GEOCODER_BASE_URL", "http://127.0.0.1:7171/");
    EXPECT_EQ(AppSettings::load(path).geocoderBaseUrl, QStringLiteral("http://127.0.0.1:7171/"));
    qunsetenv("ZV_GEOCODER_BASE_URL");
}

// Same order of sources as for the geocoder address, but the value is a template: the outer spaces
// go, no slash is added, and the {z}, {x} and {y} marks and the query stay as written.
TEST(MapTileSetting, ComesFromTheFileThenTheEnvironmentElseThePublicService)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    qunsetenv("ZV_MAP_TILE_URL");
    EXPECT_EQ(AppSettings::load(path).mapTileUrl, AppSettings::defaultMapTileUrl());
    {
        QSettings file(path, QSettings::IniFormat);
        file.setValue(QStringLiteral("map/tile_url"), QStringLiteral(" http://127.0.0.1:7070/tiles/{z}/{x}/{y}.png?key=k "));
    }
    EXPECT_EQ(AppSettings::load(path).mapTileUrl, QStringLiteral("http://127.0.0.1:7070/tiles/{z}/{x}/{y}.png?key=k"));
    qputenv("ZV_MAP_TILE_URL", "http://127.0.0.1:7171/{z}/{x}/{y}.png");
    EXPECT_EQ(AppSettings::load(path).mapTileUrl, QStringLiteral("http://127.0.0.1:7171/{z}/{x}/{y}.png"));
    // The environment belongs to the whole process, so a value left here would reach later tests
    // that load settings.
    qunsetenv("ZV_MAP_TILE_URL");
}

// A location platform whose replies are set through public fields. A request returns answer but
// leaves current as it was, so the service has to judge by the returned value and not by reading
// the permission again.
class FakeLocation final : public LocationPlatform {
public:
    bool enabled = true;
    LocationPermission current = LocationPermission::whileInUse;
    LocationPermission answer = LocationPermission::whileInUse;
    int requests = 0;
    bool positionThrows = false;

    bool servicesEnabled() override { return enabled; }
    LocationPermission permission() override { return current; }
    QCoro::Task<LocationPermission> requestPermission() override
    {
        ++requests;
        co_return answer;
    }
    // The co_return makes this a coroutine, so the exception is kept in the task and reaches
    // whoever awaits it, not the code that merely makes the call.
    QCoro::Task<std::optional<GeoPosition>> currentPosition() override
    {
        if (positionThrows)
            throw std::runtime_error("no fix");
        co_return GeoPosition{11.56, 104.92};
    }
};

// The order is fixed: services first, then the present permission, and a request only when that
// permission is denied.
TEST(LocationPermission, ChecksServicesThenThePermissionAskingOnlyWhenUndecided)
{
    using P = LocationPermission;
    using S = LocationPermissionStatus;
    struct Case {
        bool enabled;
        P current;
        P answer;
        S expected;
        int requests;
    };
    // The unused answers are chosen to expose a needless request. For deniedForever the answer
    // would grant access, so asking would change both the status and the count. With services off
    // nothing is asked, although the permission is denied. unableToDetermine counts as granted
    // without asking.
    const Case cases[] = {
        {false, P::denied, P::whileInUse, S::serviceDisabled, 0},
        {true, P::denied, P::denied, S::deniedFirstTime, 1},
        {true, P::denied, P::deniedForever, S::deniedPermanently, 1},
        {true, P::denied, P::always, S::granted, 1},
        {true, P::deniedForever, P::whileInUse, S::deniedPermanently, 0},
        {true, P::unableToDetermine, P::denied, S::granted, 0},
        {true, P::always, P::denied, S::granted, 0},
    };
    for (const Case &c : cases) {
        // A new fake for each row starts the request count at 0, and the test keeps its own
        // pointer to read the count afterwards.
        auto fake = std::make_shared<FakeLocation>();
        fake->enabled = c.enabled;
        fake->current = c.current;
        fake->answer = c.answer;
        LocationPermissionService::setPlatform(fake);
        EXPECT_EQ(await(LocationPermissionService::checkAndRequest()), c.expected);
        EXPECT_EQ(fake->requests, c.requests);
    }
    auto fake = std::make_shared<FakeLocation>();
    LocationPermissionService::setPlatform(fake);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(await(LocationPermissionService::getCurrentPosition()), (GeoPosition{11.56, 104.92}));
    // Changes the fake that is already installed; the exception must turn into an empty result.
    fake->positionThrows = true;
    EXPECT_EQ(await(LocationPermissionService::getCurrentPosition()), std::nullopt);
    // The platform is held in static state, so without this the fake would stay installed after
    // the test.
    LocationPermissionService::setPlatform(nullptr);
}

} // namespace
