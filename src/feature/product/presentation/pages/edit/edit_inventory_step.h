#pragma once

#include "feature/product/domain/entities/ordered_variant_map.h"
#include "feature/product/domain/entities/product.h"
#include "feature/product/presentation/pages/edit/edit_step_widgets.h"

#include <QPointer>

#include <memory>
#include <optional>

namespace zv {
class CurrencyRepository;
class ProductRepository;
class VariantManagementSection;
struct VariantEditModel;
namespace create_page {
class CSwitchRow;
}
}

namespace zv::edit_wizard {

// The threshold field's first text: the stored level as a whole number ("8" for 7.6), "5" without one.
QString editThresholdText(const QVariant &stored);
// A whole number typed into the threshold field (a sign and blanks around allowed); none otherwise.
std::optional<double> editThresholdFrom(const QString &text);
// The variants the editor starts from: models as they are, maps read from their older form, in order.
QList<VariantEditModel> editVariantsOf(const QVariant &variants);

// Step 3 of the editing wizard: stock tracking, backorders, the low-stock level and the variants.
class EditInventoryStep final : public EditStepScrollView {
    Q_OBJECT
public:
    EditInventoryStep(const OrderedVariantMap &editData, EditChange onChanged, std::optional<Product> product,
                      std::shared_ptr<ProductRepository> repository, std::shared_ptr<CurrencyRepository> currency,
                      QWidget *parent = nullptr);
    void setEditData(const OrderedVariantMap &editData);
    VariantManagementSection *variantEditor() const;
    // The variant editor's work on the service is running (generation, bulk actions, uploads).
    bool busy() const;

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    void send(const QString &key, const QVariant &value);
    void render();

    OrderedVariantMap m_data;
    EditChange m_onChanged;
    std::optional<Product> m_product;
    std::shared_ptr<ProductRepository> m_repository;
    std::shared_ptr<CurrencyRepository> m_currency;
    create_page::CSwitchRow *m_track;
    QWidget *m_dependent;
    create_page::CSwitchRow *m_backorder;
    EField *m_threshold;
    create_page::CSwitchRow *m_hasVariants;
    QWidget *m_variantSlot;
    QPointer<VariantManagementSection> m_variants;
};

} // namespace zv::edit_wizard
