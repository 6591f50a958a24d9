/*
 * Runs the real repository and geocoding service over HTTP against the routes that
 * standin::installRoutes adds to the local test service. One test takes a location through create,
 * update and delete and checks the seeded data around it; the other asks for places and map tiles.
 * The fixture's service, and with it the stored locations, is shared by the steps within a test,
 * so their order matters.
 */
#include "../../location_fixture.h"

#include "core/services/geocoding_service.h"
#include "feature/location/presentation/widgets/map_view.h"
#include "stand_in_routes.h"
#include "support/wait.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace zv {
namespace {

struct LocationStandInTest : testing::LocationServiceFixture {
    // The base setup runs first; the routes are then installed on the service that the fixture
    // provides.
    void SetUp() override
    {
        LocationServiceFixture::SetUp();
        standin::installRoutes(service);
    }
};

TEST_F(LocationStandInTest, SeedsSixLocationsAndKeepsWhatIsSaved)
{
    const QList<LocationModel> all = testing::await(repo->getLocations(LocationQuery{}));
    ASSERT_EQ(all.size(), 6);
    // The seed holds one record without a point and one that is pending, so both special cases can
    // be met in the list.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const LocationModel &l) { return !l.hasCoordinates(); }), 1);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const LocationModel &l) { return l.status == Status::pending; }), 1);
    LocationQuery search;
    search.search = QStringLiteral("Siem Reap");
    EXPECT_EQ(testing::await(repo->getLocations(search)).size(), 1);
    EXPECT_EQ(testing::await(repo->getDefaultLocation()).status, Status::active);

    CreateLocationPayload payload;
    payload.name = QStringLiteral("ហាងបាត់ដំបង Battambang Shop");
    payload.addressLine1 = QStringLiteral("Street 3");
    payload.city = QStringLiteral("Battambang");
    const LocationModel created = testing::await(repo->createLocation(payload));
    // Works on the record just created: its id comes from the create answer, and the update adds
    // the point that the creation left out.
    UpdateLocationPayload change;
    change.name = created.name;
    change.addressLine1 = created.addressLine1;
    change.latitude = 13.1027;
    change.longitude = 103.1981;
    EXPECT_EQ(testing::await(repo->updateLocation(created.id, change)).latitude, 13.1027);
    testing::await(repo->deleteLocation(created.id));
    // Back to six: the deletion removed the new record and left the seeded ones alone.
    EXPECT_EQ(testing::await(repo->getLocations(LocationQuery{})).size(), 6);
}

TEST_F(LocationStandInTest, AnswersPlaceSearchAndDrawsTiles)
{
    GeocodingService geocoder(service.origin() + QStringLiteral("/geo/"));
    const QList<PlaceSuggestion> found = testing::await(geocoder.searchPlaces(QStringLiteral("Wat P")));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().street, QStringLiteral("Street 96"));
    EXPECT_EQ(found.first().city, QStringLiteral("Phnom Penh"));
    const std::optional<PlaceSuggestion> here = testing::await(geocoder.reverseGeocode(11.5564, 104.9282));
    ASSERT_TRUE(here);
    EXPECT_EQ(here->street, QStringLiteral("Norodom Boulevard"));
    // This point lies in Europe, far from the seeded places, and must give an empty answer instead
    // of the nearest match.
    EXPECT_FALSE(testing::await(geocoder.reverseGeocode(48.85, 2.35)));

    QNetworkAccessManager network;
    const MapTileId tile = mapgeo::tileAt(11.5564, 104.9282, 15);
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(mapgeo::tileUrl(service.origin() + QStringLiteral("/tiles/{z}/{x}/{y}.png"), tile))));
    ASSERT_TRUE(testing::waitUntil([&] { return reply->isFinished(); }));
    const QImage image = QImage::fromData(reply->readAll());
    EXPECT_EQ(image.size(), QSize(256, 256));
    reply->deleteLater();
    // Zoom 2 has 2 to the power of 2, so 4 columns numbered 0 to 3. Column 9 lies outside the map
    // and must be refused with 404.
    QNetworkReply *outside = network.get(QNetworkRequest(QUrl(service.origin() + QStringLiteral("/tiles/2/9/0.png"))));
    ASSERT_TRUE(testing::waitUntil([&] { return outside->isFinished(); }));
    EXPECT_EQ(outside->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    outside->deleteLater();
}

} // namespace
} // namespace zv
