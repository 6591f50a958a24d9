/*
 * Checks receiptFromPayment, which turns a cart and a payment state into a receipt once a sale has
 * been completed. The helpers build a cart holding a single 23.50 tea and payment states that
 * differ in method and cash, so the cases contrast no sale, cash and card.
 */
#include "core/utils/money.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/pos/presentation/cubit/cart_state.h"
#include "feature/pos/presentation/cubit/payment_receipt.h"
#include "feature/pos/presentation/cubit/payment_state.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

CartState receiptTeaCart()
{
    PosCartItemEntity tea;
    tea.name = QStringLiteral("Tea");
    tea.variantName = QStringLiteral("Large");
    tea.qty = 1;
    tea.unitPriceCents = 2350;
    tea.lineTotalCents = 2350;
    CartState cart;
    cart.items = {tea};
    cart.subtotalCents = 2350;
    cart.totalCents = 2350;
    return cart;
}

PaymentState paidWith(PosPaymentMethod method, double cash)
{
    PaymentState payment;
    payment.selectedMethod = method;
    payment.cashReceivedCents = money::centsFromDollars(cash);
    PosSaleEntity sale;
    sale.id = QStringLiteral("sale-7");
    sale.receiptNumber = QStringLiteral("R-0007");
    sale.paymentMethod = method;
    payment.completedSale = sale;
    return payment;
}

TEST(PaymentReceipt, ComesFromTheCartAndTheCompletedPayment)
{
    CurrencySettingsEntity riel;
    riel.khrEnabled = false;
    // A default PaymentState has no completed sale, so no receipt comes back even though the cart
    // has an item.
    EXPECT_FALSE(receiptFromPayment(receiptTeaCart(), std::nullopt, riel, PaymentState()));

    const auto cash =
        receiptFromPayment(receiptTeaCart(), QStringLiteral("Dara"), riel, paidWith(PosPaymentMethod::cash, 20));
    ASSERT_TRUE(cash);
    EXPECT_EQ(cash->items.value(0).name, QStringLiteral("Tea(Large)"));
    EXPECT_FALSE(cash->items.value(0).itemDiscountPct);
    EXPECT_EQ(cash->cashReceived, 20.0);
    // The 20.00 handed over is less than the 23.50 total, and the change comes out as 0.0 rather
    // than -3.50.
    EXPECT_EQ(cash->changeGiven, 0.0);
    EXPECT_EQ(cash->receiptNumber, QStringLiteral("R-0007"));
    EXPECT_EQ(cash->cashierName, QStringLiteral("Dara"));
    EXPECT_FALSE(cash->khrTotal);
    EXPECT_FALSE(cash->loyaltyPointsUsed);
    EXPECT_FALSE(cash->loyaltyPointsEarned);

    const auto card = receiptFromPayment(receiptTeaCart(), std::nullopt, riel, paidWith(PosPaymentMethod::card, 20));
    ASSERT_TRUE(card);
    // paidWith filled in cash of 20 here too; it is the card method that leaves both cash fields
    // empty.
    EXPECT_FALSE(card->cashReceived);
    EXPECT_FALSE(card->changeGiven);
}

} // namespace
} // namespace zv
