/*
 * Checks the model behind the customer display: what it holds after carts and payments reach it,
 * when a paid payment expires, how it reads JSON messages and what it passes on to the display
 * window. The fixture's tests run the model alone on a clock that moves only when a test advances
 * it, with a spy counting the change signals. The forwarding tests put the real window service and
 * a fake host behind the model and read the calls that arrive there.
 */
#include "feature/pos/data/services/customer_display_controller_impl.h"

#include "core/services/auth_service.h"
#include "core/session/auth_response.h"
#include "core/session/user.h"
#include "feature/pos/data/services/customer_display_window_service_impl.h"
#include "feature/pos/presentation/cubit/cart_state.h"
#include "../../data/services/customer_display_fakes.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::SteppedDisplayClock;

// Text that does not parse yields an empty object, which the model accepts as an empty cart, so a
// slip in a test's JSON shows up as missing data and not as a parse error.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The md5 is what tells two payments apart in these tests; "a" also gives the QR text "KHQR-a".
CustomerDisplayPaymentData qr(const QString &md5, double amount = 12.5)
{
    CustomerDisplayPaymentData p;
    p.qrString = QStringLiteral("KHQR-") + md5;
    p.md5 = md5;
    p.amount = amount;
    p.status = CustomerDisplayPaymentStatus::showingQr;
    return p;
}

// The null service means nothing is forwarded. The order of the members matters: the model takes
// the clock, and the spy attaches to the finished model.
class CustomerDisplayStateTest : public ::testing::Test {
protected:
    std::shared_ptr<SteppedDisplayClock> clock = std::make_shared<SteppedDisplayClock>();
    CustomerDisplayControllerImpl model{nullptr, clock};
    QSignalSpy changes{&model, &CustomerDisplayControllerImpl::changed};
};

TEST_F(CustomerDisplayStateTest, APaidPaymentClearsItself1600MsLaterAndASecondSuccessRestartsTheWait)
{
    model.showQrPayment(qr(QStringLiteral("a")));
    model.markPaymentSuccess();
    EXPECT_EQ(model.paymentStatus(), CustomerDisplayPaymentStatus::paid);
    clock->advanceBy(1000);
    model.markPaymentSuccess();
    // The first success, at 0, would clear at 1600. The second, at 1000, moves that to 2600, so
    // the payment is still paid at 2599 and gone one step later.
    clock->advanceBy(1599);
    EXPECT_EQ(model.paymentStatus(), CustomerDisplayPaymentStatus::paid);
    clock->advanceBy(1);
    EXPECT_FALSE(model.payment().has_value());
}

// A paid sale still being recorded keeps "Payment successful" however long the recording takes;
// once recorded, it clears as after any success.
TEST_F(CustomerDisplayStateTest, ASuccessHeldWhileItsSaleIsRecordedStaysUntilReleased)
{
    model.showQrPayment(qr(QStringLiteral("a")));
    model.markPaymentSuccess();
    // Stops a countdown that is already running; a minute later the payment is still there.
    model.holdPaymentSuccess(true);
    clock->advanceBy(60000);
    EXPECT_EQ(model.paymentStatus(), CustomerDisplayPaymentStatus::paid);
    // Releasing starts a full 1600 ms and does not count the minute already spent, which is why
    // 1599 ms later the payment still shows.
    model.holdPaymentSuccess(false);
    clock->advanceBy(1599);
    EXPECT_EQ(model.paymentStatus(), CustomerDisplayPaymentStatus::paid);
    clock->advanceBy(1);
    EXPECT_FALSE(model.payment().has_value());

    // Held before the success arrives: the same.
    model.showQrPayment(qr(QStringLiteral("b")));
    // Here the hold is set while the QR code is still showing, so the success that follows must
    // not start a countdown at all.
    model.holdPaymentSuccess(true);
    model.markPaymentSuccess();
    clock->advanceBy(60000);
    EXPECT_EQ(model.paymentStatus(), CustomerDisplayPaymentStatus::paid);
    model.holdPaymentSuccess(false);
    clock->advanceBy(1600);
    EXPECT_FALSE(model.payment().has_value());
}

