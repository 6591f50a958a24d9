/*
 * Holds what the customer display shows: cart lines, totals in cents, customer, currency settings
 * and the current payment. Typed calls update this model, emit changed and then forward the same
 * news to the window service if there is one. The JSON calls feed the same model from messages but
 * forward nothing. A paid payment is cleared by a timer unless success is being held, and the
 * calls that replace or drop a payment mostly cancel that timer first.
 */
#include "feature/pos/data/services/customer_display_controller_impl.h"

#include "core/services/auth_service.h"
#include "core/session/user.h"
#include "core/utils/json_read.h"
#include "core/utils/money.h"
#include "feature/pos/data/services/customer_display_window_service_impl.h"
#include "feature/pos/domain/services/customer_display_clock.h"
#include "feature/pos/presentation/cubit/cart_state.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

using json::JsonReadError;

// Being noreturn, it lets the readers below go on after a failed check without a return of their
// own.
[[noreturn]] void wrongKind(const char *key, const char *kind)
{
    throw JsonReadError(std::string("\"") + key + "\" is not " + kind);
}

QJsonValue member(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key));
}

// Missing and null members count alike, so both take the fallback, while a member of the wrong
// type throws.
bool absent(const QJsonValue &v)
{
    return v.isUndefined() || v.isNull();
}

double customerDisplayControllerImplNumber(const QJsonObject &o, const char *key, double fallback)
{
    const QJsonValue v = member(o, key);
    if (absent(v))
        return fallback;
    if (!v.isDouble())
        wrongKind(key, "a number");
    return v.toDouble();
}

// Dollars of a message as whole cents.
money::Cents customerDisplayControllerImplCents(const QJsonObject &o, const char *key)
{
    return money::centsFromDollars(customerDisplayControllerImplNumber(o, key, 0.0));
}

// Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2. A non-finite number yields the
// fallback.
qint64 wholeNumber(const QJsonObject &o, const char *key, qint64 fallback)
{
    const double value = customerDisplayControllerImplNumber(o, key, double(fallback));
    if (!std::isfinite(value))
        return fallback;
    return qint64(std::trunc(value));
}

std::optional<QString> customerDisplayControllerImplOptText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = member(o, key);
    if (absent(v))
        return std::nullopt;
    if (!v.isString())
        wrongKind(key, "a text");
    return v.toString();
}

// The fallback replaces only an absent or null member; an empty text in the message is kept.
QString customerDisplayControllerImplText(const QJsonObject &o, const char *key, const QString &fallback = {})
{
    return customerDisplayControllerImplOptText(o, key).value_or(fallback);
}

QJsonObject objectOf(const QJsonValue &v, const char *what)
{
    if (!v.isObject())
        wrongKind(what, "an object");
    return v.toObject();
}

} // namespace

// Subtracts in whole cents to avoid floating-point residue: 20.00 given for 12.35 is 2000 - 1235 =
// 765 cents, or 7.65. Too little cash gives 0 rather than a negative change, as does a payment
// with no cash entered.
double customerDisplayChange(const CustomerDisplayPaymentData &payment)
{
    if (!payment.cashGiven)
        return 0.0;
    const money::Cents change = money::centsFromDollars(*payment.cashGiven) - money::centsFromDollars(payment.amount);
    return money::dollarsFromCents(std::max<money::Cents>(0, change));
}

// A null clock selects the system clock, so timers can be started without a check. The window
// service may stay null and is therefore tested before each send.
CustomerDisplayControllerImpl::CustomerDisplayControllerImpl(
    std::shared_ptr<CustomerDisplayWindowServiceImpl> windowService, std::shared_ptr<CustomerDisplayClock> clock,
    QObject *parent)
    : QObject(parent), m_windowService(std::move(windowService)),
      m_clock(clock ? std::move(clock) : systemCustomerDisplayClock())
{
}

CustomerDisplayControllerImpl::~CustomerDisplayControllerImpl() = default;

// Clears the display on sign-out so the next user does not inherit a cart, payment or customer.
// With none of these present it does nothing, sparing a needless signal and message. Passing this
// as context ends the connection with the controller.
void CustomerDisplayControllerImpl::followSession(const AuthService &auth)
{
    connect(&auth, &AuthService::userChanged, this, [this](const std::optional<User> &user) {
        if (!user && (!m_items.isEmpty() || m_payment || m_customer))
            clear();
    });
}

