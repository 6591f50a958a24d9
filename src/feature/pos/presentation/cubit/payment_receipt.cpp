/*
 * Builds the printable receipt by joining three sources. The recorded sale gives the number, id,
 * time, payment method and earned points; the cart gives the lines and sums; the payment state
 * gives the cash figures. The riel total is worked out from the cart's total with the currency
 * settings. Optional receipt fields are filled only when there is something to show.
 */
#include "feature/pos/presentation/cubit/payment_receipt.h"

#include "core/utils/money.h"
#include "core/utils/store_clock.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/pos/presentation/cubit/cart_state.h"
#include "feature/pos/presentation/cubit/payment_state.h"

namespace zv {

std::optional<ReceiptData> receiptFromPayment(const CartState &cart, const std::optional<QString> &cashierName,
                                              const CurrencySettingsEntity &currency, const PaymentState &payment)
{
    // This must come first, since the sale is dereferenced right after it.
    if (!payment.completedSale)
        return std::nullopt;
    const PosSaleEntity &sale = *payment.completedSale;
    ReceiptData r;
    r.receiptNumber = sale.receiptNumber;
    r.id = sale.id;
    // Printed as the store's time, the time the sale history shows.
    r.createdAt = StoreClock::inStoreZone(sale.createdAt);
    // Dollars only as the receipt carries them: each figure is the cart's whole cents.
    for (const PosCartItemEntity &line : cart.items) {
        ReceiptLineItem item;
        // The variant follows in brackets without a space: Tea with variant Large prints as
        // Tea(Large).
        item.name = line.variantName ? line.name + u'(' + *line.variantName + u')' : line.name;
        item.qty = int(line.qty);
        item.unitPrice = money::dollarsFromCents(line.unitPriceCents);
        item.lineTotal = money::dollarsFromCents(line.lineTotalCents);
        // Without a discount the field stays unset instead of carrying a 0.
        if (line.discountPct > 0)
            item.itemDiscountPct = line.discountPct;
        r.items.append(item);
    }
    r.subtotal = money::dollarsFromCents(cart.subtotalCents);
    r.discount = money::dollarsFromCents(cart.discountCents);
    r.tax = money::dollarsFromCents(cart.taxCents);
    r.total = money::dollarsFromCents(cart.totalCents);
    r.paymentMethod = sale.paymentMethod;
    if (payment.selectedMethod == PosPaymentMethod::cash) {
        r.cashReceived = money::dollarsFromCents(payment.cashReceivedCents);
        // Change is given only when cash was entered: 2000 cents on a total of 1250 give 7.50, and
        // exact cash gives 0.
        if (payment.cashReceivedCents > 0)
            r.changeGiven = money::dollarsFromCents(changeDueCents(payment.cashReceivedCents, cart.totalCents));
    }
    if (cart.customer)
        r.customerName = cart.customer->name;
    r.cashierName = cashierName;
    r.couponCode = cart.couponCode;
    if (cart.loyaltyPointsUsed > 0)
        r.loyaltyPointsUsed = int(cart.loyaltyPointsUsed);
    if (sale.coinsEarned >= 1)
        r.loyaltyPointsEarned = int(sale.coinsEarned);
    // Left unset when the settings yield no riel total.
    if (const std::optional<qint64> riel = currency.khrTotalForCents(cart.totalCents))
        r.khrTotal = double(*riel);
    return r;
}

} // namespace zv
