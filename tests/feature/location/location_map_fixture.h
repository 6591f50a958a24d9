/*
 * Prepares the process-wide state that map, place search and device location tests depend on.
 * SetUp points the tile and geocoder addresses at a local service, loads the translations and
 * installs a fake location platform; TearDown removes the platform and puts the former settings
 * back. A test then sets fields on the platform, scripts the place routes, and reads back the
 * recorded requests.
 */
#pragma once

#include "core/services/app_settings.h"
#include "core/services/location_permission_service.h"
#include "core/services/translator.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "support/media_fakes.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace zv::testing {

// The device's location as a test sets it; it records every ask for the settings page.
class FakeLocationPlatform final : public LocationPlatform {
public:
    bool enabled = true;
    LocationPermission current = LocationPermission::whileInUse;
    // What a permission request returns. Asking does not change `current`, so a test that wants
    // permission() to report the new state afterwards has to set that itself.
    LocationPermission answer = LocationPermission::whileInUse;
    // Left empty, it stands for a device that gives no position.
    std::optional<GeoPosition> position;
    int settingsOpened = 0;

    bool servicesEnabled() override { return enabled; }
    LocationPermission permission() override { return current; }
    QCoro::Task<LocationPermission> requestPermission() override { co_return answer; }
    // Finishes without suspending, so the value is the one `position` holds when the call is made.
    QCoro::Task<std::optional<GeoPosition>> currentPosition() override { co_return position; }
    void openLocationSettings() override { ++settingsOpened; }
};

// A loopback service for tiles and place search, and the settings that point at it.
class LocationMapFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        saved = AppSettings::current();
        // The changes go into a copy, which leaves `saved` untouched for TearDown.
        AppSettings settings = saved;
        // The braces stay in the text as placeholders for zoom, column and row; only the origin is
        // filled in here, and it comes from the service started above.
        settings.mapTileUrl = service.origin() + QStringLiteral("/tiles/{z}/{x}/{y}.png");
        settings.geocoderBaseUrl = service.origin() + QStringLiteral("/geo/");
        AppSettings::setCurrent(settings);
        // The stand-in's drawn tiles; the place search each test scripts itself.
        standin::installRoutes(service);
        Translator::instance().load();
        // By default no place is found. The two answers differ in shape: reverse lookup gives one
        // object, search gives a list. A test scripts the same routes again to return places.
        service.on(QStringLiteral("GET"), QStringLiteral("/geo/reverse"), FakeResponse::body(200, QJsonObject{}));
        service.on(QStringLiteral("GET"), QStringLiteral("/geo/search"), FakeResponse::body(200, QJsonArray{}));
        LocationPermissionService::setPlatform(platform);
    }
    void TearDown() override
    {
        LocationPermissionService::setPlatform(nullptr);
        AppSettings::setCurrent(saved);
    }
    QList<FakeRequest> reverseRequests() const { return service.requestsTo(QStringLiteral("GET"), QStringLiteral("/geo/reverse")); }
    QList<FakeRequest> searchRequests() const { return service.requestsTo(QStringLiteral("GET"), QStringLiteral("/geo/search")); }

    FakeService service;
    AppSettings saved;
    // Kept here as well as handed to the permission service, so a test can change the fake's
    // answers after SetUp has installed it.
    std::shared_ptr<FakeLocationPlatform> platform = std::make_shared<FakeLocationPlatform>();
};

// The city doubles as the state. The road "Street 271" with the default city gives the text
// "Street 271, Phnom Penh, Cambodia".
inline QJsonObject streetPlace(double lat, double lon, const QString &road, const QString &city = QStringLiteral("Phnom Penh"))
{
    return placeResult(lat, lon, road + QStringLiteral(", ") + city + QStringLiteral(", Cambodia"),
                       {{QStringLiteral("road"), road},
                        {QStringLiteral("city"), city},
                        {QStringLiteral("state"), city},
                        {QStringLiteral("country"), QStringLiteral("Cambodia")},
                        {QStringLiteral("postcode"), QStringLiteral("12000")}});
}

} // namespace zv::testing
