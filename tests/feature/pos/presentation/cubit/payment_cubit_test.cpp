/*
 * Checks the path of a payment from cart and payment state to the sale request, and from the
 * service's reply back to a success or failure state. Some tests call the map builder and the cash
 * helpers directly, while the fixture's tests charge through a real repository against a fake
 * service and then inspect the recorded requests. Amounts are held as whole cents and turn into
 * dollars only at the edges, such as the request body and the receipt. The last test follows one
 * discounted sale through screen, customer display, receipt and request to show that the figures
 * agree.
 */
#include "core/utils/money.h"
#include "feature/pos/data/services/customer_display_controller_impl.h"
#include "feature/pos/data/services/customer_display_window_service_impl.h"
#include "feature/pos/presentation/cubit/cart_cubit.h"
#include "feature/pos/presentation/cubit/cart_state.h"
#include "feature/pos/presentation/cubit/payment_cubit.h"
#include "feature/pos/presentation/cubit/payment_receipt.h"
#include "feature/pos/presentation/widgets/customer_display_format.h"
#include "feature/pos/presentation/widgets/order_summary.h"
#include "pos_cubit_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QRegularExpression>

namespace zv {
namespace {

using testing::FakeResponse;

// Takes dollars and stores cents. With one unit and no discount, the unit price, line total,
// subtotal and total are the same number, so cartOf(10.0) holds 1000 in each.
CartState cartOf(double total, bool withVariant = false)
{
    CartState cart;
    PosCartItemEntity line;
    line.productId = QStringLiteral("p1");
    if (withVariant)
        line.variantId = QStringLiteral("v1");
    line.name = QStringLiteral("កាហ្វេ");
    line.qty = 1;
    line.unitPriceCents = money::centsFromDollars(total);
    line.lineTotalCents = line.unitPriceCents;
    cart.items = {line};
    cart.subtotalCents = line.unitPriceCents;
    cart.totalCents = line.unitPriceCents;
    return cart;
}

// The reply is fixed and its total stays at 10.0 whatever cart is charged. In the discounted sale
// below, a receipt that took its total from here would show 10 in place of 14.02.
QJsonObject recordedSale()
{
    return QJsonObject{{QStringLiteral("_id"), QStringLiteral("65f0c0ffee0000000000a001")},
                       {QStringLiteral("sale_id"), QStringLiteral("S-1")},
                       {QStringLiteral("receipt_number"), QStringLiteral("R-0001")},
                       {QStringLiteral("total"), 10.0},
                       {QStringLiteral("payment_method"), QStringLiteral("cash")}};
}

class PaymentCubitTest : public testing::PosServiceFixture {
protected:
    void SetUp() override
    {
        // The base has to be set up first, because the cubit is built on the fixture's repository.
        PosServiceFixture::SetUp();
        payment = std::make_shared<PaymentCubit>(repository);
    }
    // Waits for the charge to finish, so the state and the recorded requests can be checked
    // straight after the call. It passes no QR data; a test that needs some calls the cubit
    // itself.
    void charge(const CartState &cart, const QString &shift = QStringLiteral("s1"),
                const QString &terminal = QStringLiteral("t1"))
    {
        testing::await(payment->charge(cart, shift, terminal));
    }
    std::shared_ptr<PaymentCubit> payment;
};

TEST(SaleMapTest, CarriesTheKeysOfEachPaymentMethod)
{
    struct Case {
        const char *name;
        PosPaymentMethod method;
        bool qr;
        std::optional<QString> cardCode;
        double splitCash;
        QString paymentMethod;
        QStringList present;
        QStringList absent;
    };
    const QStringList cashOnly{QStringLiteral("cash_received")};
    // The rows also cover combinations where stale input must not leak: a card code entered before
    // cash was chosen is left out, and QR data wins over the selected cash method. A split part of
    // zero still sends both split keys.
    const Case cases[] = {
        {"cash", PosPaymentMethod::cash, false, QStringLiteral("A1"), 0, QStringLiteral("cash"), cashOnly,
         {QStringLiteral("card_auth_code"), QStringLiteral("split_cash"), QStringLiteral("split_card"), QStringLiteral("qr_data")}},
        {"card without code", PosPaymentMethod::card, false, std::nullopt, 0, QStringLiteral("card"), {},
         {QStringLiteral("card_auth_code"), QStringLiteral("cash_received")}},
        {"card with code", PosPaymentMethod::card, false, QStringLiteral("A1"), 0, QStringLiteral("card"),
         {QStringLiteral("card_auth_code")}, {QStringLiteral("cash_received")}},
        {"qr data while cash is selected", PosPaymentMethod::cash, true, std::nullopt, 0, QStringLiteral("qr"),
         {QStringLiteral("qr_data")}, {QStringLiteral("cash_received")}},
        {"split with a zero part", PosPaymentMethod::split, false, std::nullopt, 0, QStringLiteral("split"),
         {QStringLiteral("split_cash"), QStringLiteral("split_card")}, {QStringLiteral("cash_received")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PaymentState state;
        state.selectedMethod = c.method;
        // Cash and split amounts are filled in for each row, whatever its method. The absent keys
        // therefore show that the method decides what is sent, not whether an amount happens to be
        // set.
        state.cashReceivedCents = 2000;
        state.cardAuthCode = c.cardCode;
        state.splitCashCents = money::centsFromDollars(c.splitCash);
        state.splitCardCents = 1000;
        const auto qr = c.qr ? std::optional(QJsonObject{{QStringLiteral("md5"), QStringLiteral("m")}}) : std::nullopt;
        const json::OrderedObject sale = PaymentCubit::buildSaleMap(cartOf(10.0), state, QStringLiteral("s1"),
                                                                    QStringLiteral("t1"), qr);
        EXPECT_EQ(sale.value(QStringLiteral("payment_method")).toString(), c.paymentMethod);
        for (const QString &key : c.present)
            EXPECT_TRUE(sale.contains(key)) << key.toStdString();
        for (const QString &key : c.absent)
            EXPECT_FALSE(sale.contains(key)) << key.toStdString();
        // The cart sets no customer, coupon or points, so these keys must be missing altogether,
        // not sent as null or zero.
        EXPECT_FALSE(sale.contains(QStringLiteral("loyalty_points_used")));
        EXPECT_FALSE(sale.contains(QStringLiteral("customer_id")));
        EXPECT_FALSE(sale.contains(QStringLiteral("coupon_code")));
    }
}

TEST(SaleMapTest, KeepsTheServiceKeyOrderAndTheOptionalCartKeys)
{
    CartState cart = cartOf(10.0, true);
    // The second line has no variant, so one sale shows both forms of a line: with the variant_id
    // key and without it.
    cart.items.append(cartOf(2.0).items);
    cart.customer = PosCustomerEntity{QStringLiteral("c1"), QStringLiteral("Sokha"), {}, {}, {}, 0, 0.0};
    // An assigned but empty coupon still yields the coupon_code key, unlike the untouched cart of
    // the test above.
    cart.couponCode = QString();
    cart.loyaltyPointsUsed = 5;
    const json::OrderedObject sale = PaymentCubit::buildSaleMap(cart, PaymentState{}, QStringLiteral("s1"),
                                                                QStringLiteral("t1"), std::nullopt);
    const QStringList expected = QString::fromLatin1("terminal_id shift_id line_items payment_method subtotal "
                                                     "discount_amount tax_amount total customer_id coupon_code "
                                                     "loyalty_points_used cash_received")
                                     .split(u' ');
    // Compares the order as well as the presence of the keys. A QJsonObject would sort them by
    // name, which is why the map is an ordered type. The default payment state counts as cash,
    // hence cash_received at the end.
    EXPECT_EQ(sale.keys(), expected);
    const QJsonArray lines = sale.value(QStringLiteral("line_items")).toArray();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].toObject().value(QStringLiteral("variant_id")).toString(), QStringLiteral("v1"));
    EXPECT_FALSE(lines[1].toObject().contains(QStringLiteral("variant_id")));
    EXPECT_EQ(lines[1].toObject().value(QStringLiteral("qty")).toInt(), 1);
    // Checks the written text too, since the nested line objects have to keep their order and
    // whole dollars must appear as 10. The closing comma shows that another line follows.
    EXPECT_TRUE(sale.toJson().contains(R"("line_items":[{"product_id":"p1","variant_id":"v1","qty":1,"unit_price":10,)"
                                       R"("discount_pct":0,"line_total":10},)"))
        << sale.toJson().constData();
}

TEST(CashCoversTotalTest, ComparesWholeCents)
{
    EXPECT_FALSE(cashCoversTotal(999, 1000));
    EXPECT_TRUE(cashCoversTotal(1000, 1000));
    EXPECT_TRUE(cashCoversTotal(2000, 1000));
    EXPECT_EQ(changeDueCents(2000, 1402), 598);
    // The plain difference would be -402; change is never negative, so short cash gives 0.
    EXPECT_EQ(changeDueCents(1000, 1402), 0);
    // The wording comes from the translations, which have to be loaded before the text is
    // compared.
    Translator::instance().load();
    EXPECT_EQ(cashShortText(400, 123450), QStringLiteral("Cash received ($4.00) is less than the total ($1,234.50)."));

    // What the amount field reads is held as whole cents, rounded once.
    PaymentCubit payment(nullptr);
    payment.setCashReceived(0.1 + 0.2);
    EXPECT_EQ(payment.state().cashReceivedCents, 30);
    // 20 / 3 is 6.666..., or 666.67 cents; cutting off the fraction would give 666 instead of 667.
    payment.setCashReceived(20.0 / 3.0);
    EXPECT_EQ(payment.state().cashReceivedCents, 667);
}

TEST_F(PaymentCubitTest, RefusesWithoutTerminalOrShiftAndShortCashBeforeAnyRequest)
{
    // The service would accept a sale from the start, so the count of zero below shows that the
    // cubit held the charges back, not that the service turned them down.
    service.on(QStringLiteral("POST"), QStringLiteral("pos/sales"), FakeResponse::ok(recordedSale()));
    // An empty cart is ignored, not refused: the state stays as it was, without a failure or a
    // message.
    charge(CartState{});
    EXPECT_EQ(payment->state(), PaymentState{});

    // An identifier made of spaces counts as missing, and a missing terminal gives the same text
    // as a missing shift.
    charge(cartOf(10.0), QStringLiteral("s1"), QStringLiteral("   "));
    EXPECT_EQ(payment->state().status, PosPaymentStatus::failure);
    EXPECT_EQ(payment->state().errorMessage, PaymentCubit::noShiftText);
    charge(cartOf(10.0), QString(), QStringLiteral("t1"));
    EXPECT_EQ(payment->state().errorMessage, PaymentCubit::noShiftText);

    // One cent short: 999 against 1000. The refusal quotes both amounts.
    payment->setCashReceived(9.99);
    charge(cartOf(10.0));
    EXPECT_EQ(payment->state().status, PosPaymentStatus::failure);
    EXPECT_EQ(payment->state().errorMessage, QStringLiteral("Cash received ($9.99) is less than the total ($10.00)."));
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("pos/sales")), 0);

