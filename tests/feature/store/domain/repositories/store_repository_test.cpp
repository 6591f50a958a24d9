/*
 * Checks how store JSON turns into a StoreModel and back, and how calls on `stores` become HTTP
 * requests and their answers become values. The repository tests share one path: register an
 * answer on the fake `service` for a method and path, await the call, then inspect the result or
 * the recorded requests. A later registration for the same path has to take over from an earlier
 * one, because the loops and the cases after them reuse one path. Requests pile up within a test,
 * so `clearRequests` comes before a check that must cover later calls alone.
 */
#include "core/errors/app_exception.h"
#include "core/utils/json_read.h"
#include "../../store_fixture.h"

#include <QFile>

namespace zv {
namespace {

using testing::FakeResponse;
using testing::storeJson;

class StoreRepositoryTest : public testing::StoreServiceFixture {};

TEST(StoreModelTest, ReadsDefaultsAndRefusesWrongKinds)
{
    // Only three keys are present, so the status, owner, deletion flag and KYC value checked on
    // `bare` are the model's own defaults.
    QJsonObject json{{QStringLiteral("_id"), QStringLiteral("s1")},
                     {QStringLiteral("name"), QStringLiteral("Corner")},
                     {QStringLiteral("code"), QStringLiteral("C1")}};
    const StoreModel bare = StoreModel::fromJson(json);
    EXPECT_EQ(bare.status, Status::active);
    EXPECT_EQ(bare.ownerId, QString());
    EXPECT_FALSE(bare.isDeleted);
    EXPECT_FALSE(bare.kycStatus.has_value());

    const json::OrderedObject written = bare.toJson();
    // The order of the keys is compared as well as their names, and unset fields such as
    // `kyc_status` keep their key.
    EXPECT_EQ(written.keys().join(u','), QStringLiteral("_id,name,code,owner_id,currency_id,status,kyc_status,description,logo,"
                                                         "banner_url,address,phone,contact_email,telegram_chat_id,is_deleted,"
                                                         "created_at,updated_at"));
    EXPECT_TRUE(written.value(QStringLiteral("description")).isNull());
    // The written nulls must be readable again: a null `description` is accepted here, while a
    // null `name` is refused below.
    EXPECT_EQ(StoreModel::fromJson(written.toObject()), bare);

    // One fault per entry: an unknown word, a known word in the wrong case, a string for a flag, a
    // number for a string, and null for a required field.
    const std::pair<const char *, QJsonValue> wrong[] = {
        {"status", QStringLiteral("closed")}, {"kyc_status", QStringLiteral("APPROVED")}, {"is_deleted", QStringLiteral("no")},
        {"phone", 12345},                     {"name", QJsonValue::Null}};
    for (const auto &[key, value] : wrong) {
        QJsonObject bad = json;
        // Inserting replaces `name` and adds the other keys, always on a fresh copy, so one wrong
        // value alone causes the throw.
        bad.insert(QLatin1String(key), value);
        EXPECT_THROW(StoreModel::fromJson(bad), json::JsonReadError) << key;
    }
}

TEST_F(StoreRepositoryTest, StoreIsReadBareWrappedOrUnderStore)
{
    const QJsonValue answers[] = {storeJson(), QJsonObject{{QStringLiteral("data"), storeJson()}},
                                  QJsonObject{{QStringLiteral("store"), storeJson()}, {QStringLiteral("kyc"), QJsonObject{}}}};
    for (const QJsonValue &answer : answers) {
        service.on(QStringLiteral("GET"), QStringLiteral("stores/s1"), FakeResponse::ok(answer));
        const StoreModel store = testing::await(stores->getStore(QStringLiteral("s1")));
        EXPECT_EQ(store.name, QStringLiteral("Psar Thmei Corner"));
        EXPECT_EQ(store.contactEmail, QStringLiteral("corner@example.com"));
    }
    // An array is refused even when its single element is a valid store.
    service.on(QStringLiteral("GET"), QStringLiteral("stores/s1"), FakeResponse::ok(QJsonArray{storeJson()}));
    EXPECT_THROW(testing::await(stores->getStore(QStringLiteral("s1"))), std::exception);
}

TEST_F(StoreRepositoryTest, IdsAreOneSegmentAndAnEmptyOneSendsNothing)
{
    // The wildcard accepts whatever path is sent, which leaves the exact encoding to the check
    // below: the slash in `a/b` must become `%2F` and not start a new segment.
    service.on(QStringLiteral("GET"), QStringLiteral("stores/*"), FakeResponse::ok(storeJson(QStringLiteral("a/b"))));
    testing::await(stores->getStore(QStringLiteral("a/b")));
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_EQ(service.requests().first().path, QStringLiteral("stores/a%2Fb"));

    service.clearRequests();
    EXPECT_THROW(testing::await(stores->getStore(QString())), ValidationException);
    EXPECT_THROW(testing::await(stores->updateStore(QString(), UpdateStorePayload{})), ValidationException);
    // An empty id is an error for reading or updating a store, but for verification it just means
    // no value.
    EXPECT_FALSE(testing::await(stores->getKycStatus(QString())).has_value());
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(StoreRepositoryTest, VerificationWithoutAStatusIsNoRecordAndNeverFails)
{
    // Failed answers, a null body and a missing, null or unknown status all end as an empty
    // optional. An unknown status does not throw here, unlike `kyc_status` inside a StoreModel.
    const FakeResponse answers[] = {
        FakeResponse::failure(404, QStringLiteral("No KYC")),
        FakeResponse::ok(QJsonObject{}),
        FakeResponse::ok(QJsonObject{{QStringLiteral("store_id"), QStringLiteral("s1")}}),
        FakeResponse::ok(QJsonObject{{QStringLiteral("store_id"), QStringLiteral("s1")}, {QStringLiteral("status"), QJsonValue::Null}}),
        FakeResponse::ok(QJsonObject{{QStringLiteral("store_id"), QStringLiteral("s1")}, {QStringLiteral("status"), QStringLiteral("odd")}}),
        FakeResponse::failure(500, QStringLiteral("Boom")),
        FakeResponse::ok(QJsonValue::Null),
    };
    for (const FakeResponse &answer : answers) {
        service.on(QStringLiteral("GET"), QStringLiteral("stores/s1/kyc"), answer);
        EXPECT_FALSE(testing::await(stores->getKycStatus(QStringLiteral("s1"))).has_value()) << answer.status;
    }
    service.on(QStringLiteral("GET"), QStringLiteral("stores/s1/kyc"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("store_id"), QStringLiteral("s1")},
                                            {QStringLiteral("status"), QStringLiteral("approved")},
                                            {QStringLiteral("submission_date"), QStringLiteral("2026-01-02")}}));
    // A known status on the same path does give a record, so the empty results above come from the
    // answers themselves.
    const auto kyc = testing::await(stores->getKycStatus(QStringLiteral("s1")));
    ASSERT_TRUE(kyc.has_value());
    EXPECT_EQ(kyc->status, KYCStatus::approved);
}

TEST_F(StoreRepositoryTest, ChangeSendsJsonWithoutNullsOrAFormWithTheChosenFiles)
{
    service.on(QStringLiteral("PATCH"), QStringLiteral("stores/s1"), FakeResponse::ok(storeJson()));
    UpdateStorePayload payload;
    payload.name = QStringLiteral("Corner");
    // A null QString still counts as a set value and goes out as `"description":""`, whereas
    // fields never assigned are left out of the body.
    payload.description = QString();
    payload.status = Status::inactive;
    testing::await(stores->updateStore(QStringLiteral("s1"), payload));
    ASSERT_EQ(service.countOf(QStringLiteral("PATCH"), QStringLiteral("stores/s1")), 1);
    EXPECT_EQ(service.requests().last().body, QByteArray(R"({"name":"Corner","description":"","status":"inactive"})"));

    const QString banner = dir.path() + QStringLiteral("/banner.jpg");
    QFile file(banner);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("JPEGBYTES");
    // Closing flushes the buffered bytes to disk, where the update has to find them.
    file.close();
    // Setting a file path on the otherwise unchanged payload switches the request from JSON to a
    // form, with the text fields first and the file last.
    payload.bannerPath = banner;
    service.clearRequests();
    testing::await(stores->updateStore(QStringLiteral("s1"), payload));
    const testing::FakeRequest form = service.requests().last();
    QStringList names;
    for (const auto &part : form.parts)
        names.append(part.name);
    EXPECT_EQ(names, QStringList({QStringLiteral("name"), QStringLiteral("description"), QStringLiteral("status"), QStringLiteral("banner")}));
    EXPECT_EQ(form.parts.last().fileName, QStringLiteral("banner.jpg"));
    EXPECT_EQ(form.parts.last().data, QByteArray("JPEGBYTES"));

    // No such file exists, so the call must fail before it sends anything, not after a partial
    // update.
    payload.bannerPath = dir.path() + QStringLiteral("/gone.jpg");
    service.clearRequests();
    EXPECT_THROW(testing::await(stores->updateStore(QStringLiteral("s1"), payload)), std::exception);
    EXPECT_TRUE(service.requests().isEmpty());
}

} // namespace
} // namespace zv