TEST_F(CustomerDisplayStateTest, ANewPaymentOrAClearMeanwhileKeepsTheTimerFromClearing)
{
    model.showQrPayment(qr(QStringLiteral("a")));
    model.markPaymentSuccess();
    model.showQrPayment(qr(QStringLiteral("b")));
    // Passes the 1600 ms at which payment "a" was due to clear. A timer that did not look at which
    // payment it belonged to would wipe "b" here.
    clock->advanceBy(2000);
    ASSERT_TRUE(model.payment().has_value());
    EXPECT_EQ(model.payment()->md5, QStringLiteral("b"));

    model.markPaymentSuccess();
    model.updateFromCart(CartState{});
    model.clear();
    // Counted after clear() has sent its own signal, so only a timer firing late could raise the
    // number.
    const auto before = changes.count();
    clock->advanceBy(2000);
    EXPECT_EQ(changes.count(), before) << "a cancelled timer changes nothing later";

    // A success with nothing shown changes nothing.
    model.markPaymentSuccess();
    EXPECT_EQ(changes.count(), before);
}

TEST_F(CustomerDisplayStateTest, EveryChangeNotifiesOnce)
{
    CartState cart;
    cart.items = {PosCartItemEntity{}};
    cart.totalCents = 400;
    model.updateFromCart(cart);
    model.updateCurrencySettings(CurrencySettingsEntity{});
    model.showCashPayment(12.5, 20.0);
    model.clearPayment();
    model.clear();
    // Five calls, five signals. clear() empties items and totals together and still counts as one.
    EXPECT_EQ(changes.count(), 5);
    EXPECT_EQ(model.totalCents(), 0);
}

TEST(CustomerDisplayChange, IsCashGivenLessTheAmountNeverBelowZero)
{
    struct Case {
        std::optional<double> given;
        double change;
    };
    // 20.00 against 12.50 gives 7.50. 10.00 would give -2.50 and is raised to 0; no cash entered
    // and the exact sum both give 0.
    for (const Case &c : {Case{20.0, 7.5}, Case{10.0, 0.0}, Case{std::nullopt, 0.0}, Case{12.5, 0.0}}) {
        CustomerDisplayPaymentData cash;
        cash.amount = 12.5;
        cash.cashGiven = c.given;
        EXPECT_DOUBLE_EQ(customerDisplayChange(cash), c.change);
    }
}

