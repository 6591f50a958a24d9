#pragma once

#include "feature/pos/domain/services/customer_display_window_service.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

struct CartState;
struct CurrencySettingsEntity;
class CustomerDisplayClock;
class CustomerDisplayTimer;
class CustomerDisplayWindow;
class CustomerDisplayWindowHost;

// True when a window call failed because the display window has no handler yet or is gone.
bool isCustomerDisplayChannelUnavailableError(const QString &error);

// The selling window's side of the customer display: opens the display window and sends it
// every change. It keeps the latest state, so a window that starts late or is shown again is
// brought up to date by a resynchronisation. Sends never fail to their caller.
class CustomerDisplayWindowServiceImpl final : public CustomerDisplayWindowService,
                                               public std::enable_shared_from_this<CustomerDisplayWindowServiceImpl> {
public:
    static constexpr int kGraceAfterCreateMs = 600;
    static constexpr int kFirstSyncMs = 700;
    static constexpr int kRetryGraceMs = 800;
    static constexpr int kRetrySyncMs = 900;
    static constexpr qint64 kStartupWindowUs = 5'000'000;

    // Made through std::make_shared: pending work keeps the service alive.
    CustomerDisplayWindowServiceImpl(std::shared_ptr<CustomerDisplayWindowHost> host,
                                     std::shared_ptr<CustomerDisplayClock> clock);
    ~CustomerDisplayWindowServiceImpl() override;

    QCoro::Task<void> openDisplay() override;
    // Kept, and sent again with the rest of the state to a window opened later.
    QCoro::Task<void> sendLanguage(QString code) override;

    QCoro::Task<> sendCartUpdate(const CartState &cart);
    QCoro::Task<> sendCurrencySettings(const CurrencySettingsEntity &settings);
    QCoro::Task<> sendQrPayment(double amount, QString currency, QString md5, QString qrString);
    QCoro::Task<> sendCashPayment(double amount, std::optional<double> cashGiven);
    QCoro::Task<> sendPaymentSuccess();
    QCoro::Task<> sendHoldPaymentSuccess(bool held);
    QCoro::Task<> sendClearPayment();
    QCoro::Task<> sendClearCart();

    bool hasWindow() const { return bool(m_window); }
    // The display window's process, 0 when there is none.
    qint64 windowProcessId() const;

    static QByteArray cartToJson(const CartState &cart);
    static QByteArray qrToJson(double amount, const QString &currency, const QString &md5, const QString &qrString);
    static QByteArray cashToJson(double amount, std::optional<double> cashGiven);

private:
    QCoro::Task<> invoke(QString method, std::optional<QString> argument);
    void scheduleStateSync(int delayMs);
    QCoro::Task<> syncLatestState();
    void forgetWindow();

    std::shared_ptr<CustomerDisplayWindowHost> m_host;
    std::shared_ptr<CustomerDisplayClock> m_clock;

    std::shared_ptr<CustomerDisplayWindow> m_window;
    bool m_isOpening = false;
    std::optional<qint64> m_createdAtUs;
    std::optional<qint64> m_graceUntilUs;
    std::unique_ptr<CustomerDisplayTimer> m_syncTimer;

    std::optional<QString> m_lastCartJson;
    std::optional<QString> m_lastCurrencyJson;
    std::optional<QString> m_lastQrJson;
    std::optional<QString> m_lastCashJson;
    bool m_paymentSucceeded = false;
    std::optional<QString> m_language;
    bool m_paymentCleared = false;
    bool m_cartCleared = false;
};

} // namespace zv
