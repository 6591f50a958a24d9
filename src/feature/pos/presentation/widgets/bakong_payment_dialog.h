#pragma once

#include "feature/pos/presentation/pages/pos_scope.h"
#include "core/utils/job.h"
#include "feature/pos/presentation/widgets/barrier_dialog.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zv {

class BakongCubit;
class StringBox;
struct BakongState;
struct CartState;

// "$12.50 USD", "៛ 51250", "EUR 12.50".
QString formatBakongAmountLine(const BakongState &state);
// The QR symbol's side for the width the panel has: less 28, kept within 200..260.
int bakongQrSide(int availableWidth);

// Takes a cart's payment by Bakong KHQR: generates the code, follows it until paid, expired or
// failed, and records the sale by charging the selling screen's PaymentCubit with the QR data.
// Every paid sale is kept in the pending-paid-sales box until the service accepts it. Closed
// while waiting, it closes at once and then asks the service one last time; a payment made
// meanwhile is recorded all the same, and the cashier is told over `context`.
class BakongPaymentDialog final : public BarrierDialog {
    Q_OBJECT
public:
    static constexpr int maxWidth = 420;
    static inline const QString paidOnCloseRecordedText =
        QStringLiteral("KHQR payment received before closing: sale recorded");
    static inline const QString paidOnCloseKeptText =
        QStringLiteral("KHQR payment received before closing: the sale is kept and will be recorded again");

    BakongPaymentDialog(PosScope scope, QString shiftId, QString terminalId, QWidget *context = nullptr);
    ~BakongPaymentDialog() override;

    // Opens the dialog (not modal-blocking: open()) and completes when it closes, or when
    // `context` goes.
    static Job<> show(QWidget *context, PosScope scope, QString shiftId, QString terminalId);

    // The barrier and Escape do not close it; only its own actions do.
    void reject() override;

private:
    void onBakongChanged();
    void onPaymentChanged();
    void recordSale();
    void cancelPayment();
    void closeDialog();
    void rebuildBody();
    QWidget *buildBody(const BakongState &state);

    PosScope m_scope;
    QString m_shiftId;
    QString m_terminalId;
    std::shared_ptr<BakongCubit> m_bakong;
    std::shared_ptr<StringBox> m_pending;
    int m_lastBakongStatus = -1;
    int m_lastPaymentStatus = -1;
    // The paid cart and its QR data: a retry sends exactly the same sale again.
    std::shared_ptr<CartState> m_paidCart;
    std::optional<QJsonObject> m_paidQrData;
    // The charge is with the service: the cart must stay as it is for the receipt.
    bool m_recording = false;
    bool m_recordRefused = false;
    bool m_closing = false;
    QString m_bodyKey;
    QToolButton *m_close = nullptr;
    QWidget *m_scroll = nullptr;
    QVBoxLayout *m_bodySlot = nullptr;
    QWidget *m_body = nullptr;
    QPushButton *m_newSale = nullptr;
    QPushButton *m_retryRecording = nullptr;
    QPushButton *m_tryAgain = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace zv
