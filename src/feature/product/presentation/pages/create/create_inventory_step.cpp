/*
 * Lays out the stock settings step: a switch for tracking inventory and, below it, a group with
 * the backorder switch and the low stock threshold. The step keeps its own copy of the form data.
 * A user's change is written to that copy first and then reported through the update callback,
 * while setData brings in the owner's version. render derives the switch positions and the
 * visibility of the group from the copy.
 */
#include "feature/product/presentation/pages/create/create_inventory_step.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/product/presentation/pages/create/create_step_texts.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

namespace zv::create_page {

namespace {
// Passed to both the parser and the validator of the threshold, so the stored value and the
// message go by the same upper limit.
constexpr double kMostThreshold = 1'000'000;
}

namespace {

// Only a real bool counts. A missing key, a number or a string gives the fallback, so
// track_inventory stored as the integer 0 still reads as true.
bool inventoryStepFlag(const OrderedVariantMap &data, const char *key, bool absent)
{
    const QVariant value = data.value(QLatin1String(key));
    return value.metaType().id() == QMetaType::Bool ? value.toBool() : absent;
}

} // namespace

CreateInventoryStep::CreateInventoryStep(const OrderedVariantMap &data, StepUpdate onUpdate, QWidget *parent)
    : QScrollArea(parent), m_data(data), m_onUpdate(std::move(onUpdate))
{
    setObjectName(QStringLiteral("create_step_1"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 24);
    auto *card = new CreateCard(t("product.edit.inventory.stock_settings_title"), QStringLiteral("home_inventory"),
                                t("product.create.inventory.stock_settings_subtitle"), column);
    // Builds the handler for one switch. The key is kept as a bare pointer, so pass string
    // literals, which outlive the widget. The copy is updated before the callback, so an owner
    // that answers with equal data makes setData return early.
    const auto report = [this](const char *key) {
        return [this, key](bool on) {
            m_data.insert(QLatin1String(key), on);
            if (m_onUpdate)
                m_onUpdate(QLatin1String(key), on);
            render();
        };
    };
    // The starting positions given to both switches are provisional, as render at the end of the
    // constructor sets them from the data.
    m_track = new CSwitchRow(t("product.edit.inventory.track_inventory_title"), t("product.edit.inventory.track_inventory_subtitle"),
                             QStringLiteral("createTrackInventorySwitch"), true, report("track_inventory"), card);
    card->addChild(m_track);
    m_dependent = new QWidget(card);
    auto *dependent = new QVBoxLayout(m_dependent);
    dependent->setContentsMargins(0, 0, 0, 0);
    dependent->setSpacing(12);
    auto *divider = new QFrame(m_dependent);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme().outlineVariant.name()));
    dependent->addWidget(divider);
    m_backorder = new CSwitchRow(t("product.edit.inventory.allow_backorders_title"),
                                 t("product.edit.inventory.allow_backorders_subtitle"), QStringLiteral("createAllowBackorderSwitch"),
                                 false, report("allow_backorder"), m_dependent);
    dependent->addWidget(m_backorder);
    m_threshold = new CField(t("product.edit.inventory.low_stock_threshold_label"), t("product.edit.inventory.low_stock_threshold_hint"),
                             valueText(m_data.value(QStringLiteral("low_stock_threshold"))).value_or(QString()),
                             [this](const QString &text) {
                                 const std::optional<double> value = measureFromText(text, kMostThreshold);
                                 // Text that yields no value is reported as an invalid QVariant,
                                 // so the owner also hears when the threshold is emptied.
                                 const QVariant stored = value ? QVariant(*value) : QVariant();
                                 m_data.insert(QStringLiteral("low_stock_threshold"), stored);
                                 if (m_onUpdate)
                                     m_onUpdate(QStringLiteral("low_stock_threshold"), stored);
                             },
                             m_dependent);
    m_threshold->setObjectName(QStringLiteral("createLowStockThreshold"));
    m_threshold->setIcon(QStringLiteral("warning"));
    m_threshold->setDecimalKeyboard(true);
    // x-3 or -3 is refused under the field, never kept in silence.
    m_threshold->setValidator([](const QString &text) { return measureProblem(text, kMostThreshold); });
    dependent->addWidget(m_threshold);
    card->addChild(m_dependent);
    layout->addWidget(card);
    layout->addStretch(1);
    // The scroll area takes ownership of the column. The column's layout is already in place, as
    // Qt requires for the content to show properly.
    setWidget(column);
    render();
}

void CreateInventoryStep::setData(const OrderedVariantMap &data)
{
    if (data == m_data)
        return;
    m_data = data;
    render();
}

void CreateInventoryStep::render()
{
    // Tracking counts as on and backorders as off when the data says nothing. setOn does not
    // trigger the switch callbacks, so calling render from them cannot loop.
    const bool tracked = inventoryStepFlag(m_data, "track_inventory", true);
    m_track->setOn(tracked);
    m_backorder->setOn(inventoryStepFlag(m_data, "allow_backorder", false));
    // Hides the group as a whole without touching its data, so the backorder choice and the
    // threshold are back when tracking is switched on again.
    m_dependent->setVisible(tracked);
}

} // namespace zv::create_page
