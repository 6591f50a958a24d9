/*
 * Pins the exact traffic between the announcement repository and the service: paths, bodies,
 * upload parts and the answer shapes it accepts. Each test queues canned answers on the fake
 * service, calls the repository through the real client, then compares the result with what the
 * service recorded. Queued answers are used up in order, so the calls in a test must keep the
 * order of its list. Besides good answers, the tests cover missing data, wrong types, refused ids
 * and service errors.
 */
#include "../../notification_fixture.h"

#include "core/errors/app_exception.h"
#include "core/utils/json_read.h"
#include "feature/platform_notification/data/repositories/platform_notification_repository_impl.h"

#include <QFile>
#include <QJsonArray>

namespace zv {
namespace {

using testing::FakeResponse;

// Adds a repository and two helpers to the signed-out service fixture; no test here signs in,
// since the canned answers do not depend on an account.
class PlatformNotificationRepositoryTest : public testing::NotificationServiceFixture {
protected:
    void SetUp() override
    {
        NotificationServiceFixture::SetUp();
        repo = std::make_shared<PlatformNotificationRepositoryImpl>(client);
    }
    // Gives the newest recorded request. At least one must have been made, because constLast() on
    // an empty list is not allowed.
    testing::FakeRequest last() const { return service.requests().constLast(); }
    // Writes a small file into the test's temporary folder and returns its path. The file is
    // closed and flushed when `f` goes out of scope, so its bytes are there before the upload
    // reads them. They are not a real image, only text to compare.
    QString writeFile(const QString &name)
    {
        const QString path = dir.path() + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("jpegbytes");
        return path;
    }

    std::shared_ptr<PlatformNotificationRepositoryImpl> repo;
};

// A list may come bare or inside a further "data" object, and an answer with neither counts as an
// empty list, not as an error.
TEST_F(PlatformNotificationRepositoryTest, ListsUnwrapAnInnerListAndOtherwiseComeEmpty)
{
    const QJsonObject send{{QStringLiteral("_id"), QStringLiteral("n1")}};
    // Four answers for four calls: a nested list holding one record and the stray number 3, an
    // empty object, no data, and a bare list. The 3 is skipped, so the sizes are 1, 0, 0 and 1.
    service.onSequence(QStringLiteral("GET"), QStringLiteral("super-admin/notifications/history"),
                       {FakeResponse::ok(QJsonObject{{QStringLiteral("data"), QJsonArray{send, 3}}}), FakeResponse::ok(QJsonObject{}),
                        FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}), FakeResponse::ok(QJsonArray{send})});
    const auto inner = testing::await(repo->getHistory());
    ASSERT_EQ(inner.size(), 1);
    EXPECT_EQ(inner[0].id, u"n1");
    EXPECT_EQ(last().method, u"GET");
    // The history is asked for without any query parameters.
    EXPECT_TRUE(last().query.isEmpty());
    EXPECT_TRUE(testing::await(repo->getHistory()).isEmpty());
    EXPECT_TRUE(testing::await(repo->getHistory()).isEmpty());
    EXPECT_EQ(testing::await(repo->getHistory()).size(), 1);
}

// Unlike a list, a single record has no harmless empty form, so an answer without data raises an
// error of its own.
TEST_F(PlatformNotificationRepositoryTest, ARecordAnswerUnwrapsItsDataAndFailsWithoutAny)
{
    const QJsonObject stored{{QStringLiteral("_id"), QStringLiteral("t9")}, {QStringLiteral("name"), QStringLiteral("Promo")}};
    // The same record is sent nested and then bare, and both must read alike; the third answer has
    // no data at all.
    service.onSequence(QStringLiteral("POST"), QStringLiteral("super-admin/notifications/templates"),
                       {FakeResponse::ok(QJsonObject{{QStringLiteral("data"), stored}}), FakeResponse::ok(stored),
                        FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}})});
    TemplatePayload payload;
    payload.name = QStringLiteral("Promo");
    EXPECT_EQ(testing::await(repo->createTemplate(payload)).id, u"t9");
    // Compares bytes, so the body must be the payload's own JSON with nothing added around it.
    EXPECT_EQ(last().body, payload.toJson().toJson());
    EXPECT_EQ(testing::await(repo->createTemplate(payload)).name, u"Promo");
    EXPECT_THROW(testing::await(repo->createTemplate(payload)), NotificationAnswerWithoutData);
}

