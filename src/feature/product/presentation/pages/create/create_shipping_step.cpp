/*
 * Builds the wizard's shipping step as two cards in a scrolling column: weight and package size
 * with their units, then the two handling switches. The step works on its own copy of the product
 * data. An edit is written to that copy first and then passed to the update callback, so when the
 * owner hands an equal map back, setData finds no difference and stops. A map that does differ
 * replaces the copy, and render then brings the unit boxes and switches in line with it. Both
 * measurement rows sit in a width switch that places the same widgets again when its width crosses
 * a breakpoint.
 */
#include "feature/product/presentation/pages/create/create_shipping_step.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/product/presentation/pages/create/create_step_texts.h"
#include "shared/widgets/plain_label.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <utility>

namespace zv::create_page {

namespace {
// Given to both the validator and the update callback of each number field, so a text refused
// under the field is also one that stores no number.
constexpr double kMostMeasure = 100'000;
}

namespace {

// Only a stored boolean true counts. A text "true", a number 1 or a missing key leaves the switch
// off.
bool shippingStepFlag(const OrderedVariantMap &data, const char *key)
{
    const QVariant value = data.value(QLatin1String(key));
    return value.metaType().id() == QMetaType::Bool && value.toBool();
}

// The fallback stands in for a missing or non-text value only. A stored empty text is returned as
// it is, and shippingStepSelect then selects nothing.
QString shippingStepUnit(const OrderedVariantMap &data, const char *key, const QString &fallback)
{
    const QVariant value = data.value(QLatin1String(key));
    return value.metaType().id() == QMetaType::QString ? value.toString() : fallback;
}

// Refills the box only when its entries differ from the wanted ones, so a repeated render leaves
// the list alone. Neither the refill nor the index change emits QComboBox::activated, which
// answers to the user alone, so selecting from here never reports an update.
void shippingStepSelect(QComboBox *box, const QStringList &offered, const QString &unit)
{
    const QStringList items = shippingUnitItems(offered, unit);
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown.append(box->itemText(i));
    if (shown != items) {
        box->clear();
        box->addItems(items);
    }
    // An empty unit is not added by shippingUnitItems, so indexOf gives -1 and the box shows no
    // choice. Any other unit is in the list by now.
    box->setCurrentIndex(int(items.indexOf(unit)));
}

const QStringList &shippingWeightUnits()
{
    static const QStringList units{QStringLiteral("kg"), QStringLiteral("g"), QStringLiteral("lb"), QStringLiteral("oz")};
    return units;
}

const QStringList &shippingDimensionUnits()
{
    static const QStringList units{QStringLiteral("cm"), QStringLiteral("m"), QStringLiteral("in")};
    return units;
}

} // namespace

// Starts in the wide arrangement, as no width is known yet, and the first resize corrects it. The
// arrange function already runs in here, so every widget it places must exist before the switch is
// created.
CreateWidthSwitch::CreateWidthSwitch(int breakpoint, Arrange arrange, QWidget *parent)
    : QWidget(parent), m_breakpoint(breakpoint), m_arrange(std::move(arrange))
{
    rearrange(false);
}

void CreateWidthSwitch::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The breakpoint itself counts as wide: with 420, a width of 419 is narrow and 420 is not. The
    // layout is rebuilt only on a crossing, not on each resize.
    const bool narrow = event->size().width() < m_breakpoint;
    if (narrow != m_narrow)
        rearrange(narrow);
}

// A widget can hold one layout at a time, so the old grid has to go before the new one is created.
// Starting afresh also clears the column stretches: the narrow weight row sets none and would
// otherwise inherit the 2 to 1 split of the wide one.
void CreateWidthSwitch::rearrange(bool narrow)
{
    m_narrow = narrow;
    // A fresh grid: the widgets stay children of this widget while the old one goes.
    delete layout();
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    m_arrange(grid, narrow);
}

// Keeps a stored unit outside the offered ones selectable: kg, g, lb, oz with a stored "st" gives
// five entries, "st" last. The comparison is case-sensitive, so "KG" is added beside "kg".
QStringList shippingUnitItems(const QStringList &offered, const QString &stored)
{
    QStringList items = offered;
    if (!stored.isEmpty() && !items.contains(stored))
        items.append(stored);
    return items;
}

