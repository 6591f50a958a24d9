#pragma once

#include "feature/product/domain/entities/ordered_variant_map.h"
#include "feature/product/presentation/pages/create/create_fields.h"

#include <QScrollArea>

namespace zv::create_page {

// The creation wizard's stock settings: tracking, backorders and the low-stock level. The
// threshold field starts from the stored value and keeps its own text while the step is shown.
class CreateInventoryStep final : public QScrollArea {
    Q_OBJECT
public:
    CreateInventoryStep(const OrderedVariantMap &data, StepUpdate onUpdate, QWidget *parent = nullptr);
    void setData(const OrderedVariantMap &data);

private:
    void render();

    OrderedVariantMap m_data;
    StepUpdate m_onUpdate;
    CSwitchRow *m_track;
    QWidget *m_dependent;
    CSwitchRow *m_backorder;
    CField *m_threshold;
};

} // namespace zv::create_page
