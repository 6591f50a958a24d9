/*
 * Follows a KHQR payment from the requested code to the recorded sale against a fake service. The
 * dialog polls for payment; once paid, it posts the sale and keeps a copy in the pending box until
 * the service accepts it, and the tests check that no path records a payment twice or loses it.
 * `checkStatus` steers the poll answers while a dialog is open, whereas `pollMs` must be set
 * before open(). A flag for each call tells when the dialog's coroutine has returned. The pure
 * text and layout functions are tested first, without a dialog.
 */
#include "core/di/service_locator.h"
#include "core/storage/box_store.h"
#include "core/utils/money.h"
#include "core/utils/ordered_json.h"
#include "feature/pos/presentation/cubit/bakong_cubit.h"
#include "feature/pos/presentation/cubit/cart_cubit.h"
#include "feature/pos/presentation/cubit/payment_cubit.h"
#include "feature/pos/presentation/cubit/pos_cubit_fixture.h"
#include "feature/pos/presentation/cubit/recording_display.h"
#include "feature/pos/presentation/widgets/bakong_payment_dialog.h"
#include "feature/pos/presentation/widgets/pending_paid_sales.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <ostream>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::spinFor;
using testing::waitUntil;

const QString kBakongPaymentDialogGenerate = QStringLiteral("bakong/generate");
const QString kBakongPaymentDialogCheck = QStringLiteral("bakong/check/*");
const QString kSales = QStringLiteral("pos/sales");

BakongState stateWith(const char *currency, double amount)
{
    BakongState state;
    state.currency = QString::fromUtf8(currency);
    state.amount = amount;
    return state;
}

// Dollars get a sign, two decimals and the code. Riel is recognised despite spaces and lower case
// and is shown without decimals. Other currencies put their code in front.
TEST(BakongPaymentDialogText, AmountLinesFollowTheCurrency)
{
    EXPECT_EQ(formatBakongAmountLine(stateWith("USD", 12.5)), QStringLiteral("$12.50 USD"));
    EXPECT_EQ(formatBakongAmountLine(stateWith(" khr ", 51250)), QStringLiteral("៛ 51250"));
    EXPECT_EQ(formatBakongAmountLine(stateWith("EUR", 12.5)), QStringLiteral("EUR 12.50"));
}

// The side is the available width less 28, held between 200 and 260: 250 gives 222, while 100
// would give 72 and is raised to 200, and 420 would give 392 and is cut to 260.
TEST(BakongPaymentDialogText, QrSideStaysWithin200And260)
{
    for (const auto &[available, side] : {std::pair{100, 200}, std::pair{228, 200}, std::pair{250, 222},
                                          std::pair{288, 260}, std::pair{420, 260}})
        EXPECT_EQ(bakongQrSide(available), side) << available;
}

// Merges the check's payment data with what the dialog knows of its own code. The md5 always comes
// from the state, so "other" is overwritten; the id is taken from the state only if the check
// brought none.
TEST(BakongPaymentDialogText, SaleQrDataKeepsAnIdTheCheckBroughtAndOtherwiseTakesTheCodes)
{
    BakongState state;
    state.id = QStringLiteral("qr-1");
    state.md5 = QStringLiteral("md5-1");
    state.transactionId = QStringLiteral("tx-9");
    state.paymentData = QJsonObject{{QStringLiteral("status"), QStringLiteral("PAID")},
                                    {QStringLiteral("md5"), QStringLiteral("other")}};
    EXPECT_EQ(buildBakongSaleQrData(state), (QJsonObject{{QStringLiteral("status"), QStringLiteral("PAID")},
                                                         {QStringLiteral("md5"), QStringLiteral("md5-1")},
                                                         {QStringLiteral("bakong_transaction_id"), QStringLiteral("tx-9")},
                                                         {QStringLiteral("id"), QStringLiteral("qr-1")}}));
    state.paymentData->insert(QStringLiteral("id"), QStringLiteral("check-7"));
    EXPECT_EQ(buildBakongSaleQrData(state).value(QStringLiteral("id")).toString(), QStringLiteral("check-7"));
    // A JSON null counts as no id, so the code's own id is used again.
    state.paymentData->insert(QStringLiteral("id"), QJsonValue::Null);
    EXPECT_EQ(buildBakongSaleQrData(state).value(QStringLiteral("id")).toString(), QStringLiteral("qr-1"));
}

