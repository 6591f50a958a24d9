#pragma once

#include "feature/pos/domain/entities/currency_settings_entity.h"

#include <QWidget>

#include <memory>

class QFrame;
class QLabel;

namespace zv {

class CartCubit;
class PaymentCubit;

// The totals block of the cart column: subtotal, discount, tax, points, the total with its
// riel amount and, once cash is entered, the change due or the amount still missing.
class OrderSummary final : public QWidget {
    Q_OBJECT
public:
    OrderSummary(std::shared_ptr<CartCubit> cart, std::shared_ptr<PaymentCubit> payment,
                 CurrencySettingsEntity settings, QWidget *parent = nullptr);
    ~OrderSummary() override;

    void setCurrencySettings(const CurrencySettingsEntity &settings);

private:
    void rebuild();

    std::shared_ptr<CartCubit> m_cart;
    std::shared_ptr<PaymentCubit> m_payment;
    CurrencySettingsEntity m_settings;
    QLabel *m_subtotal = nullptr;
    QWidget *m_discountRow = nullptr;
    QLabel *m_discount = nullptr;
    QWidget *m_taxRow = nullptr;
    QLabel *m_tax = nullptr;
    QWidget *m_pointsRow = nullptr;
    QLabel *m_pointsLabel = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_totalKhr = nullptr;
    QFrame *m_changeBox = nullptr;
    QLabel *m_changeLabel = nullptr;
    QLabel *m_changeValue = nullptr;
    QLabel *m_changeKhr = nullptr;
};

} // namespace zv
