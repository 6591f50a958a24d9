#pragma once

#include "feature/product/domain/entities/ordered_variant_map.h"
#include "feature/product/presentation/pages/edit/edit_step_widgets.h"

#include <QStringList>

class QPlainTextEdit;

namespace zv::edit_wizard {

// A comma-separated text as a list: each piece trimmed, empty pieces dropped.
QStringList editListFromText(const QString &text);

// Step 5 of the editing wizard: tags, key features and the search texts. The text fields start
// from the edit data once; the feature rows follow the edit data at every redraw.
class EditAdditionalStep final : public EditStepScrollView {
    Q_OBJECT
public:
    EditAdditionalStep(const OrderedVariantMap &editData, EditChange onChanged, QWidget *parent = nullptr);
    void setEditData(const OrderedVariantMap &editData);

private:
    QStringList features() const;
    void send(const QString &key, const QVariant &value);
    void addFeature();
    void renderFeatures();

    OrderedVariantMap m_data;
    EditChange m_onChanged;
    QWidget *m_featureRows;
    QStringList m_shownFeatures;
    bool m_featuresBuilt = false;
    EField *m_newFeature;
    QPlainTextEdit *m_seoDescription;
};

} // namespace zv::edit_wizard