// The default amount equals the cart of cartOf(12.5), and the md5 given here is the key under
// which a paid sale is later found in the pending box.
QJsonObject bakongPaymentDialogGenerated(double amount = 12.5)
{
    return QJsonObject{{QStringLiteral("id"), QStringLiteral("qr-1")},
                       {QStringLiteral("qr_string"), QStringLiteral("00020101021229370016zvmart@devb5204599953038405405")},
                       {QStringLiteral("md5"), QStringLiteral("md5-1")},
                       {QStringLiteral("merchant_name"), QStringLiteral("ZV Mart Riverside · ហាងលក់រាយ")},
                       {QStringLiteral("amount"), amount},
                       {QStringLiteral("currency"), QStringLiteral("USD")},
                       {QStringLiteral("status"), QStringLiteral("PENDING")}};
}

// The service's answer to an accepted sale. It is fixed and does not follow the cart.
QJsonObject recorded()
{
    return QJsonObject{{QStringLiteral("_id"), QStringLiteral("65d000000000000000000002")},
                       {QStringLiteral("receipt_number"), QStringLiteral("RVS-0002")},
                       {QStringLiteral("total"), 12.5},
                       {QStringLiteral("payment"), QJsonObject{{QStringLiteral("method"), QStringLiteral("qr")}}},
                       {QStringLiteral("created_at"), QStringLiteral("2026-12-15T09:00:00Z")}};
}

// Wires the dialog's dependencies through the service locator and drives it by its object names.
// By default the code is generated, the payment stays pending, and a sale would be accepted; tests
// override only the step they are about.
class BakongPaymentDialogTest : public testing::PosServiceFixture {
protected:
    void SetUp() override
    {
        PosServiceFixture::SetUp();
        boxes = std::make_unique<BoxStore>(dir.path() + QStringLiteral("/boxes"), dir.path() + QStringLiteral("/fallback"));
        pending = boxes->openStringBox(pendingPaidSalesBox);
        // Registered under the box's name, so the dialog writes to the same box that the tests
        // look into.
        sl().registerSingleton<StringBox>(pending, pendingPaidSalesBox);
        // The interval is read when a dialog asks for its cubit, so a test has to change pollMs
        // before calling open().
        sl().registerFactory<BakongCubit>([this] { return std::make_shared<BakongCubit>(client, display, pollMs); });
        scope.cart = std::make_shared<CartCubit>(display);
        scope.payment = std::make_shared<PaymentCubit>(repository);
        service.on(QStringLiteral("POST"), kBakongPaymentDialogGenerate, FakeResponse::ok(bakongPaymentDialogGenerated()));
        // Pending until the test lets the payment through.
        service.onHandler(QStringLiteral("GET"), kBakongPaymentDialogCheck, [this](const FakeRequest &) {
            return FakeResponse::ok(QJsonObject{{QStringLiteral("status"), checkStatus},
                                                {QStringLiteral("bakong_transaction_id"), QStringLiteral("tx-9")},
                                                {QStringLiteral("md5"), QStringLiteral("md5-1")}});
        });
        service.on(QStringLiteral("POST"), kSales, FakeResponse::ok(recorded()));
        host = std::make_unique<QWidget>();
        host->resize(1366, 768);
        host->show();
    }
    void TearDown() override
    {
        // Deleting leftover dialogs comes first: it lets their show() calls end, which the wait
        // below depends on. The host and the registrations are still needed until those coroutines
        // are through.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(w))
                delete w;
        // Every show() has returned before its task goes.
        waitUntil([&] { return std::all_of(flags.begin(), flags.end(), [](const auto &f) { return *f; }); });
        running.clear();
        host.reset();
        // The factory holds a pointer to this fixture and must not stay registered after it.
        sl().unregister<BakongCubit>();
        sl().unregister<StringBox>(pendingPaidSalesBox);
        PosServiceFixture::TearDown();
    }

