/*
 * Drives a BakongCubit against a fake service and a recording customer display, from the request
 * for a QR code through the polling of its payment check to an end status. The fixture notes the
 * status at each stateChanged signal, so a test can check the path taken as well as the state
 * reached. Answers for the POST and the GET are registered before generateQr is awaited, since the
 * cubit is already polling when it returns. Tests that prove something does not happen spin the
 * event loop for a fixed time and then compare counts.
 */
#include "feature/pos/presentation/cubit/bakong_cubit.h"
#include "pos_cubit_fixture.h"
#include "recording_display.h"

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::waitUntil;

// The spins below are multiples of this interval: kPollMs * 5 is 100 ms and kPollMs * 10 is 200
// ms, long enough for several further ticks if polling were still on.
constexpr int kPollMs = 20;
const QString kGenerate = QStringLiteral("bakong/generate");
// The star takes the place of the code's md5, so one rule answers the checks of any code and
// checks() counts them together. Tests that care which code was asked for look at the path of the
// recorded request.
const QString kCheck = QStringLiteral("bakong/check/*");

// The md5 is the one parameter because the check's path is built from it, which lets a test tell
// two codes apart.
QJsonObject generated(const QString &md5 = QStringLiteral("md5-1"))
{
    return QJsonObject{{QStringLiteral("id"), QStringLiteral("qr-1")},
                       {QStringLiteral("qr_string"), QStringLiteral("000201010212...")},
                       {QStringLiteral("md5"), md5},
                       {QStringLiteral("merchant_name"), QStringLiteral("ហាងកាហ្វេ Sokha")},
                       {QStringLiteral("amount"), 12.5},
                       {QStringLiteral("currency"), QStringLiteral("USD")},
                       {QStringLiteral("expires_at"), QStringLiteral("2026-03-01T10:15:00Z")},
                       {QStringLiteral("status"), QStringLiteral("PENDING")}};
}

// The transaction id goes out with every status, even a pending one. A delay keeps the answer
// under way while the test resets the cubit or asks for another code.
FakeResponse checkAnswer(const QString &status, int delayMs = 0)
{
    FakeResponse r = FakeResponse::ok(QJsonObject{{QStringLiteral("status"), status},
                                                  {QStringLiteral("bakong_transaction_id"), QStringLiteral("tx-9")}});
    r.delayMs = delayMs;
    return r;
}

class BakongCubitTest : public testing::PosServiceFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, as the cubit is built with its client.
        PosServiceFixture::SetUp();
        bakong = std::make_unique<BakongCubit>(client, display, kPollMs);
        // Connected after construction, so the list begins with the first change a test causes.
        QObject::connect(bakong.get(), &StateHolder::stateChanged, [this] { statuses.append(bakong->state().status); });
    }
    void TearDown() override
    {
        // The cubit goes before the base fixture is torn down. This also ends the connection whose
        // lambda appends to statuses, a member that is declared after the cubit and would
        // otherwise be destroyed before it.
        bakong.reset();
        PosServiceFixture::TearDown();
    }
    int checks() const { return service.countOf(QStringLiteral("GET"), kCheck); }
    // Returns as soon as the status is seen, so the 10 seconds cost time only in a failing run. A
    // status that comes and goes between two looks could be missed, which is why the tests wait
    // here for end statuses.
    bool waitFor(BakongStatus status) { return waitUntil([&] { return bakong->state().status == status; }, 10000); }

    std::shared_ptr<testing::RecordingDisplay> display = std::make_shared<testing::RecordingDisplay>();
    std::unique_ptr<BakongCubit> bakong;
    QList<BakongStatus> statuses;
};

