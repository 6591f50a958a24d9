/*
 * Checks the data side of the delivery configuration: the province table, address rows, rule JSON,
 * and the cubit's load and save. Pure conversions are called directly, while request and body
 * checks go through the real repository to a fake service. The test for late answers uses the
 * gated in-memory repository instead, since it must decide when an answer arrives. Key order
 * matters in saved documents, so those are compared as bytes rather than as parsed objects.
 */
#include "core/utils/ordered_json.h"
#include "../../delivery_fixture_test.h"
#include "feature/delivery_config/domain/entities/cambodia_provinces.h"
#include "feature/delivery_config/presentation/cubit/delivery_config_cubit.h"
#include "feature/delivery_config/presentation/pages/delivery_config_rules.h"
#include "support/wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zv {
namespace {

using testing::FakeResponse;

TEST(CambodianProvinces, TableAndAreaIdPrefixes)
{
    ASSERT_EQ(khProvinces().size(), 25);
    EXPECT_EQ(khProvinces().first().code, QStringLiteral("01"));
    EXPECT_EQ(khProvinces().last().nameEn, QStringLiteral("Tboung Khmum"));
    const std::optional<KhProvinceItem> phnomPenh = findProvinceById(QStringLiteral("12"));
    ASSERT_TRUE(phnomPenh);
    EXPECT_EQ(phnomPenh->nameEn, QStringLiteral("Phnom Penh"));
    EXPECT_EQ(phnomPenh->distanceKm, 0);
    EXPECT_EQ(findProvinceById(QStringLiteral("07"))->distanceKm, 143);
    // Ids match only as whole text: 1 isn't padded to 01, and a longer or empty id finds nothing.
    for (const char *missing : {"1", "012", ""})
        EXPECT_FALSE(findProvinceById(QLatin1String(missing))) << missing;

    struct Case {
        const char *id;
        const char *province;
        const char *district;
    };
    // The province is the first two characters and the district the first four. Shorter ids are
    // kept as far as they go, so "120" gives "12" and "120", and "1" stays "1" for both.
    const Case cases[] = {{"120101", "12", "1201"}, {"1201", "12", "1201"}, {"120", "12", "120"}, {"1", "1", "1"}};
    for (const Case &c : cases) {
        EXPECT_EQ(provinceIdOf(QLatin1String(c.id)), QLatin1String(c.province)) << c.id;
        EXPECT_EQ(districtIdOf(QLatin1String(c.id)), QLatin1String(c.district)) << c.id;
    }
}

TEST(DeliveryAreas, ReadAsTextAndLabelWithTheKhmerName)
{
    // The id arrives as the number 1201 and is kept as text. Without a Khmer name the label has no
    // brackets.
    const KhArea numeric = KhArea::fromJson(QJsonObject{{QStringLiteral("id"), 1201}, {QStringLiteral("name_en"), QStringLiteral("Chamkar Mon")}});
    EXPECT_EQ(numeric.id, QStringLiteral("1201"));
    EXPECT_EQ(numeric.label(), QStringLiteral("Chamkar Mon"));
    EXPECT_EQ(KhArea::fromJson(QJsonObject{{QStringLiteral("id"), QStringLiteral("1201")},
                                           {QStringLiteral("name_en"), QStringLiteral("Chamkar Mon")},
                                           {QStringLiteral("name_km"), QStringLiteral("ចំការមន")}})
                  .label(),
              QStringLiteral("Chamkar Mon (ចំការមន)"));
    EXPECT_EQ(KhArea::fromJson(QJsonObject{}), KhArea{});

    // Entries that aren't objects are skipped, so three entries give one area.
    const QJsonArray rows{testing::DeliveryServiceFixture::area("0801", "Kandal Stueng", "កណ្ដាលស្ទឹង"), 7, QStringLiteral("x")};
    EXPECT_EQ(khAreasFromData(rows).size(), 1);
    EXPECT_EQ(khAreasFromData(QJsonObject{{QStringLiteral("data"), rows}}), khAreasFromData(rows));
    // Missing data, or data that isn't a list, gives an empty list and no error.
    EXPECT_TRUE(khAreasFromData(QJsonObject{}).isEmpty());
    EXPECT_TRUE(khAreasFromData(QJsonObject{{QStringLiteral("data"), QJsonObject{}}}).isEmpty());
}

TEST(DeliveryRules, RuleJsonKeepsOrderAndLeavesOutUnsetParts)
{
    AreaRule rule;
    rule.areaId = QStringLiteral("12");
    rule.areaName = QStringLiteral("Phnom Penh");
    rule.fee = 2;
    // Compared as bytes to fix the key order and the 2.0 form of a whole fee. The COD flag and the
    // estimated days are unset and so don't appear.
    EXPECT_EQ(rule.toJson().toJson(),
              QByteArray(R"({"area_type":"province","area_id":"12","area_name":"Phnom Penh","fee":2.0})"));
    rule.codEnabled = false;
    // Empty text counts as unset, so cod_enabled remains the last key. It is written even when
    // false, because only an unset flag is left out.
    rule.estimatedDays = QString();
    EXPECT_EQ(rule.toJson().keys().last(), QStringLiteral("cod_enabled"));
    rule.estimatedDays = QStringLiteral("2-3");
    EXPECT_EQ(AreaRule::fromJson(rule.toJson().toObject()), rule);
    EXPECT_EQ(AreaRule::fromJson(QJsonObject{}), AreaRule{});
    // A missing fee falls back to the default, but a fee given as text is refused rather than
    // converted.
    EXPECT_THROW(AreaRule::fromJson(QJsonObject{{QStringLiteral("fee"), QStringLiteral("2")}}), json::JsonReadError);
}

class DeliveryRepositoryTest : public testing::DeliveryServiceFixture {};

TEST_F(DeliveryRepositoryTest, ConfigIsAskedPerPlatformAndCountryAndSavedInKeyOrder)
{
    service.on(QStringLiteral("GET"), QStringLiteral("admin/delivery-config"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("delivery_mode"), QStringLiteral("area")}}));
    DeliveryConfigCubit cubit(repo);
    testing::await(cubit.load());
    ASSERT_EQ(service.requests().size(), 1);
    // The test names neither value: a plain load() asks for the mobile platform and KH.
    EXPECT_EQ(service.requests().first().query.toString(), QStringLiteral("platform=mobile&country=KH"));
    EXPECT_EQ(cubit.state().status, DeliveryConfigStatus::loaded);
    EXPECT_EQ(cubit.state().config.value(QStringLiteral("delivery_mode")), QStringLiteral("area"));

    // An answer without data keeps the sent document.
    service.on(QStringLiteral("PUT"), QStringLiteral("admin/delivery-config"), FakeResponse::ok(QJsonValue()));
    DeliveryFormValues values;
    values.baseFee = QStringLiteral("1");
    const json::OrderedObject document = buildDeliveryDocument(values);
    EXPECT_TRUE(testing::await(cubit.save(document)));
    const QByteArray body = service.requestsTo(QStringLiteral("PUT"), QStringLiteral("admin/delivery-config")).first().body;
    // The body is checked at both ends, so platform and country must come first and the rules
    // last. The empty lists are sent as [] and not left out.
    EXPECT_TRUE(body.startsWith(R"({"platform":"mobile","country":"KH","delivery_mode":"base","base_delivery_fee":1.0,)"))
        << body.toStdString();
    EXPECT_TRUE(body.endsWith(R"("cod_available_provinces":[],"area_price_rules":[]})")) << body.toStdString();
    EXPECT_EQ(cubit.state().config, document.toObject());

    // A failed save keeps the document and says why; a later state without one has no error.
    service.on(QStringLiteral("PUT"), QStringLiteral("admin/delivery-config"),
               FakeResponse::failure(500, QStringLiteral("down")));
    EXPECT_FALSE(testing::await(cubit.save(document)));
    EXPECT_EQ(cubit.state().status, DeliveryConfigStatus::error);
    EXPECT_TRUE(cubit.state().error);
    EXPECT_EQ(cubit.state().config, document.toObject());
    EXPECT_FALSE(cubit.state().copyWith(DeliveryConfigStatus::loading).error);
}