    // Puts one product in the cart so that its price is the amount to pay; 12.5 is stored as 1250
    // cents. Without this call the total is zero.
    void cartOf(double price)
    {
        PosProductEntity product;
        product.id = QStringLiteral("p1");
        product.name = QStringLiteral("តែបៃតង Green tea");
        product.priceCents = money::centsFromDollars(price);
        product.stockQty = 10;
        scope.cart->addItem(product);
    }
    // Starts show() without waiting for it and returns the dialog it has put up, or null.
    // Afterwards `last` and `closedFlag` refer to this newest dialog.
    BakongPaymentDialog *open()
    {
        // A new flag for each dialog: closed() watches the newest, while the list keeps them all
        // for TearDown.
        closedFlag = std::make_shared<bool>(false);
        auto flag = closedFlag;
        flags.push_back(flag);
        // Captures nothing and takes all it needs as parameters, because those are copied into the
        // coroutine's frame and survive its suspension, whereas the lambda itself does not.
        auto runShow = [](QWidget *context, PosScope s, std::shared_ptr<bool> done) -> QCoro::Task<> {
            co_await BakongPaymentDialog::show(context, std::move(s), QStringLiteral("shift-1"), QStringLiteral("term-1"));
            *done = true;
        };
        running.emplace_back(runShow(host.get(), scope, flag));
        // The task has already run up to its first wait, so the dialog exists by now. Comparing
        // with `last` skips an earlier dialog that is still on screen.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<BakongPaymentDialog *>(w); d && d->isVisible() && d != last)
                return last = d;
        return nullptr;
    }
    // Null when the part does not exist or the dialog has been deleted, so a result has to be
    // checked wherever the dialog may already be gone.
    template <class W> W *find(const char *name) const
    {
        return last ? last->findChild<W *>(QString::fromLatin1(name)) : nullptr;
    }
    bool showing(const char *name) const
    {
        // Visibility is judged relative to the dialog, so the answer does not depend on whether
        // the dialog itself is on screen.
        return waitUntil([&] {
            auto *w = find<QWidget>(name);
            return w && w->isVisibleTo(last);
        });
    }
    bool closed() const { return waitUntil([&] { return *closedFlag; }); }
    // Closed, or on its way out: hidden and maybe deleted already.
    bool goneNow() const { return !last || !last->isVisible(); }
    int sales() const { return service.countOf(QStringLiteral("POST"), kSales); }

    // The poll interval of the dialog's holder; a test that must see no poll makes it long.
    int pollMs = 20;
    std::unique_ptr<BoxStore> boxes;
    std::shared_ptr<StringBox> pending;
    std::shared_ptr<testing::RecordingDisplay> display = std::make_shared<testing::RecordingDisplay>();
    PosScope scope;
    std::unique_ptr<QWidget> host;
    QString checkStatus = QStringLiteral("PENDING");
    std::shared_ptr<bool> closedFlag;
    std::vector<QCoro::Task<>> running;
    std::vector<std::shared_ptr<bool>> flags;
    // Becomes null by itself when the dialog is deleted, which find() and goneNow() rely on.
    QPointer<BakongPaymentDialog> last;
};

