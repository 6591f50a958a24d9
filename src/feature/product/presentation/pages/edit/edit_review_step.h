#pragma once

#include "feature/product/domain/entities/ordered_variant_map.h"
#include "feature/product/presentation/pages/edit/edit_step_widgets.h"

namespace zv::edit_wizard {

// The last editing step: a read-only summary of the edit data in boxes.
class EditReviewStep final : public EditStepScrollView {
    Q_OBJECT
public:
    explicit EditReviewStep(const OrderedVariantMap &editData, QWidget *parent = nullptr);
    void setEditData(const OrderedVariantMap &editData);

private:
    void render();

    OrderedVariantMap m_data;
    QWidget *m_boxes = nullptr;
};

} // namespace zv::edit_wizard
