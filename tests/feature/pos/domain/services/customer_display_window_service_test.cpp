/*
 * Drives the service that keeps the customer's window up to date, through a fake host that records
 * each call and a clock the test steps by hand. The service remembers the latest language,
 * settings, cart and payment; sends go straight out once the window answers, but are held back
 * after an opening or a failed call. A resync then replays what is remembered in a fixed order.
 * Tests make chosen calls fail through the host's hooks and check what went out and when. The
 * payload tests at the end need no window.
 */
#include "feature/pos/data/services/customer_display_window_service_impl.h"

#include "core/window/customer_display_role.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/pos/presentation/cubit/cart_state.h"
#include "../../data/services/customer_display_fakes.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::DisplayCall;
using testing::DisplayLog;
using testing::FakeDisplayHost;
using testing::SteppedDisplayClock;

// Amounts are in cents, 2 x 150 = 300, with no discount or tax, so subtotal and total agree. The
// payload test expects the same cart in dollars, as 1.5 and 3.
CartState icedCoffeeCart()
{
    PosCartItemEntity line;
    line.productId = QStringLiteral("p1");
    line.name = QStringLiteral("Iced Coffee");
    line.qty = 2;
    line.unitPriceCents = 150;
    line.lineTotalCents = 300;
    CartState cart;
    cart.items = {line};
    cart.subtotalCents = 300;
    cart.totalCents = 300;
    return cart;
}

// Host and service share one clock, so the time recorded with each call can be compared directly
// with the service's delays.
class CustomerDisplayChannelTest : public ::testing::Test {
protected:
    std::shared_ptr<SteppedDisplayClock> clock = std::make_shared<SteppedDisplayClock>();
    std::shared_ptr<FakeDisplayHost> host = std::make_shared<FakeDisplayHost>(*clock);
    std::shared_ptr<CustomerDisplayWindowServiceImpl> service =
        std::make_shared<CustomerDisplayWindowServiceImpl>(host, clock);

    // Does not move the clock: on return a new window is still inside its start-up grace. An error
    // from the opening is thrown out of here, which the failed-creation test relies on.
    void open() { testing::await(service->openDisplay()); }
    // The whole latest state of a sale with KHQR paid.
    void sendPaidSale()
    {
        service->sendCurrencySettings(CurrencySettingsEntity{});
        service->sendCartUpdate(icedCoffeeCart());
        service->sendQrPayment(3.0, QStringLiteral("USD"), QStringLiteral("md5-1"), QStringLiteral("KHQR-TEXT"));
        service->sendPaymentSuccess();
    }
    // Does for a chosen slice of calls what host->methods() does for all of them.
    static QStringList methodsOf(const QList<DisplayCall> &calls)
    {
        QStringList out;
        for (const auto &c : calls)
            out << c.method;
        return out;
    }
    // The order in which a resync replays a paid sale. sendPaidSale() sends in the same order, so
    // the clearing test further down is the one that tells replay order from call order.
    const QStringList fullState{QStringLiteral("updateCurrencySettings"), QStringLiteral("updateCart"),
                                QStringLiteral("showQr"), QStringLiteral("paymentSuccess")};
};

TEST_F(CustomerDisplayChannelTest, TwoOpensWhileTheFirstCreationIsPendingMakeOneWindow)
{
    // The gate keeps the first creation unfinished, so the second open arrives in the middle of it
    // and has to join it instead of starting another window.
    host->creationGate = std::make_shared<testing::Gate>();
    // Neither open is awaited yet: a QCoro task starts running when it is called, so both are
    // under way by the time the gate opens.
    auto first = service->openDisplay();
    auto second = service->openDisplay();
    host->creationGate->open();
    testing::await(std::move(first));
    testing::await(std::move(second));
    EXPECT_EQ(host->windowsCreated, 1);
    EXPECT_EQ(host->lastArgument, customerDisplayWindowArgs());
    EXPECT_TRUE(isCustomerDisplayWindow(host->lastArgument));
}