// The normal course: preparing, waiting with the code shown, paid, recorded, closed. Further polls
// must not record the sale a second time.
TEST_F(BakongPaymentDialogTest, APaidCodeRecordsTheSaleOnceWithItsQrDataAndCloses)
{
    cartOf(12.5);
    BakongPaymentDialog *dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(find<QLabel>("bakongPreparing"), nullptr); // first frame, before any answer
    ASSERT_TRUE(waitUntil([&] { return service.countOf(QStringLiteral("POST"), kBakongPaymentDialogGenerate) == 1; }));
    EXPECT_EQ(service.requestsTo(QStringLiteral("POST"), kBakongPaymentDialogGenerate)[0].jsonObject().value(QStringLiteral("amount")).toDouble(),
              12.5);
    ASSERT_TRUE(showing("bakongPolling"));
    ASSERT_NE(find<QWidget>("bakongQrPanel"), nullptr);
    EXPECT_EQ(find<QLabel>("bakongAmountLine")->text(), QStringLiteral("$12.50 USD"));
    // The panel is 24 wider than the code. The 420 available would give 392, so the code stands at
    // its upper limit of 260 and the panel at 284.
    EXPECT_EQ(find<QWidget>("bakongQrPanel")->width() - 24, 260); // a 420-wide dialog
    EXPECT_FALSE(find<QToolButton>("bakongClose")->isHidden());
    testing::saveScreenshot(host->window() == dialog ? host.get() : static_cast<QWidget *>(dialog),
                            QStringLiteral("pos_cart_khqr_waiting_1366x768"));
    // A tap on the barrier leaves it open.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    spinFor(50);
    EXPECT_FALSE(*closedFlag);

    // The next poll reads this value, which lets the payment through.
    checkStatus = QStringLiteral("PAID");
    ASSERT_TRUE(closed());
    ASSERT_EQ(sales(), 1);
    const QJsonObject body = service.requestsTo(QStringLiteral("POST"), kSales)[0].jsonObject();
    EXPECT_EQ(body.value(QStringLiteral("payment_method")).toString(), QStringLiteral("qr"));
    EXPECT_EQ(body.value(QStringLiteral("shift_id")).toString(), QStringLiteral("shift-1"));
    const QJsonObject qr = body.value(QStringLiteral("qr_data")).toObject();
    EXPECT_EQ(qr.value(QStringLiteral("md5")).toString(), QStringLiteral("md5-1"));
    EXPECT_EQ(qr.value(QStringLiteral("bakong_transaction_id")).toString(), QStringLiteral("tx-9"));
    // The check's answer carries no id, so this one comes from the generated code.
    EXPECT_EQ(qr.value(QStringLiteral("id")).toString(), QStringLiteral("qr-1"));
    EXPECT_EQ(qr.value(QStringLiteral("status")).toString(), QStringLiteral("PAID"));
    EXPECT_EQ(scope.payment->state().status, PosPaymentStatus::success);
    // The accepted sale is no longer kept.
    EXPECT_TRUE(pending->isEmpty());
    // Time for about five more polls at 20 ms, had polling gone on after the payment.
    spinFor(100);
    EXPECT_EQ(sales(), 1);
}

// Once the customer has paid, a refusal by the service must not lose the sale: it stays in the box
// under the code's md5 until a retry is accepted.
TEST_F(BakongPaymentDialogTest, ARefusedRecordingKeepsThePaidSaleAndARetryTheServiceAcceptsRemovesIt)
{
    cartOf(12.5);
    service.on(QStringLiteral("POST"), kSales, FakeResponse::failure(500, QStringLiteral("database busy")));
    checkStatus = QStringLiteral("PAID");
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(showing("bakongRetryRecording"));
    EXPECT_TRUE(showing("bakongPaidBody"));
    EXPECT_EQ(find<QLabel>("bakongReference")->text(), QStringLiteral("tx-9"));
    // Close and Cancel disappear after payment, because leaving that way would treat a paid sale
    // as unpaid. Retry and New Sale remain.
    EXPECT_TRUE(find<QToolButton>("bakongClose")->isHidden());
    EXPECT_TRUE(find<QPushButton>("bakongCancel")->isHidden());
    EXPECT_FALSE(find<QPushButton>("bakongNewSale")->isHidden());
    EXPECT_TRUE(pending->contains(QStringLiteral("md5-1")));
    EXPECT_FALSE(scope.cart->state().items.isEmpty());
    testing::saveScreenshot(last, QStringLiteral("pos_cart_khqr_paid_refused"));

    // Replaces the refusing answer, so the retry below is accepted.
    service.on(QStringLiteral("POST"), kSales, FakeResponse::ok(recorded()));
    find<QPushButton>("bakongRetryRecording")->click();
    ASSERT_TRUE(closed());
    EXPECT_TRUE(pending->isEmpty());
    const QList<FakeRequest> posts = service.requestsTo(QStringLiteral("POST"), kSales);
    ASSERT_EQ(posts.size(), 2);
    // Compared byte for byte: the retry sends the kept sale and does not build it again from the
    // cart.
    EXPECT_EQ(posts[0].body, posts[1].body); // the same sale both times
}

