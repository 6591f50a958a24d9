#pragma once

#include "feature/wallet/data/models/wallet_models.h"

#include <QDialog>
#include <QImage>

namespace zv {

// The payout QR code of one request: its amount, the symbol of its QR text (240 px on white)
// or a line saying there is none, the Bakong account and a hint.
class WithdrawalQrDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int symbolSide = 240;

    explicit WithdrawalQrDialog(const StoreWithdrawal &withdrawal, QWidget *parent = nullptr);

    // The symbol as drawn; null when the request has no QR text.
    const QImage &symbol() const { return m_symbol; }

private:
    QImage m_symbol;
};

} // namespace zv
