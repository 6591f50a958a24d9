/*
 * Edits a product's stock settings and hosts the editor for its variants. Switches and the
 * threshold field report through send, which updates the step's copy of the edit data, tells the
 * owner and calls render; setEditData brings in the owner's data and ends in the same render. The
 * variant editor is created by render the first time variants are switched on, and from then on it
 * is only hidden or shown. Its lists pass through send as well, while a save it makes directly on
 * the service is reported straight to the owner.
 */
#include "feature/product/presentation/pages/edit/edit_inventory_step.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/product/presentation/pages/create/create_fields.h"
#include "feature/product/presentation/widgets/variant_section.h"
#include "shared/widgets/number_field_check.h"

#include <QFrame>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace zv::edit_wizard {

namespace {

// The fallback covers a missing key and also a value of another type, so the text "false" with a
// fallback of true gives true.
bool editInventoryFlag(const OrderedVariantMap &data, const char *key, bool absent)
{
    const QVariant value = data.value(QLatin1String(key));
    return value.metaType().id() == QMetaType::Bool ? value.toBool() : absent;
}

// Validator for the threshold, where no value means accepted. A blank text passes because emptying
// the field is how the level is cleared.
std::optional<QString> editInventoryThresholdCheck(const QString &text)
{
    if (text.trimmed().isEmpty() || editThresholdFrom(text))
        return std::nullopt;
    // A whole number with a sign or past any stock says so; anything else is not a whole number.
    NumberRule anyWhole = numberRule(NumberKind::count);
    // The range is widened so that a whole number outside the normal limits can be told from other
    // text. For "-3" the wide rule succeeds and the strict rule then supplies its own message,
    // while "abc" fails both and gets the whole-number message.
    anyWhole.minimum = -1e15;
    anyWhole.maximum = 1e15;
    if (readNumber(text, anyWhole).ok())
        return readNumber(text, numberRule(NumberKind::count)).problem;
    return t("product.edit.inventory.threshold_whole_number");
}

} // namespace

// Gives the text the threshold field starts with. A missing, non-numeric or non-finite value
// becomes "5", and so does any stored text, even "12", although it could be converted.
QString editThresholdText(const QVariant &stored)
{
    bool ok = false;
    const double value = stored.toDouble(&ok);
    if (!stored.isValid() || stored.isNull() || !ok || !std::isfinite(value) || stored.metaType().id() == QMetaType::QString)
        return QStringLiteral("5");
    // Rounds to a whole number, with halves going away from zero, and writes it without an
    // exponent: 7.6 becomes "8" and 2.5 becomes "3".
    return QString::number(std::round(value), 'f', 0);
}

// Returns no value for a refused text. The validator and the change callback both use this
// function, so what counts as a level is the same for the message and for the data.
std::optional<double> editThresholdFrom(const QString &text)
{
    // A sign, letters, a fraction or a level past any stock is not a level.
    return readNumber(text, numberRule(NumberKind::count)).value;
}

// Reads the stored variants in their order, accepting finished models as well as older maps, which
// are converted. An item that is neither is skipped, so the result can be shorter than the stored
// list.
QList<VariantEditModel> editVariantsOf(const QVariant &value)
{
    QList<VariantEditModel> variants;
    // The type must match exactly. A QStringList, for example, gives no variants even though it
    // could be converted to a list.
    if (value.metaType().id() != QMetaType::QVariantList)
        return variants;
    for (const QVariant &item : value.toList()) {
        if (item.metaType() == QMetaType::fromType<VariantEditModel>())
            variants.append(item.value<VariantEditModel>());
        else if (const std::optional<OrderedVariantMap> map = orderedMapFrom(item))
            variants.append(VariantEditModel::fromLegacyMap(*map));
    }
    return variants;
}