// The cashier can go on to the next customer after a refusal. The cart is emptied, but the paid
// sale stays in the box for a later attempt.
TEST_F(BakongPaymentDialogTest, NewSaleAfterARefusalClearsTheCartAndKeepsTheStoredSale)
{
    cartOf(12.5);
    service.on(QStringLiteral("POST"), kSales, FakeResponse::failure(500, QStringLiteral("database busy")));
    checkStatus = QStringLiteral("PAID");
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(showing("bakongRetryRecording"));
    find<QPushButton>("bakongNewSale")->click();
    ASSERT_TRUE(closed());
    EXPECT_TRUE(scope.cart->state().items.isEmpty());
    EXPECT_TRUE(pending->contains(QStringLiteral("md5-1")));
}

TEST_F(BakongPaymentDialogTest, NewSaleWaitsUntilTheRecordingIsAcceptedOrRefused)
{
    cartOf(12.5);
    checkStatus = QStringLiteral("PAID");
    // Refused the first time, accepted on the retry; each time the cashier presses New Sale
    // while the request is with the service.
    QList<bool> enabledWhileSent;
    // This runs while the sale request is being answered, so it sees the button exactly when
    // pressing it would clear a cart whose sale is still undecided. click() on a disabled button
    // does nothing.
    service.onHandler(QStringLiteral("POST"), kSales, [&](const FakeRequest &) {
        auto *newSale = find<QPushButton>("bakongNewSale");
        enabledWhileSent.append(newSale && newSale->isEnabled());
        if (newSale)
            newSale->click();
        // The current call has already been added to the list, so size 1 means the first request.
        return enabledWhileSent.size() == 1 ? FakeResponse::failure(500, QStringLiteral("database busy"))
                                            : FakeResponse::ok(recorded());
    });
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(showing("bakongRetryRecording"));
    // A single entry shows that one request was sent, and false that New Sale was disabled during
    // it.
    EXPECT_EQ(enabledWhileSent, QList<bool>{false});
    EXPECT_FALSE(*closedFlag);
    EXPECT_EQ(scope.cart->state().items.size(), 1); // the receipt's cart is still there
    EXPECT_TRUE(find<QPushButton>("bakongNewSale")->isEnabled()); // refused and kept: the cashier may move on
    EXPECT_TRUE(showing("bakongRecordRefused"));
    EXPECT_TRUE(pending->contains(QStringLiteral("md5-1")));

    find<QPushButton>("bakongRetryRecording")->click();
    ASSERT_TRUE(closed());
    EXPECT_EQ(enabledWhileSent, (QList<bool>{false, false}));
    EXPECT_EQ(sales(), 2);
    EXPECT_EQ(scope.payment->state().status, PosPaymentStatus::success);
    EXPECT_TRUE(pending->isEmpty());
}

// One outcome of the check made on closing, with what it must lead to: the number of sale
// requests, whether the sale stays in the box, and the toast. An empty toast means that none may
// appear.
struct BakongLastLookCase {
    const char *name;
    const char *checkAnswer;
    bool saleAccepted;
    int sales;
    bool kept;
    QString toast;
};

// GoogleTest finds this function by the argument's type and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const BakongLastLookCase &c, std::ostream *out)
{
    *out << c.name;
}

class BakongPaymentDialogLastLookTest : public BakongPaymentDialogTest,
                                        public ::testing::WithParamInterface<BakongLastLookCase> {};

