/*
 * Sends paid QR sales to the service and remembers, by md5, which are on their way, how they ended
 * and which recorded ones still wait to be announced. record and recordKept both lead to send,
 * which enters the md5 in m_inFlight before its request and takes it out after; that set stops a
 * second request, holds the customer display and keeps outcome waiting. A sale leaves the box only
 * once it is recorded or refused as a repeat, so a failed one stays for recordKept. claim hands
 * out a recorded sale and removes it from the waiting ones.
 */
#include "feature/pos/data/services/paid_sale_recorder.h"

#include "core/storage/box_store.h"
#include "core/utils/ordered_json.h"
#include "feature/pos/data/models/pos_draft_sale_model.h"
#include "feature/pos/data/services/pending_paid_sales.h"
#include "feature/pos/domain/repositories/pos_repository.h"
#include "feature/pos/domain/services/customer_display_controller.h"
#include "feature/pos/presentation/cubit/cart_cubit.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace zv {

namespace {

const QString kRecorderTag = QStringLiteral("[PaidSaleRecorder]");

// The kept entry: the sale map in the key order it was first sent in, and its cart.
struct KeptSale {
    json::OrderedObject sale;
    CartState cart;
};

// Gives none only when the sale itself cannot be read. A missing or unreadable cart leaves an
// empty one, so the sale can still be sent.
std::optional<KeptSale> keptSale(const QString &text)
{
    std::optional<json::OrderedObject> sale = storedPendingPaidSale(text);
    if (!sale)
        return std::nullopt;
    KeptSale kept;
    kept.sale = std::move(*sale);
    const QJsonValue cart = QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("cart"));
    if (cart.isObject()) {
        try {
            CartCubit holder(nullptr);
            holder.loadFromDraft(PosDraftSaleModel::fromJson(cart.toObject()));
            kept.cart = holder.state();
            holder.close();
        } catch (const std::exception &e) {
            qWarning().noquote() << kRecorderTag + QStringLiteral(" kept cart not read: ") + QString::fromUtf8(e.what());
        }
    }
    return kept;
}

} // namespace

PaidSaleRecorder::PaidSaleRecorder(std::shared_ptr<StringBox> box, std::shared_ptr<PosRepository> repository,
                                   std::shared_ptr<CustomerDisplayController> display, QObject *parent)
    : QObject(parent), m_box(std::move(box)), m_repository(std::move(repository)), m_display(std::move(display))
{
}

PaidSaleRecorder::~PaidSaleRecorder() = default;

int PaidSaleRecorder::keptCount() const
{
    return m_box ? int(m_box->keys().size()) : 0;
}

QStringList PaidSaleRecorder::keptMd5s() const
{
    return m_box ? m_box->keys() : QStringList();
}

void PaidSaleRecorder::record(const QString &md5, const json::OrderedObject &sale, const CartState &cart,
                              const PaymentState &payment, const QString &shiftId, const QString &terminalId)
{
    if (md5.isEmpty())
        return;
    // Stored before the request, so that an entry exists if the program stops while the request is
    // under way. A failed store is only logged, and the sale is sent all the same.
    if (m_box) {
        try {
            storePendingPaidSale(*m_box, md5, sale, cart, shiftId, terminalId);
        } catch (const std::exception &e) {
            qWarning().noquote() << kRecorderTag + QStringLiteral(" paid sale not kept: ") + QString::fromUtf8(e.what());
        }
    }
    if (m_inFlight.contains(md5)) {
        qInfo().noquote() << kRecorderTag + QStringLiteral(" already on its way, not sent again: ") + md5;
        return;
    }
    (void)send(md5, sale, cart, payment);
}

void PaidSaleRecorder::recordKept()
{
    if (!m_box)
        return;
    for (const QString &md5 : m_box->keys()) {
        if (m_inFlight.contains(md5))
            continue;
        const std::optional<QString> text = m_box->get(md5);
        if (!text)
            continue;
        std::optional<KeptSale> kept = keptSale(*text);
        if (!kept) {
            // Kept: it is the only trace of a paid sale, even if this build cannot read it.
            qWarning().noquote() << kRecorderTag + QStringLiteral(" unreadable entry kept: ") + md5;
            continue;
        }
        // The kept entry holds no payment state, so the method and cart are set anew. The cart is
        // copied here, before the call below moves it away.
        PaymentState payment;
        payment.selectedMethod = PosPaymentMethod::qr;
        payment.chargedCart = kept->cart;
        (void)send(md5, std::move(kept->sale), std::move(kept->cart), std::move(payment));
    }
}