// Dropping the handle is what cancels the countdown. This can run inside the timer's own callback,
// through clearPayment, so a clock's timers must tolerate being released while firing.
void CustomerDisplayControllerImpl::cancelSuccessTimer()
{
    m_successTimer.reset();
}

// Replaces the cart and customer but leaves the payment alone, so a cart refresh does not close an
// open payment screen.
void CustomerDisplayControllerImpl::updateFromCart(const CartState &cart)
{
    m_items = cart.items;
    m_subtotal = cart.subtotalCents;
    m_discount = cart.discountCents;
    m_tax = cart.taxCents;
    m_total = cart.totalCents;
    m_customer = cart.customer;
    Q_EMIT changed();
    if (m_windowService)
        m_windowService->sendCartUpdate(cart);
}

void CustomerDisplayControllerImpl::updateCurrencySettings(const CurrencySettingsEntity &settings)
{
    m_settings = settings;
    Q_EMIT changed();
    if (m_windowService)
        m_windowService->sendCurrencySettings(settings);
}

// A countdown left from an earlier payment keeps running here; its callback compares status and
// md5 before it clears anything. Missing texts go to the window as empty strings.
void CustomerDisplayControllerImpl::showQrPayment(const CustomerDisplayPaymentData &payment)
{
    m_payment = payment;
    Q_EMIT changed();
    if (m_windowService)
        m_windowService->sendQrPayment(payment.amount, payment.currency, payment.md5.value_or(QString()),
                                       payment.qrString.value_or(QString()));
}

void CustomerDisplayControllerImpl::showCashPayment(double amount, std::optional<double> cashGiven)
{
    cancelSuccessTimer();
    CustomerDisplayPaymentData cash;
    cash.qrString = QString();
    cash.md5 = QString();
    cash.amount = amount;
    cash.currency = QStringLiteral("USD");
    cash.status = CustomerDisplayPaymentStatus::showingCash;
    // Stays empty until cash is entered, which customerDisplayChange reports as no change due.
    cash.cashGiven = cashGiven;
    m_payment = cash;
    Q_EMIT changed();
    if (m_windowService)
        m_windowService->sendCashPayment(amount, cashGiven);
}

// Calling this again restarts the delay from the beginning. The window is told even when no
// payment is open here, since only the status update depends on one.
void CustomerDisplayControllerImpl::markPaymentSuccess()
{
    cancelSuccessTimer();
    if (m_payment) {
        m_payment->status = CustomerDisplayPaymentStatus::paid;
        Q_EMIT changed();
    }
    if (m_windowService)
        m_windowService->sendPaymentSuccess();
    if (!m_successHeld)
        startSuccessTimer();
}

// While held, a paid screen stays up without a countdown. Releasing the hold starts a full new
// delay, not the remainder of the old one, and only if the payment is paid and no timer is
// running. Repeating the same value returns early, so the window gets no duplicate message.
void CustomerDisplayControllerImpl::holdPaymentSuccess(bool held)
{
    if (m_successHeld == held)
        return;
    m_successHeld = held;
    if (m_windowService)
        m_windowService->sendHoldPaymentSuccess(held);
    if (held)
        cancelSuccessTimer();
    else if (paymentStatus() == CustomerDisplayPaymentStatus::paid && !m_successTimer)
        startSuccessTimer();
}

// Copies the md5 and status now because m_payment may be replaced before the timer fires. If md5
// "a" was noted and the payment now carries "b", or its status is no longer paid, the callback
// leaves it on screen. The callback may capture this because the controller owns the timer handle,
// and destroying that handle cancels it.
void CustomerDisplayControllerImpl::startSuccessTimer()
{
    const std::optional<QString> notedMd5 = m_payment ? m_payment->md5 : std::nullopt;
    const std::optional<CustomerDisplayPaymentStatus> notedStatus = paymentStatus();
    m_successTimer = m_clock->startTimer(kSuccessClearMs, [this, notedMd5, notedStatus] {
        const bool samePayment = m_payment && m_payment->status == CustomerDisplayPaymentStatus::paid
                                 && (!notedMd5 || notedMd5 == m_payment->md5)
                                 && notedStatus == CustomerDisplayPaymentStatus::paid;
        if (samePayment)
            clearPayment();
    });
}

void CustomerDisplayControllerImpl::clearPayment()
{
    cancelSuccessTimer();
    m_payment.reset();
    Q_EMIT changed();
    if (m_windowService)
        m_windowService->sendClearPayment();
}

