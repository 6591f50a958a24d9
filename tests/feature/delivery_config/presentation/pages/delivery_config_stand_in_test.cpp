/*
 * Checks that the routes put in by standin::installRoutes answer in the shape the console's
 * repository and form expect. The fixture brings up the service and the repository; one test then
 * reads the seeded document and areas, writes a second document and reads it back.
 */
#include "core/utils/ordered_json.h"
#include "../../delivery_fixture_test.h"
#include "feature/delivery_config/presentation/pages/delivery_config_rules.h"
#include "stand_in_routes.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// The stand-in's delivery routes, read through the console's own repository.
class DeliveryStandInTest : public testing::DeliveryServiceFixture {
protected:
    // The base fixture is set up first, since the routes are added to the service it provides.
    void SetUp() override
    {
        DeliveryServiceFixture::SetUp();
        standin::installRoutes(service);
    }
};

TEST_F(DeliveryStandInTest, TheSeededDocumentAndItsAreasReadBack)
{
    const QJsonObject config = testing::await(repo->getConfig(QStringLiteral("KH"), QStringLiteral("mobile")));
    const DeliveryFormValues values = DeliveryFormValues::fromDocument(config);
    EXPECT_EQ(values.deliveryMode, QStringLiteral("area"));
    ASSERT_GE(values.rules.size(), 3);
    for (const AreaRule &rule : values.rules) {
        // Ids grow by two digits a level: district 1201 lies in province 12.
        if (rule.areaType == u"district")
            EXPECT_EQ(rule.areaId.size(), 4);
    }
    EXPECT_TRUE(testing::await(repo->getConfig(QStringLiteral("VN"), QStringLiteral("web"))).isEmpty());

    const QList<KhArea> districts = testing::await(repo->getDistricts(QStringLiteral("12")));
    ASSERT_FALSE(districts.isEmpty());
    for (const KhArea &district : districts)
        EXPECT_TRUE(district.id.startsWith(u"12")) << district.id.toStdString();
    const QList<KhArea> communes = testing::await(repo->getCommunes(districts.first().id));
    ASSERT_FALSE(communes.isEmpty());
    EXPECT_FALSE(communes.first().nameKm.isEmpty());
    // A province without districts gives an empty list, not a failure.
    EXPECT_TRUE(testing::await(repo->getDistricts(QStringLiteral("25"))).isEmpty());

    // Documents are kept per country and platform, so changing the platform makes a new one from
    // the mobile values.
    DeliveryFormValues web = values;
    web.platform = QStringLiteral("web");
    web.baseFee = QStringLiteral("2");
    testing::await(repo->upsertConfig(buildDeliveryDocument(web)));
    EXPECT_EQ(testing::await(repo->getConfig(QStringLiteral("KH"), QStringLiteral("web"))).value(QStringLiteral("base_delivery_fee")), 2.0);
}

} // namespace
} // namespace zv
