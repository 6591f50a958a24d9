#pragma once

#include "feature/pos/presentation/cubit/payment_state.h"

#include <QWidget>

#include <memory>

class QPushButton;
class QVBoxLayout;

namespace zv {

class CartCubit;
class CurrencyAmountField;
class CurrencyCubit;
class PaymentCubit;

// The payment method tabs (cash and QR) and, under them, the cash received for cash.
class PaymentMethodSelector final : public QWidget {
    Q_OBJECT
public:
    PaymentMethodSelector(std::shared_ptr<PaymentCubit> payment, std::shared_ptr<CartCubit> cart,
                          std::shared_ptr<CurrencyCubit> currency, QWidget *parent = nullptr);
    ~PaymentMethodSelector() override;

private:
    void rebuild();
    void showMethod();

    std::shared_ptr<PaymentCubit> m_payment;
    std::shared_ptr<CartCubit> m_cart;
    std::shared_ptr<CurrencyCubit> m_currency;
    QPushButton *m_cashTab = nullptr;
    QPushButton *m_qrTab = nullptr;
    QVBoxLayout *m_panelSlot = nullptr;
    // Lives while cash stays selected; a new one starts from the state's cash received.
    CurrencyAmountField *m_cashField = nullptr;
    PosPaymentStatus m_lastStatus = PosPaymentStatus::idle;
};

} // namespace zv