TEST_F(PlatformNotificationRepositoryTest, IdsGoIntoThePathAsOneEncodedSegment)
{
    // An empty object is enough for the update, as its result is not looked at; the null answer
    // below shows that a delete needs no data to succeed.
    service.on(QStringLiteral("PUT"), QStringLiteral("super-admin/notifications/templates/*"), FakeResponse::ok(QJsonObject{}));
    service.on(QStringLiteral("DELETE"), QStringLiteral("super-admin/notifications/templates/*"), FakeResponse::ok(QJsonValue()));
    service.on(QStringLiteral("POST"), QStringLiteral("super-admin/notifications/history/*/cancel"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("status"), QStringLiteral("canceled")}}));
    // The slash and space become %2F and %20. Unencoded, "a/b c" would split into two segments and
    // address a different route.
    testing::await(repo->updateTemplate(QStringLiteral("a/b c"), TemplatePayload{}));
    EXPECT_EQ(last().path, u"super-admin/notifications/templates/a%2Fb%20c");
    testing::await(repo->deleteTemplate(QStringLiteral("t1")));
    EXPECT_EQ(last().method, u"DELETE");
    EXPECT_TRUE(last().body.isEmpty());
    // The answer holds nothing but a status, so reading a send must not insist on the other
    // fields.
    EXPECT_EQ(testing::await(repo->cancelScheduled(QStringLiteral("n/1"))).status, PlatformNotificationStatus::canceled);
    EXPECT_EQ(last().path, u"super-admin/notifications/history/n%2F1/cancel");
    EXPECT_TRUE(last().body.isEmpty());
    // Percent-encoding leaves dots as they are, so ".." would still step up a level in the path.
    // The unchanged count proves it is refused before any request goes out.
    const int before = int(service.requests().size());
    EXPECT_THROW(testing::await(repo->deleteTemplate(QStringLiteral(".."))), AppException);
    EXPECT_EQ(service.requests().size(), before);
}

// The estimate takes the same request type as a send, but must pass on just the parts that decide
// the audience.
TEST_F(PlatformNotificationRepositoryTest, TheEstimateSendsOnlyTargetAndFilters)
{
    service.onSequence(QStringLiteral("POST"), QStringLiteral("super-admin/notifications/preview-audience"),
                       {FakeResponse::ok(QJsonObject{{QStringLiteral("total"), 300},
                                                     {QStringLiteral("breakdown"), QJsonObject{{QStringLiteral("customer"), 250},
                                                                                               {QStringLiteral("seller"), 50}}}}),
                        FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}})});
    // Template, test flag and title are set on purpose so that leaking any of them would show in
    // the body compared below.
    SendNotificationRequest r;
    r.templateId = QStringLiteral("t1");
    r.isTest = true;
    r.title = LocalizedText{QStringLiteral("x"), QString()};
    const AudienceEstimate e = testing::await(repo->previewAudience(r));
    // The fields are the total, customers and sellers, in that order: 300 = 250 + 50.
    EXPECT_EQ(e, (AudienceEstimate{300, 250, 50}));
    // "customer" is the default target, and untouched filters are left out altogether, not sent as
    // an empty object.
    EXPECT_EQ(last().body, QByteArray(R"({"target_type":"customer"})"));
    // Without data the estimate falls back to its default value and does not throw.
    EXPECT_EQ(testing::await(repo->previewAudience(r)), AudienceEstimate{});
}

