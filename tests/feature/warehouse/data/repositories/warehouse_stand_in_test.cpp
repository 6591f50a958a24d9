/*
 * Runs the real warehouse repository and API client over HTTP against a fake service with the
 * routes of standin::installRoutes, and checks the records those routes serve and how they handle
 * updates. Changes are read back with a further request, so the tests see what the service stored
 * and not only what it answered.
 */
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/location/data/repositories/location_repository_impl.h"
#include "feature/warehouse/data/repositories/warehouse_repository_impl.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

class WarehouseStandInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The service has to be started before its base URL goes into the settings, and the routes
        // are in place before a test sends its first request.
        ASSERT_TRUE(service.start());
        standin::installRoutes(service);
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        client = std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings);
        repo = std::make_shared<WarehouseRepositoryImpl>(client);
    }
    void TearDown() override
    {
        // The repository goes before the client it uses, and the shared stores are cleared so that
        // nothing leaks into the next test.
        repo.reset();
        client.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    QTemporaryDir dir;
    testing::FakeService service;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<WarehouseRepositoryImpl> repo;
};

TEST_F(WarehouseStandInTest, ServesTheWarehousePagesTheirRecords)
{
    const QList<Warehouse> all = testing::await(repo->getWarehouses(WarehouseListQuery{}));
    // A lower bound lets records be added, but the default and the inactive warehouse are counted
    // exactly, so one more of either fails here.
    ASSERT_GE(all.size(), 4);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const Warehouse &w) { return w.isDefault; }), 1);
    WarehouseListQuery inactive;
    inactive.status = Status::inactive;
    EXPECT_EQ(testing::await(repo->getWarehouses(inactive)).size(), 1);

    // The new warehouse needs the id of a location the service knows. The temporary repository
    // lives until the end of this statement, so it outlasts the awaited call.
    const LocationModel home = testing::await(LocationRepositoryImpl(client).getDefaultLocation());
    CreateWarehousePayload payload;
    payload.name = QStringLiteral("ឃ្លាំងកំពត Kampot Depot");
    payload.locationId = home.id;
    payload.code = QStringLiteral("KPT");
    const Warehouse created = testing::await(repo->createWarehouse(payload));
    EXPECT_EQ(created.code, QStringLiteral("KPT"));
    EXPECT_EQ(testing::await(repo->getWarehouse(created.id)).locationId, home.id);

    // A tree of at least three levels for the detail page.
    const QList<WarehouseLocation> zones = testing::await(repo->getLocations(QStringLiteral("wh-main")));
    EXPECT_TRUE(std::any_of(zones.begin(), zones.end(), [](const WarehouseLocation &z) { return z.type == LocationType::bin; }));
}

TEST_F(WarehouseStandInTest, ANullTemperatureZoneRemovesTheRange)
{
    // Fetches the list anew on each call and returns the first location with a temperature range,
    // or nothing. The last check relies on wh-cold having just one such location.
    const auto chiller = [&] {
        for (const WarehouseLocation &z : testing::await(repo->getLocations(QStringLiteral("wh-cold"))))
            if (z.temperatureZone)
                return std::optional<WarehouseLocation>(z);
        return std::optional<WarehouseLocation>();
    };
    const std::optional<WarehouseLocation> zone = chiller();
    ASSERT_TRUE(zone);
    // Only the name is set, so the range must survive this update.
    warehouse::UpdateLocationPayload keep;
    keep.name = zone->name;
    testing::await(repo->updateLocation(zone->id, keep));
    EXPECT_TRUE(chiller());

    // Copied from `keep`, so the flag is the only difference between the two updates.
    warehouse::UpdateLocationPayload clear = keep;
    clear.removeTemperatureZone = true;
    const WarehouseLocation answered = testing::await(repo->updateLocation(zone->id, clear));
    // The null must really be in the body, since leaving the key out means no change. This is
    // checked before chiller() runs again, because its request would then be the last one.
    EXPECT_EQ(service.requests().last().jsonObject().value(QStringLiteral("temperature_zone")), QJsonValue(QJsonValue::Null));
    EXPECT_FALSE(answered.temperatureZone);
    EXPECT_FALSE(chiller());
}

} // namespace
} // namespace zv
