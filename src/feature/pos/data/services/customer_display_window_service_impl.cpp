/*
 * Mirrors the till's cart, currency, language and payment to a separate customer window through
 * calls with text arguments. Apart from the hold flag, the send methods store their change before
 * they call invoke, because invoke drops calls while there is no window or its grace period runs.
 * syncLatestState, started by a timer, replays what was stored. openDisplay creates the window and
 * schedules the first replay; invoke judges failed calls and either schedules another replay or
 * forgets the window. The stored state outlives the window, so one opened later receives it too.
 */
#include "feature/pos/data/services/customer_display_window_service_impl.h"

#include "core/utils/money.h"
#include "core/utils/ordered_json.h"
#include "core/window/customer_display_role.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/pos/domain/services/customer_display_clock.h"
#include "feature/pos/domain/services/customer_display_window_host.h"
#include "feature/pos/presentation/cubit/cart_state.h"

#include <QDebug>

#include <stdexcept>
#include <vector>

namespace zv {

namespace {

const QString kCustomerDisplayWindowServiceImplTag = QStringLiteral("[CustomerDisplayWindowService] ");

QJsonValue textOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

// Looks for the code anywhere in the text, because invoke passes the whole message of the
// exception. The match is case-sensitive.
bool isCustomerDisplayChannelUnavailableError(const QString &error)
{
    return error.contains(u"CHANNEL_UNREGISTERED") || error.contains(u"CHANNEL_NOT_FOUND");
}

CustomerDisplayWindowServiceImpl::CustomerDisplayWindowServiceImpl(std::shared_ptr<CustomerDisplayWindowHost> host,
                                                                   std::shared_ptr<CustomerDisplayClock> clock)
    : m_host(std::move(host)), m_clock(std::move(clock))
{
}

CustomerDisplayWindowServiceImpl::~CustomerDisplayWindowServiceImpl() = default;

qint64 CustomerDisplayWindowServiceImpl::windowProcessId() const
{
    return m_window ? m_window->processId() : 0;
}

QByteArray CustomerDisplayWindowServiceImpl::cartToJson(const CartState &cart)
{
    std::vector<json::OrderedObject> items;
    items.reserve(size_t(cart.items.size()));
    for (const PosCartItemEntity &line : cart.items) {
        json::OrderedObject item;
        item.insert(QStringLiteral("name"), line.name);
        item.insert(QStringLiteral("variant_name"), textOrNull(line.variantName));
        item.insert(QStringLiteral("qty"), double(line.qty));
        item.insert(QStringLiteral("unit_price"), money::dollarsFromCents(line.unitPriceCents));
        item.insert(QStringLiteral("discount_pct"), line.discountPct);
        item.insert(QStringLiteral("line_total"), money::dollarsFromCents(line.lineTotalCents));
        item.insert(QStringLiteral("image_url"), textOrNull(line.imageUrl));
        items.push_back(std::move(item));
    }
    json::OrderedObject payload;
    payload.insert(QStringLiteral("items"), items);
    payload.insert(QStringLiteral("subtotal"), money::dollarsFromCents(cart.subtotalCents));
    payload.insert(QStringLiteral("discount_amount"), money::dollarsFromCents(cart.discountCents));
    payload.insert(QStringLiteral("tax_amount"), money::dollarsFromCents(cart.taxCents));
    payload.insert(QStringLiteral("total"), money::dollarsFromCents(cart.totalCents));
    if (cart.customer) {
        json::OrderedObject customer;
        customer.insert(QStringLiteral("name"), cart.customer->name);
        customer.insert(QStringLiteral("loyalty_points"), double(cart.customer->loyaltyPoints));
        payload.insert(QStringLiteral("customer"), customer);
    }
    return payload.toJson();
}

QByteArray CustomerDisplayWindowServiceImpl::qrToJson(double amount, const QString &currency, const QString &md5,
                                                      const QString &qrString)
{
    json::OrderedObject payload;
    payload.insert(QStringLiteral("qr_string"), qrString);
    payload.insert(QStringLiteral("md5"), md5);
    payload.insert(QStringLiteral("amount"), amount);
    payload.insert(QStringLiteral("currency"), currency);
    return payload.toJson();
}

// Cash is always stated in USD, while a QR payment carries its caller's currency. Without cash
// given the key is left out, so no amount and an amount of 0 stay distinct.
QByteArray CustomerDisplayWindowServiceImpl::cashToJson(double amount, std::optional<double> cashGiven)
{
    json::OrderedObject payload;
    payload.insert(QStringLiteral("amount"), amount);
    payload.insert(QStringLiteral("currency"), QStringLiteral("USD"));
    if (cashGiven)
        payload.insert(QStringLiteral("cash_given"), *cashGiven);
    return payload.toJson();
}

QCoro::Task<void> CustomerDisplayWindowServiceImpl::openDisplay()
{
    auto self = shared_from_this();
    if (m_window) {
        // C++ forbids co_await inside a catch block, so the error is only captured there and the
        // fallback to a new window runs after it.
        std::exception_ptr failure;
        try {
            co_await m_window->show();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            // A window shown again may have missed changes, so the stored state is replayed
            // without delay.
            scheduleStateSync(0);
            co_return;
        }
        qDebug().noquote() << kCustomerDisplayWindowServiceImplTag + QStringLiteral("show() failed — window may have been closed externally: ")
                                  + errorText(failure);
        m_window.reset();
    }
    // A second call while creation is pending returns at once, without waiting for the window;
    // otherwise both calls would create one.
    if (m_isOpening)
        co_return;
    m_isOpening = true;
    std::shared_ptr<CustomerDisplayWindow> created;
    std::exception_ptr failure;
    try {
        created = co_await m_host->createWindow(customerDisplayWindowArgs());
        if (!created)
            throw std::runtime_error("the window host made no window");
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before the failure is handled, because the rethrow below leaves the method; a flag
    // left set would make later calls return without opening anything.
    m_isOpening = false;
    if (failure) {
        // No portable stack trace is available; the error is what is logged.
        qDebug().noquote() << kCustomerDisplayWindowServiceImplTag + QStringLiteral("window creation failed: ") + errorText(failure);
        m_window.reset();
        std::rethrow_exception(failure);
    }
    m_window = std::move(created);
    m_createdAtUs = m_clock->nowUs();
    // With creation at 0 ms, calls are dropped until 600 ms and the first replay runs at 700 ms.
    // The replay must fall after the grace period, or invoke would drop it as well.
    m_graceUntilUs = *m_createdAtUs + qint64(kGraceAfterCreateMs) * 1000;
    scheduleStateSync(kFirstSyncMs);
}

QCoro::Task<> CustomerDisplayWindowServiceImpl::invoke(QString method, std::optional<QString> argument)
{
    auto self = shared_from_this();
    // This copy keeps the window alive during the call and lets the check after it notice a
    // replacement.
    const auto window = m_window;
    if (!window)
        co_return;
    // The sender has already stored its change, so the replay due after the grace period delivers
    // it.
    if (m_graceUntilUs && m_clock->nowUs() < *m_graceUntilUs)
        co_return;
    std::exception_ptr failure;
    try {
        co_await window->call(method, std::move(argument));
    } catch (...) {
        failure = std::current_exception();
    }
    // A window forgotten or replaced meanwhile is no longer this call's business.
    if (window != m_window)
        co_return;
    if (!failure) {
        m_graceUntilUs.reset();
        co_return;
    }
    const QString error = errorText(failure);
    if (isCustomerDisplayChannelUnavailableError(error)) {
        const qint64 now = m_clock->nowUs();
        // Within 5 s of creation the window is taken to be still starting. A failure at 2.0 s
        // extends the grace period to 2.8 s and sets a replay for 2.9 s; one at 5.0 s or later
        // forgets the window.
        if (m_createdAtUs && now - *m_createdAtUs < kStartupWindowUs) {
            m_graceUntilUs = now + qint64(kRetryGraceMs) * 1000;
            scheduleStateSync(kRetrySyncMs);
        } else {
            forgetWindow();
        }
        co_return;
    }
    qDebug().noquote() << kCustomerDisplayWindowServiceImplTag + QStringLiteral("IPC error (") + method + QStringLiteral("): ") + error;
    // A lost "paymentSuccess" or "clearCart" must not leave the customer a stale screen.
    scheduleStateSync(kRetrySyncMs);
}

// Drops the window and its timing but keeps the stored cart, currency, language and payment for
// the next window that openDisplay creates.
void CustomerDisplayWindowServiceImpl::forgetWindow()
{
    m_window.reset();
    m_createdAtUs.reset();
    m_graceUntilUs.reset();
    m_syncTimer.reset();
}

void CustomerDisplayWindowServiceImpl::scheduleStateSync(int delayMs)
{
    m_syncTimer.reset();
    // The service owns the timer and the timer holds this callback, so a strong pointer here would
    // form a cycle that keeps both alive.
    std::weak_ptr<CustomerDisplayWindowServiceImpl> weak = weak_from_this();
    m_syncTimer = m_clock->startTimer(delayMs, [weak] {
        const auto self = weak.lock();
        if (self && self->m_window)
            self->syncLatestState();
    });
}

// The cart and payment fields are read only when their step is reached, so a change made during an
// earlier await is picked up. If a call finds the channel unavailable during start-up, the new
// grace period makes the remaining calls drop out and the next replay starts over.
QCoro::Task<> CustomerDisplayWindowServiceImpl::syncLatestState()
{
    auto self = shared_from_this();
    if (!m_window)
        co_return;
    if (m_language)
        co_await invoke(QStringLiteral("setLanguage"), m_language);
    if (m_lastCurrencyJson)
        co_await invoke(QStringLiteral("updateCurrencySettings"), m_lastCurrencyJson);
    // A clear is replayed in its own right, because a window that missed it may still show the old
    // cart.
    if (m_cartCleared)
        co_await invoke(QStringLiteral("clearCart"), std::nullopt);
    else if (m_lastCartJson)
        co_await invoke(QStringLiteral("updateCart"), m_lastCartJson);
    if (m_paymentCleared) {
        co_await invoke(QStringLiteral("clearPayment"), std::nullopt);
        co_return;
    }
    // At most one of the two is set, since each payment send resets the other. Success goes out
    // only after the payment it belongs to; without a stored payment it is not replayed.
    const bool hadPayment = m_lastQrJson || m_lastCashJson;
    if (m_lastQrJson)
        co_await invoke(QStringLiteral("showQr"), m_lastQrJson);
    else if (m_lastCashJson)
        co_await invoke(QStringLiteral("showCash"), m_lastCashJson);
    if (hadPayment && m_paymentSucceeded)
        co_await invoke(QStringLiteral("paymentSuccess"), std::nullopt);
}

QCoro::Task<void> CustomerDisplayWindowServiceImpl::sendLanguage(QString code)
{
    auto self = shared_from_this();
    if (m_language == code)
        co_return;
    m_language = code;
    co_await invoke(QStringLiteral("setLanguage"), m_language);
}

QCoro::Task<> CustomerDisplayWindowServiceImpl::sendCartUpdate(const CartState &cart)
{
    m_lastCartJson = QString::fromUtf8(cartToJson(cart));
    m_cartCleared = false;
    co_await invoke(QStringLiteral("updateCart"), m_lastCartJson);
}

QCoro::Task<> CustomerDisplayWindowServiceImpl::sendCurrencySettings(const CurrencySettingsEntity &settings)
{
    m_lastCurrencyJson = QString::fromUtf8(settings.toJson().toJsonText());
    co_await invoke(QStringLiteral("updateCurrencySettings"), m_lastCurrencyJson);
}

// A new payment replaces the earlier one of either kind and takes back its cleared and success
// marks; a success left from the last payment would otherwise be replayed on top of this one.
QCoro::Task<> CustomerDisplayWindowServiceImpl::sendQrPayment(double amount, QString currency, QString md5,
                                                              QString qrString)
{
    m_lastQrJson = QString::fromUtf8(qrToJson(amount, currency, md5, qrString));
    m_lastCashJson.reset();
    m_paymentCleared = false;
    m_paymentSucceeded = false;
    co_await invoke(QStringLiteral("showQr"), m_lastQrJson);
}

QCoro::Task<> CustomerDisplayWindowServiceImpl::sendCashPayment(double amount, std::optional<double> cashGiven)
{
    m_lastCashJson = QString::fromUtf8(cashToJson(amount, cashGiven));
    m_lastQrJson.reset();
    m_paymentCleared = false;
    m_paymentSucceeded = false;
    co_await invoke(QStringLiteral("showCash"), m_lastCashJson);
}

QCoro::Task<> CustomerDisplayWindowServiceImpl::sendPaymentSuccess()
{
    m_paymentSucceeded = true;
    co_await invoke(QStringLiteral("paymentSuccess"), std::nullopt);
}

QCoro::Task<> CustomerDisplayWindowServiceImpl::sendHoldPaymentSuccess(bool held)
{
    co_await invoke(QStringLiteral("holdPaymentSuccess"), held ? QStringLiteral("1") : QStringLiteral("0"));
}

// The cleared mark stays until the next QR or cash payment, so replays in between repeat the
// clear.
QCoro::Task<> CustomerDisplayWindowServiceImpl::sendClearPayment()
{
    m_lastQrJson.reset();
    m_lastCashJson.reset();
    m_paymentSucceeded = false;
    m_paymentCleared = true;
    co_await invoke(QStringLiteral("clearPayment"), std::nullopt);
}

QCoro::Task<> CustomerDisplayWindowServiceImpl::sendClearCart()
{
    m_lastCartJson.reset();
    m_lastCurrencyJson.reset();
    // Stays set until the next cart update, so replays in between send clearCart.
    m_cartCleared = true;
    co_await invoke(QStringLiteral("clearCart"), std::nullopt);
}

} // namespace zv