// A customer may pay just as the cashier closes. The dialog goes at once and the last check runs
// behind it, so a late payment is still recorded or kept and the cashier is told by a toast.
TEST_P(BakongPaymentDialogLastLookTest, ClosingWhileWaitingLooksOnceMoreWithoutHoldingTheCashier)
{
    const BakongLastLookCase &c = GetParam();
    pollMs = 60 * 60 * 1000; // no poll of its own: the only check is the one made on closing
    cartOf(12.5);
    bool closedBeforeCheck = false;
    service.onHandler(QStringLiteral("GET"), kBakongPaymentDialogCheck, [&](const FakeRequest &) {
        // Noted when the check arrives, as proof that the dialog was out of the way before the
        // service had answered.
        closedBeforeCheck = goneNow();
        // The answer leaves out md5 and id; the values compared below must therefore come from the
        // generated code.
        return FakeResponse::ok(QJsonObject{{QStringLiteral("status"), QString::fromLatin1(c.checkAnswer)},
                                            {QStringLiteral("bakong_transaction_id"), QStringLiteral("tx-9")}});
    });
    if (!c.saleAccepted)
        service.on(QStringLiteral("POST"), kSales, FakeResponse::failure(500, QStringLiteral("database busy")));
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(showing("bakongPolling"));
    const int clearsBefore = display->clears;

    find<QToolButton>("bakongClose")->click();
    ASSERT_TRUE(closed());
    ASSERT_TRUE(waitUntil([&] { return service.countOf(QStringLiteral("GET"), kBakongPaymentDialogCheck) == 1; }));
    EXPECT_TRUE(closedBeforeCheck);
    EXPECT_GT(display->clears, clearsBefore); // the code left the customer display at once
    if (c.sales > 0) {
        ASSERT_TRUE(waitUntil([&] { return sales() == c.sales; }));
        // The request being counted does not mean that it is finished; the payment must leave
        // processing before the final status is compared.
        ASSERT_TRUE(waitUntil([&] { return scope.payment->state().status != PosPaymentStatus::processing; }));
        const QJsonObject qr = service.requestsTo(QStringLiteral("POST"), kSales)[0].jsonObject().value(QStringLiteral("qr_data")).toObject();
        EXPECT_EQ(qr.value(QStringLiteral("md5")).toString(), QStringLiteral("md5-1"));
        EXPECT_EQ(qr.value(QStringLiteral("bakong_transaction_id")).toString(), QStringLiteral("tx-9"));
        EXPECT_EQ(qr.value(QStringLiteral("id")).toString(), QStringLiteral("qr-1"));
    }
    if (!c.toast.isEmpty())
        EXPECT_TRUE(waitUntil([&] { return testing::toastTexts(host.get()).contains(c.toast); })) << testing::toastTexts(host.get()).join(u'|').toStdString();
    // Gives a second check or sale time to appear before the exact counts are taken.
    spinFor(100);
    EXPECT_EQ(sales(), c.sales);
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), kBakongPaymentDialogCheck), 1);
    EXPECT_EQ(pending->contains(QStringLiteral("md5-1")), c.kept);
    // No sale leaves the payment idle, an accepted one ends in success and a refused one in
    // failure.
    EXPECT_EQ(scope.payment->state().status,
              c.sales == 0 ? PosPaymentStatus::idle : c.saleAccepted ? PosPaymentStatus::success : PosPaymentStatus::failure);
    if (c.toast.isEmpty())
        EXPECT_TRUE(testing::toastTexts(host.get()).isEmpty());
    // A paid sale the service refused leaves the till with its payment kept; otherwise the
    // cart is the screen's to clear (on success) or to charge again (not paid).
    EXPECT_EQ(scope.cart->state().items.isEmpty(), c.sales > 0 && !c.saleAccepted);
}

// The answers appear in upper and lower case, so the status must be read without regard to case.
// For the two unpaid cases saleAccepted has no effect, since no sale is sent.
INSTANTIATE_TEST_SUITE_P(
    Answers, BakongPaymentDialogLastLookTest,
    ::testing::Values(
        BakongLastLookCase{"PaidAndRecorded", "PAID", true, 1, false, BakongPaymentDialog::paidOnCloseRecordedText},
        BakongLastLookCase{"PaidAndRefused", "paid", false, 1, true, BakongPaymentDialog::paidOnCloseKeptText},
        BakongLastLookCase{"StillPending", "PENDING", true, 0, false, QString()},
        BakongLastLookCase{"Expired", "expired", true, 0, false, QString()}),
    [](const ::testing::TestParamInfo<BakongLastLookCase> &info) { return std::string(info.param.name); });