CreateShippingStep::CreateShippingStep(const OrderedVariantMap &data, StepUpdate onUpdate, QWidget *parent)
    : QScrollArea(parent), m_data(data), m_onUpdate(std::move(onUpdate))
{
    setObjectName(QStringLiteral("create_step_2"));
    setFrameShape(QFrame::NoFrame);
    // The column follows the viewport's width, and through it the two width switches receive the
    // resizes they react to.
    setWidgetResizable(true);
    const AppTheme &theme = AppTheme::current();
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 24);
    layout->setSpacing(16);

    auto *size = new CreateCard(t("product.edit.shipping.weight_dimensions_title"), QStringLiteral("home_straighten"),
                                t("product.create.shipping.weight_dimensions_subtitle"), column);
    // The switch's grid takes the widgets over as it places them.
    CField *weight = numberField(t("product.edit.shipping.weight_label"), "weight", QStringLiteral("createWeight"), size);
    auto *unitColumn = new QWidget(size);
    auto *unitLayout = new QVBoxLayout(unitColumn);
    unitLayout->setContentsMargins(0, 0, 0, 0);
    unitLayout->setSpacing(4);
    auto *unitLabel = plainLabel(t("product.edit.shipping.unit_label"), unitColumn);
    unitLabel->setFont(theme.font(TextRole::labelMedium));
    m_weightUnit = unitBox(shippingWeightUnits(), "weight_unit", QStringLiteral("kg"), QStringLiteral("createWeightUnit"), unitColumn);
    unitLayout->addWidget(unitLabel);
    unitLayout->addWidget(m_weightUnit);
    m_weightRow = new CreateWidthSwitch(shippingWeightRowBreak, [weight, unitColumn](QGridLayout *grid, bool narrow) {
        if (narrow) {
            grid->addWidget(weight, 0, 0);
            grid->addWidget(unitColumn, 1, 0);
        } else {
            grid->addWidget(weight, 0, 0);
            grid->addWidget(unitColumn, 0, 1, Qt::AlignBottom);
            // The number field gets two thirds of the free width and the unit one third.
            grid->setColumnStretch(0, 2);
            grid->setColumnStretch(1, 1);
        }
    }, size);
    m_weightRow->setObjectName(QStringLiteral("createWeightRow"));
    size->addChild(m_weightRow);

    auto *caption = plainLabel(t("product.create.shipping.dimensions_title"), size);
    caption->setFont(theme.text(TextRole::labelLarge).withWeight(600).font());
    size->addChild(caption);
    CField *length = numberField(QStringLiteral("L"), "length", QStringLiteral("createLength"), size);
    CField *width = numberField(QStringLiteral("W"), "width", QStringLiteral("createWidth"), size);
    CField *height = numberField(QStringLiteral("H"), "height", QStringLiteral("createHeight"), size);
    // Has to be assigned before the row below is created: the row's function reads this member
    // through `this` and runs within the switch's constructor.
    m_dimensionUnit = unitBox(shippingDimensionUnits(), "dimension_unit", QStringLiteral("cm"),
                              QStringLiteral("createDimensionUnit"), size);
    m_dimensionRow = new CreateWidthSwitch(shippingDimensionRowBreak, [=, this](QGridLayout *grid, bool narrow) {
        if (narrow) {
            // Size limits belong to the box and outlive the deleted grid, so the 72 set by the
            // wide arrangement must be lifted here.
            m_dimensionUnit->setMinimumWidth(0);
            m_dimensionUnit->setMaximumWidth(QWIDGETSIZE_MAX);
            grid->addWidget(length, 0, 0);
            grid->addWidget(width, 0, 1);
            grid->addWidget(height, 1, 0);
            grid->addWidget(m_dimensionUnit, 1, 1, Qt::AlignBottom);
            grid->setColumnStretch(0, 1);
            grid->setColumnStretch(1, 1);
        } else {
            // At least its own width under the theme's padding and arrow, so "cm" is never cut.
            m_dimensionUnit->setMinimumWidth(72);
            m_dimensionUnit->setMaximumWidth(QWIDGETSIZE_MAX);
            grid->addWidget(length, 0, 0);
            grid->addWidget(width, 0, 1);
            grid->addWidget(height, 0, 2);
            grid->addWidget(m_dimensionUnit, 0, 3, Qt::AlignBottom);
            // The fourth column gets no stretch, so the three number fields share the spare width
            // and the unit box stays near its natural size.
            for (int c = 0; c < 3; ++c)
                grid->setColumnStretch(c, 1);
        }
    }, size);
    m_dimensionRow->setObjectName(QStringLiteral("createDimensionRow"));
    size->addChild(m_dimensionRow);
    layout->addWidget(size);

    auto *handling = new CreateCard(t("product.edit.shipping.handling_flags_title"), QStringLiteral("warning"),
                                    t("product.create.shipping.handling_flags_subtitle"), column);
    // Makes one callback per flag. The key is kept as a bare pointer, which holds because the
    // callers pass string literals. The closing render reads m_data after the update callback, so
    // it also reflects a setData made during that call.
    const auto report = [this](const char *key) {
        return [this, key](bool on) {
            m_data.insert(QLatin1String(key), on);
            if (m_onUpdate)
                m_onUpdate(QLatin1String(key), on);
            render();
        };
    };
    m_fragile = new CSwitchRow(t("product.edit.shipping.fragile_title"), t("product.edit.shipping.fragile_subtitle"),
                               QStringLiteral("createFragileSwitch"), false, report("is_fragile"), handling);
    handling->addChild(m_fragile);
    auto *divider = new QFrame(handling);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme().outlineVariant.name()));
    handling->addChild(divider);
    m_signature = new CSwitchRow(t("product.edit.shipping.signature_required_title"),
                                 t("product.edit.shipping.signature_required_subtitle"), QStringLiteral("createSignatureSwitch"),
                                 false, report("requires_signature"), handling);
    handling->addChild(m_signature);
    layout->addWidget(handling);
    layout->addStretch(1);
    // The scroll area takes ownership of the column, which already has its layout filled at this
    // point.
    setWidget(column);
    // Needs both unit boxes and both switches to exist. The switches were created off and get
    // their stored state here.
    render();
}