TEST_F(PlatformNotificationRepositoryTest, AnUploadSendsTheFileThenTheDirectoryAndReadsItsKey)
{
    // Five answers, used in turn: a key with only cdn_url, a nested one with both addresses, one
    // with a relative url, one with an empty key, and one without data. The last two belong to the
    // loop at the end.
    service.onSequence(QStringLiteral("POST"), QStringLiteral("upload/single"),
                       {FakeResponse::ok(QJsonObject{{QStringLiteral("s3_key"), QStringLiteral("notifications/1.jpg")},
                                                     {QStringLiteral("cdn_url"), QStringLiteral("https://cdn/1.jpg")}}),
                        FakeResponse::ok(QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("s3_key"), QStringLiteral("k")},
                                                                                         {QStringLiteral("url"), QStringLiteral("u")},
                                                                                         {QStringLiteral("cdn_url"), QStringLiteral("c")}}}}),
                        FakeResponse::ok(QJsonObject{{QStringLiteral("s3_key"), QStringLiteral("k2")}, {QStringLiteral("url"), QStringLiteral("/media/k2")}}),
                        FakeResponse::ok(QJsonObject{{QStringLiteral("s3_key"), QString()}}),
                        FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}})});
    // The quote in the name is deliberate: it would end the quoted file name in the part's header
    // early, so it must arrive as %22.
    const UploadedImage first = testing::await(repo->uploadImage(writeFile(QStringLiteral("a\"b.jpg"))));
    EXPECT_EQ(first, (UploadedImage{QStringLiteral("notifications/1.jpg"), QStringLiteral("https://cdn/1.jpg")}));
    const auto parts = last().parts;
    // The order of the parts is checked as well as their content: the file first, then the
    // directory.
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].name, u"file");
    EXPECT_EQ(parts[0].fileName, u"a%22b.jpg");
    EXPECT_EQ(parts[0].data, QByteArray("jpegbytes"));
    EXPECT_EQ(parts[1].name, u"directory");
    EXPECT_EQ(parts[1].data, QByteArray("notifications"));
    // With both addresses present `url` wins, giving "u" and not "c"; cdn_url is used when `url`
    // is missing, as in the first answer.
    EXPECT_EQ(testing::await(repo->uploadImage(writeFile(QStringLiteral("b.jpg")))), (UploadedImage{QStringLiteral("k"), QStringLiteral("u")}));
    // A path on the service's host is made whole.
    const QString origin = QUrl(service.baseUrl()).adjusted(QUrl::RemovePath).toString();
    EXPECT_EQ(testing::await(repo->uploadImage(writeFile(QStringLiteral("d.jpg")))).url, origin + QStringLiteral("/media/k2"));
    // The first round gets the empty key and the second gets no data; both must fail with the same
    // message, so an empty key counts as a missing one.
    for (int i = 0; i < 2; ++i) {
        try {
            testing::await(repo->uploadImage(writeFile(QStringLiteral("c.jpg"))));
            ADD_FAILURE() << "an answer without a key must fail";
        } catch (const std::exception &e) {
            EXPECT_STREQ(e.what(), "Upload failed: no s3_key in response");
        }
    }
}

// Errors pass through the repository unchanged: a refusal by the service and an unreadable answer
// stay different exception types, so callers can tell them apart.
TEST_F(PlatformNotificationRepositoryTest, ServiceFailuresReachTheCallerAsTheyWereRaised)
{
    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/notifications/templates"),
               FakeResponse::failure(403, QStringLiteral("Administrators only")));
    // The count arrives as the string "3"; reading it must fail and not quietly convert it.
    service.on(QStringLiteral("POST"), QStringLiteral("super-admin/notifications/send"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("estimated_audience"), QStringLiteral("3")}}));
    EXPECT_THROW(testing::await(repo->getTemplates()), AppException);
    EXPECT_THROW(testing::await(repo->send(SendNotificationRequest{})), json::JsonReadError);
}

} // namespace
} // namespace zv