// Several checks may report the same payment, and only one of them may lead to a sale. Polls sent
// before closing answer after 1500 ms, the check made on closing at once.
TEST_F(BakongPaymentDialogTest, ChecksStillUnderWayWhenTheDialogClosesDoNotRecordTheSaleAgain)
{
    cartOf(12.5);
    // Every poll answers "paid", but late: the answers are still on their way when the cashier
    // closes. The check made on closing answers at once.
    service.onHandler(QStringLiteral("GET"), kBakongPaymentDialogCheck, [&](const FakeRequest &) {
        FakeResponse paid = FakeResponse::ok(QJsonObject{{QStringLiteral("status"), QStringLiteral("PAID")},
                                                         {QStringLiteral("bakong_transaction_id"), QStringLiteral("tx-9")}});
        // Decided when the check arrives, so a poll sent while the dialog was open keeps its long
        // delay even after the dialog has gone.
        paid.delayMs = goneNow() ? 0 : 1500;
        return paid;
    });
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(showing("bakongPolling"));
    // At least one poll must be on its way before closing, or there would be no late answer to
    // test.
    ASSERT_TRUE(waitUntil([&] { return service.countOf(QStringLiteral("GET"), kBakongPaymentDialogCheck) >= 1; }));
    if (auto *close = find<QToolButton>("bakongClose"); close && close->isVisible())
        close->click();
    ASSERT_TRUE(closed());
    ASSERT_TRUE(waitUntil([&] { return sales() == 1; }));
    // Longer than the 1500 ms delay, so polls sent before the closing have been answered by the
    // time the sales are counted.
    spinFor(1700); // the late answers land
    EXPECT_EQ(sales(), 1);
    EXPECT_EQ(scope.payment->state().status, PosPaymentStatus::success);
    EXPECT_TRUE(pending->isEmpty());
}

// The cart is left empty on purpose. An amount below 0.01 is refused by the dialog's side, without
// a request for a code.
TEST_F(BakongPaymentDialogTest, ATotalOfZeroFailsWithoutAskingAndCancelCloses)
{
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(showing("bakongErrorBody"));
    EXPECT_EQ(find<QLabel>("bakongErrorTitle")->text(), QStringLiteral("Payment Failed"));
    EXPECT_EQ(find<QLabel>("bakongErrorMessage")->text(), QStringLiteral("Amount must be at least 0.01"));
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), kBakongPaymentDialogGenerate), 0);
    EXPECT_FALSE(find<QPushButton>("bakongTryAgain")->isHidden());
    testing::saveScreenshot(last, QStringLiteral("pos_cart_khqr_failed"));
    find<QPushButton>("bakongCancel")->click();
    EXPECT_TRUE(closed());
}

// Opening makes the first request, and the two buttons must make one each, giving 2 and then 3.
// The service keeps failing, so the error view comes back in between.
TEST_F(BakongPaymentDialogTest, BothRetryButtonsGenerateAgainAfterAFailedRequest)
{
    cartOf(12.5);
    service.on(QStringLiteral("POST"), kBakongPaymentDialogGenerate, FakeResponse::failure(500, QStringLiteral("Bakong is down")));
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(showing("bakongErrorBody"));
    find<QPushButton>("bakongTryAgain")->click();
    ASSERT_TRUE(waitUntil([&] { return service.countOf(QStringLiteral("POST"), kBakongPaymentDialogGenerate) == 2; }));
    ASSERT_TRUE(showing("bakongRegenerate"));
    find<QPushButton>("bakongRegenerate")->click();
    ASSERT_TRUE(waitUntil([&] { return service.countOf(QStringLiteral("POST"), kBakongPaymentDialogGenerate) == 3; }));
}

TEST_F(BakongPaymentDialogTest, AnExpiredCodeSaysSoAndTheCloseButtonCloses)
{
    cartOf(12.5);
    checkStatus = QStringLiteral("expired");
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(showing("bakongErrorBody"));
    EXPECT_EQ(find<QLabel>("bakongErrorTitle")->text(), QStringLiteral("QR Code Expired"));
    // An expired code is fully explained by its title, so the message label does not exist, unlike
    // after a failed request.
    EXPECT_EQ(find<QLabel>("bakongErrorMessage"), nullptr);
    find<QToolButton>("bakongClose")->click();
    EXPECT_TRUE(closed());
    EXPECT_EQ(sales(), 0);
}

