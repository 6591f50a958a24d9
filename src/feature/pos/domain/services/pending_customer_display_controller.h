/*
 * Declares a display controller that only stores what it is told. The selling side writes through
 * the overridden methods, and the getters hand the stored values back. Cart values and payment are
 * held apart, so a cart update leaves a running payment alone.
 */
#pragma once

#include "feature/pos/domain/entities/pos_entities.h"
#include "feature/pos/domain/services/customer_display_controller.h"

#include <QList>

namespace zv {

// Stands in until the customer display window exists: keeps the latest cart, payment and
// settings so that the window can start from them, and opens no window.
class PendingCustomerDisplayController final : public CustomerDisplayController {
public:
    void updateFromCart(const CartState &cart) override;
    void showQrPayment(const CustomerDisplayPaymentData &payment) override;
    void showCashPayment(double amount, std::optional<double> cashGiven) override;
    void markPaymentSuccess() override;
    void clearPayment() override;
    void clear() override;
    void updateCurrencySettings(const CurrencySettingsEntity &settings) override;

    CurrencySettingsEntity settings() const override { return m_settings; }
    // Returns a copy, so changing it does not alter the stored payment.
    std::optional<CustomerDisplayPaymentData> payment() const override { return m_payment; }

    // The reference shows later cart updates too; copy the list to keep a snapshot.
    const QList<PosCartItemEntity> &items() const { return m_items; }
    double subtotal() const { return m_subtotal; }
    double discountAmount() const { return m_discountAmount; }
    double taxAmount() const { return m_taxAmount; }
    double total() const { return m_total; }
    const std::optional<PosCustomerEntity> &customer() const { return m_customer; }

private:
    QList<PosCartItemEntity> m_items;
    double m_subtotal = 0.0;
    double m_discountAmount = 0.0;
    double m_taxAmount = 0.0;
    double m_total = 0.0;
    std::optional<PosCustomerEntity> m_customer;
    // Empty while no payment is shown; markPaymentSuccess relies on this to tell whether there is
    // one to mark.
    std::optional<CustomerDisplayPaymentData> m_payment;
    CurrencySettingsEntity m_settings;
};

} // namespace zv
