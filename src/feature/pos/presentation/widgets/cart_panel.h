#pragma once

#include "feature/pos/presentation/pages/pos_scope.h"

#include <QWidget>

#include <functional>

namespace zv {

// The selling screen's right-hand column: customer, draft bar, cart lines, totals, payment
// method and the charge button.
class CartPanel final : public QWidget {
    Q_OBJECT
public:
    CartPanel(PosScope scope, std::function<void()> onSaveDraft, std::function<void()> onOpenDrafts,
              QWidget *parent = nullptr);
    ~CartPanel() override;

private:
    PosScope m_scope;
    std::function<void()> m_onSaveDraft;
    std::function<void()> m_onOpenDrafts;
};

} // namespace zv
