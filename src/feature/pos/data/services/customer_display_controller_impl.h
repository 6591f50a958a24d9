#pragma once

#include "core/utils/money.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/pos/domain/entities/pos_entities.h"
#include "feature/pos/domain/services/customer_display_controller.h"

#include <QJsonObject>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

namespace zv {

class AuthService;
class CustomerDisplayClock;
class CustomerDisplayTimer;
class CustomerDisplayWindowServiceImpl;

// The change a cash payment gives back: cash given less the amount, never below 0, counted in
// whole cents as the cart column counts it.
double customerDisplayChange(const CustomerDisplayPaymentData &payment);

// The customer display's state, one in each window. In the selling window it forwards every
// change to the display window; in the display window (no service) the messages change it.
// Every change ends with one `changed`.
class CustomerDisplayControllerImpl final : public QObject, public CustomerDisplayController {
    Q_OBJECT
public:
    static constexpr int kSuccessClearMs = 1600;

    explicit CustomerDisplayControllerImpl(std::shared_ptr<CustomerDisplayWindowServiceImpl> windowService = nullptr,
                                           std::shared_ptr<CustomerDisplayClock> clock = nullptr,
                                           QObject *parent = nullptr);
    ~CustomerDisplayControllerImpl() override;

    void updateFromCart(const CartState &cart) override;
    void showQrPayment(const CustomerDisplayPaymentData &payment) override;
    void showCashPayment(double amount, std::optional<double> cashGiven) override;
    void markPaymentSuccess() override;
    void holdPaymentSuccess(bool held) override;
    bool paymentSuccessHeld() const { return m_successHeld; }
    void clearPayment() override;
    void clear() override;
    void updateCurrencySettings(const CurrencySettingsEntity &settings) override;
    // Selling window: a sign-out leaves the customer the welcome screen, not the last
    // cashier's cart or payment.
    void followSession(const AuthService &auth);

    // Display window only: the decoded payloads of "updateCart", "showQr" and "showCash".
    // A payload with a member of the wrong kind is rejected whole (it throws, nothing changes).
    void updateFromJson(const QJsonObject &payload);
    void showQrFromJson(const QJsonObject &payload);
    void showCashFromJson(const QJsonObject &payload);

    CurrencySettingsEntity settings() const override { return m_settings; }
    std::optional<CustomerDisplayPaymentData> payment() const override { return m_payment; }
    const QList<PosCartItemEntity> &items() const { return m_items; }
    money::Cents subtotalCents() const { return m_subtotal; }
    money::Cents discountCents() const { return m_discount; }
    money::Cents taxCents() const { return m_tax; }
    money::Cents totalCents() const { return m_total; }
    const std::optional<PosCustomerEntity> &customer() const { return m_customer; }
    bool hasWindowService() const { return bool(m_windowService); }
    std::shared_ptr<CustomerDisplayWindowServiceImpl> windowService() const { return m_windowService; }

Q_SIGNALS:
    void changed();

private:
    void cancelSuccessTimer();
    void startSuccessTimer();

    std::shared_ptr<CustomerDisplayWindowServiceImpl> m_windowService;
    std::shared_ptr<CustomerDisplayClock> m_clock;
    QList<PosCartItemEntity> m_items;
    money::Cents m_subtotal = 0;
    money::Cents m_discount = 0;
    money::Cents m_tax = 0;
    money::Cents m_total = 0;
    std::optional<PosCustomerEntity> m_customer;
    std::optional<CustomerDisplayPaymentData> m_payment;
    CurrencySettingsEntity m_settings;
    std::unique_ptr<CustomerDisplayTimer> m_successTimer;
    bool m_successHeld = false;
};

} // namespace zv
