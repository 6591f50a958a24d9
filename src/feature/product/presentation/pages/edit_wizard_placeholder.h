#pragma once

#include "feature/product/presentation/pages/product_editor_registry.h"

class QLabel;
class QPushButton;

namespace zv {

// Steps through the seven editing steps with Back and Next, and saves or discards, until the
// editing wizard exists. Back on the first step discards, as the wizard's does.
class EditWizardPlaceholder final : public ProductEditorView {
    Q_OBJECT
public:
    EditWizardPlaceholder(const ProductDetailState &state, ProductEditorCallbacks callbacks, QWidget *parent = nullptr);

    void setState(const ProductDetailState &state) override;

private:
    ProductEditorCallbacks m_callbacks;
    int m_step = 0;
    int m_total = 7;
    QLabel *m_stepLabel = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_discard = nullptr;
};

} // namespace zv
