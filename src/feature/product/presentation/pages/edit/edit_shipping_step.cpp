/*
 * Builds the shipping step: weight and dimensions with their units, and two handling switches.
 * Each change passes through send(), which stores it in the local copy of the edit data, informs
 * the wizard's callback and redraws. The redraw sets unit boxes and switches but never the number
 * texts. Two rows rearrange the same fields for narrow and wide layouts instead of creating them
 * twice.
 */
#include "feature/product/presentation/pages/edit/edit_shipping_step.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/product/presentation/pages/create/create_fields.h"
#include "feature/product/presentation/pages/create/create_shipping_step.h"
#include "feature/product/presentation/pages/create/create_step_texts.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QVBoxLayout>

#include <utility>

namespace zv::edit_wizard {

namespace {

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
const QStringList &editShippingWeightUnits()
{
    static const QStringList units{QStringLiteral("kg"), QStringLiteral("g"), QStringLiteral("lb"), QStringLiteral("oz")};
    return units;
}

const QStringList &editShippingDimensionUnits()
{
    static const QStringList units{QStringLiteral("cm"), QStringLiteral("mm"), QStringLiteral("in"), QStringLiteral("ft")};
    return units;
}

// A missing value, or one that is not text, gives the fallback, so a number stored by mistake is
// not shown as a unit.
QString editShippingUnit(const OrderedVariantMap &data, const char *key, const QString &fallback)
{
    const QVariant value = data.value(QLatin1String(key));
    return value.metaType().id() == QMetaType::QString ? value.toString() : fallback;
}

// The item list depends on the unit as well as on the offered ones, so it can differ between
// calls. It is compared first and refilled only on a difference, because render() comes here after
// every change in the step.
void editShippingSelect(QComboBox *box, const QStringList &offered, const QString &unit)
{
    const QStringList items = create_page::shippingUnitItems(offered, unit);
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown.append(box->itemText(i));
    if (shown != items) {
        box->clear();
        box->addItems(items);
    }
    // A unit missing from the list gives -1, which clears the selection. Setting the index does
    // not raise activated(), the signal unitBox() listens to, so a redraw sends nothing back.
    box->setCurrentIndex(int(items.indexOf(unit)));
}

bool editShippingFlag(const OrderedVariantMap &data, const char *key)
{
    const QVariant value = data.value(QLatin1String(key));
    return value.metaType().id() == QMetaType::Bool && value.toBool();
}

} // namespace

EditShippingStep::EditShippingStep(const OrderedVariantMap &editData, EditChange onChanged, QWidget *parent)
    : EditStepScrollView(parent), m_data(editData), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("step_4"));
    QWidget *host = column();
    auto *size = new EditCard(t("product.edit.shipping.weight_dimensions_title"), QStringLiteral("home_straighten"), host);
    EField *weight = numberField(t("product.edit.shipping.weight_label"), "weight", QStringLiteral("editWeight"), size);
    m_weightUnit = unitBox(editShippingWeightUnits(), "weight_unit", QStringLiteral("kg"), QStringLiteral("editWeightUnit"));
    QWidget *weightUnit = editInputDeco(m_weightUnit, t("product.edit.shipping.unit_label"));
    // The pointers are captured by value because the layout function can run again after the
    // constructor has returned. Wide, weight and unit share the row 2 to 1; narrow, the unit moves
    // below.
    auto *weightRow = new create_page::CreateWidthSwitch(create_page::shippingWeightRowBreak, [weight, weightUnit](QGridLayout *grid, bool narrow) {
        grid->addWidget(weight, 0, 0);
        if (narrow) {
            grid->addWidget(weightUnit, 1, 0);
        } else {
            grid->addWidget(weightUnit, 0, 1, Qt::AlignTop);
            grid->setColumnStretch(0, 2);
            grid->setColumnStretch(1, 1);
        }
    }, size);
    weightRow->setObjectName(QStringLiteral("editWeightRow"));
    size->addChild(weightRow);

    EField *length = numberField(t("product.edit.shipping.length_label"), "dim_length", QStringLiteral("editLength"), size);
    EField *width = numberField(t("product.edit.shipping.width_label"), "dim_width", QStringLiteral("editWidth"), size);
    EField *height = numberField(t("product.edit.shipping.height_label"), "dim_height", QStringLiteral("editHeight"), size);
    m_dimensionUnit = unitBox(editShippingDimensionUnits(), "dim_unit", QStringLiteral("cm"), QStringLiteral("editDimensionUnit"));
    QWidget *dimensionUnit = editInputDeco(m_dimensionUnit, t("product.edit.shipping.unit_label"));
    auto *dimensionRow = new create_page::CreateWidthSwitch(
        create_page::shippingDimensionRowBreak, [=](QGridLayout *grid, bool narrow) {
            if (narrow) {
                // The wide layout fixes the width at 72, which sets both minimum and maximum. Both
                // have to be released here, or the unit box would stay 72 wide in its half of the
                // grid.
                dimensionUnit->setMinimumWidth(0);
                dimensionUnit->setMaximumWidth(QWIDGETSIZE_MAX);
                grid->addWidget(length, 0, 0);
                grid->addWidget(width, 0, 1);
                grid->addWidget(height, 1, 0);
                grid->addWidget(dimensionUnit, 1, 1, Qt::AlignTop);
                grid->setColumnStretch(0, 1);
                grid->setColumnStretch(1, 1);
            } else {
                dimensionUnit->setFixedWidth(72);
                grid->addWidget(length, 0, 0);
                grid->addWidget(width, 0, 1);
                grid->addWidget(height, 0, 2);
                grid->addWidget(dimensionUnit, 0, 3, Qt::AlignTop);
                // Only the three measures stretch, so they share equally what the fixed unit box
                // leaves.
                for (int c = 0; c < 3; ++c)
                    grid->setColumnStretch(c, 1);
            }
        },
        size);
    dimensionRow->setObjectName(QStringLiteral("editDimensionRow"));
    size->addChild(dimensionRow);
    addChild(size);

    auto *handling = new EditCard(t("product.edit.shipping.handling_flags_title"), QStringLiteral("warning"), host);
    m_fragile = new create_page::CSwitchRow(t("product.edit.shipping.fragile_title"), t("product.edit.shipping.fragile_subtitle"),
                                            QStringLiteral("editFragileSwitch"), false,
                                            [this](bool on) { send(QStringLiteral("is_fragile"), on); }, handling);
    handling->addChild(m_fragile);
    auto *divider = new QFrame(handling);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme().outlineVariant.name()));
    handling->addChild(divider);
    m_signature = new create_page::CSwitchRow(t("product.edit.shipping.signature_required_title"),
                                              t("product.edit.shipping.signature_required_subtitle"),
                                              QStringLiteral("editSignatureSwitch"), false,
                                              [this](bool on) { send(QStringLiteral("requires_signature"), on); }, handling);
    handling->addChild(m_signature);
    addChild(handling);
    // Runs last because it uses both unit boxes and both switches.
    render();
}

