#include "feature/pos/presentation/cubit/cart_state.h"
#include "feature/pos/presentation/cubit/payment_cubit.h"
#include "pos_cubit_fixture.h"

#include <QJsonArray>

namespace zv {
namespace {

using testing::FakeResponse;

CartState cartOf(double total, bool withVariant = false)
{
    CartState cart;
    PosCartItemEntity line;
    line.productId = QStringLiteral("p1");
    if (withVariant)
        line.variantId = QStringLiteral("v1");
    line.name = QStringLiteral("កាហ្វេ");
    line.qty = 1;
    line.unitPrice = total;
    line.lineTotal = total;
    cart.items = {line};
    cart.subtotal = total;
    cart.total = total;
    return cart;
}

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
        PosServiceFixture::SetUp();
        payment = std::make_unique<PaymentCubit>(repository);
    }
    void charge(const CartState &cart, const QString &shift = QStringLiteral("s1"),
                const QString &terminal = QStringLiteral("t1"))
    {
        testing::await(payment->charge(cart, shift, terminal));
    }
    std::unique_ptr<PaymentCubit> payment;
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
        state.cashReceived = 20.0;
        state.cardAuthCode = c.cardCode;
        state.splitCash = c.splitCash;
        state.splitCard = 10.0;
        const auto qr = c.qr ? std::optional(QJsonObject{{QStringLiteral("md5"), QStringLiteral("m")}}) : std::nullopt;
        const json::OrderedObject sale = PaymentCubit::buildSaleMap(cartOf(10.0), state, QStringLiteral("s1"),
                                                                    QStringLiteral("t1"), qr);
        EXPECT_EQ(sale.value(QStringLiteral("payment_method")).toString(), c.paymentMethod);
        for (const QString &key : c.present)
            EXPECT_TRUE(sale.contains(key)) << key.toStdString();
        for (const QString &key : c.absent)
            EXPECT_FALSE(sale.contains(key)) << key.toStdString();
        EXPECT_FALSE(sale.contains(QStringLiteral("loyalty_points_used")));
        EXPECT_FALSE(sale.contains(QStringLiteral("customer_id")));
        EXPECT_FALSE(sale.contains(QStringLiteral("coupon_code")));
    }
}

TEST(SaleMapTest, KeepsTheServiceKeyOrderAndTheOptionalCartKeys)
{
    CartState cart = cartOf(10.0, true);
    cart.items.append(cartOf(2.0).items);
    cart.customer = PosCustomerEntity{QStringLiteral("c1"), QStringLiteral("Sokha"), {}, {}, {}, 0, 0.0};
    cart.couponCode = QString();
    cart.loyaltyPointsUsed = 5;
    const json::OrderedObject sale = PaymentCubit::buildSaleMap(cart, PaymentState{}, QStringLiteral("s1"),
                                                                QStringLiteral("t1"), std::nullopt);
    const QStringList expected = QString::fromLatin1("terminal_id shift_id line_items payment_method subtotal "
                                                     "discount_amount tax_amount total customer_id coupon_code "
                                                     "loyalty_points_used cash_received")
                                     .split(u' ');
    EXPECT_EQ(sale.keys(), expected);
    const QJsonArray lines = sale.value(QStringLiteral("line_items")).toArray();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].toObject().value(QStringLiteral("variant_id")).toString(), QStringLiteral("v1"));
    EXPECT_FALSE(lines[1].toObject().contains(QStringLiteral("variant_id")));
    EXPECT_EQ(lines[1].toObject().value(QStringLiteral("qty")).toInt(), 1);
}

TEST(CashCoversTotalTest, ComparesWholeCents)
{
    EXPECT_FALSE(cashCoversTotal(9.99, 10.0));
    EXPECT_TRUE(cashCoversTotal(10.0, 10.0));
    EXPECT_TRUE(cashCoversTotal(0.1 + 0.2, 0.3));
    EXPECT_TRUE(cashCoversTotal(20.0, 10.0));
    EXPECT_EQ(cashShortText(4.0, 10.0), QStringLiteral("Cash received ($4.00) is less than the total ($10.00)."));
}

TEST_F(PaymentCubitTest, RefusesWithoutTerminalOrShiftAndShortCashBeforeAnyRequest)
{
    service.on(QStringLiteral("POST"), QStringLiteral("pos/sales"), FakeResponse::ok(recordedSale()));
    charge(CartState{});
    EXPECT_EQ(payment->state(), PaymentState{});

    charge(cartOf(10.0), QStringLiteral("s1"), QStringLiteral("   "));
    EXPECT_EQ(payment->state().status, PosPaymentStatus::failure);
    EXPECT_EQ(payment->state().errorMessage, PaymentCubit::noShiftText);
    charge(cartOf(10.0), QString(), QStringLiteral("t1"));
    EXPECT_EQ(payment->state().errorMessage, PaymentCubit::noShiftText);

    payment->setCashReceived(9.99);
    charge(cartOf(10.0));
    EXPECT_EQ(payment->state().status, PosPaymentStatus::failure);
    EXPECT_EQ(payment->state().errorMessage, QStringLiteral("Cash received ($9.99) is less than the total ($10.00)."));
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("pos/sales")), 0);

    payment->setCashReceived(10.0);
    charge(cartOf(10.0), QStringLiteral(" s1 "), QStringLiteral(" t1 "));
    EXPECT_EQ(payment->state().status, PosPaymentStatus::success);
    ASSERT_TRUE(payment->state().completedSale.has_value());
    EXPECT_EQ(payment->state().completedSale->receiptNumber, QStringLiteral("R-0001"));
    EXPECT_FALSE(payment->state().errorMessage.has_value());
    EXPECT_DOUBLE_EQ(payment->state().cashReceived, 10.0);
    ASSERT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("pos/sales")), 1);
    const QByteArray body = service.requests().last().body;
    EXPECT_TRUE(body.contains("\"t1\"")) << body.constData();
    EXPECT_FALSE(body.contains(" t1")) << body.constData();

    payment->reset();
    EXPECT_EQ(payment->state(), PaymentState{});
}

TEST_F(PaymentCubitTest, ShortCashDoesNotStopACardOrQrPayment)
{
    service.on(QStringLiteral("POST"), QStringLiteral("pos/sales"), FakeResponse::ok(recordedSale()));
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
    payment->selectMethod(PosPaymentMethod::card);
    charge(cartOf(10.0));
    EXPECT_EQ(payment->state().status, PosPaymentStatus::failure);
    EXPECT_EQ(payment->state().errorMessage, t("error.server"));
    EXPECT_FALSE(payment->state().completedSale.has_value());
    EXPECT_EQ(payment->state().selectedMethod, PosPaymentMethod::card);
}

} // namespace
} // namespace zv