TEST_F(CustomerDisplayChannelTest, SendsDuringTheGraceAreHeldAndTheResyncAt700MsDeliversTheLatestStateInOrder)
{
    service->sendCartUpdate(icedCoffeeCart()); // before any window: nothing to send to
    open();
    clock->advanceTo(300);
    // The cart sent at 300 takes the place of the one sent before the window existed, so
    // updateCart appears once in the resync.
    sendPaidSale();
    EXPECT_TRUE(host->calls.isEmpty());
    clock->advanceTo(699);
    EXPECT_TRUE(host->calls.isEmpty());
    clock->advanceTo(700);
    EXPECT_EQ(host->methods(), fullState);
    for (const auto &c : host->calls)
        EXPECT_EQ(c.atMs, 700);
    // Once a call succeeded there is no grace left: sends go straight out.
    service->sendClearPayment();
    EXPECT_EQ(host->calls.last().method, QStringLiteral("clearPayment"));
}

TEST_F(CustomerDisplayChannelTest, TheConsolesLanguageGoesFirstAndAgainToAWindowOpenedLater)
{
    testing::await(service->sendLanguage(QStringLiteral("km"))); // no window yet: kept
    open();
    sendPaidSale();
    clock->advanceTo(700);
    QStringList expected = fullState;
    // The language leads the replay, so the window has it before any settings, cart or payment
    // arrive.
    expected.prepend(QStringLiteral("setLanguage"));
    EXPECT_EQ(host->methods(), expected);
    EXPECT_EQ(host->calls.first().argument, std::optional<QString>(QStringLiteral("km")));
    host->calls.clear();
    testing::await(service->sendLanguage(QStringLiteral("km")));
    EXPECT_TRUE(host->calls.isEmpty()) << "the same language is not sent twice";
    testing::await(service->sendLanguage(QStringLiteral("en")));
    // A new language goes out as a single call; the cart and payment are not replayed for it.
    EXPECT_EQ(host->methods(), QStringList{QStringLiteral("setLanguage")});
}

TEST_F(CustomerDisplayChannelTest, AnUnregisteredWindowDuringStartUpIsRetriedWholeAfter900Ms)
{
    open();
    sendPaidSale();
    // An empty optional means the call succeeded, and a string is its error. Failing only at 700
    // makes the first resync fail and lets the retry through.
    host->callResult = [](const DisplayCall &c) -> std::optional<QString> {
        if (c.atMs == 700)
            return QStringLiteral("CHANNEL_UNREGISTERED: ") + c.method;
        return std::nullopt;
    };
    clock->advanceTo(700);
    // The failed first step sets a grace: the rest of that run sends nothing.
    EXPECT_EQ(host->methods(), QStringList{QStringLiteral("updateCurrencySettings")});
    clock->advanceTo(1000); // before the retry of 1600
    host->calls.clear();
    // The failure at 700 blocks sends for 800 ms, until 1500, and the retry is due at 700 + 900 =
    // 1600. Both of these sends only update what is remembered.
    service->sendCartUpdate(icedCoffeeCart());
    service->sendCartUpdate(icedCoffeeCart());
    EXPECT_TRUE(host->calls.isEmpty()) << "the grace of the run at 700 still holds at 1000";

    clock->advanceTo(1600);
    // Each part is replayed once, however often it was sent during the grace.
    EXPECT_EQ(host->methods(), fullState);

    // A later failure within 5 s: nothing for 800 ms, then the whole state again at +900 ms.
    host->calls.clear();
    host->callResult = [](const DisplayCall &c) -> std::optional<QString> {
        if (c.atMs == 2000)
            return QStringLiteral("CHANNEL_UNREGISTERED: ") + c.method;
        return std::nullopt;
    };
    clock->advanceTo(2000);
    service->sendCartUpdate(icedCoffeeCart());
    // Goes out at once because the run at 1600 succeeded and ended the grace; this call is the one
    // that fails and starts the next round.
    ASSERT_EQ(host->methods(), QStringList{QStringLiteral("updateCart")});
    host->calls.clear();
    clock->advanceTo(2100);
    service->sendPaymentSuccess();
    // The last millisecond of the new grace, which runs from 2000 to 2800. The retry follows at
    // 2900, and the two sends made in between must not bring it forward.
    clock->advanceTo(2799);
    service->sendPaymentSuccess();
    EXPECT_TRUE(host->calls.isEmpty()) << "nothing may go out within 800 ms of the failure";
    clock->advanceTo(2899);
    EXPECT_TRUE(host->calls.isEmpty());
    clock->advanceTo(2900);
    EXPECT_EQ(methodsOf(host->callsBetween(2900, 2900)), fullState);
}

