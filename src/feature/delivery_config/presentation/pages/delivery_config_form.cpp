/*
 * Builds the delivery settings form as a column of cards, fills it from a stored document and
 * sends it back on save. Typed text stays in the fields, while platform, country, mode, the COD
 * switch and the area rules live in members. setDocument() fills both, and refresh() brings the
 * widgets in line with the members. The platform, mode, COD and rule handlers change a member
 * first and call refresh() after; rule changes also rebuild the tiles through renderRules().
 * submit() validates, gathers the input through values() and hands the built document to the
 * cubit, whose state drives the save button.
 */
#include "feature/delivery_config/presentation/pages/delivery_config_form.h"

#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "core/utils/ordered_json.h"
#include "feature/delivery_config/domain/entities/cambodia_provinces.h"
#include "feature/delivery_config/presentation/cubit/delivery_config_cubit.h"
#include "feature/delivery_config/presentation/widgets/area_rule_dialog.h"
#include "feature/delivery_config/presentation/widgets/delivery_section_views.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/unsaved_input.h"
#include "shared/widgets/widget_rebuild.h"
#include "core/utils/display_format.h"
#include "core/utils/money.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {

// The position of an entry is its button id in m_platformGroup. The loops in build() and refresh()
// both count to 3, so a change in the number of entries has to reach them too.
const char *const kDeliveryPlatforms[] = {"mobile", "web", "all"};

// A null objectName leaves the label unnamed.
QLabel *deliveryLabel(const QString &text, TextRole role, QWidget *parent, const char *objectName = nullptr)
{
    auto *label = plainLabel(text, PlainLook{role, std::nullopt, 0, true}, parent);
    if (objectName)
        label->setObjectName(QLatin1String(objectName));
    return label;
}

// Changes the text colour alone and keeps the rest of the label's palette. The colour is read from
// the theme once, at the time of the call.
void deliveryMuted(QLabel *label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppTheme::current().scheme().onSurfaceVariant);
    label->setPalette(palette);
}

CustomTextField *deliveryNumberField(const QString &label, const QString &hint, const char *objectName,
                                     CustomTextField::Validator validator, QWidget *parent)
{
    auto *field = new CustomTextField(label, 1, parent);
    field->setObjectName(QLatin1String(objectName));
    field->setHint(hint);
    // This is a hint to input methods such as an on-screen keyboard; a hardware keyboard can still
    // enter letters, so the validator has to do the checking.
    field->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    field->setValidator(std::move(validator));
    // In the scrolling form a field keeps its own height instead of being squeezed.
    field->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The text stays as typed: a sign or a letter is refused under the field, never dropped.
    return field;
}

// Goes through cents before formatting, so both amounts in the preview are rounded and written the
// same way.
QString deliveryDollars(double value)
{
    return fmt::usd(money::centsFromDollars(value));
}

} // namespace

// Gives the preview as one text of two lines. updatePreview() writes the same wording into two
// labels, so a change of text or of the limit rule belongs in both. A threshold of 25 names the
// limit; 0 or less reports free shipping as disabled.
QString deliveryPreviewText(const QString &baseFee, const QString &threshold)
{
    const double fee = deliveryParseDouble(baseFee, 0);
    const double limit = deliveryParseDouble(threshold, 0);
    const QString shipping = limit > 0 ? QStringLiteral("Free shipping on orders ≥ ") + deliveryDollars(limit)
                                       : QStringLiteral("Free shipping disabled (threshold = $0)");
    return QStringLiteral("Base fee: ") + deliveryDollars(fee) + u'\n' + shipping;
}