EditInventoryStep::EditInventoryStep(const OrderedVariantMap &editData, EditChange onChanged, std::optional<Product> product,
                                     std::shared_ptr<ProductRepository> repository, std::shared_ptr<CurrencyRepository> currency,
                                     QWidget *parent)
    : EditStepScrollView(parent), m_data(editData), m_onChanged(std::move(onChanged)), m_product(std::move(product)),
      m_repository(std::move(repository)), m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("step_3"));
    QWidget *host = column();
    auto *stock = new EditCard(t("product.edit.inventory.stock_settings_title"), QStringLiteral("home_inventory"), host);
    // The on and off values given to the switches are only starting values, because render sets
    // each one from the edit data at the end of the constructor.
    m_track = new create_page::CSwitchRow(t("product.edit.inventory.track_inventory_title"),
                                          t("product.edit.inventory.track_inventory_subtitle"),
                                          QStringLiteral("editTrackInventorySwitch"), true,
                                          [this](bool on) { send(QStringLiteral("track_inventory"), on); }, stock);
    stock->addChild(m_track);
    // Groups the settings that matter only while stock is tracked, so render can hide or show them
    // in one call.
    m_dependent = new QWidget(stock);
    auto *dependent = new QVBoxLayout(m_dependent);
    dependent->setContentsMargins(0, 0, 0, 0);
    dependent->setSpacing(12);
    auto *divider = new QFrame(m_dependent);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme().outlineVariant.name()));
    dependent->addWidget(divider);
    m_backorder = new create_page::CSwitchRow(t("product.edit.inventory.allow_backorders_title"),
                                              t("product.edit.inventory.allow_backorders_subtitle"),
                                              QStringLiteral("editAllowBackorderSwitch"), false,
                                              [this](bool on) { send(QStringLiteral("allow_backorder"), on); }, m_dependent);
    dependent->addWidget(m_backorder);
    EFieldOptions options;
    options.hint = t("product.edit.inventory.low_stock_threshold_hint");
    options.icon = QStringLiteral("warning");
    options.validator = editInventoryThresholdCheck;
    // The stored level is read only here. Render does not rewrite this field, so a half-typed or
    // refused text stays in place while other settings change.
    m_threshold = new EField(t("product.edit.inventory.low_stock_threshold_label"),
                             editThresholdText(m_data.value(QStringLiteral("low_stock_threshold"))),
                             [this](const QString &text) {
                                 // A level that is no whole number is not sent: the stored one stays; an
                                 // emptied field clears it.
                                 if (text.trimmed().isEmpty())
                                     send(QStringLiteral("low_stock_threshold"), QVariant());
                                 else if (const std::optional<double> value = editThresholdFrom(text))
                                     send(QStringLiteral("low_stock_threshold"), *value);
                             },
                             options, m_dependent);
    m_threshold->setObjectName(QStringLiteral("editLowStockThreshold"));
    // This only suggests a digit layout to on-screen keyboards. Other characters can still arrive,
    // so the checks on the text remain necessary.
    m_threshold->editor()->setInputMethodHints(Qt::ImhDigitsOnly);
    dependent->addWidget(m_threshold);
    stock->addChild(m_dependent);
    addChild(stock);

    auto *variantCard = new EditCard(t("product.edit.inventory.variant_settings_title"), QStringLiteral("home_tune"), host);
    m_hasVariants = new create_page::CSwitchRow(t("product.edit.inventory.has_variants_title"),
                                                t("product.edit.inventory.has_variants_subtitle"),
                                                QStringLiteral("editHasVariantsSwitch"), false,
                                                [this](bool on) { send(QStringLiteral("has_variants"), on); }, variantCard);
    variantCard->addChild(m_hasVariants);
    // Starts empty; render puts the variant editor in it when it is first needed.
    m_variantSlot = new QWidget(variantCard);
    new QVBoxLayout(m_variantSlot);
    m_variantSlot->layout()->setContentsMargins(0, 0, 0, 0);
    variantCard->addChild(m_variantSlot);
    addChild(variantCard);
    addChild(new EditInfoBanner(t("product.edit.inventory.stock_info_banner"), host));
    render();
}

// Null until variants have been switched on for the first time, so callers must check the result.
VariantManagementSection *EditInventoryStep::variantEditor() const
{
    return m_variants.data();
}

// With no editor there can be no work in progress, so the answer is false.
bool EditInventoryStep::busy() const
{
    return m_variants && m_variants->busy();
}

// Equal data is ignored, which stops a redraw when the owner returns the change that send has just
// reported.
void EditInventoryStep::setEditData(const OrderedVariantMap &editData)
{
    if (editData == m_data)
        return;
    m_data = editData;
    render();
}

// Stores the value before calling the owner, so that setEditData can recognise it if it comes
// back.
void EditInventoryStep::send(const QString &key, const QVariant &value)
{
    m_data.insert(key, value);
    if (m_onChanged)
        m_onChanged(key, value);
    render();
}

// Sets the switches and the visible parts from m_data. With no stored values, stock tracking is on
// while backorders and variants are off.
void EditInventoryStep::render()
{
    const bool tracked = editInventoryFlag(m_data, "track_inventory", true);
    m_track->setOn(tracked);
    m_backorder->setOn(editInventoryFlag(m_data, "allow_backorder", false));
    m_dependent->setVisible(tracked);
    const bool hasVariants = editInventoryFlag(m_data, "has_variants", false);
    m_hasVariants->setOn(hasVariants);
    m_variantSlot->setVisible(hasVariants);
    // An existing editor is refreshed even while its slot is hidden, and it is not rebuilt when
    // variants are switched on again. Lists it reported itself also come back this way, through
    // send.
    if (m_variants) {
        m_variants->setVariants(editVariantsOf(m_data.value(QStringLiteral("variants"))));
        return;
    }
    if (hasVariants) {
        VariantSectionDeps deps;
        deps.repository = m_repository;
        deps.currency = m_currency;
        // Goes to the owner directly and not through send, so this notice is not kept in m_data as
        // if it were a product setting.
        deps.savedOnService = [this] {
            if (m_onChanged)
                m_onChanged(QStringLiteral("edit_saved_at_once"), QStringLiteral("variants"));
        };
        // The editor gets a product id only when there is both a product and a repository;
        // otherwise the id is empty.
        const QString productId = m_product && m_repository ? m_product->id : QString();
        m_variants = new VariantManagementSection(editVariantsOf(m_data.value(QStringLiteral("variants"))), productId, m_product,
                                                  std::move(deps), m_variantSlot);
        m_variants->setObjectName(QStringLiteral("editVariantEditor"));
        connect(m_variants, &VariantManagementSection::busyChanged, this, &EditInventoryStep::busyChanged);
        // The models are wrapped in a QVariantList because that is the one list type
        // editVariantsOf accepts when render reads the value back.
        m_variants->setOnChanged([this](const QList<VariantEditModel> &variants) {
            QVariantList list;
            for (const VariantEditModel &variant : variants)
                list.append(QVariant::fromValue(variant));
            send(QStringLiteral("variants"), list);
        });
        m_variantSlot->layout()->addWidget(m_variants);
    }
}

} // namespace zv::edit_wizard