TEST_F(CustomerDisplayChannelTest, AWindowLostAfterFiveSecondsIsForgottenAndTheNextOpenMakesANewOne)
{
    open();
    clock->advanceTo(700);
    host->callResult = [](const DisplayCall &c) -> std::optional<QString> {
        return QStringLiteral("CHANNEL_NOT_FOUND: ") + c.method;
    };
    // The same kind of error that led to a retry during start-up now comes six seconds after the
    // opening. Past five seconds it means that the window is gone.
    clock->advanceTo(6000);
    service->sendCartUpdate(icedCoffeeCart());
    EXPECT_FALSE(service->hasWindow());
    // No retry may stay scheduled for a window that has been forgotten.
    EXPECT_EQ(clock->pendingTimers(), 0);
    host->calls.clear();
    service->sendPaymentSuccess();
    clock->advanceTo(20000);
    EXPECT_TRUE(host->calls.isEmpty());

    host->callResult = [](const DisplayCall &) { return std::optional<QString>(); };
    open();
    EXPECT_EQ(host->windowsCreated, 2);
    clock->advanceBy(700);
    ASSERT_FALSE(host->calls.isEmpty());
    // The cart whose sending failed at 6000 was still remembered, so the new window, number 2,
    // gets it without another send from the test.
    EXPECT_EQ(host->calls.first().window, 2);
    EXPECT_EQ(host->calls.first().method, QStringLiteral("updateCart"));
}

