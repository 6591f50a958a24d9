#pragma once

#include "feature/product/domain/entities/ordered_variant_map.h"
#include "feature/product/presentation/pages/edit/edit_step_widgets.h"

class QComboBox;

namespace zv::create_page {
class CSwitchRow;
class CreateWidthSwitch;
}

namespace zv::edit_wizard {

// Step 4 of the editing wizard: weight, package size and handling flags. The number fields
// start from the edit data and keep their own text while the step is shown.
class EditShippingStep final : public EditStepScrollView {
    Q_OBJECT
public:
    EditShippingStep(const OrderedVariantMap &editData, EditChange onChanged, QWidget *parent = nullptr);
    void setEditData(const OrderedVariantMap &editData);

private:
    EField *numberField(const QString &label, const char *key, const QString &name, QWidget *parent);
    QComboBox *unitBox(const QStringList &offered, const char *key, const QString &fallback, const QString &name);
    void send(const QString &key, const QVariant &value);
    void render();

    OrderedVariantMap m_data;
    EditChange m_onChanged;
    QComboBox *m_weightUnit;
    QComboBox *m_dimensionUnit;
    create_page::CSwitchRow *m_fragile;
    create_page::CSwitchRow *m_signature;
};

} // namespace zv::edit_wizard