DeliveryConfigForm::DeliveryConfigForm(DeliveryConfigCubit *cubit, std::shared_ptr<DeliveryConfigRepository> repository,
                                       QWidget *parent)
    : QWidget(parent), m_cubit(cubit), m_repository(std::move(repository))
{
    setObjectName(QStringLiteral("deliveryConfigForm"));
    // Must come before onSaveState(), which uses the save button made here.
    build();
    connect(m_cubit, &StateHolder::stateChanged, this, [this] { onSaveState(); });
    // Called once by hand because the signal reports later changes only; a save already running
    // when the form is made would otherwise leave the button looking idle.
    onSaveState();
}

DeliveryConfigForm::~DeliveryConfigForm() = default;

// Creates the widgets and their connections once; the order of the calls is the order of the cards
// on screen. Texts that depend on the members, such as the mode note, the province count and the
// fill button, start empty here and are written by refresh().
void DeliveryConfigForm::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(14);

    // Scope
    QVBoxLayout *scope = deliverySectionCard(QStringLiteral("map"), QStringLiteral("Scope"), "deliveryScopeCard", column, this);
    auto *platformRow = new QHBoxLayout;
    platformRow->addWidget(deliveryLabel(QStringLiteral("Platform"), TextRole::labelLarge, this));
    m_platformGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        QString text = QLatin1String(kDeliveryPlatforms[i]);
        // Only the caption gets the capital: "mobile" is shown as "Mobile", while the stored value
        // and the object name keep the lower-case form.
        text[0] = text[0].toUpper();
        auto *button = new QPushButton(text, this);
        button->setObjectName(QStringLiteral("deliveryPlatform_") + QLatin1String(kDeliveryPlatforms[i]));
        button->setCheckable(true);
        button->setProperty("chip", true);
        m_platformGroup->addButton(button, i);
        platformRow->addWidget(button);
    }
    platformRow->addStretch(1);
    // idClicked comes from a click and not from setChecked(), so refresh() can set the checked
    // button without coming back into this handler.
    connect(m_platformGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_platform = QLatin1String(kDeliveryPlatforms[id]);
        refresh();
    });
    scope->addLayout(platformRow);
    auto *countryRow = new QHBoxLayout;
    countryRow->addWidget(deliveryLabel(QStringLiteral("Country"), TextRole::labelLarge, this));
    m_countryBox = new QComboBox(this);
    m_countryBox->setObjectName(QStringLiteral("deliveryCountry"));
    m_countryBox->addItems({QStringLiteral("KH"), QStringLiteral("US"), QStringLiteral("SG"), QStringLiteral("VN")});
    // Connected after addItems(), so the box selecting its first entry while being filled does not
    // reach this handler. An empty text counts as "KH".
    connect(m_countryBox, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        m_country = text.isEmpty() ? QStringLiteral("KH") : text;
    });
    countryRow->addWidget(m_countryBox);
    countryRow->addStretch(1);
    scope->addLayout(countryRow);

    // Delivery pricing mode
    QVBoxLayout *mode =
        deliverySectionCard(QStringLiteral("sort"), QStringLiteral("Delivery Pricing Mode"), "deliveryModeCard", column, this);
    auto *modeRow = new QHBoxLayout;
    m_modeBase = new DeliveryModeOption(QStringLiteral("home_local_shipping"), QStringLiteral("Flat Base Fee"),
                                        QStringLiteral("One fee for all areas"), this);
    m_modeBase->setObjectName(QStringLiteral("deliveryModeBase"));
    m_modeArea = new DeliveryModeOption(QStringLiteral("map"), QStringLiteral("Per-Province"),
                                        QStringLiteral("Fee by province"), this);
    m_modeArea->setObjectName(QStringLiteral("deliveryModeArea"));
    for (DeliveryModeOption *button : {m_modeBase, m_modeArea})
        modeRow->addWidget(button, 1);
    // As with the platform buttons, clicked is used and not toggled, because refresh() calls
    // setChecked() on both options and must not set off the handlers again.
    connect(m_modeBase, &QAbstractButton::clicked, this, [this] {
        m_mode = QStringLiteral("base");
        refresh();
    });
    connect(m_modeArea, &QAbstractButton::clicked, this, [this] {
        m_mode = QStringLiteral("area");
        refresh();
    });
    mode->addLayout(modeRow);
    m_modeNote = deliveryLabel(QString(), TextRole::bodySmall, this, "deliveryModeNote");
    deliveryMuted(m_modeNote);
    mode->addWidget(m_modeNote);

    // Base delivery fee
    QVBoxLayout *base = deliverySectionCard(QStringLiteral("delivery_money"), QStringLiteral("Base Delivery Fee"), "deliveryBaseCard", column, this);
    auto *preview = new QFrame(this);
    preview->setObjectName(QStringLiteral("deliveryPreview"));
    // The selector names the frame by its object name. QLabel derives from QFrame, so a plain
    // QFrame selector would also give the labels inside this background and these corners.
    preview->setStyleSheet(QStringLiteral("QFrame#deliveryPreview { background: %1; border-radius: 10px; }")
                               .arg(AppTheme::current().scheme().surfaceContainerHigh.name()));
    auto *previewColumn = new QVBoxLayout(preview);
    previewColumn->setContentsMargins(12, 10, 12, 10);
    previewColumn->setSpacing(4);
    auto *previewTitle = deliveryLabel(QStringLiteral("Preview"), TextRole::labelLarge, preview);
    deliveryMuted(previewTitle);
    previewColumn->addWidget(previewTitle);
    auto *baseLine = new QHBoxLayout;
    baseLine->setSpacing(6);
    auto *truck = plainLabel(preview);
    truck->setPixmap(SvgIcon::pixmap(QStringLiteral("home_local_shipping"), AppTheme::current().scheme().primary, 18));
    baseLine->addWidget(truck);
    m_preview = deliveryLabel(QString(), TextRole::bodyMedium, preview, "deliveryPreviewBase");
    baseLine->addWidget(m_preview, 1);
    previewColumn->addLayout(baseLine);
    m_previewShipping = deliveryLabel(QString(), TextRole::bodyMedium, preview, "deliveryPreviewShipping");
    previewColumn->addWidget(m_previewShipping);
    base->addWidget(preview);
    m_baseFee = deliveryNumberField(
        QStringLiteral("Base Delivery Fee ($)"), QStringLiteral("1.00"), "deliveryBaseFee",
        [](const QString &v) { return validatePositiveNumber(v, QStringLiteral("Delivery fee")); }, this);
    base->addWidget(m_baseFee);
    m_baseFeeNote =
        deliveryLabel(QStringLiteral("Used for provinces without a specific area rule."), TextRole::bodySmall, this,
                      "deliveryBaseFeeNote");
    deliveryMuted(m_baseFeeNote);
    base->addWidget(m_baseFeeNote);
    m_threshold = deliveryNumberField(
        QStringLiteral("Free Shipping Threshold ($)"), QStringLiteral("25.00"), "deliveryThreshold",
        [](const QString &v) { return validatePositiveNumber(v, QStringLiteral("Free shipping threshold")); }, this);
    base->addWidget(m_threshold);
    // Both fields feed the same preview, so a change in either one recomputes the two lines.
    connect(m_baseFee, &CustomTextField::textChanged, this, [this] { updatePreview(); });
    connect(m_threshold, &CustomTextField::textChanged, this, [this] { updatePreview(); });

    // Per-province fees
    QVBoxLayout *area = deliverySectionCard(QStringLiteral("delivery_city"), QStringLiteral("Per-Province Delivery Fees"), "deliveryAreaCard", column,
                                            this, &m_areaCard);
    auto *areaNote = deliveryLabel(QStringLiteral("Set a fee per province. Provinces without a rule use the base / "
                                                  "fallback fee. Most-specific wins: Commune > District > Province."),
                                   TextRole::bodySmall, this);
    areaNote->setObjectName(QStringLiteral("deliveryAreaHint"));
    areaNote->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; padding: 8px 10px; }")
                                .arg(AppTheme::current().scheme().secondaryContainer.name()));
    area->addWidget(areaNote);
    auto *areaActions = new QHBoxLayout;
    // The caption is left empty because it depends on the rules: refresh() writes "Add missing" or
    // "Fill all provinces".
    m_fillAll = new QPushButton(SvgIcon::icon(QStringLiteral("delivery_playlist_add"),
                                              AppTheme::current().scheme().onSecondaryContainer, 18),
                                QString(), this);
    m_fillAll->setObjectName(QStringLiteral("deliveryFillAll"));
    m_fillAll->setProperty("variant", QStringLiteral("tonal"));
    connect(m_fillAll, &QPushButton::clicked, this, [this] { fillAll(); });
    areaActions->addWidget(m_fillAll);
    m_clearAll = new QToolButton(this);
    m_clearAll->setObjectName(QStringLiteral("deliveryClearAll"));
    m_clearAll->setAutoRaise(true);
    m_clearAll->setIcon(SvgIcon::icon(QStringLiteral("delete"), AppTheme::current().scheme().error, 20));
    m_clearAll->setToolTip(QStringLiteral("Clear all rules"));
    connect(m_clearAll, &QToolButton::clicked, this, [this] { clearAll(); });
    areaActions->addWidget(m_clearAll);
    areaActions->addStretch(1);
    m_provinceCount = deliveryLabel(QString(), TextRole::labelMedium, this, "deliveryProvinceCount");
    areaActions->addWidget(m_provinceCount);
    area->addLayout(areaActions);
    // An empty layout with a fixed place between the actions and the add button; renderRules()
    // clears and refills it without touching the rest of the card.
    m_ruleList = new QVBoxLayout;
    m_ruleList->setSpacing(6);
    area->addLayout(m_ruleList);
    auto *addRule = new QPushButton(SvgIcon::icon(QStringLiteral("add"), AppTheme::current().scheme().primary, 18),
                                    QStringLiteral("Add Area Rule"), this);
    addRule->setObjectName(QStringLiteral("deliveryAddRule"));
    addRule->setProperty("variant", QStringLiteral("outlined"));
    // -1 is no valid index, so the dialog opens without an existing rule and its result is
    // appended.
    connect(addRule, &QPushButton::clicked, this, [this] { openRuleDialog(-1); });
    area->addWidget(addRule, 0, Qt::AlignLeft);

    // Cash on delivery
    QVBoxLayout *cod = deliverySectionCard(QStringLiteral("payments"), QStringLiteral("Cash on Delivery (COD)"), "deliveryCodCard", column, this);
    m_codToggle = new DeliveryCodToggle(this);
    m_codSwitch = m_codToggle->toggle();
    connect(m_codToggle, &DeliveryCodToggle::changed, this, [this](bool on) {
        m_codEnabled = on;
        refresh();
    });
    cod->addWidget(m_codToggle);
    // The COD fields share one container, so refresh() can show or hide them together with a
    // single call. Hiding them keeps their text, and it is back when COD is switched on again.
    m_codFields = new QWidget(this);
    auto *codColumn = new QVBoxLayout(m_codFields);
    codColumn->setContentsMargins(0, 0, 0, 0);
    m_codFee = deliveryNumberField(QStringLiteral("COD Fee ($)"), QStringLiteral("0.00"), "deliveryCodFee",
                                   [](const QString &v) { return validateNonNegativeNumber(v); }, m_codFields);
    codColumn->addWidget(m_codFee);
    auto *limits = new QHBoxLayout;
    m_codMin = deliveryNumberField(
        QStringLiteral("Min Order ($)"), QStringLiteral("5.00"), "deliveryCodMin",
        [](const QString &v) { return validatePositiveNumber(v, QStringLiteral("Min order")); }, m_codFields);
    // Reads the minimum at the time of the check, not when the field is made, so the maximum is
    // compared with what the other field holds now.
    m_codMax = deliveryNumberField(
        QStringLiteral("Max Order ($)"), QStringLiteral("200.00"), "deliveryCodMax",
        [this](const QString &v) { return validateCodMaximum(v, m_codMin->text()); }, m_codFields);
    limits->addWidget(m_codMin, 1);
    limits->addWidget(m_codMax, 1);
    codColumn->addLayout(limits);
    auto *codNote = deliveryLabel(
        QStringLiteral("COD applies for orders between min–max. Area rules can override COD per zone."),
        TextRole::bodySmall, m_codFields);
    deliveryMuted(codNote);
    codColumn->addWidget(codNote);
    cod->addWidget(m_codFields);

    // The click does not wait for the returned Job; submit() shows the outcome itself as a
    // message.
    m_saveButton = CustomButtons::primaryElevatedButton(
        AppTheme::current(), QStringLiteral("Save Delivery Configuration"),
        [this] { (void)submit(); }, false, PrimaryElevatedButton::fullWidth, this);
    m_saveButton->setObjectName(QStringLiteral("deliverySave"));
    column->addWidget(m_saveButton);
    column->addStretch(1);
}