TEST_F(CustomerDisplayChannelTest, AnotherCallErrorIsLoggedAndTheStateIsReplayed900MsLater)
{
    open();
    clock->advanceTo(700);
    DisplayLog log;
    host->callResult = [](const DisplayCall &c) -> std::optional<QString> {
        // The error text names no channel problem, so the window is kept, the error is logged and
        // a replay is set for 2000 + 900 = 2900. Nothing but the cart was ever sent, so the replay
        // is that one call.
        if (c.method == u"updateCart" && c.atMs == 2000)
            return QStringLiteral("no answer from the window");
        return std::nullopt;
    };
    clock->advanceTo(2000);
    service->sendCartUpdate(icedCoffeeCart());
    const QStringList lines = log.lines(QStringLiteral("[CustomerDisplayWindowService]"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral("[CustomerDisplayWindowService] IPC error (updateCart): no answer from the window"));
    EXPECT_TRUE(service->hasWindow());
    host->calls.clear();
    clock->advanceTo(2900);
    EXPECT_EQ(host->methods(), QStringList{QStringLiteral("updateCart")});
}

TEST_F(CustomerDisplayChannelTest, AFailedShowIsLoggedAndANewWindowIsMadeInTheSameCall)
{
    open();
    clock->advanceTo(700);
    // A window that is still there is shown and brought up to date at once.
    service->sendCartUpdate(icedCoffeeCart());
    host->calls.clear();
    open();
    // Moves no time but lets timers that are already due run. A window shown again is brought up
    // to date at once, without the 700 ms a new one gets.
    clock->advanceBy(0);
    EXPECT_EQ(host->windowsCreated, 1);
    EXPECT_EQ(host->methods(), QStringList{QStringLiteral("updateCart")});

    DisplayLog log;
    // The failing show has to lead to a second window within the same open(), so the caller need
    // not ask again.
    host->showResult = [](int) { return std::optional<QString>(QStringLiteral("CHANNEL_NOT_FOUND: gone")); };
    open();
    EXPECT_EQ(host->windowsCreated, 2);
    const QStringList lines = log.lines(QStringLiteral("show() failed"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral("[CustomerDisplayWindowService] show() failed — window may have been closed "
                                       "externally: CHANNEL_NOT_FOUND: gone"));
}

TEST_F(CustomerDisplayChannelTest, AFailedCreationFailsTheOpenAndKeepsTheLatestState)
{
    host->createError = QStringLiteral("cannot start");
    service->sendCartUpdate(icedCoffeeCart());
    // The error reaches the caller, and no half-made window may count as open afterwards.
    EXPECT_THROW(open(), std::runtime_error);
    EXPECT_FALSE(service->hasWindow());
    host->createError.reset();
    open();
    // The cart was sent before the failed attempt and is still delivered, 700 ms after the opening
    // that worked.
    clock->advanceBy(700);
    EXPECT_EQ(host->methods(), QStringList{QStringLiteral("updateCart")});
}

TEST_F(CustomerDisplayChannelTest, ClearsReplayAsClearsAndForgetTheirPayloads)
{
    open();
    sendPaidSale();
    service->sendClearPayment();
    service->sendClearCart();
    clock->advanceTo(700);
    // The clears were sent payment first, yet replay puts the cart before the payment. The
    // settings from sendPaidSale() are not expected here either, so after these two clears they
    // are not replayed.
    EXPECT_EQ(host->methods(), (QStringList{QStringLiteral("clearCart"), QStringLiteral("clearPayment")}));

    host->calls.clear();
    service->sendCashPayment(5.0, std::nullopt);
    open(); // shown again: the resync replays at once
    clock->advanceBy(0);
    // The first call is skipped because it is the direct send of the cash payment. In the replay
    // after it, showCash has taken the place of clearPayment, while the cart is still a clear.
    EXPECT_EQ(methodsOf(host->calls.mid(1)), (QStringList{QStringLiteral("clearCart"), QStringLiteral("showCash")}));
}

TEST(CustomerDisplayPayloads, AreWrittenInTheirFixedMemberOrder)
{
    // Compared as bytes, so the order of members and the form of numbers both count: 300 cents is
    // written as 3, not 3.00. A missing variant or image is written as null, while a missing
    // customer leaves its member out.
    EXPECT_EQ(CustomerDisplayWindowServiceImpl::cartToJson(icedCoffeeCart()),
              QByteArray(R"({"items":[{"name":"Iced Coffee","variant_name":null,"qty":2,"unit_price":1.5,)"
                         R"("discount_pct":0,"line_total":3,"image_url":null}],"subtotal":3,"discount_amount":0,)"
                         R"("tax_amount":0,"total":3})"));
    CartState linked = icedCoffeeCart();
    linked.items[0].variantName = QStringLiteral("Large");
    linked.items[0].imageUrl = QStringLiteral("http://127.0.0.1/c.png");
    linked.customer = PosCustomerEntity{QStringLiteral("c1"), QStringLiteral("សុខា Dara"), QStringLiteral("012"), {}, {}, 40, 0.4};
    const QByteArray withCustomer = CustomerDisplayWindowServiceImpl::cartToJson(linked);
    EXPECT_TRUE(withCustomer.contains(R"("variant_name":"Large")"));
    EXPECT_TRUE(withCustomer.contains(R"("image_url":"http://127.0.0.1/c.png")"));
    // The customer comes last and carries just a name and points. The text goes through toUtf8()
    // so that the Khmer name is compared in the encoding of the payload.
    EXPECT_TRUE(withCustomer.endsWith(QStringLiteral(R"("total":3,"customer":{"name":"សុខា Dara","loyalty_points":40}})").toUtf8()));
    EXPECT_FALSE(withCustomer.contains("012")) << "the phone is not sent";

    // With no cash entered the member is left out, unlike the null written for a missing variant.
    EXPECT_EQ(CustomerDisplayWindowServiceImpl::cashToJson(12.5, std::nullopt), QByteArray(R"({"amount":12.5,"currency":"USD"})"));
    EXPECT_EQ(CustomerDisplayWindowServiceImpl::cashToJson(12.5, 20.0),
              QByteArray(R"({"amount":12.5,"currency":"USD","cash_given":20})"));
    EXPECT_EQ(CustomerDisplayWindowServiceImpl::qrToJson(3, QStringLiteral("KHR"), QStringLiteral("m"), QStringLiteral("q")),
              QByteArray(R"({"qr_string":"q","md5":"m","amount":3,"currency":"KHR"})"));
}

TEST(CustomerDisplayPayloads, ChannelUnavailableIsEitherHostAnswer)
{
    // The marker may stand anywhere in the error text. A match is what sends a failed call down
    // the path of retrying at start-up or forgetting the window later.
    EXPECT_TRUE(isCustomerDisplayChannelUnavailableError(QStringLiteral("x CHANNEL_UNREGISTERED y")));
    EXPECT_TRUE(isCustomerDisplayChannelUnavailableError(QStringLiteral("CHANNEL_NOT_FOUND")));
    EXPECT_FALSE(isCustomerDisplayChannelUnavailableError(QStringLiteral("timed out")));
}

} // namespace
} // namespace zv