// The document's load or save answered only after its holder was closed or destroyed: the
// answer emits nothing.
TEST(DeliveryHolderTest, AnAnswerAfterTheHolderClosedOrWentIsDropped)
{
    for (const bool saving : {false, true})
        for (const bool destroy : {false, true}) {
            // Names the combination in a failure message, as the same checks run for all four.
            SCOPED_TRACE(std::string(saving ? "save" : "load") + (destroy ? " destroyed" : " closed"));
            auto repo = std::make_shared<testing::MemoryDeliveryRepository>();
            repo->documentGate = std::make_shared<testing::DeliveryGate>();
            auto cubit = std::make_unique<DeliveryConfigCubit>(repo);
            // The returned task is dropped on purpose. A QCoro task starts running when called and
            // goes on without its handle, so the call is already waiting at the gate when this
            // statement ends.
            if (saving)
                (void)cubit->save(buildDeliveryDocument(DeliveryFormValues{}));
            else
                (void)cubit->load();
            // Attached after the call has started, so states emitted at its start aren't counted,
            // only what follows.
            QSignalSpy emitted(cubit.get(), &StateHolder::stateChanged);
            if (destroy)
                cubit.reset();
            else
                cubit->close();
            repo->documentGate->open();
            // Proves that the held call really went on. Without this, a count of zero could just
            // mean that no answer had come yet.
            ASSERT_TRUE(testing::waitUntil([&] { return repo->answers == 1; }));
            // Leaves the event loop a little time, so that a late emission would still reach the
            // spy.
            testing::spinFor(5);
            EXPECT_EQ(emitted.count(), 0);
        }
}

TEST_F(DeliveryRepositoryTest, AddressListsTakeBothShapes)
{
    // The same rows are served once as a plain list and once under a data key. Both reads must
    // give equal lists, with the stray 3 not upsetting either.
    const QJsonArray rows{area("1201", "Chamkar Mon", "ចំការមន"), 3};
    service.on(QStringLiteral("GET"), QStringLiteral("addresses/districts"), FakeResponse::ok(rows));
    service.on(QStringLiteral("GET"), QStringLiteral("addresses/communes"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("data"), rows}}));
    EXPECT_EQ(testing::await(repo->getDistricts(QStringLiteral("12"))), testing::await(repo->getCommunes(QStringLiteral("1201"))));
    // Each list is asked for by its parent's id: districts by province, communes by district.
    EXPECT_EQ(service.requestsTo(QStringLiteral("GET"), QStringLiteral("addresses/districts")).first().queryValue(QStringLiteral("province_id")),
              QStringLiteral("12"));
    EXPECT_EQ(service.requestsTo(QStringLiteral("GET"), QStringLiteral("addresses/communes")).first().queryValue(QStringLiteral("district_id")),
              QStringLiteral("1201"));
}

} // namespace
} // namespace zv