// Stores a number for an accepted text and an invalid variant for an empty or refused one, so
// after "12" is changed to "abc" the data no longer holds 12. The key must be a string literal,
// since the callback keeps only the pointer.
CField *CreateShippingStep::numberField(const QString &label, const char *key, const QString &name, QWidget *parent)
{
    const QString initial = valueText(m_data.value(QLatin1String(key))).value_or(QString());
    auto *field = new CField(label, QString(), initial,
                             [this, key](const QString &text) {
                                 const std::optional<double> value = measureFromText(text, kMostMeasure);
                                 const QVariant stored = value ? QVariant(*value) : QVariant();
                                 m_data.insert(QLatin1String(key), stored);
                                 if (m_onUpdate)
                                     m_onUpdate(QLatin1String(key), stored);
                             },
                             parent);
    field->setObjectName(name);
    field->setDecimalKeyboard(true);
    // A weight of -0.6 or letters are refused under the field, never kept in silence.
    field->setValidator([](const QString &text) { return measureProblem(text, kMostMeasure); });
    return field;
}

QComboBox *CreateShippingStep::unitBox(const QStringList &offered, const char *key, const QString &fallback,
                                       const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setMinimumHeight(40);
    // A fallback shown here is not written to the data: without a stored "weight_unit" the box
    // shows "kg", but the key appears only once the user picks an entry.
    shippingStepSelect(box, offered, shippingStepUnit(m_data, key, fallback));
    connect(box, &QComboBox::activated, this, [this, box, key](int index) {
        const QString unit = box->itemText(index);
        m_data.insert(QLatin1String(key), unit);
        if (m_onUpdate)
            m_onUpdate(QLatin1String(key), unit);
    });
    return box;
}

void CreateShippingStep::setData(const OrderedVariantMap &data)
{
    if (data == m_data)
        return;
    m_data = data;
    render();
}

void CreateShippingStep::render()
{
    shippingStepSelect(m_weightUnit, shippingWeightUnits(), shippingStepUnit(m_data, "weight_unit", QStringLiteral("kg")));
    shippingStepSelect(m_dimensionUnit, shippingDimensionUnits(), shippingStepUnit(m_data, "dimension_unit", QStringLiteral("cm")));
    m_fragile->setOn(shippingStepFlag(m_data, "is_fragile"));
    m_signature->setOn(shippingStepFlag(m_data, "requires_signature"));
}

} // namespace zv::create_page