    // The exact amount is enough. The charge follows directly on a failure without a reset, so
    // success must also clear the old error text.
    payment->setCashReceived(10.0);
    charge(cartOf(10.0), QStringLiteral(" s1 "), QStringLiteral(" t1 "));
    EXPECT_EQ(payment->state().status, PosPaymentStatus::success);
    ASSERT_TRUE(payment->state().completedSale.has_value());
    EXPECT_EQ(payment->state().completedSale->receiptNumber, QStringLiteral("R-0001"));
    EXPECT_FALSE(payment->state().errorMessage.has_value());
    // The cash amount survives the sale, because the receipt is later built from this state and
    // needs it for the change.
    EXPECT_EQ(payment->state().cashReceivedCents, 1000);
    ASSERT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("pos/sales")), 1);
    const QByteArray body = service.requests().last().body;
    EXPECT_TRUE(body.contains("\"t1\"")) << body.constData();
    // The padding around the identifiers is trimmed before sending, not merely ignored when
    // checking for a blank.
    EXPECT_FALSE(body.contains(" t1")) << body.constData();

    payment->reset();
    EXPECT_EQ(payment->state(), PaymentState{});
}

TEST_F(PaymentCubitTest, ShortCashDoesNotStopACardOrQrPayment)
{
    service.on(QStringLiteral("POST"), QStringLiteral("pos/sales"), FakeResponse::ok(recordedSale()));
    // No cash has been entered and the method is still the default, so only the QR data lifts the
    // cash check here. The second charge is let through by the selected card method instead.
    testing::await(payment->charge(cartOf(10.0), QStringLiteral("s1"), QStringLiteral("t1"),
                                   QJsonObject{{QStringLiteral("md5"), QStringLiteral("abc")}}));
    EXPECT_EQ(payment->state().status, PosPaymentStatus::success);
    payment->selectMethod(PosPaymentMethod::card);
    charge(cartOf(10.0));
    EXPECT_EQ(payment->state().status, PosPaymentStatus::success);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("pos/sales")), 2);
}

