#pragma once

#include "core/utils/job.h"
#include "feature/brand/data/models/brand_model.h"
#include "feature/category/data/models/category_model.h"
#include "feature/product/domain/entities/ordered_variant_map.h"
#include "feature/product/domain/entities/product.h"
#include "feature/product/presentation/pages/edit/edit_step_widgets.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace zv {
class PrimaryCategorySelector;
}

namespace zv::edit_wizard {

// The pickers the identity step opens.
struct EditBasicDeps {
    std::function<QCoro::Task<std::optional<QString>>(QWidget *)> scanBarcode;
    std::function<QCoro::Task<std::optional<Brand>>(QWidget *, std::optional<Brand>)> pickBrand;
};

// The category the step shows: the chosen record, else the product's own while nothing was
// chosen or cleared, else none.
std::optional<CategoryModel> editShownCategory(const OrderedVariantMap &editData, const std::optional<Product> &product);
// The brand the step shows, by the same rule.
std::optional<Brand> editShownBrand(const OrderedVariantMap &editData, const std::optional<Product> &product);

// Step 0 of the editing wizard: name and codes, primary category, brand, status and the two
// descriptions. Its text fields start from the edit data once and keep their own text.
class EditBasicInfoStep final : public EditStepScrollView {
    Q_OBJECT
public:
    EditBasicInfoStep(std::optional<Product> product, const OrderedVariantMap &editData, EditChange onChanged,
                      EditBasicDeps deps, QWidget *parent = nullptr);
    void setInputs(const std::optional<Product> &product, const OrderedVariantMap &editData);
    // The selector's answer: a picked category, or none when it was cleared.
    void categoryChanged(const std::optional<CategoryModel> &picked);

private:
    void send(const QString &key, const QVariant &value);
    void render();
    Job<> pickBrand();
    Job<> scan();

    std::optional<Product> m_product;
    OrderedVariantMap m_data;
    EditChange m_onChanged;
    EditBasicDeps m_deps;
    EField *m_name;
    EField *m_sku;
    EField *m_barcode;
    EField *m_hsCode;
    PrimaryCategorySelector *m_category;
    // What the selector was last given; unset before the first render.
    std::optional<QString> m_categoryShown;
    std::optional<std::optional<QString>> m_categoryError;
    bool m_nameChecked = false;
    QPushButton *m_brandClear;
    QPushButton *m_brandBox;
    QWidget *m_brandLeading;
    QWidget *m_brandLeadingSlot;
    std::optional<QString> m_brandShown;
    EditStatusChipSelector *m_status;
    QPlainTextEdit *m_shortDescription;
    QPlainTextEdit *m_description;
    bool m_brandOpen = false;
};

} // namespace zv::edit_wizard
