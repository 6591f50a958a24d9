/*
 * Implements the customer display in memory, so tests can read back the calls made on it and the
 * payment now showing. A QR or cash payment fills current, success changes its status, and both
 * clearPayment and clear empty it.
 */
#pragma once

#include "feature/pos/domain/services/customer_display_controller.h"
#include "feature/pos/presentation/cubit/cart_state.h"

#include <QList>

namespace zv::testing {

// Remembers every call the selling screen's holders make on the customer display.
class RecordingDisplay final : public CustomerDisplayController {
public:
    void updateFromCart(const CartState &cart) override { carts.append(cart); }
    void showQrPayment(const CustomerDisplayPaymentData &shown) override
    {
        qrShown.append(shown);
        current = shown;
    }
    void showCashPayment(double amount, std::optional<double> cashGiven) override
    {
        CustomerDisplayPaymentData cash;
        cash.amount = amount;
        cash.cashGiven = cashGiven;
        cash.status = CustomerDisplayPaymentStatus::showingCash;
        current = cash;
    }
    void markPaymentSuccess() override
    {
        // Counted even with no payment showing; the status changes only when there is one to mark.
        ++successes;
        if (current)
            current->status = CustomerDisplayPaymentStatus::paid;
    }
    void clearPayment() override
    {
        ++clears;
        current.reset();
    }
    // Leaves clears alone, so that counter stands for clearPayment calls and not for full clears.
    void clear() override { current.reset(); }
    void updateCurrencySettings(const CurrencySettingsEntity &next) override { currency = next; }
    CurrencySettingsEntity settings() const override { return currency; }
    std::optional<CustomerDisplayPaymentData> payment() const override { return current; }

    QList<CartState> carts;
    // Keeps the QR updates in order, including those that current has since replaced; cash
    // payments are not listed.
    QList<CustomerDisplayPaymentData> qrShown;
    std::optional<CustomerDisplayPaymentData> current;
    CurrencySettingsEntity currency;
    int successes = 0;
    int clears = 0;
};

} // namespace zv::testing
