#include "feature/pos/presentation/cubit/payment_receipt.h"

#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/pos/presentation/cubit/cart_state.h"
#include "feature/pos/presentation/cubit/payment_state.h"

#include <algorithm>

namespace zv {

std::optional<ReceiptData> receiptFromPayment(const CartState &cart, const std::optional<QString> &cashierName,
                                              const CurrencySettingsEntity &currency, const PaymentState &payment)
{
    if (!payment.completedSale)
        return std::nullopt;
    const PosSaleEntity &sale = *payment.completedSale;
    ReceiptData r;
    r.receiptNumber = sale.receiptNumber;
    r.id = sale.id;
    r.createdAt = sale.createdAt;
    for (const PosCartItemEntity &line : cart.items) {
        ReceiptLineItem item;
        item.name = line.variantName ? line.name + u'(' + *line.variantName + u')' : line.name;
        item.qty = int(line.qty);
        item.unitPrice = line.unitPrice;
        item.lineTotal = line.lineTotal;
        if (line.discountPct > 0)
            item.itemDiscountPct = line.discountPct;
        r.items.append(item);
    }
    r.subtotal = cart.subtotal;
    r.discount = cart.discountAmount;
    r.tax = cart.taxAmount;
    r.total = cart.total;
    r.paymentMethod = sale.paymentMethod;
    if (payment.selectedMethod == PosPaymentMethod::cash) {
        r.cashReceived = payment.cashReceived;
        if (payment.cashReceived > 0)
            r.changeGiven = std::max(0.0, payment.cashReceived - cart.total);
    }
    if (cart.customer)
        r.customerName = cart.customer->name;
    r.cashierName = cashierName;
    r.couponCode = cart.couponCode;
    if (cart.loyaltyPointsUsed > 0)
        r.loyaltyPointsUsed = int(cart.loyaltyPointsUsed);
    if (sale.coinsEarned >= 1)
        r.loyaltyPointsEarned = int(sale.coinsEarned);
    r.khrTotal = currency.khrTotalForUsd(cart.total);
    return r;
}

} // namespace zv
