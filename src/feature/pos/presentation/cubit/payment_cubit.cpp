/*
 * Collects how a cart is to be paid, then turns it into a sale request and has it recorded. The
 * setters each change one field of the state, and charge checks that state, marks it processing,
 * builds the request with buildSaleMap and hands it to the recorder or the repository. The outcome
 * comes back as success with the completed sale, or as failure with a message. Amounts stay whole
 * cents until the request is built. The processing status doubles as the lock against a second
 * charge.
 */
#include "feature/pos/presentation/cubit/payment_cubit.h"

#include "feature/pos/data/services/paid_sale_recorder.h"

#include "core/errors/error_message.h"
#include "core/services/translator.h"
#include "core/utils/display_format.h"
#include "core/utils/ordered_json.h"
#include "feature/pos/domain/repositories/pos_repository.h"
#include "feature/pos/presentation/cubit/cart_state.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace zv {

bool cashCoversTotal(money::Cents cashReceived, money::Cents total)
{
    // Exact cash is enough: 1000 cents pay a total of 1000, 999 do not.
    return cashReceived >= total;
}

money::Cents changeDueCents(money::Cents cashReceived, money::Cents total)
{
    // 2000 cents on a total of 1250 give 750 back; 400 on 1000 would be -600 and becomes 0.
    return std::max<money::Cents>(0, cashReceived - total);
}

QString cashShortText(money::Cents cashReceived, money::Cents total)
{
    // Told in the desk's language, the sums grouped as everywhere else.
    return t("pos.payment.cash_short", {{"cash", fmt::usd(cashReceived)}, {"total", fmt::usd(total)}});
}

PaymentCubit::PaymentCubit(std::shared_ptr<PosRepository> repository, std::shared_ptr<PaidSaleRecorder> recorder,
                           QObject *parent)
    : Cubit(PaymentState{}, parent), m_repository(std::move(repository)), m_recorder(std::move(recorder))
{
}

void PaymentCubit::selectMethod(PosPaymentMethod method)
{
    PaymentState next = state();
    next.selectedMethod = method;
    emit(next);
}

void PaymentCubit::setCashReceived(double dollars)
{
    PaymentState next = state();
    // Turned into cents once, here, so that later comparisons with the total are exact and free of
    // binary fractions.
    next.cashReceivedCents = money::centsFromDollars(dollars);
    emit(next);
}

void PaymentCubit::setCardAuthCode(std::optional<QString> code)
{
    PaymentState next = state();
    next.cardAuthCode = std::move(code);
    emit(next);
}

void PaymentCubit::setSplitCash(double dollars)
{
    PaymentState next = state();
    next.splitCashCents = money::centsFromDollars(dollars);
    emit(next);
}

void PaymentCubit::setSplitCard(double dollars)
{
    PaymentState next = state();
    next.splitCardCents = money::centsFromDollars(dollars);
    emit(next);
}

void PaymentCubit::setCashInputCurrency(SupportedCurrency currency)
{
    PaymentState next = state();
    next.cashInputCurrency = currency;
    emit(next);
}

void PaymentCubit::reset()
{
    // Starting from a default state also drops the completed sale and the charged cart, so a
    // receipt has to be made before this call.
    PaymentState next;
    next.cashInputCurrency = state().cashInputCurrency;
    emit(next);
}

