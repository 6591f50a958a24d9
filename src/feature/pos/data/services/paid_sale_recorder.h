#pragma once

#include "core/utils/job.h"
#include "feature/pos/domain/entities/pos_entities.h"
#include "feature/pos/presentation/cubit/cart_state.h"
#include "feature/pos/presentation/cubit/payment_state.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

class CustomerDisplayController;
class PosRepository;
class StringBox;

namespace json {
class OrderedObject;
}

// A paid KHQR sale the service has recorded, with what its receipt is printed from.
struct PaidSaleRecord {
    QString md5;
    PosSaleEntity sale;
    CartState cart;
    // The payment as it was charged, with the recorded sale as its completed sale.
    PaymentState payment;
};

// The one owner of paid KHQR sales for the whole till, not for the screen that started them:
// each is kept in the pending-paid-sales box until the service has recorded it, and only one
// request for it is on its way at a time, whichever screen or dialog asks. A recorded sale waits
// to be announced (toast, drawer, receipt) until a selling screen claims it, once. While any
// sale is on its way, the customer display keeps "Payment successful".
class PaidSaleRecorder final : public QObject {
    Q_OBJECT
public:
    PaidSaleRecorder(std::shared_ptr<StringBox> box, std::shared_ptr<PosRepository> repository,
                     std::shared_ptr<CustomerDisplayController> display = nullptr, QObject *parent = nullptr);
    ~PaidSaleRecorder() override;

    // Keeps the sale under its md5 and sends it, unless a request for it is already on its way.
    void record(const QString &md5, const json::OrderedObject &sale, const CartState &cart, const PaymentState &payment,
                const QString &shiftId, const QString &terminalId);
    // Sends every kept sale that has no request on its way.
    void recordKept();
    // Waits for the request on its way for `md5` to end: the recorded sale, or none when the
    // service refused it (it stays kept) or nothing was on its way.
    QCoro::Task<std::optional<PosSaleEntity>> outcome(QString md5);

    // Why the last request for `md5` did not record it; empty when it did.
    QString refusal(const QString &md5) const { return m_refusals.value(md5); }

    bool isRecording(const QString &md5) const { return m_inFlight.contains(md5); }
    int recordingCount() const { return int(m_inFlight.size()); }
    // Kept sales not yet recorded.
    int keptCount() const;
    QStringList keptMd5s() const;

    // The announcement of a recorded sale, handed out once: the first to claim it announces it.
    std::optional<PaidSaleRecord> claim(const QString &md5);
    // The same by the recorded sale's id.
    std::optional<PaidSaleRecord> claimSale(const QString &saleId);
    // Whether the sale with this id was recorded here and claimed already.
    bool wasClaimed(const QString &saleId) const { return !saleId.isEmpty() && m_claimedSales.contains(saleId); }
    // Recorded sales nobody has announced yet, oldest first.
    QStringList unclaimed() const { return m_unclaimedOrder; }

Q_SIGNALS:
    // A request for `md5` ended: recorded (now waiting to be claimed) or refused (still kept).
    void settled(const QString &md5, bool recorded);

private:
    Job<> send(QString md5, json::OrderedObject sale, CartState cart, PaymentState payment);
    void holdDisplay();

    std::shared_ptr<StringBox> m_box;
    std::shared_ptr<PosRepository> m_repository;
    std::shared_ptr<CustomerDisplayController> m_display;
    QSet<QString> m_inFlight;
    QHash<QString, std::optional<PosSaleEntity>> m_outcomes;
    QHash<QString, QString> m_refusals;
    QHash<QString, PaidSaleRecord> m_unclaimed;
    QStringList m_unclaimedOrder;
    QSet<QString> m_claimedSales;
};

} // namespace zv