// Empties cart and payment together under a single changed signal, and sends one clear-cart
// message with no separate clear-payment. Currency settings and the hold flag survive.
void CustomerDisplayControllerImpl::clear()
{
    cancelSuccessTimer();
    m_items.clear();
    m_subtotal = m_discount = m_tax = m_total = 0;
    m_customer.reset();
    m_payment.reset();
    Q_EMIT changed();
    if (m_windowService)
        m_windowService->sendClearCart();
}

// Each message describes the whole cart: absent items mean an empty list, absent amounts mean zero
// and an absent customer removes the one shown. The payment is not touched.
void CustomerDisplayControllerImpl::updateFromJson(const QJsonObject &payload)
{
    // Read whole into temporaries first: a bad member leaves the model as it was.
    QList<PosCartItemEntity> items;
    const QJsonValue list = member(payload, "items");
    if (!absent(list)) {
        if (!list.isArray())
            wrongKind("items", "a list");
        const QJsonArray array = list.toArray();
        items.reserve(array.size());
        for (const QJsonValue &element : array) {
            const QJsonObject o = objectOf(element, "items[]");
            PosCartItemEntity line;
            line.name = customerDisplayControllerImplText(o, "name");
            line.variantName = customerDisplayControllerImplOptText(o, "variant_name");
            // A line without a quantity counts as one piece.
            line.qty = wholeNumber(o, "qty", 1);
            line.unitPriceCents = customerDisplayControllerImplCents(o, "unit_price");
            line.discountPct = customerDisplayControllerImplNumber(o, "discount_pct", 0.0);
            line.lineTotalCents = customerDisplayControllerImplCents(o, "line_total");
            line.imageUrl = customerDisplayControllerImplOptText(o, "image_url");
            items.append(std::move(line));
        }
    }
    const money::Cents subtotal = customerDisplayControllerImplCents(payload, "subtotal");
    const money::Cents discount = customerDisplayControllerImplCents(payload, "discount_amount");
    const money::Cents tax = customerDisplayControllerImplCents(payload, "tax_amount");
    const money::Cents total = customerDisplayControllerImplCents(payload, "total");
    std::optional<PosCustomerEntity> customer;
    const QJsonValue c = member(payload, "customer");
    if (!absent(c)) {
        const QJsonObject o = objectOf(c, "customer");
        PosCustomerEntity read;
        read.name = customerDisplayControllerImplText(o, "name");
        read.loyaltyPoints = wholeNumber(o, "loyalty_points", 0);
        customer = std::move(read);
    }
    // Parsing is finished, so the fields change together and listeners of changed see lines and
    // totals from the same message.
    m_items = std::move(items);
    m_subtotal = subtotal;
    m_discount = discount;
    m_tax = tax;
    m_total = total;
    m_customer = std::move(customer);
    Q_EMIT changed();
}

// Reads every member before cancelling the timer, so a malformed message leaves both the current
// payment and its countdown as they were.
void CustomerDisplayControllerImpl::showQrFromJson(const QJsonObject &payload)
{
    CustomerDisplayPaymentData qr;
    qr.qrString = customerDisplayControllerImplText(payload, "qr_string");
    qr.md5 = customerDisplayControllerImplText(payload, "md5");
    qr.amount = customerDisplayControllerImplNumber(payload, "amount", 0.0);
    qr.currency = customerDisplayControllerImplText(payload, "currency", QStringLiteral("USD"));
    qr.status = CustomerDisplayPaymentStatus::showingQr;
    cancelSuccessTimer();
    m_payment = qr;
    Q_EMIT changed();
}

void CustomerDisplayControllerImpl::showCashFromJson(const QJsonObject &payload)
{
    CustomerDisplayPaymentData cash;
    cash.qrString = QString();
    cash.md5 = QString();
    cash.amount = customerDisplayControllerImplNumber(payload, "amount", 0.0);
    cash.currency = customerDisplayControllerImplText(payload, "currency", QStringLiteral("USD"));
    cash.status = CustomerDisplayPaymentStatus::showingCash;
    // Tested apart from the read so that no cash entered stays distinct from zero cash given; the
    // 0.0 fallback below is therefore never used.
    const QJsonValue given = member(payload, "cash_given");
    if (!absent(given))
        cash.cashGiven = customerDisplayControllerImplNumber(payload, "cash_given", 0.0);
    cancelSuccessTimer();
    m_payment = cash;
    Q_EMIT changed();
}

} // namespace zv