TEST_F(PaymentCubitTest, AServiceFailureBecomesItsText)
{
    service.on(QStringLiteral("POST"), QStringLiteral("pos/sales"), FakeResponse::failure(500, QStringLiteral("boom")));
    // With cash selected and none entered, the charge would be refused as short before it reached
    // the failing service.
    payment->selectMethod(PosPaymentMethod::card);
    charge(cartOf(10.0));
    EXPECT_EQ(payment->state().status, PosPaymentStatus::failure);
    // The cashier sees the translated text for a server error, not the service's own "boom".
    EXPECT_EQ(payment->state().errorMessage, t("error.server"));
    EXPECT_FALSE(payment->state().completedSale.has_value());
    // The chosen method outlives the failure, so the payment can be tried again without choosing
    // it anew.
    EXPECT_EQ(payment->state().selectedMethod, PosPaymentMethod::card);
}

PosProductEntity paymentCubitTestProduct(const QString &id, double price)
{
    PosProductEntity p;
    p.id = id;
    p.name = QStringLiteral("បាយ ") + id;
    p.priceCents = money::centsFromDollars(price);
    p.stockQty = 20;
    return p;
}

// A 10 % discount on $2.25 beside a $12.00 line, paid with $20.00 in cash: the cart column,
// the customer display, the receipt and the request carry the same whole cents.
TEST_F(PaymentCubitTest, EveryFigureOfADiscountedCashSaleIsTheSameNumberEverywhere)
{
    service.on(QStringLiteral("POST"), QStringLiteral("pos/sales"), FakeResponse::ok(recordedSale()));
    auto sellingDisplay = std::make_shared<CustomerDisplayControllerImpl>();
    auto cart = std::make_shared<CartCubit>(sellingDisplay);
    cart->addItem(paymentCubitTestProduct(QStringLiteral("tea"), 2.25));
    // The discount goes by position, so it must be set while tea is the only line. Adding rice
    // next puts the newer line first and moves tea to index 1, where the checks below look for it.
    cart->setItemDiscount(0, 10);
    cart->addItem(paymentCubitTestProduct(QStringLiteral("rice"), 12.00));
    payment->setCashReceived(20.0);
    CurrencySettingsEntity dollarsOnly;
    // Without riel the summary has dollar amounts alone to show, which keeps the expected labels
    // simple.
    dollarsOnly.khrEnabled = false;
    OrderSummary screen(cart, payment, dollarsOnly);

    // One copy of the cart feeds the display, the charge and the receipt, so a difference between
    // them cannot come from the cart changing in between.
    const CartState sold = cart->state();
    ASSERT_EQ(sold.items.size(), 2);
    // 10 % of 225 is 22.5 cents. The discount is rounded to 23 and the line is what remains, 202,
    // so discount and line still add up to 225. With rice the total is 1200 + 202 = 1402, which is
    // also 1425 - 23.
    EXPECT_EQ(sold.items[1].lineTotalCents, 202);
    EXPECT_EQ(sold.items[0].lineTotalCents + sold.items[1].lineTotalCents, sold.totalCents);
    EXPECT_EQ(sold.subtotalCents - sold.discountCents, sold.totalCents);

    const auto shownOnScreen = [&](const char *name) { return screen.findChild<QLabel *>(QString::fromLatin1(name))->text(); };
    EXPECT_EQ(shownOnScreen("summarySubtotal"), QStringLiteral("$14.25"));
    EXPECT_EQ(shownOnScreen("summaryDiscount"), QStringLiteral("-$0.23"));
    EXPECT_EQ(shownOnScreen("summaryTotal"), QStringLiteral("$14.02"));
    // 2000 - 1402 = 598 cents; the same change is expected on the customer display and on the
    // receipt.
    EXPECT_EQ(shownOnScreen("summaryChangeValue"), QStringLiteral("$5.98"));

    // The display window reads what the selling window sends it.
    CustomerDisplayControllerImpl shown;
    // The cart passes through real JSON text, so an amount that lost a cent in writing or reading
    // would show up here.
    shown.updateFromJson(QJsonDocument::fromJson(CustomerDisplayWindowServiceImpl::cartToJson(sold)).object());
    ASSERT_EQ(shown.items().size(), 2);
    EXPECT_EQ(customerDisplayDollars(shown.items()[1].lineTotalCents), QStringLiteral("$2.02"));
    EXPECT_EQ(customerDisplayDollars(shown.subtotalCents()), QStringLiteral("$14.25"));
    EXPECT_EQ(customerDisplayDollars(shown.discountCents()), QStringLiteral("$0.23"));
    EXPECT_EQ(customerDisplayDollars(shown.totalCents()), QStringLiteral("$14.02"));
    // This message takes dollars, so the total is converted from cents first and the change is
    // worked out again on the receiving side.
    shown.showCashFromJson(QJsonDocument::fromJson(CustomerDisplayWindowServiceImpl::cashToJson(
                                                       money::dollarsFromCents(sold.totalCents), 20.0))
                               .object());
    ASSERT_TRUE(shown.payment());
    EXPECT_EQ(customerDisplayCurrencyAmount(QStringLiteral("USD"), customerDisplayChange(*shown.payment())),
              QStringLiteral("USD 5.98"));

    charge(sold);
    ASSERT_EQ(payment->state().status, PosPaymentStatus::success);
    // Built from the same cart copy and from the state after success, so it has to follow the
    // charge.
    const auto receipt = receiptFromPayment(sold, std::nullopt, dollarsOnly, payment->state());
    ASSERT_TRUE(receipt);
    ASSERT_EQ(receipt->items.size(), 2);
    // The comparison of doubles is exact. Dividing 202 by 100 once gives the double nearest to
    // 2.02, the same as the literal, whereas adding up fractions could miss it by a last digit.
    EXPECT_EQ(receipt->items[1].lineTotal, 2.02);
    EXPECT_EQ(receipt->subtotal, 14.25);
    EXPECT_EQ(receipt->discount, 0.23);
    EXPECT_EQ(receipt->total, 14.02);
    EXPECT_EQ(receipt->cashReceived, 20.0);
    EXPECT_EQ(receipt->changeGiven, 5.98);

    const QByteArray body = service.requests().last().body;
    // Looks for three digits after a decimal point anywhere in the body. A total sent as
    // 14.020000000000001 would match, even if it passed for 14.02 when read loosely.
    EXPECT_FALSE(QRegularExpression(QStringLiteral("\\d\\.\\d{3}")).match(QString::fromUtf8(body)).hasMatch()) << body.constData();
    // The body on the wire differs in shape from the map checked earlier: the discount appears
    // under two names, and the cash amount sits inside a payment object. Each of these places must
    // carry the same figures.
    const QJsonObject sent = service.requests().last().jsonObject();
    EXPECT_EQ(sent.value(QStringLiteral("subtotal")).toDouble(), 14.25);
    EXPECT_EQ(sent.value(QStringLiteral("discount_amount")).toDouble(), 0.23);
    EXPECT_EQ(sent.value(QStringLiteral("discount_total")).toDouble(), 0.23);
    EXPECT_EQ(sent.value(QStringLiteral("total")).toDouble(), 14.02);
    EXPECT_EQ(sent.value(QStringLiteral("line_items")).toArray().at(1).toObject().value(QStringLiteral("line_total")).toDouble(), 2.02);
    EXPECT_EQ(sent.value(QStringLiteral("payment")).toObject().value(QStringLiteral("cash_received")).toDouble(), 20.0);
}

} // namespace
} // namespace zv