void DeliveryConfigForm::setDocument(const QJsonObject &document)
{
    // The same document coming again must not overwrite what has been typed since. Before the
    // first document there is nothing to compare with, so that one is always applied, even when it
    // is an empty object.
    if (m_document && *m_document == document)
        return;
    const DeliveryFormValues values = DeliveryFormValues::fromDocument(document);
    m_document = document;
    m_mode = values.deliveryMode;
    m_baseFee->setText(values.baseFee);
    m_threshold->setText(values.freeShippingThreshold);
    m_codEnabled = values.codEnabled;
    m_codFee->setText(values.codFee);
    m_codMin->setText(values.codMinOrder);
    m_codMax->setText(values.codMaxOrder);
    // No control on this form edits the list. It is kept so that values() can hand it on when the
    // form is saved.
    m_codProvinces = values.codAvailableProvinces;
    m_rules = values.rules;
    // The members and fields are all set by now, which the three calls need: the preview reads the
    // fields, the tiles and the refresh read the members. Calling updatePreview() here also fills
    // the labels when the new text equals the old and the fields report no change.
    updatePreview();
    renderRules();
    refresh();
}

// A snapshot of the whole form. The numbers are passed as typed text, and the COD texts are
// included even while COD is off and their fields are hidden.
DeliveryFormValues DeliveryConfigForm::values() const
{
    DeliveryFormValues values;
    values.platform = m_platform;
    values.country = m_country;
    values.deliveryMode = m_mode;
    values.baseFee = m_baseFee->text();
    values.freeShippingThreshold = m_threshold->text();
    values.codEnabled = m_codEnabled;
    values.codFee = m_codFee->text();
    values.codMinOrder = m_codMin->text();
    values.codMaxOrder = m_codMax->text();
    values.codAvailableProvinces = m_codProvinces;
    values.rules = m_rules;
    return values;
}