TEST_F(CustomerDisplayStateTest, CartMessagesAreReadMemberByMember)
{
    model.updateFromJson(object(R"({"items":[{"name":"Tea","qty":2.9,"unit_price":1.25,"variant_name":"Hot"},)"
                                R"({"name":"Bun"}],"subtotal":3.5,"total":3.5,)"
                                R"("customer":{"name":"សុខា","loyalty_points":12.7}})"));
    ASSERT_EQ(model.items().size(), 2);
    // Fractions are cut off and not rounded: a quantity of 2.9 becomes 2, and 12.7 points below
    // become 12. Prices arrive in dollars and are kept in cents, so 1.25 becomes 125.
    EXPECT_EQ(model.items()[0].qty, 2);
    EXPECT_EQ(model.items()[0].variantName, QStringLiteral("Hot"));
    EXPECT_EQ(model.items()[0].unitPriceCents, 125);
    EXPECT_TRUE(model.items()[0].productId.isEmpty());
    // The second item names no quantity and counts as one piece.
    EXPECT_EQ(model.items()[1].qty, 1);
    EXPECT_FALSE(model.items()[1].imageUrl.has_value());
    EXPECT_EQ(model.totalCents(), 350);
    ASSERT_TRUE(model.customer().has_value());
    EXPECT_EQ(model.customer()->loyaltyPoints, 12);
    EXPECT_EQ(changes.count(), 1);

    // A message replaces the whole cart; members it leaves out go back to empty or zero and do not
    // keep their earlier values.
    model.updateFromJson(QJsonObject{});
    EXPECT_TRUE(model.items().isEmpty());
    EXPECT_EQ(model.totalCents(), 0);
    EXPECT_FALSE(model.customer().has_value());
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(CustomerDisplayStateTest, APayloadWithAMemberOfTheWrongKindIsRejectedWhole)
{
    model.updateFromJson(object(R"({"items":[{"name":"Tea"}],"total":2})"));
    // Drops the signal of the valid message above, so the zero at the end speaks for the rejected
    // ones alone.
    changes.clear();
    // The first payload is the telling one: its items and subtotal are valid and stand before the
    // bad total, so a reader that stored members as it went would leave "Bun" behind. The others
    // have an object for the list, a number for a name and a string for the customer.
    for (const char *bad : {R"({"items":[{"name":"Bun"}],"subtotal":1,"total":"x"})", R"({"items":{"name":"Bun"}})",
                            R"({"items":[{"name":5}]})", R"({"total":1,"customer":"Dara"})"}) {
        EXPECT_THROW(model.updateFromJson(object(bad)), std::exception) << bad;
        ASSERT_EQ(model.items().size(), 1) << bad;
        EXPECT_EQ(model.items()[0].name, QStringLiteral("Tea"));
        EXPECT_EQ(model.totalCents(), 200);
    }
    // A number written as a string is refused, not converted, and no half-filled payment is left
    // showing.
    EXPECT_THROW(model.showQrFromJson(object(R"({"amount":"12"})")), std::exception);
    EXPECT_FALSE(model.payment().has_value());
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(CustomerDisplayStateTest, PaymentMessagesTakeTheirDefaults)
{
    model.showQrFromJson(object(R"({"qr_string":"q","md5":"m","amount":3})"));
    EXPECT_EQ(model.payment()->currency, QStringLiteral("USD"));
    EXPECT_EQ(model.paymentStatus(), CustomerDisplayPaymentStatus::showingQr);
    // A null cash_given reads as no cash entered, so the change comes out as 0 and the message is
    // not rejected.
    model.showCashFromJson(object(R"({"amount":12.5,"cash_given":null})"));
    EXPECT_EQ(model.paymentStatus(), CustomerDisplayPaymentStatus::showingCash);
    EXPECT_FALSE(model.payment()->cashGiven.has_value());
    EXPECT_DOUBLE_EQ(customerDisplayChange(*model.payment()), 0);
}

TEST(CustomerDisplayForwarding, EveryChangeOfTheSellingWindowsModelReachesTheWindow)
{
    auto clock = std::make_shared<SteppedDisplayClock>();
    auto host = std::make_shared<testing::FakeDisplayHost>(*clock);
    auto service = std::make_shared<CustomerDisplayWindowServiceImpl>(host, clock);
    CustomerDisplayControllerImpl model(service, clock);
    testing::await(service->openDisplay());
    // The service holds sends back for 700 ms after opening. Past that point each change goes out
    // by itself; earlier, changes would be merged into one replay of the latest state.
    clock->advanceTo(700);
    CartState cart;
    cart.items = {PosCartItemEntity{}};
    model.updateFromCart(cart);
    model.showQrPayment(qr(QStringLiteral("a")));
    model.markPaymentSuccess();
    clock->advanceBy(1600); // the success clears itself, in this window too
    model.showCashPayment(5, std::nullopt);
    model.clear();
    // Six entries, of which the fourth, clearPayment, comes from the model's own timer and not
    // from a call made here.
    EXPECT_EQ(host->methods(), (QStringList{QStringLiteral("updateCart"), QStringLiteral("showQr"),
                                            QStringLiteral("paymentSuccess"), QStringLiteral("clearPayment"),
                                            QStringLiteral("showCash"), QStringLiteral("clearCart")}));
}

TEST(CustomerDisplayForwarding, ASignOutLeavesTheCustomerTheWelcomeScreen)
{
    auto clock = std::make_shared<SteppedDisplayClock>();
    auto host = std::make_shared<testing::FakeDisplayHost>(*clock);
    auto service = std::make_shared<CustomerDisplayWindowServiceImpl>(host, clock);
    CustomerDisplayControllerImpl model(service, clock);
    AuthService auth;
    AuthResponse session;
    session.accessToken = QStringLiteral("token");
    session.user = User{};
    session.user->id = QStringLiteral("u1");
    testing::await(auth.setAuth(session));
    // Signing in comes first, so the sign-out further down is the session change that the model
    // has to react to.
    model.followSession(auth);
    testing::await(service->openDisplay());
    clock->advanceTo(700);
    CartState cart;
    cart.items = {PosCartItemEntity{}};
    model.updateFromCart(cart);
    model.showCashPayment(5, 10);

    testing::await(auth.logout());
    // The model may hear of the sign-out a little after logout() has finished, so the test waits
    // for the cart to empty.
    ASSERT_TRUE(testing::waitUntil([&] { return model.items().isEmpty(); }));
    EXPECT_FALSE(model.payment().has_value());
    EXPECT_EQ(host->methods().last(), QStringLiteral("clearCart"));
}

} // namespace
} // namespace zv