// Makes a number field that starts from the stored value and reports under `key`. The callback
// keeps the bare pointer, so the key must live as long as the field; the string literals passed by
// the constructor do.
EField *EditShippingStep::numberField(const QString &label, const char *key, const QString &name, QWidget *parent)
{
    EFieldOptions options;
    options.decimal = true;
    options.validator = [](const QString &text) { return create_page::measureProblem(text, create_page::mostMeasure); };
    auto *field = new EField(label, create_page::valueText(m_data.value(QLatin1String(key))).value_or(QString()),
                             [this, key](const QString &text) {
                                 // A refused text is kept as typed, so Save refuses it instead of
                                 // clearing or keeping a measure the field does not show.
                                 if (create_page::measureProblem(text, create_page::mostMeasure)) {
                                     send(QLatin1String(key), text);
                                     return;
                                 }
                                 const std::optional<double> value = create_page::realFromText(text);
                                 // An accepted text that gives no number sends an invalid
                                 // QVariant, which removes the earlier measure.
                                 send(QLatin1String(key), value ? QVariant(*value) : QVariant());
                             },
                             options, parent);
    field->setObjectName(name);
    return field;
}

// The fallback is only displayed: a product without a unit shows "kg" or "cm", but nothing is
// stored until a choice is made. As in numberField(), `key` must outlive the widget.
QComboBox *EditShippingStep::unitBox(const QStringList &offered, const char *key, const QString &fallback, const QString &name)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->setMinimumHeight(40);
    editShippingSelect(box, offered, editShippingUnit(m_data, key, fallback));
    // activated() answers only to the user and also fires when the unit already shown is picked
    // again, so confirming a displayed fallback does store it.
    connect(box, &QComboBox::activated, this, [this, box, key](int index) { send(QLatin1String(key), box->itemText(index)); });
    return box;
}

void EditShippingStep::setEditData(const OrderedVariantMap &editData)
{
    // Equal data, such as a change this step has just stored itself, needs no redraw.
    if (editData == m_data)
        return;
    m_data = editData;
    render();
}

// The copy is written first because render() reads it; otherwise the redraw would put a switch or
// unit box back to its old state.
void EditShippingStep::send(const QString &key, const QVariant &value)
{
    m_data.insert(key, value);
    if (m_onChanged)
        m_onChanged(key, value);
    render();
}

// The fallback units have to match those given to unitBox() in the constructor, or an unset unit
// would change on the first redraw. Number fields are left out so that a half-typed "1." is not
// replaced under the cursor.
void EditShippingStep::render()
{
    editShippingSelect(m_weightUnit, editShippingWeightUnits(), editShippingUnit(m_data, "weight_unit", QStringLiteral("kg")));
    editShippingSelect(m_dimensionUnit, editShippingDimensionUnits(), editShippingUnit(m_data, "dim_unit", QStringLiteral("cm")));
    m_fragile->setOn(editShippingFlag(m_data, "is_fragile"));
    m_signature->setOn(editShippingFlag(m_data, "requires_signature"));
}

} // namespace zv::edit_wizard