// The parameters are taken by value because the coroutine can run on after its caller has
// returned.
Job<> PaidSaleRecorder::send(QString md5, json::OrderedObject sale, CartState cart, PaymentState payment)
{
    m_inFlight.insert(md5);
    // The last run's result is dropped so that it is not taken for this one's.
    m_outcomes.remove(md5);
    holdDisplay();
    m_refusals.remove(md5);
    std::optional<PosSaleEntity> recorded;
    bool repeat = false;
    try {
        if (!m_repository)
            throw std::runtime_error("no repository");
        recorded = co_await m_repository->createSale(std::move(sale));
        qInfo().noquote() << kRecorderTag + QStringLiteral(" recorded ") + md5 + QStringLiteral(" as ") + recorded->saleId;
    } catch (const std::exception &e) {
        // A repeat counts as done, so its entry goes too, yet it yields no sale and no
        // announcement. The service's text can still be read through refusal().
        if (paidSaleAlreadyRecorded(e)) {
            qInfo().noquote() << kRecorderTag + QStringLiteral(" already recorded by the service: ") + md5;
            repeat = true;
            m_refusals.insert(md5, QString::fromUtf8(e.what()));
        } else {
            m_refusals.insert(md5, QString::fromUtf8(e.what()));
            qWarning().noquote() << kRecorderTag + QStringLiteral(" still waiting ") + md5 + QStringLiteral(": ")
                                        + QString::fromUtf8(e.what());
        }
    }
    // Must come before settled is emitted: outcome checks this set when it wakes and would
    // otherwise go on waiting.
    m_inFlight.remove(md5);
    const bool done = recorded || repeat;
    if (done && m_box) {
        // If the removal fails the entry stays; a later recordKept sends it again, and a refusal
        // as a repeat then leads to another removal.
        try {
            removePendingPaidSale(*m_box, md5);
        } catch (const std::exception &e) {
            qWarning().noquote() << kRecorderTag + QStringLiteral(" recorded sale still kept: ") + QString::fromUtf8(e.what());
        }
    }
    if (recorded) {
        m_outcomes.insert(md5, recorded);
        PaidSaleRecord record;
        record.md5 = md5;
        record.sale = *recorded;
        record.cart = std::move(cart);
        record.payment = std::move(payment);
        record.payment.status = PosPaymentStatus::success;
        record.payment.completedSale = *recorded;
        // Taken from record.cart because cart was moved from above.
        record.payment.chargedCart = record.cart;
        m_unclaimed.insert(md5, std::move(record));
        // An md5 recorded again moves to the end instead of appearing twice: with a, b waiting, a
        // new a gives b, a.
        m_unclaimedOrder.removeAll(md5);
        m_unclaimedOrder.append(md5);
    } else {
        // A repeat the service already holds was announced by the run that recorded it.
        m_outcomes.insert(md5, std::nullopt);
    }
    holdDisplay();
    Q_EMIT settled(md5, done);
}

QCoro::Task<std::optional<PosSaleEntity>> PaidSaleRecorder::outcome(QString md5)
{
    // settled fires for whichever sale ended, so the set is checked again after each wake-up.
    while (m_inFlight.contains(md5))
        co_await qCoro(this, &PaidSaleRecorder::settled);
    co_return m_outcomes.value(md5);
}

std::optional<PaidSaleRecord> PaidSaleRecorder::claim(const QString &md5)
{
    const auto it = m_unclaimed.find(md5);
    if (it == m_unclaimed.end())
        return std::nullopt;
    PaidSaleRecord record = std::move(*it);
    m_unclaimed.erase(it);
    m_unclaimedOrder.removeAll(md5);
    if (!record.sale.saleId.isEmpty())
        m_claimedSales.insert(record.sale.saleId);
    return record;
}

std::optional<PaidSaleRecord> PaidSaleRecorder::claimSale(const QString &saleId)
{
    if (saleId.isEmpty())
        return std::nullopt;
    for (auto it = m_unclaimed.cbegin(); it != m_unclaimed.cend(); ++it)
        if (it->sale.saleId == saleId) {
            // Copied because claim erases the entry this key lives in and still uses its md5
            // argument afterwards.
            const QString md5 = it.key();
            return claim(md5);
        }
    return std::nullopt;
}

// With two sales on their way, the first to end leaves the hold on and the second releases it.
void PaidSaleRecorder::holdDisplay()
{
    if (m_display)
        m_display->holdPaymentSuccess(!m_inFlight.isEmpty());
}

} // namespace zv
