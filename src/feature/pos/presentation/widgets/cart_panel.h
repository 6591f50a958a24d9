#pragma once

#include "feature/pos/presentation/pages/pos_scope.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace zv {

class CartItemRow;
class OrderSummary;

// The selling screen's right-hand column: customer, draft bar, cart lines, totals, payment
// method and the charge button.
class CartPanel final : public QWidget {
    Q_OBJECT
public:
    CartPanel(PosScope scope, std::function<void()> onSaveDraft, std::function<void()> onOpenDrafts,
              QWidget *parent = nullptr);
    ~CartPanel() override;

private:
    void rebuildLines();
    void rebuildCharge();
    void changeQty(qsizetype index, qint64 qty);
    void charge();

    PosScope m_scope;
    std::function<void()> m_onSaveDraft;
    std::function<void()> m_onOpenDrafts;
    QStackedWidget *m_lines = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<CartItemRow *> m_rows;
    OrderSummary *m_summary = nullptr;
    QPushButton *m_charge = nullptr;
};

} // namespace zv