// Validates, saves and reports the result.
Job<> DeliveryConfigForm::submit()
{
    bool valid = m_baseFee->validate();
    // validate() stands on the left of && so that it runs even when an earlier field has failed.
    // With the operands swapped, the first bad field would keep the later ones from being checked.
    valid = m_threshold->validate() && valid;
    // With COD off its fields are hidden, so an error there would block the save with nothing
    // visible to correct.
    if (m_codEnabled) {
        valid = m_codFee->validate() && valid;
        valid = m_codMin->validate() && valid;
        valid = m_codMax->validate() && valid;
    }
    // The status check keeps a second click from sending another save while one is running.
    if (!valid || m_cubit->state().status == DeliveryConfigStatus::saving)
        co_return;
    // The values are collected before the await, so edits made during the request are not part of
    // what is sent.
    const bool ok = co_await m_cubit->save(buildDeliveryDocument(values()));
    if (ok) {
        // Done on success only; after a failure the input still counts as unsaved.
        markInputSaved(this);
        AppMessage::success(this, QStringLiteral("Delivery configuration saved successfully"));
        co_return;
    }
    // save() has put its message into the state before returning false; the fixed text covers a
    // state without one.
    AppMessage::error(this, m_cubit->state().error.value_or(QStringLiteral("Failed to save delivery configuration")));
}