json::OrderedObject PaymentCubit::buildSaleMap(const CartState &cart, const PaymentState &payment,
                                               const QString &shiftId, const QString &terminalId,
                                               const std::optional<QJsonObject> &qrData)
{
    // The QR data overrides the selected method. The checks below use this local value, so cash or
    // a card code entered earlier is not sent with a QR sale.
    const PosPaymentMethod method = qrData ? PosPaymentMethod::qr : payment.selectedMethod;
    json::OrderedObject sale;
    sale.insert(QStringLiteral("terminal_id"), terminalId);
    sale.insert(QStringLiteral("shift_id"), shiftId);
    std::vector<json::OrderedObject> lines;
    lines.reserve(size_t(cart.items.size()));
    for (const PosCartItemEntity &item : cart.items) {
        json::OrderedObject line;
        line.insert(QStringLiteral("product_id"), item.productId);
        // The key is left out for a missing or empty variant instead of being sent blank.
        if (item.variantId && !item.variantId->isEmpty())
            line.insert(QStringLiteral("variant_id"), *item.variantId);
        line.insert(QStringLiteral("qty"), item.qty);
        line.insert(QStringLiteral("unit_price"), money::dollarsFromCents(item.unitPriceCents));
        line.insert(QStringLiteral("discount_pct"), item.discountPct);
        line.insert(QStringLiteral("line_total"), money::dollarsFromCents(item.lineTotalCents));
        lines.push_back(std::move(line));
    }
    sale.insert(QStringLiteral("line_items"), lines);
    sale.insert(QStringLiteral("payment_method"), toWire(method));
    sale.insert(QStringLiteral("subtotal"), money::dollarsFromCents(cart.subtotalCents));
    sale.insert(QStringLiteral("discount_amount"), money::dollarsFromCents(cart.discountCents));
    sale.insert(QStringLiteral("tax_amount"), money::dollarsFromCents(cart.taxCents));
    sale.insert(QStringLiteral("total"), money::dollarsFromCents(cart.totalCents));
    // Customer, coupon and points are optional: their keys appear only when the cart has them, and
    // zero points count as none.
    if (cart.customer)
        sale.insert(QStringLiteral("customer_id"), cart.customer->id);
    if (cart.couponCode)
        sale.insert(QStringLiteral("coupon_code"), *cart.couponCode);
    if (cart.loyaltyPointsUsed > 0)
        sale.insert(QStringLiteral("loyalty_points_used"), cart.loyaltyPointsUsed);
    if (method == PosPaymentMethod::cash)
        sale.insert(QStringLiteral("cash_received"), money::dollarsFromCents(payment.cashReceivedCents));
    if (method == PosPaymentMethod::card && payment.cardAuthCode)
        sale.insert(QStringLiteral("card_auth_code"), *payment.cardAuthCode);
    if (qrData)
        sale.insert(QStringLiteral("qr_data"), *qrData);
    // Both parts are sent, even when one of them is 0.
    if (method == PosPaymentMethod::split) {
        sale.insert(QStringLiteral("split_cash"), money::dollarsFromCents(payment.splitCashCents));
        sale.insert(QStringLiteral("split_card"), money::dollarsFromCents(payment.splitCardCents));
    }
    return sale;
}

// The arguments are taken by value because the coroutine goes on after its first wait, when a
// caller's own objects may be gone.
Job<bool> PaymentCubit::charge(CartState cart, QString shiftId, QString terminalId, std::optional<QJsonObject> qrData)
{
    // One press, one request: a charge already on its way is not sent again.
    if (cart.items.isEmpty() || state().status == PosPaymentStatus::processing)
        co_return false;
    const QString terminal = terminalId.trimmed();
    const QString shift = shiftId.trimmed();
    // Tested after trimming, so an id of blanks only counts as missing.
    if (terminal.isEmpty() || shift.isEmpty()) {
        emit(state().withStatus(PosPaymentStatus::failure).withError(noShiftText).withCompletedSale(std::nullopt));
        co_return false;
    }
    // QR data skips this check, since no cash changes hands. For a cash sale, 400 cents against a
    // total of 1000 end here with the short-cash message and no request.
    if (!qrData && state().selectedMethod == PosPaymentMethod::cash && !cashCoversTotal(state().cashReceivedCents, cart.totalCents)) {
        emit(state()
                 .withStatus(PosPaymentStatus::failure)
                 .withError(cashShortText(state().cashReceivedCents, cart.totalCents))
                 .withCompletedSale(std::nullopt));
        co_return false;
    }
    // The earlier sale is cleared together with the old error, so that a failed charge cannot
    // leave it looking like this one's result.
    PaymentState processing = state().withStatus(PosPaymentStatus::processing).withError(std::nullopt).withCompletedSale(std::nullopt);
    processing.chargedCart = cart;
    emit(processing);
    try {
        const json::OrderedObject sale = buildSaleMap(cart, state(), shift, terminal, qrData);
        // Missing QR data, or an md5 that is absent or not a string, gives an empty text; the sale
        // then goes through createSale below.
        const QString md5 = qrData ? qrData->value(QStringLiteral("md5")).toString() : QString();
        if (m_recorder && !md5.isEmpty()) {
            // The sale is handed over under its md5 first, and the same key then fetches the
            // outcome. An empty outcome means a refusal, whose text is thrown so that the handler
            // below reports it like other failures.
            m_recorder->record(md5, sale, cart, processing, shift, terminal);
            std::optional<PosSaleEntity> recorded = co_await m_recorder->outcome(md5);
            if (!recorded)
                throw std::runtime_error(m_recorder->refusal(md5).toStdString());
            emit(state().withStatus(PosPaymentStatus::success).withCompletedSale(std::move(*recorded)));
            co_return true;
        }
        PosSaleEntity recorded = co_await m_repository->createSale(sale);
        emit(state().withStatus(PosPaymentStatus::success).withCompletedSale(std::move(recorded)));
        co_return true;
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[PaymentCubit] charge error: ") + QString::fromUtf8(e.what());
        emit(state().withStatus(PosPaymentStatus::failure).withError(errorMessage(e)));
    } catch (...) {
        // Catches what is not a std::exception too. Otherwise the status would stay processing,
        // and the check at the top would turn away later charges until a reset.
        emit(state().withStatus(PosPaymentStatus::failure).withError(errorMessage(std::current_exception())));
    }
    co_return false;
}

} // namespace zv
