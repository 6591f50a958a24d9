/*
 * Carries one payment from an amount to a final answer. generateQr asks the service for a code,
 * puts it on the customer display and passes its md5 to startPolling, whose timer then runs
 * checkStatus until an answer ends the payment. The state's status tells which step is reached,
 * m_pollMd5 which code is asked about, and m_rounds which answers still count. The display is
 * optional, so each use of it is guarded. Once paid, the state holds what buildBakongSaleQrData
 * needs for the sale record.
 */
#include "feature/pos/presentation/cubit/bakong_cubit.h"

#include "core/errors/error_message.h"
#include "core/network/api_client.h"
#include "core/utils/api_date_time.h"
#include "core/utils/json_read.h"
#include "core/utils/ordered_json.h"
#include "feature/pos/domain/services/customer_display_controller.h"

#include <QDebug>
#include <QTimer>

#include <stdexcept>

namespace zv {

namespace {

const QString kTag = QStringLiteral("[BakongCubit]");

// Throws when the data is absent or is not an object, such as a list. The callers treat that
// differently: generateQr ends in the failed status, while checkStatus logs it and leaves the
// payment open.
QJsonObject requiredData(const ApiResponse<QJsonValue> &response)
{
    if (!response.data || !response.data->isObject())
        throw std::runtime_error("Bakong answer has no data");
    return response.data->toObject();
}

// Stricter than looseText: a number is refused here, because the code and its md5 must be used
// exactly as sent.
QString requiredText(const QJsonObject &data, const char *key)
{
    const QJsonValue value = data.value(QLatin1String(key));
    if (!value.isString())
        throw std::runtime_error(std::string("Bakong answer has no text ") + key);
    return value.toString();
}

// Text as it came, a number written out; anything else counts as absent.
std::optional<QString> looseText(const QJsonValue &value)
{
    if (value.isString() || value.isDouble())
        return json::valueText(value);
    return std::nullopt;
}

} // namespace

// The state's md5 and transaction id overwrite those in the check's data, but its id only fills a
// gap. With a state id of "77", a data id of "" or null becomes "77", while a data id of "12" or
// the number 0 stays.
QJsonObject buildBakongSaleQrData(const BakongState &state)
{
    QJsonObject data = state.paymentData.value_or(QJsonObject{});
    if (state.md5)
        data.insert(QStringLiteral("md5"), *state.md5);
    if (state.transactionId)
        data.insert(QStringLiteral("bakong_transaction_id"), *state.transactionId);
    const QJsonValue ownId = data.value(QStringLiteral("id"));
    const bool hasOwnId = !ownId.isUndefined() && !ownId.isNull() && !(ownId.isString() && ownId.toString().isEmpty());
    if (state.id && !hasOwnId)
        data.insert(QStringLiteral("id"), *state.id);
    return data;
}

BakongCubit::BakongCubit(std::shared_ptr<ApiClient> client, std::shared_ptr<CustomerDisplayController> display,
                         int pollIntervalMs, QObject *parent)
    : Cubit(BakongState{}, parent), m_client(std::move(client)), m_display(std::move(display))
{
    m_pollTimer = makeTimer(pollIntervalMs, false);
    // A tick does not wait for its check, so with a slow service several checks of the same code
    // can be under way together.
    connect(m_pollTimer, &QTimer::timeout, this, [this] { (void)checkStatus(m_pollMd5); });
}

Job<> BakongCubit::generateQr(double amount)
{
    if (isClosed())
        co_return;
    // The earlier code is given up before the amount is looked at, so even a refused amount such
    // as 0.005 ends its polling.
    stopPolling();
    m_rounds.drop();
    if (!(amount >= 0.01)) { // NaN too
        emit(state().withStatus(BakongStatus::failed).withError(amountTooSmallText));
        co_return;
    }
    emit(state().withStatus(BakongStatus::generating).withError(std::nullopt));
    try {
        // Without a display the rate comes from default currency settings, so the request carries
        // a rate either way.
        const double rate = m_display ? m_display->settings().usdToKhrRate : CurrencySettingsEntity{}.usdToKhrRate;
        json::OrderedObject body;
        body.insert(QStringLiteral("amount"), amount);
        body.insert(QStringLiteral("currency_rate"), rate);
        body.insert(QStringLiteral("currency"), QStringLiteral("USD"));
        RequestBody request = body;
        const auto response =
            co_await m_rounds.join(m_client->post<QJsonValue>(QStringLiteral("/bakong/generate"), std::move(request)));
        const QJsonObject data = requiredData(response);

        // Copied after the wait, so it builds on the current state. Nothing is emitted until every
        // required field has been read, so a bad answer never shows a half-filled code.
        BakongState ready = state();
        ready.status = BakongStatus::ready;
        ready.id = looseText(data.value(QLatin1String("id")));
        ready.qrString = requiredText(data, "qr_string");
        ready.md5 = requiredText(data, "md5");
        const QJsonValue merchant = data.value(QLatin1String("merchant_name"));
        if (merchant.isString())
            ready.merchantName = merchant.toString();
        else if (merchant.isUndefined() || merchant.isNull())
            ready.merchantName = std::nullopt;
        else
            throw std::runtime_error("Bakong answer has a merchant_name that is not text");
        const QJsonValue answeredAmount = data.value(QLatin1String("amount"));
        // The service's amount wins over the one asked for, and the display below shows the same
        // figure as the state.
        ready.amount = answeredAmount.isDouble() ? answeredAmount.toDouble() : amount;
        const QJsonValue currency = data.value(QLatin1String("currency"));
        ready.currency = currency.isString() ? currency.toString() : QStringLiteral("USD");
        ready.expiresAt = parseApiDateTime(data.value(QLatin1String("expires_at")));
        ready.apiStatus = looseText(data.value(QLatin1String("status")));
        // What an earlier payment left is removed, or it could end up in the sale data of this
        // one.
        ready.transactionId = std::nullopt;
        ready.paymentData = std::nullopt;
        emit(ready);

        if (m_display) {
            CustomerDisplayPaymentData shown;
            shown.qrString = ready.qrString;
            shown.md5 = ready.md5;
            shown.amount = ready.amount;
            shown.currency = ready.currency;
            shown.status = CustomerDisplayPaymentStatus::showingQr;
            m_display->showQrPayment(shown);
        }
        // The md5 is present here because requiredText would have thrown otherwise.
        startPolling(*ready.md5);
    } catch (...) {
        const QString text = errorMessage(std::current_exception());
        qWarning().noquote() << kTag + QStringLiteral(" generateQr error: ") + text;
        emit(state().withStatus(BakongStatus::failed).withError(text));
    }
}

// Starts a new round for this code. The status must be polling before the first check returns,
// since checkStatus ignores answers in any other status.
void BakongCubit::startPolling(const QString &md5)
{
    stopPolling();
    m_pollMd5 = md5;
    m_rounds.drop();
    emit(state().withStatus(BakongStatus::polling));
    m_pollTimer->start();
}

// Stops only the timer: checks already sent go on, and the status and m_pollMd5 stay. lastCheck
// depends on both being kept.
void BakongCubit::stopPolling()
{
    m_pollTimer->stop();
}

// Takes the md5 by value, so the coroutine keeps its own copy while it waits even if m_pollMd5
// changes.
Job<> BakongCubit::checkStatus(QString md5)
{
    if (isClosed() || state().isFinal()) {
        stopPolling();
        co_return;
    }
    try {
        QString path = QStringLiteral("/bakong/check/") + ApiClient::segment(md5);
        // Only an answer for the code being polled right now still counts.
        const auto response = co_await m_rounds.join(m_client->get<QJsonValue>(std::move(path)));
        // Checks of one code share a round, so the round alone cannot stop a second answer. If two
        // are under way and the first says "paid", the status is no longer polling and the second
        // ends here, before it could emit paid again.
        if (state().status != BakongStatus::polling)
            co_return;
        const QJsonObject data = requiredData(response);
        const QJsonValue statusValue = data.value(QLatin1String("status"));
        if (!statusValue.isUndefined() && !statusValue.isNull() && !statusValue.isString())
            throw std::runtime_error("Bakong check status is not text");
        // " PAID " becomes "paid". An absent or null status becomes an empty text, which matches
        // neither branch below, so the payment stays open.
        const QString status = statusValue.toString().trimmed().toLower();
        emit(state().withApiStatus(status));

        if (status == QLatin1String("paid") || status == QLatin1String("completed") || status == QLatin1String("success")) {
            stopPolling();
            BakongState paid = state().withStatus(BakongStatus::paid);
            paid.transactionId = looseText(data.value(QLatin1String("bakong_transaction_id")));
            // The whole answer is kept, because buildBakongSaleQrData starts from it.
            paid.paymentData = data;
            emit(paid);
            if (m_display) {
                // Found by the last look after the code left the display: the customer still
                // sees "Payment successful" for the sale being recorded.
                if (!m_display->paymentStatus()) {
                    // The payment has to be put back first, since marking success needs one to
                    // mark.
                    CustomerDisplayPaymentData shown;
                    shown.qrString = paid.qrString;
                    shown.md5 = paid.md5;
                    shown.amount = paid.amount;
                    shown.currency = paid.currency;
                    m_display->showQrPayment(shown);
                }
                m_display->markPaymentSuccess();
            }
        } else if (status == QLatin1String("expired") || status == QLatin1String("cancelled")
                   || status == QLatin1String("failed")) {
            // The three refusals all end as expired; apiStatus, emitted above, still tells them
            // apart.
            stopPolling();
            emit(state().withStatus(BakongStatus::expired));
            if (m_display)
                m_display->clearPayment();
        }
    } catch (const std::exception &e) {
        // A failed check changes nothing; the next tick asks again.
        qWarning().noquote() << kTag + QStringLiteral(" check error: ") + QString::fromUtf8(e.what());
    }
}

// The order matters. The round moves on before the new check joins it, or this check would be
// dropped with the older ones. The status stays polling, as checkStatus would otherwise ignore the
// answer.
Job<> BakongCubit::lastCheck()
{
    if (isClosed() || state().status != BakongStatus::polling || m_pollMd5.isEmpty())
        co_return;
    stopPolling();
    m_rounds.drop();
    if (m_display)
        m_display->clearPayment();
    co_await checkStatus(m_pollMd5);
}

// Returns to the idle state from any status. The timer and the round go first, so no earlier
// answer can write into the fresh state, and the emptied md5 leaves lastCheck nothing to ask
// about.
void BakongCubit::reset()
{
    stopPolling();
    m_rounds.drop();
    m_pollMd5.clear();
    if (m_display)
        m_display->clearPayment();
    emit(BakongState{});
}

} // namespace zv
