/*
 * Checks what the administrators' repository sends and how it reads the answers, with canned
 * replies in place of a working service. The fixture registers common replies for the list and the
 * store actions, and tests add their own where the answer matters. A test awaits a repository call
 * and then inspects the last recorded request or the parsed result. Request bodies are compared as
 * exact bytes, so the order of their keys is part of what is tested. Failures are told apart by
 * type: an AppException, a JSON read error or some other exception.
 */
#include "../../subscription_fixture.h"

#include "core/errors/app_exception.h"
#include "feature/subscription/data/repositories/admin_subscription_repository_impl.h"

#include <QJsonArray>

namespace zv {
namespace {

using testing::FakeResponse;

class AdminSubscriptionRepositoryTest : public testing::SubscriptionServiceFixture {
protected:
    void SetUp() override
    {
        SubscriptionServiceFixture::SetUp();
        admin = std::make_shared<AdminSubscriptionRepositoryImpl>(client);
        service.on(QStringLiteral("GET"), QStringLiteral("super-admin/store-plans/subscriptions"),
                   FakeResponse::ok(QJsonObject{{QStringLiteral("rows"), QJsonArray{}}, {QStringLiteral("total"), 0}}));
        // The store actions are all answered with this small detail, where just the store name is
        // filled. Reading "Mart" back proves that the answer was parsed.
        const QJsonObject detail{{QStringLiteral("store"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Mart")}}}};
        for (const char *action : {"cancel-renew", "suspend", "resume", "extend"})
            service.on(QStringLiteral("POST"), QStringLiteral("super-admin/store-plans/subscriptions/*/") + QLatin1String(action),
                       FakeResponse::ok(detail));
        service.on(QStringLiteral("PUT"), QStringLiteral("super-admin/store-plans/subscriptions/*/tier"), FakeResponse::ok(detail));
    }
    // Both helpers look at the newest request, so call them right after the awaited call they are
    // about. They need at least one recorded request.
    QByteArray lastBody() const { return service.requests().constLast().body; }
    // Fully encoded, so that a space shows as %20 and the comparison sees the query in its escaped
    // form.
    QString lastQuery() const { return service.requests().constLast().query.toString(QUrl::FullyEncoded); }

    std::shared_ptr<AdminSubscriptionRepositoryImpl> admin;
};

// Page and limit are sent in both cases, while a missing status or tier and an empty search add no
// parameter. The search text is not trimmed by the repository: " Mart " goes out as %20Mart%20.
TEST_F(AdminSubscriptionRepositoryTest, TheListQueryHoldsOnlyWhatIsGivenInItsOrder)
{
    testing::await(admin->listSubscriptions(1, std::nullopt, std::nullopt, QString()));
    EXPECT_EQ(lastQuery(), u"page=1&limit=20");
    testing::await(admin->listSubscriptions(2, QStringLiteral("past_due"), QStringLiteral("pro"), QStringLiteral(" Mart ")));
    EXPECT_EQ(lastQuery(), u"page=2&limit=20&status=past_due&tier=pro&search=%20Mart%20");
}

TEST_F(AdminSubscriptionRepositoryTest, PendingInvoicesNeedAListWhenThereIsData)
{
    // The replies are used up one per call, in this order: no data, data that is an object, and a
    // proper list. They give an empty list, a JsonReadError and one invoice.
    service.onSequence(QStringLiteral("GET"), QStringLiteral("super-admin/store-plans/invoices"),
                       {FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}), FakeResponse::ok(QJsonObject{}),
                        FakeResponse::ok(QJsonArray{QJsonObject{{QStringLiteral("_id"), QStringLiteral("i1")},
                                                                {QStringLiteral("store"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Mart")}}},
                                                                {QStringLiteral("amount"), 290}}})});
    EXPECT_TRUE(testing::await(admin->listPendingInvoices()).isEmpty());
    EXPECT_EQ(lastQuery(), u"page=1&limit=50");
    EXPECT_THROW(testing::await(admin->listPendingInvoices()), json::JsonReadError);
    const auto invoices = testing::await(admin->listPendingInvoices());
    ASSERT_EQ(invoices.size(), 1);
    EXPECT_EQ(invoices[0].storeName, u"Mart");
    // The service sends whole currency units and the model keeps cents, so 290 becomes 29000.
    EXPECT_EQ(invoices[0].amountCents, 29000);
}

TEST_F(AdminSubscriptionRepositoryTest, BillingRequestsGoToTheEncodedInvoice)
{
    service.on(QStringLiteral("POST"), QStringLiteral("super-admin/store-plans/invoices/*/confirm"), FakeResponse::ok(QJsonValue()));
    service.on(QStringLiteral("POST"), QStringLiteral("super-admin/store-plans/invoices/*/reject"), FakeResponse::ok(QJsonValue()));
    // The id holds a slash and a space. The slash has to be escaped as %2F, or it would split the
    // id into two path segments and the request would address another route.
    testing::await(admin->confirmInvoice(QStringLiteral("inv/1 a")));
    const auto confirm = service.requests().constLast();
    EXPECT_EQ(confirm.path, u"super-admin/store-plans/invoices/inv%2F1%20a/confirm");
    EXPECT_TRUE(confirm.body.isEmpty());
    testing::await(admin->rejectInvoice(QStringLiteral("i2"), QString()));
    // An empty reason is still sent as a key with an empty string, not left out.
    EXPECT_EQ(lastBody(), QByteArray(R"({"reason":""})"));
    const int before = int(service.requests().size());
    // An empty id has to fail before anything is sent. The request count taken beforehand proves
    // it, as the exception alone could also come from the service.
    EXPECT_THROW(testing::await(admin->confirmInvoice(QString())), AppException);
    EXPECT_EQ(service.requests().size(), before);
}

TEST_F(AdminSubscriptionRepositoryTest, BroadcastCountsTheSellersReached)
{
    // Three replies for three calls: 12.9 is cut to 12 and not rounded to 13, a missing count
    // reads as 0, and a text in its place is a JsonReadError.
    service.onSequence(QStringLiteral("POST"), QStringLiteral("super-admin/store-plans/broadcast"),
                       {FakeResponse::ok(QJsonObject{{QStringLiteral("sent"), 12.9}}), FakeResponse::ok(QJsonObject{}),
                        FakeResponse::ok(QJsonObject{{QStringLiteral("sent"), QStringLiteral("x")}})});
    EXPECT_EQ(testing::await(admin->broadcast(QStringLiteral("pro"), QStringLiteral("Hi"), QStringLiteral("Hello sellers"))), 12);
    EXPECT_EQ(lastBody(), QByteArray(R"({"tier":"pro","title":"Hi","message":"Hello sellers"})"));
    EXPECT_EQ(testing::await(admin->broadcast(QStringLiteral("all"), QStringLiteral("Hi"), QStringLiteral("There"))), 0);
    EXPECT_THROW(testing::await(admin->broadcast(QStringLiteral("all"), QStringLiteral("Hi"), QStringLiteral("There"))),
                 json::JsonReadError);
}

TEST_F(AdminSubscriptionRepositoryTest, StoreActionsSendTheirBodiesInOrder)
{
    struct Case {
        // Holds the call without starting it, so each request is made inside the loop, just before
        // its recorded form is checked.
        std::function<QCoro::Task<AdminSubscriptionDetail>()> call;
        const char *method;
        const char *path;
        QByteArray body;
    };
    const QString id = QStringLiteral("65a0000000000000000100");
    // The rows show how optional values travel: an absent note is left out of the body, a given
    // one follows the other keys, and an empty reason is kept. Resume sends an empty object,
    // whereas cancelling the renewal sends no body at all.
    const Case cases[] = {
        {[&] { return admin->extend(id, 30, std::nullopt); }, "POST", "extend", R"({"days":30})"},
        {[&] { return admin->extend(id, 7, QStringLiteral("goodwill")); }, "POST", "extend", R"({"days":7,"note":"goodwill"})"},
        {[&] { return admin->setTier(id, QStringLiteral("basic"), QStringLiteral("month"), std::nullopt); }, "PUT", "tier",
         R"({"tier":"basic","interval":"month"})"},
        {[&] { return admin->resume(id); }, "POST", "resume", "{}"},
        {[&] { return admin->suspend(id, QString()); }, "POST", "suspend", R"({"reason":""})"},
        {[&] { return admin->cancelAutoRenew(id); }, "POST", "cancel-renew", ""},
    };
    for (const Case &c : cases) {
        // Adds the expected body to failure messages, which tells which row of the table failed.
        SCOPED_TRACE(c.body.toStdString());
        EXPECT_EQ(testing::await(c.call()).store.name, u"Mart");
        const auto r = service.requests().constLast();
        EXPECT_EQ(r.method, QLatin1String(c.method));
        EXPECT_EQ(r.path, QStringLiteral("super-admin/store-plans/subscriptions/") + id + u'/' + QLatin1String(c.path));
        EXPECT_EQ(r.body, c.body);
    }
}

// A successful answer that lacks its data must raise an exception, but not an AppException, so
// that callers can tell a malformed answer from a failure the client reports.
TEST_F(AdminSubscriptionRepositoryTest, AnswersWithoutDataFailOutsideTheClientFamily)
{
    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/store-plans/stats"),
               FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}));
    try {
        testing::await(admin->getStats());
        // Reached only if the call returns normally. The AppException handler stands before the
        // general one so that this type is singled out, and the empty last handler is the passing
        // case.
        ADD_FAILURE() << "no failure";
    } catch (const AppException &) {
        ADD_FAILURE() << "an AppException";
    } catch (const std::exception &) {
    }
}

} // namespace
} // namespace zv