// Adds the rule at the end. The list is replaced first because renderRules() and refresh() both
// read m_rules.
void DeliveryConfigForm::addRule(const AreaRule &rule)
{
    QList<AreaRule> next = m_rules;
    next.append(rule);
    m_rules = next;
    renderRules();
    refresh();
    // The rules are held in a member and not in an input widget, so the edit is marked explicitly.
    markInputEdited(this);
}

void DeliveryConfigForm::updateRule(int index, const AreaRule &rule)
{
    // The index was taken when the dialog opened, so it is checked again against the list as it is
    // now; one that no longer fits changes nothing.
    if (index < 0 || index >= m_rules.size())
        return;
    QList<AreaRule> next = m_rules;
    next[index] = rule;
    m_rules = next;
    renderRules();
    refresh();
    markInputEdited(this);
}

// Later rules move down by one: after removing index 0, the rule at 1 is at 0. The tiles hold
// their index, so they have to be rebuilt before the next click.
void DeliveryConfigForm::removeRule(int index)
{
    if (index < 0 || index >= m_rules.size())
        return;
    QList<AreaRule> next = m_rules;
    next.removeAt(index);
    m_rules = next;
    renderRules();
    refresh();
    markInputEdited(this);
}

void DeliveryConfigForm::fillAll()
{
    // Hands over the base fee as the field shows it now, whether or not it has been saved or
    // validated.
    m_rules = fillAllProvinces(m_rules, m_baseFee->text());
    renderRules();
    refresh();
    markInputEdited(this);
}

