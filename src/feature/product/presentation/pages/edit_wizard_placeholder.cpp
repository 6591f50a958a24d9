/*
 * Supplies the editor view for a product: a replaceable factory gets the first chance, and a plain
 * step-through widget with a variant section is the fallback. Button presses and variant changes
 * leave through the callbacks, and the owner's answer returns through setState, which alone moves
 * the step. The factory sits in one process-wide slot that is read on each create, so it must be
 * set before the view is asked for.
 */
#include "feature/product/presentation/pages/edit_wizard_placeholder.h"

#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "feature/product/presentation/bloc/product_detail/product_detail_state.h"
#include "feature/product/presentation/widgets/variant_section.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zv {

namespace {

// A function-local static is built on first use, so setFactory works even from another file's
// static initialiser. It starts empty, which create takes as having no factory.
ProductEditorRegistry::Factory &productEditorFactory()
{
    static ProductEditorRegistry::Factory factory;
    return factory;
}

QList<VariantEditModel> editWizardVariants(const ProductDetailState &state)
{
    QList<VariantEditModel> variants;
    const QVariant value = state.editData.value(QStringLiteral("variants"));
    // A missing key gives an invalid QVariant and ends here too. The type must match exactly, so a
    // QStringList counts as no variants although it could be converted.
    if (value.typeId() != QMetaType::QVariantList)
        return variants;
    for (const QVariant &item : value.toList()) {
        // Entries may be typed models or older maps; one that is neither is left out of the result
        // without an error.
        if (item.metaType() == QMetaType::fromType<VariantEditModel>())
            variants.append(item.value<VariantEditModel>());
        else if (const std::optional<OrderedVariantMap> map = orderedMapFrom(item))
            variants.append(VariantEditModel::fromLegacyMap(*map));
    }
    return variants;
}

QWidget *editWizardVariantSection(const ProductDetailState &state, const ProductEditorCallbacks &callbacks, QWidget *parent)
{
    VariantSectionDeps deps;
    // Both services are optional: the registration check comes before get, and an unregistered one
    // leaves its field at the default.
    if (sl().isRegistered<ProductRepository>())
        deps.repository = sl().get<ProductRepository>();
    if (sl().isRegistered<CurrencyRepository>())
        deps.currency = sl().get<CurrencyRepository>();
    // Must be read before deps is moved below. The id is passed on only when there is both a
    // repository and a loaded product.
    const QString productId = deps.repository && state.product ? state.product->id : QString();
    auto *section = new VariantManagementSection(editWizardVariants(state), productId, state.product, std::move(deps), parent);
    // Copies the one callback it needs, because the callbacks reference may be gone by the time
    // the section reports a change.
    section->setOnChanged([write = callbacks.onFieldWritten](const QList<VariantEditModel> &variants) {
        if (!write)
            return;
        // The full list is written each time, as typed models, so a later read takes the first
        // branch of editWizardVariants.
        QVariantList list;
        for (const VariantEditModel &variant : variants)
            list.append(QVariant::fromValue(variant));
        write(QStringLiteral("variants"), list);
    });
    return section;
}

} // namespace

void ProductEditorRegistry::setFactory(Factory factory)
{
    productEditorFactory() = std::move(factory);
}

ProductEditorView *ProductEditorRegistry::create(const ProductDetailState &state, ProductEditorCallbacks callbacks,
                                                 QWidget *parent)
{
    // The callbacks are not moved into the factory, since a factory that returns null must leave
    // them intact for the fallback.
    if (const Factory &factory = productEditorFactory())
        if (ProductEditorView *view = factory(state, callbacks, parent))
            return view;
    return new EditWizardPlaceholder(state, std::move(callbacks), parent);
}

EditWizardPlaceholder::EditWizardPlaceholder(const ProductDetailState &state, ProductEditorCallbacks callbacks,
                                             QWidget *parent)
    : ProductEditorView(parent), m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("editWizardPlaceholder"));
    m_stepLabel = new QLabel(this);
    m_stepLabel->setObjectName(QStringLiteral("editWizardStep"));
    m_stepLabel->setAlignment(Qt::AlignCenter);
    m_back = new QPushButton(t("common.back"), this);
    m_back->setObjectName(QStringLiteral("editWizardBack"));
    m_next = new QPushButton(t("common.next"), this);
    m_next->setObjectName(QStringLiteral("editWizardNext"));
    m_save = new QPushButton(t("common.save"), this);
    m_save->setObjectName(QStringLiteral("editWizardSave"));
    m_discard = new QPushButton(t("product.edit.discard"), this);
    m_discard->setObjectName(QStringLiteral("editWizardDiscard"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_discard);
    buttons->addStretch(1);
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addWidget(m_save);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_stepLabel);
    // Until the wizard's inventory step exists, the variants of the loaded product are edited here.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("editWizardVariants"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget(scroll);
    auto *holderColumn = new QVBoxLayout(holder);
    // Uses m_callbacks because the parameter has already been moved from. The section is built
    // once here; setState refreshes the step label and buttons only.
    holderColumn->addWidget(editWizardVariantSection(state, m_callbacks, holder));
    holderColumn->addStretch(1);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);
    column->addLayout(buttons);

    connect(m_back, &QPushButton::clicked, this, [this] {
        if (m_step == 0) {
            if (m_callbacks.onDiscard)
                m_callbacks.onDiscard();
        } else if (m_callbacks.onStepChosen) {
            // Only asks for the step; m_step stays as it is until the owner calls setState.
            m_callbacks.onStepChosen(m_step - 1);
        }
    });
    connect(m_next, &QPushButton::clicked, this, [this] {
        // Needs no upper bound of its own, since setState disables Next on the last step.
        if (m_callbacks.onStepChosen)
            m_callbacks.onStepChosen(m_step + 1);
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onSave)
            m_callbacks.onSave();
    });
    connect(m_discard, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onDiscard)
            m_callbacks.onDiscard();
    });
    // Comes last because it writes to the label and buttons created above.
    setState(state);
}

void EditWizardPlaceholder::setState(const ProductDetailState &state)
{
    // Steps count from zero and are shown from one. With seven steps, step 5 gives 6 < 7 and Next
    // stays enabled; step 6 gives 7 < 7 and disables it.
    m_step = state.currentEditStep;
    m_total = state.totalEditSteps;
    m_stepLabel->setText(t("product.edit.placeholder.step", {{"n", QString::number(m_step + 1)},
                                                             {"total", QString::number(m_total)}}));
    m_next->setEnabled(m_step + 1 < m_total);
    // No second save while one runs.
    m_save->setEnabled(state.status != ProductDetailStatus::saving);
}

} // namespace zv