// Takes one code from request to payment. The last check answers " PAID " with blanks and
// capitals: the state's apiStatus holds it as "paid", while the sale data keep the text as it
// came.
TEST_F(BakongCubitTest, GeneratesShowsTheCodeAndPollsUntilPaid)
{
    service.on(QStringLiteral("POST"), kGenerate, FakeResponse::ok(generated()));
    // One answer per check, in this order: a server error, a pending and a paid. Payment therefore
    // needs at least three requests.
    service.onSequence(QStringLiteral("GET"), kCheck,
                       {FakeResponse::failure(500, QStringLiteral("down")), checkAnswer(QStringLiteral("pending")),
                        checkAnswer(QStringLiteral(" PAID "))});
    testing::await(bakong->generateQr(12.5));

    // value(0) gives a default-made request when none was recorded, so a missing POST fails the
    // comparison below instead of reading past the end of the list.
    const FakeRequest post = service.requestsTo(QStringLiteral("POST"), kGenerate).value(0);
    // Compared byte by byte, so the order of the keys counts too. A QJsonObject would sort them
    // and write currency before currency_rate.
    EXPECT_EQ(post.body, QByteArray(R"({"amount":12.5,"currency_rate":4100,"currency":"USD"})"));
    EXPECT_EQ(bakong->state().qrString, QStringLiteral("000201010212..."));
    EXPECT_EQ(bakong->state().merchantName, QStringLiteral("ហាងកាហ្វេ Sokha"));
    EXPECT_EQ(bakong->state().expiresAt, QDateTime::fromString(QStringLiteral("2026-03-01T10:15:00Z"), Qt::ISODate));
    ASSERT_EQ(display->qrShown.size(), 1);
    EXPECT_EQ(display->qrShown[0].md5, QStringLiteral("md5-1"));
    EXPECT_EQ(display->qrShown[0].status, CustomerDisplayPaymentStatus::showingQr);

    ASSERT_TRUE(waitFor(BakongStatus::paid));
    EXPECT_GE(checks(), 3); // the failed check did not end the polling
    EXPECT_EQ(service.requestsTo(QStringLiteral("GET"), kCheck).value(0).path, QStringLiteral("bakong/check/md5-1"));
    EXPECT_EQ(bakong->state().apiStatus, QStringLiteral("paid"));
    EXPECT_EQ(bakong->state().transactionId, QStringLiteral("tx-9"));
    EXPECT_EQ(display->successes, 1);
    EXPECT_EQ(statuses.count(BakongStatus::paid), 1);
    EXPECT_EQ(statuses.mid(0, 3), (QList<BakongStatus>{BakongStatus::generating, BakongStatus::ready, BakongStatus::polling}));

    const QJsonObject qrData = buildBakongSaleQrData(bakong->state());
    EXPECT_EQ(qrData.value(QStringLiteral("md5")).toString(), QStringLiteral("md5-1"));
    EXPECT_EQ(qrData.value(QStringLiteral("id")).toString(), QStringLiteral("qr-1"));
    EXPECT_EQ(qrData.value(QStringLiteral("status")).toString(), QStringLiteral(" PAID "));

    testing::spinFor(kPollMs * 5); // requests already under way land first
    // The count is taken after the first spin and must stay the same through ten more intervals,
    // which shows that paid ended the polling.
    const int after = checks();
    testing::spinFor(kPollMs * 10);
    EXPECT_EQ(checks(), after);
}

