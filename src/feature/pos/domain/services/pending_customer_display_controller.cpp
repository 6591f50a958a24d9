/*
 * Remembers the latest cart, payment and currency settings in plain members. Each call overwrites
 * what it concerns and nothing is sent on, so a reader sees only the newest values.
 */
#include "feature/pos/domain/services/pending_customer_display_controller.h"

#include "feature/pos/presentation/cubit/cart_state.h"

namespace zv {

void PendingCustomerDisplayController::updateFromCart(const CartState &cart)
{
    m_items = cart.items;
    m_subtotal = cart.subtotal;
    m_discountAmount = cart.discountAmount;
    m_taxAmount = cart.taxAmount;
    m_total = cart.total;
    m_customer = cart.customer;
}

void PendingCustomerDisplayController::showQrPayment(const CustomerDisplayPaymentData &payment)
{
    m_payment = payment;
}

// Builds a fresh payment, so a QR code shown before does not linger beside the cash amount.
void PendingCustomerDisplayController::showCashPayment(double amount, std::optional<double> cashGiven)
{
    CustomerDisplayPaymentData cash;
    cash.qrString = QString();
    cash.md5 = QString();
    cash.amount = amount;
    cash.status = CustomerDisplayPaymentStatus::showingCash;
    cash.cashGiven = cashGiven;
    m_payment = cash;
}

// Does nothing without a payment; otherwise only the status changes and the amount stays readable.
void PendingCustomerDisplayController::markPaymentSuccess()
{
    if (m_payment)
        m_payment->status = CustomerDisplayPaymentStatus::paid;
}

void PendingCustomerDisplayController::clearPayment()
{
    m_payment.reset();
}

// The currency settings survive, since they belong to the till and not to one sale.
void PendingCustomerDisplayController::clear()
{
    m_items.clear();
    m_subtotal = m_discountAmount = m_taxAmount = m_total = 0.0;
    m_customer.reset();
    m_payment.reset();
}

void PendingCustomerDisplayController::updateCurrencySettings(const CurrencySettingsEntity &settings)
{
    m_settings = settings;
}

} // namespace zv