// Plays a restart: a paid sale is stored, refused once, read back from disk by a new box store,
// and then accepted.
TEST_F(BakongPaymentDialogTest, StoredPaidSalesAreRecordedWhenTheScreenOpensAgain)
{
    cartOf(12.5);
    BakongState paid;
    paid.md5 = QStringLiteral("md5-restart");
    paid.id = QStringLiteral("qr-5");
    paid.transactionId = QStringLiteral("tx-5");
    const QJsonObject qrData = buildBakongSaleQrData(paid);
    // An ordered object, because QJsonObject would sort its keys and put shift_id before
    // terminal_id; the last check of this test depends on the original order.
    const json::OrderedObject sale =
        PaymentCubit::buildSaleMap(scope.cart->state(), PaymentState{}, QStringLiteral("shift-1"), QStringLiteral("term-1"), qrData);
    storePendingPaidSale(*pending, QStringLiteral("md5-restart"), sale, scope.cart->state(), QStringLiteral("shift-1"),
                         QStringLiteral("term-1"));

    // Still refused: kept, and reported as waiting.
    service.on(QStringLiteral("POST"), kSales, FakeResponse::failure(503, QStringLiteral("maintenance")));
    PendingPaidSalesOutcome outcome = testing::await(recordPendingPaidSales(pending, repository));
    EXPECT_EQ(outcome.waiting, 1);
    EXPECT_TRUE(pending->contains(QStringLiteral("md5-restart")));
    EXPECT_EQ(pendingPaidSalesWarning(outcome.waiting), QStringLiteral("1 paid KHQR sale(s) waiting to be recorded"));

    // A box reopened after a restart still holds it; accepted now, it is removed.
    pending.reset();
    sl().unregister<StringBox>(pendingPaidSalesBox);
    boxes.reset();
    boxes = std::make_unique<BoxStore>(dir.path() + QStringLiteral("/boxes"), dir.path() + QStringLiteral("/fallback"));
    pending = boxes->openStringBox(pendingPaidSalesBox);
    sl().registerSingleton<StringBox>(pending, pendingPaidSalesBox);
    ASSERT_EQ(pending->size(), 1);
    // The refused attempt has been counted already; without clearing, sales() would give 2 below.
    service.clearRequests();
    service.on(QStringLiteral("POST"), kSales, FakeResponse::ok(recorded()));
    outcome = testing::await(recordPendingPaidSales(pending, repository));
    EXPECT_EQ(outcome.recorded, 1);
    EXPECT_EQ(outcome.waiting, 0);
    EXPECT_TRUE(pending->isEmpty());
    ASSERT_EQ(sales(), 1);
    const QJsonObject body = service.requestsTo(QStringLiteral("POST"), kSales)[0].jsonObject();
    EXPECT_EQ(body.value(QStringLiteral("qr_data")).toObject().value(QStringLiteral("md5")).toString(),
              QStringLiteral("md5-restart"));
    EXPECT_EQ(body.value(QStringLiteral("terminal_id")).toString(), QStringLiteral("term-1"));
    // The key order of the first sending is kept.
    EXPECT_TRUE(service.requestsTo(QStringLiteral("POST"), kSales)[0].body.startsWith(R"({"terminal_id":"term-1","shift_id")"));
}

TEST_F(BakongPaymentDialogTest, TheDialogFitsNarrowAndWideWindowsAtEveryStep)
{
    cartOf(12.5);
    for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
        host->resize(size);
        // The round before left this at "expired", which would end the new code at its first poll.
        checkStatus = QStringLiteral("PENDING");
        BakongPaymentDialog *dialog = open();
        ASSERT_NE(dialog, nullptr);
        // Names the pictures by window size, for example _1366x768, so the second round does not
        // overwrite the first.
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        testing::saveScreenshot(dialog, QStringLiteral("pos_cart_khqr_preparing") + suffix);
        ASSERT_TRUE(showing("bakongPolling"));
        EXPECT_LE(dialog->card()->width(), BakongPaymentDialog::maxWidth);
        // At least 32 of the window's width stay free: in the 480 wide window the card may take no
        // more than 448.
        EXPECT_LE(dialog->card()->width(), size.width() - 32);
        testing::saveScreenshot(dialog, QStringLiteral("pos_cart_khqr_qr") + suffix);
        // Changed while the same dialog is polling, so one dialog passes through preparing, code
        // and expired in turn.
        checkStatus = QStringLiteral("expired");
        ASSERT_TRUE(showing("bakongErrorBody"));
        testing::saveScreenshot(dialog, QStringLiteral("pos_cart_khqr_expired") + suffix);
        find<QPushButton>("bakongCancel")->click();
        ASSERT_TRUE(closed());
    }
}

} // namespace
} // namespace zv