// An id in the check's answer wins only if it is a text with something in it; a missing, null or
// empty one leaves "qr-1" from the generated code. The md5 stays that of the generated code even
// though the check sends "from-check".
TEST_F(BakongCubitTest, SaleQrDataTakesTheCodesIdUnlessTheCheckBringsOne)
{
    struct Case {
        const char *name;
        QJsonValue id;
        QString expected;
    };
    const Case cases[] = {
        {"no id", QJsonValue(QJsonValue::Undefined), QStringLiteral("qr-1")},
        {"null id", QJsonValue(QJsonValue::Null), QStringLiteral("qr-1")},
        {"empty id", QString(), QStringLiteral("qr-1")},
        {"own id", QStringLiteral("check-7"), QStringLiteral("check-7")},
    };
    service.on(QStringLiteral("POST"), kGenerate, FakeResponse::ok(generated()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject answer{{QStringLiteral("status"), QStringLiteral("PAID")},
                           {QStringLiteral("bakong_transaction_id"), QStringLiteral("tx-9")},
                           {QStringLiteral("md5"), QStringLiteral("from-check")}};
        // An undefined id leaves the key out altogether, while the null case sends the key with a
        // null value.
        if (!c.id.isUndefined())
            answer.insert(QStringLiteral("id"), c.id);
        service.on(QStringLiteral("GET"), kCheck, FakeResponse::ok(answer));
        // The case before ended as paid; starting from a blank state keeps its values out of this
        // one.
        bakong->reset();
        testing::await(bakong->generateQr(12.5));
        ASSERT_TRUE(waitFor(BakongStatus::paid));
        const QJsonObject qrData = buildBakongSaleQrData(bakong->state());
        EXPECT_EQ(qrData.value(QStringLiteral("id")).toString(), c.expected);
        EXPECT_EQ(qrData.value(QStringLiteral("md5")).toString(), QStringLiteral("md5-1"));
        EXPECT_EQ(qrData.value(QStringLiteral("bakong_transaction_id")).toString(), QStringLiteral("tx-9"));
    }
}

// Half a cent is turned down before anything is sent, so the test registers no answers and expects
// an empty request list.
TEST_F(BakongCubitTest, TooSmallAnAmountSendsNothing)
{
    testing::await(bakong->generateQr(0.005));
    EXPECT_EQ(bakong->state().status, BakongStatus::failed);
    EXPECT_EQ(bakong->state().errorMessage, BakongCubit::amountTooSmallText);
    EXPECT_TRUE(service.requests().isEmpty());
}

// The QR text, md5 and merchant name must be texts, or generation fails. An amount that is not a
// number falls back to the one asked for, and a missing currency to USD. In the failing rows the
// last two columns are not compared.
TEST_F(BakongCubitTest, ReadsTheGeneratedCodeTolerantlyWhereAllowed)
{
    struct Case {
        const char *name;
        QStringList drop;
        QJsonObject replace;
        BakongStatus status;
        double amount;
        QString currency;
    };
    const Case cases[] = {
        {"no qr_string", {QStringLiteral("qr_string")}, {}, BakongStatus::failed, 0.0, QStringLiteral("USD")},
        {"md5 not text", {}, {{QStringLiteral("md5"), 5}}, BakongStatus::failed, 0.0, QStringLiteral("USD")},
        {"merchant not text", {}, {{QStringLiteral("merchant_name"), true}}, BakongStatus::failed, 0.0, QStringLiteral("USD")},
        {"amount as text", {}, {{QStringLiteral("amount"), QStringLiteral("99")}}, BakongStatus::polling, 7.0,
         QStringLiteral("USD")},
        {"no currency", {QStringLiteral("currency")}, {}, BakongStatus::polling, 12.5, QStringLiteral("USD")},
        {"other currency", {}, {{QStringLiteral("currency"), QStringLiteral("KHR")}}, BakongStatus::polling, 12.5,
         QStringLiteral("KHR")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject answer = generated();
        for (const QString &key : c.drop)
            answer.remove(key);
        for (auto it = c.replace.begin(); it != c.replace.end(); ++it)
            answer.insert(it.key(), it.value());
        service.on(QStringLiteral("POST"), kGenerate, FakeResponse::ok(answer));
        // A pending check keeps the state at polling, so a tick that lands early does not disturb
        // the status compared below.
        service.on(QStringLiteral("GET"), kCheck, checkAnswer(QStringLiteral("pending")));
        bakong->reset();
        // Asks for 7.0 while the answer says 12.5, so the amount in the state tells which of the
        // two was used.
        testing::await(bakong->generateQr(7.0));
        EXPECT_EQ(bakong->state().status, c.status);
        if (c.status == BakongStatus::failed) {
            EXPECT_EQ(bakong->state().errorMessage, t("error.generic"));
        } else {
            EXPECT_DOUBLE_EQ(bakong->state().amount, c.amount);
            EXPECT_EQ(bakong->state().currency, c.currency);
        }
    }
}

// The check's words are matched whatever their case. A cancelled, expired or failed payment ends
// as expired and clears the display; BakongStatus::failed is what the other tests see when no code
// could be made.
TEST_F(BakongCubitTest, FinalStatusesOfTheCheck)
{
    struct Case {
        QString answer;
        BakongStatus status;
        int successes;
        int clears;
    };
    const Case cases[] = {
        {QStringLiteral("Completed"), BakongStatus::paid, 1, 0},
        {QStringLiteral("success"), BakongStatus::paid, 1, 0},
        {QStringLiteral("cancelled"), BakongStatus::expired, 0, 1},
        {QStringLiteral("EXPIRED"), BakongStatus::expired, 0, 1},
        {QStringLiteral("failed"), BakongStatus::expired, 0, 1},
    };
    service.on(QStringLiteral("POST"), kGenerate, FakeResponse::ok(generated()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        bakong->reset();
        // Zeroed after reset(), because reset() clears the display itself and would add one to the
        // count.
        display->successes = display->clears = 0;
        service.on(QStringLiteral("GET"), kCheck, checkAnswer(c.answer));
        testing::await(bakong->generateQr(12.5));
        ASSERT_TRUE(waitFor(c.status));
        EXPECT_EQ(display->successes, c.successes);
        EXPECT_EQ(display->clears, c.clears);
    }
}

// Closes the dialog's session while a slow "paid" is under way, then checks that neither the
// state, the display nor the number of checks moves again.
TEST_F(BakongCubitTest, ResetStopsEveryCheckAndClearsTheDisplay)
{
    service.on(QStringLiteral("POST"), kGenerate, FakeResponse::ok(generated()));
    service.on(QStringLiteral("GET"), kCheck, checkAnswer(QStringLiteral("pending")));
    testing::await(bakong->generateQr(12.5));
    ASSERT_TRUE(waitUntil([&] { return checks() >= 2; }, 10000));
    // A "paid" that is still on its way when the cashier closes the dialog is dropped.
    service.on(QStringLiteral("GET"), kCheck, checkAnswer(QStringLiteral("paid"), 1000));
    ASSERT_TRUE(waitUntil([&] { return checks() >= 3; }, 10000));
    bakong->reset();
    EXPECT_EQ(bakong->state(), BakongState{});
    EXPECT_EQ(display->clears, 1);
    // Requests already sent may still reach the service, so the count is taken after they have had
    // 100 ms to land.
    testing::spinFor(kPollMs * 5);
    const int after = checks();
    // Longer than the 1000 ms delay, so the late "paid" has come in by the time the state is
    // compared.
    testing::spinFor(1400);
    EXPECT_EQ(checks(), after);
    EXPECT_EQ(bakong->state(), BakongState{});
    EXPECT_EQ(display->successes, 0);
}

// Checks go out on each tick without waiting for the previous answer, so several can come back as
// paid. The first one to arrive completes the payment, and the rest must change nothing.
TEST_F(BakongCubitTest, OverlappingChecksGiveOnePaid)
{
    service.on(QStringLiteral("POST"), kGenerate, FakeResponse::ok(generated()));
    int seen = 0;
    service.onHandler(QStringLiteral("GET"), kCheck, [&seen](const FakeRequest &) {
        // The first answer is slow, so later ticks overtake it.
        return checkAnswer(QStringLiteral("paid"), seen++ == 0 ? 400 : 0);
    });
    testing::await(bakong->generateQr(12.5));
    ASSERT_TRUE(waitFor(BakongStatus::paid));
    // Outlasts the 400 ms of the first answer, which lands here after the payment is complete.
    testing::spinFor(600);
    EXPECT_EQ(statuses.count(BakongStatus::paid), 1);
    EXPECT_EQ(display->successes, 1);
}

TEST_F(BakongCubitTest, AnAnswerForAnEarlierCodeIsDropped)
{
    service.on(QStringLiteral("POST"), kGenerate, FakeResponse::ok(generated(QStringLiteral("a/b"))));
    service.on(QStringLiteral("GET"), kCheck, checkAnswer(QStringLiteral("paid"), 1000));
    testing::await(bakong->generateQr(12.5));
    ASSERT_TRUE(waitUntil([&] { return checks() >= 1; }, 10000));
    // The slash in "a/b" is escaped as %2F, so the md5 stays a single segment of the path.
    EXPECT_EQ(service.requestsTo(QStringLiteral("GET"), kCheck).value(0).path, QStringLiteral("bakong/check/a%2Fb"));

    // A retry polls a new code; the old code's "paid" must not complete it.
    service.on(QStringLiteral("POST"), kGenerate, FakeResponse::ok(generated(QStringLiteral("new"))));
    // Answers by code: the new one stays pending, so a paid state could come only from an answer
    // for the old one.
    service.onHandler(QStringLiteral("GET"), kCheck, [](const FakeRequest &request) {
        return request.path.endsWith(QLatin1String("new")) ? checkAnswer(QStringLiteral("pending"))
                                                           : checkAnswer(QStringLiteral("paid"), 1000);
    });
    // There is no reset() in between; asking for a new code must by itself make the old code's
    // answers void.
    testing::await(bakong->generateQr(12.5));
    testing::spinFor(1400);
    EXPECT_EQ(bakong->state().status, BakongStatus::polling);
    EXPECT_EQ(bakong->state().md5, QStringLiteral("new"));
    EXPECT_EQ(display->successes, 0);
}

// A server error keeps its own message, unlike the generic one for an answer that cannot be read.
TEST_F(BakongCubitTest, GenerationFailureShowsNothing)
{
    service.on(QStringLiteral("POST"), kGenerate, FakeResponse::failure(500, QStringLiteral("down")));
    testing::await(bakong->generateQr(12.5));
    EXPECT_EQ(bakong->state().status, BakongStatus::failed);
    EXPECT_EQ(bakong->state().errorMessage, t("error.server"));
    EXPECT_TRUE(display->qrShown.isEmpty());
    // Five intervals, in which a polling timer started by mistake would have sent checks.
    testing::spinFor(kPollMs * 5);
    EXPECT_EQ(checks(), 0);
}

} // namespace
} // namespace zv
