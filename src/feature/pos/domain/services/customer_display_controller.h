#pragma once

#include "feature/pos/domain/entities/currency_settings_entity.h"

#include <QString>

#include <optional>

namespace zv {

struct CartState;

enum class CustomerDisplayPaymentStatus { showingQr, showingCash, paid };

// The payment the customer display shows: a KHQR code, a cash payment being entered, or
// the brief success view.
struct CustomerDisplayPaymentData {
    std::optional<QString> qrString{};
    std::optional<QString> md5{};
    double amount = 0.0;
    QString currency = QStringLiteral("USD");
    CustomerDisplayPaymentStatus status = CustomerDisplayPaymentStatus::showingQr;
    std::optional<double> cashGiven{};

    bool operator==(const CustomerDisplayPaymentData &) const = default;
};

// What the selling window tells the customer-facing window. One instance serves the whole
// selling window; every call returns at once and never throws.
class CustomerDisplayController {
public:
    virtual ~CustomerDisplayController() = default;

    virtual void updateFromCart(const CartState &cart) = 0;
    virtual void showQrPayment(const CustomerDisplayPaymentData &payment) = 0;
    virtual void showCashPayment(double amount, std::optional<double> cashGiven) = 0;
    virtual void markPaymentSuccess() = 0;
    // While held, "Payment successful" stays until released (a paid sale still being recorded);
    // released, it clears as after any success.
    virtual void holdPaymentSuccess(bool held) { (void)held; }
    virtual void clearPayment() = 0;
    virtual void clear() = 0;
    virtual void updateCurrencySettings(const CurrencySettingsEntity &settings) = 0;

    virtual CurrencySettingsEntity settings() const = 0;
    // The payment being shown, if any.
    virtual std::optional<CustomerDisplayPaymentData> payment() const = 0;
    std::optional<CustomerDisplayPaymentStatus> paymentStatus() const
    {
        const auto shown = payment();
        return shown ? std::optional(shown->status) : std::nullopt;
    }
};

} // namespace zv