void DeliveryConfigForm::clearAll()
{
    // Affects the form's list only; the stored document changes with the next successful save.
    m_rules.clear();
    renderRules();
    refresh();
    markInputEdited(this);
}

// Opens the editor for the rule at index, or for a new rule when the index is outside the list. It
// returns at once and the result comes through the saved signal. The returned QPointer turns null
// when the dialog is deleted.
QPointer<QDialog> DeliveryConfigForm::openRuleDialog(int index)
{
    const std::optional<AreaRule> existing =
        index >= 0 && index < m_rules.size() ? std::optional<AreaRule>(m_rules.at(index)) : std::nullopt;
    // The form is the parent, not the tile whose click led here, so rebuilding the tiles does not
    // take the dialog with them.
    auto *dialog = new AreaRuleDialog(m_repository, existing, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<AreaRuleDialog> guard(dialog);
    connect(dialog, &AreaRuleDialog::saved, this, [this, index, existing, guard](const AreaRule &rule) {
        // Whether to replace or append was settled when the dialog opened. The rule is stored
        // first and the dialog closed after, and closing also deletes it because of
        // WA_DeleteOnClose.
        if (existing)
            updateRule(index, rule);
        else
            addRule(rule);
        // The guard is null if the dialog is already gone, and then there is nothing left to
        // close.
        if (guard)
            guard->accept();
    });
    dialog->open();
    return dialog;
}

void DeliveryConfigForm::renderRules()
{
    // A tile's own remove button may be what led here.
    clearLayout(m_ruleList);
    // An empty list shows a note in place of the tiles.
    if (m_rules.isEmpty()) {
        auto *none = deliveryLabel(QStringLiteral("No area rules — base fee applies everywhere."), TextRole::bodyMedium,
                                   m_areaCard, "deliveryNoRules");
        deliveryMuted(none);
        QFont italic = none->font();
        italic.setItalic(true);
        none->setFont(italic);
        m_ruleList->addWidget(none);
        return;
    }
    // Each tile captures its position by value. With three rules the tiles hold 0, 1 and 2, which
    // is right only until the list changes, so whatever changes m_rules must call renderRules()
    // again.
    for (int i = 0; i < m_rules.size(); ++i)
        m_ruleList->addWidget(new DeliveryRuleTile(
            m_rules.at(i), [this, i] { openRuleDialog(i); }, [this, i] { removeRule(i); }, m_areaCard));
}

void DeliveryConfigForm::updatePreview()
{
    // Text that gives no number is meant to count as 0 here, because the preview also runs on
    // half-typed input before any validation.
    const double fee = deliveryParseDouble(m_baseFee->text(), 0);
    const double limit = deliveryParseDouble(m_threshold->text(), 0);
    m_preview->setText(QStringLiteral("Base fee: ") + deliveryDollars(fee));
    QPalette palette = m_previewShipping->palette();
    if (limit > 0) {
        m_previewShipping->setText(QStringLiteral("Free shipping on orders ≥ ") + deliveryDollars(limit));
        // This green is fixed and does not follow the theme; the disabled text below takes its
        // colour from the scheme.
        palette.setColor(QPalette::WindowText, QColor(0x2E, 0xCC, 0x71));
    } else {
        m_previewShipping->setText(QStringLiteral("Free shipping disabled (threshold = $0)"));
        palette.setColor(QPalette::WindowText, AppTheme::current().scheme().onSurfaceVariant);
    }
    m_previewShipping->setPalette(palette);
}

// Writes the members into the widgets and changes no member itself, so it can be called after any
// change. The rule tiles and the preview are not part of it; they have renderRules() and
// updatePreview().
void DeliveryConfigForm::refresh()
{
    for (int i = 0; i < 3; ++i)
        m_platformGroup->button(i)->setChecked(m_platform == QLatin1String(kDeliveryPlatforms[i]));
    // Any value other than "area" is shown as the flat base fee, so exactly one of the two options
    // is checked.
    const bool areaMode = m_mode == u"area";
    m_modeBase->setChecked(!areaMode);
    m_modeArea->setChecked(areaMode);
    m_modeNote->setText(areaMode
                            ? QStringLiteral("Each province is charged its own fee; unlisted provinces use the base fee.")
                            : QStringLiteral("The base delivery fee is charged for every province."));
    // The same field serves both modes: it is the fee for all provinces in one and the fallback
    // for provinces without a rule in the other.
    m_baseFee->setLabel(areaMode ? QStringLiteral("Base / Fallback Fee ($)") : QStringLiteral("Base Delivery Fee ($)"));
    m_baseFeeNote->setVisible(areaMode);
    // Hiding the card leaves m_rules as it is, so switching to the flat fee and back brings the
    // same rules up again.
    m_areaCard->setVisible(areaMode);
    m_fillAll->setText(hasProvinceRule(m_rules) ? QStringLiteral("Add missing") : QStringLiteral("Fill all provinces"));
    m_clearAll->setVisible(!m_rules.isEmpty());
    // With three provinces configured this reads "3 / 25 provinces configured"; the total comes
    // from the built-in table.
    m_provinceCount->setText(QString::number(configuredProvinceCount(m_rules)) + QStringLiteral(" / ")
                             + QString::number(khProvinces().size()) + QStringLiteral(" provinces configured"));
    m_codToggle->setValue(m_codEnabled);
    m_codFields->setVisible(m_codEnabled);
}

// Runs on each state change of the cubit. Only saving shows the button as busy, so it is released
// again on both loaded and error.
void DeliveryConfigForm::onSaveState()
{
    m_saveButton->setLoading(m_cubit->state().status == DeliveryConfigStatus::saving);
}

} // namespace zv
