#include "feature/delivery_config/presentation/pages/delivery_config_form.h"

#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "core/utils/async.h"
#include "core/utils/ordered_json.h"
#include "feature/delivery_config/domain/entities/cambodia_provinces.h"
#include "feature/delivery_config/presentation/cubit/delivery_config_cubit.h"
#include "feature/delivery_config/presentation/widgets/area_rule_dialog.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_text_field.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {

const QString kDeliveryFormTag = QStringLiteral("[DeliveryConfigForm]");
const char *const kDeliveryPlatforms[] = {"mobile", "web", "all"};

QLabel *deliveryLabel(const QString &text, TextRole role, QWidget *parent, const char *objectName = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setFont(AppTheme::current().font(role));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (objectName)
        label->setObjectName(QLatin1String(objectName));
    return label;
}

void deliveryMuted(QLabel *label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppTheme::current().scheme().onSurfaceVariant);
    label->setPalette(palette);
}

// A titled card around one part of the form; returns the card's column.
QVBoxLayout *deliverySectionCard(const QString &title, const char *objectName, QVBoxLayout *into, QWidget *parent,
                                 QWidget **card = nullptr)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(objectName));
    frame->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);
    column->addWidget(deliveryLabel(title, TextRole::titleMedium, frame));
    into->addWidget(frame);
    if (card)
        *card = frame;
    return column;
}

CustomTextField *deliveryNumberField(const QString &label, const QString &hint, const char *objectName,
                                     CustomTextField::Validator validator, QWidget *parent)
{
    auto *field = new CustomTextField(label, 1, parent);
    field->setObjectName(QLatin1String(objectName));
    field->setHint(hint);
    field->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    field->setValidator(std::move(validator));
    // In the scrolling form a field keeps its own height instead of being squeezed.
    field->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (auto *line = qobject_cast<QLineEdit *>(field->editor()))
        line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d*\\.?\\d*$")), line));
    return field;
}

QString deliveryDollars(double value)
{
    return QStringLiteral("$") + QString::number(value, 'f', 2);
}

} // namespace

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
    build();
    connect(m_cubit, &StateHolder::stateChanged, this, [this] { onSaveState(); });
    onSaveState();
}

DeliveryConfigForm::~DeliveryConfigForm() = default;

void DeliveryConfigForm::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(14);

    // Scope
    QVBoxLayout *scope = deliverySectionCard(QStringLiteral("Scope"), "deliveryScopeCard", column, this);
    auto *platformRow = new QHBoxLayout;
    platformRow->addWidget(deliveryLabel(QStringLiteral("Platform"), TextRole::labelLarge, this));
    m_platformGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        QString text = QLatin1String(kDeliveryPlatforms[i]);
        text[0] = text[0].toUpper();
        auto *button = new QPushButton(text, this);
        button->setObjectName(QStringLiteral("deliveryPlatform_") + QLatin1String(kDeliveryPlatforms[i]));
        button->setCheckable(true);
        button->setProperty("chip", true);
        m_platformGroup->addButton(button, i);
        platformRow->addWidget(button);
    }
    platformRow->addStretch(1);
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
    connect(m_countryBox, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        m_country = text.isEmpty() ? QStringLiteral("KH") : text;
    });
    countryRow->addWidget(m_countryBox);
    countryRow->addStretch(1);
    scope->addLayout(countryRow);

    // Delivery pricing mode
    QVBoxLayout *mode =
        deliverySectionCard(QStringLiteral("Delivery Pricing Mode"), "deliveryModeCard", column, this);
    auto *modeRow = new QHBoxLayout;
    m_modeBase = new QPushButton(QStringLiteral("Flat Base Fee\nOne fee for all areas"), this);
    m_modeBase->setObjectName(QStringLiteral("deliveryModeBase"));
    m_modeArea = new QPushButton(QStringLiteral("Per-Province\nFee by province"), this);
    m_modeArea->setObjectName(QStringLiteral("deliveryModeArea"));
    for (QPushButton *button : {m_modeBase, m_modeArea}) {
        button->setCheckable(true);
        button->setMinimumHeight(56);
        modeRow->addWidget(button, 1);
    }
    connect(m_modeBase, &QPushButton::clicked, this, [this] {
        m_mode = QStringLiteral("base");
        refresh();
    });
    connect(m_modeArea, &QPushButton::clicked, this, [this] {
        m_mode = QStringLiteral("area");
        refresh();
    });
    mode->addLayout(modeRow);
    m_modeNote = deliveryLabel(QString(), TextRole::bodySmall, this, "deliveryModeNote");
    deliveryMuted(m_modeNote);
    mode->addWidget(m_modeNote);

    // Base delivery fee
    QVBoxLayout *base = deliverySectionCard(QStringLiteral("Base Delivery Fee"), "deliveryBaseCard", column, this);
    base->addWidget(deliveryLabel(QStringLiteral("Preview"), TextRole::labelLarge, this));
    m_preview = deliveryLabel(QString(), TextRole::bodyMedium, this, "deliveryPreview");
    base->addWidget(m_preview);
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
    auto preview = [this] { m_preview->setText(deliveryPreviewText(m_baseFee->text(), m_threshold->text())); };
    connect(m_baseFee, &CustomTextField::textChanged, this, preview);
    connect(m_threshold, &CustomTextField::textChanged, this, preview);

    // Per-province fees
    QVBoxLayout *area = deliverySectionCard(QStringLiteral("Per-Province Delivery Fees"), "deliveryAreaCard", column,
                                            this, &m_areaCard);
    auto *areaNote = deliveryLabel(QStringLiteral("Set a fee per province. Provinces without a rule use the base / "
                                                  "fallback fee. Most-specific wins: Commune > District > Province."),
                                   TextRole::bodySmall, this);
    deliveryMuted(areaNote);
    area->addWidget(areaNote);
    auto *areaActions = new QHBoxLayout;
    m_fillAll = new QPushButton(this);
    m_fillAll->setObjectName(QStringLiteral("deliveryFillAll"));
    connect(m_fillAll, &QPushButton::clicked, this, [this] { fillAll(); });
    areaActions->addWidget(m_fillAll);
    m_clearAll = new QToolButton(this);
    m_clearAll->setObjectName(QStringLiteral("deliveryClearAll"));
    m_clearAll->setText(QStringLiteral("Clear"));
    m_clearAll->setToolTip(QStringLiteral("Clear all rules"));
    connect(m_clearAll, &QToolButton::clicked, this, [this] { clearAll(); });
    areaActions->addWidget(m_clearAll);
    areaActions->addStretch(1);
    m_provinceCount = deliveryLabel(QString(), TextRole::labelMedium, this, "deliveryProvinceCount");
    areaActions->addWidget(m_provinceCount);
    area->addLayout(areaActions);
    m_ruleList = new QVBoxLayout;
    m_ruleList->setSpacing(6);
    area->addLayout(m_ruleList);
    auto *addRule = new QPushButton(QStringLiteral("Add Area Rule"), this);
    addRule->setObjectName(QStringLiteral("deliveryAddRule"));
    connect(addRule, &QPushButton::clicked, this, [this] { openRuleDialog(-1); });
    area->addWidget(addRule, 0, Qt::AlignLeft);

    // Cash on delivery
    QVBoxLayout *cod = deliverySectionCard(QStringLiteral("Cash on Delivery (COD)"), "deliveryCodCard", column, this);
    auto *codRow = new QHBoxLayout;
    auto *codTexts = new QVBoxLayout;
    m_codTitle = deliveryLabel(QString(), TextRole::titleSmall, this, "deliveryCodTitle");
    m_codText = deliveryLabel(QString(), TextRole::bodySmall, this, "deliveryCodText");
    deliveryMuted(m_codText);
    codTexts->addWidget(m_codTitle);
    codTexts->addWidget(m_codText);
    codRow->addLayout(codTexts, 1);
    m_codSwitch = new QCheckBox(this);
    m_codSwitch->setObjectName(QStringLiteral("deliveryCodSwitch"));
    connect(m_codSwitch, &QCheckBox::toggled, this, [this](bool on) {
        m_codEnabled = on;
        refresh();
    });
    codRow->addWidget(m_codSwitch);
    cod->addLayout(codRow);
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
    m_codMax = deliveryNumberField(
        QStringLiteral("Max Order ($)"), QStringLiteral("200.00"), "deliveryCodMax",
        [](const QString &v) { return validatePositiveNumber(v, QStringLiteral("Max order")); }, m_codFields);
    limits->addWidget(m_codMin, 1);
    limits->addWidget(m_codMax, 1);
    codColumn->addLayout(limits);
    auto *codNote = deliveryLabel(
        QStringLiteral("COD applies for orders between min–max. Area rules can override COD per zone."),
        TextRole::bodySmall, m_codFields);
    deliveryMuted(codNote);
    codColumn->addWidget(codNote);
    cod->addWidget(m_codFields);

    m_saveButton = CustomButtons::primaryElevatedButton(
        AppTheme::current(), QStringLiteral("Save Delivery Configuration"),
        [this] { detach(submit(), kDeliveryFormTag); }, false, PrimaryElevatedButton::fullWidth, this);
    m_saveButton->setObjectName(QStringLiteral("deliverySave"));
    column->addWidget(m_saveButton);
    column->addStretch(1);
}

void DeliveryConfigForm::setDocument(const QJsonObject &document)
{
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
    m_codProvinces = values.codAvailableProvinces;
    m_rules = values.rules;
    m_preview->setText(deliveryPreviewText(m_baseFee->text(), m_threshold->text()));
    renderRules();
    refresh();
}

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

QCoro::Task<void> DeliveryConfigForm::submit()
{
    bool valid = m_baseFee->validate();
    valid = m_threshold->validate() && valid;
    if (m_codEnabled) {
        valid = m_codFee->validate() && valid;
        valid = m_codMin->validate() && valid;
        valid = m_codMax->validate() && valid;
    }
    if (!valid || m_cubit->state().status == DeliveryConfigStatus::saving)
        co_return;
    QPointer<DeliveryConfigForm> self(this);
    QPointer<DeliveryConfigCubit> cubit(m_cubit);
    const bool ok = co_await m_cubit->save(buildDeliveryDocument(values()));
    if (!self)
        co_return;
    if (ok) {
        AppMessage::success(self, QStringLiteral("Delivery configuration saved successfully"));
        co_return;
    }
    const std::optional<QString> error = cubit ? cubit->state().error : std::nullopt;
    AppMessage::error(self, error.value_or(QStringLiteral("Failed to save delivery configuration")));
}

void DeliveryConfigForm::addRule(const AreaRule &rule)
{
    QList<AreaRule> next = m_rules;
    next.append(rule);
    m_rules = next;
    renderRules();
    refresh();
}

void DeliveryConfigForm::updateRule(int index, const AreaRule &rule)
{
    if (index < 0 || index >= m_rules.size())
        return;
    QList<AreaRule> next = m_rules;
    next[index] = rule;
    m_rules = next;
    renderRules();
    refresh();
}

void DeliveryConfigForm::removeRule(int index)
{
    if (index < 0 || index >= m_rules.size())
        return;
    QList<AreaRule> next = m_rules;
    next.removeAt(index);
    m_rules = next;
    renderRules();
    refresh();
}

void DeliveryConfigForm::fillAll()
{
    m_rules = fillAllProvinces(m_rules, m_baseFee->text());
    renderRules();
    refresh();
}

void DeliveryConfigForm::clearAll()
{
    m_rules.clear();
    renderRules();
    refresh();
}

QPointer<QDialog> DeliveryConfigForm::openRuleDialog(int index)
{
    const std::optional<AreaRule> existing =
        index >= 0 && index < m_rules.size() ? std::optional<AreaRule>(m_rules.at(index)) : std::nullopt;
    auto *dialog = new AreaRuleDialog(m_repository, existing, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<AreaRuleDialog> guard(dialog);
    connect(dialog, &AreaRuleDialog::saved, this, [this, index, existing, guard](const AreaRule &rule) {
        if (existing)
            updateRule(index, rule);
        else
            addRule(rule);
        if (guard)
            guard->accept();
    });
    dialog->open();
    return dialog;
}

void DeliveryConfigForm::renderRules()
{
    while (m_ruleList->count() > 0) {
        QLayoutItem *item = m_ruleList->takeAt(0);
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (m_rules.isEmpty()) {
        auto *none = deliveryLabel(QStringLiteral("No area rules — base fee applies everywhere."), TextRole::bodyMedium,
                                   m_areaCard, "deliveryNoRules");
        deliveryMuted(none);
        m_ruleList->addWidget(none);
        return;
    }
    for (int i = 0; i < m_rules.size(); ++i) {
        const AreaRule &rule = m_rules.at(i);
        auto *tile = new QFrame(m_areaCard);
        tile->setObjectName(QStringLiteral("deliveryRuleTile"));
        tile->setProperty("areaId", rule.areaId);
        tile->setFrameShape(QFrame::StyledPanel);
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(10, 6, 6, 6);
        QString detail = rule.areaType + QStringLiteral(" · ") + deliveryDollars(rule.fee);
        if (rule.areaType == u"province") {
            const std::optional<KhProvinceItem> province = findProvinceById(rule.areaId);
            if (province && province->distanceKm > 0)
                detail += QStringLiteral(" · ") + QString::number(province->distanceKm) + QStringLiteral(" km");
        }
        if (rule.estimatedDays)
            detail += QStringLiteral(" · ") + *rule.estimatedDays + QStringLiteral(" days");
        if (rule.codEnabled)
            detail += *rule.codEnabled ? QStringLiteral(" · COD ON") : QStringLiteral(" · COD OFF");
        auto *texts = new QVBoxLayout;
        texts->addWidget(deliveryLabel(rule.areaName.isEmpty() ? rule.areaId : rule.areaName, TextRole::titleSmall,
                                       tile, "deliveryRuleName"));
        auto *detailLabel = deliveryLabel(detail, TextRole::bodySmall, tile, "deliveryRuleDetail");
        deliveryMuted(detailLabel);
        texts->addWidget(detailLabel);
        row->addLayout(texts, 1);
        auto *edit = new QToolButton(tile);
        edit->setObjectName(QStringLiteral("deliveryRuleEdit"));
        edit->setText(QStringLiteral("Edit"));
        connect(edit, &QToolButton::clicked, this, [this, i] { openRuleDialog(i); });
        auto *remove = new QToolButton(tile);
        remove->setObjectName(QStringLiteral("deliveryRuleDelete"));
        remove->setText(QStringLiteral("Delete"));
        connect(remove, &QToolButton::clicked, this, [this, i] { removeRule(i); });
        row->addWidget(edit);
        row->addWidget(remove);
        m_ruleList->addWidget(tile);
    }
}

void DeliveryConfigForm::refresh()
{
    for (int i = 0; i < 3; ++i)
        m_platformGroup->button(i)->setChecked(m_platform == QLatin1String(kDeliveryPlatforms[i]));
    const bool areaMode = m_mode == u"area";
    m_modeBase->setChecked(!areaMode);
    m_modeArea->setChecked(areaMode);
    m_modeNote->setText(areaMode
                            ? QStringLiteral("Each province is charged its own fee; unlisted provinces use the base fee.")
                            : QStringLiteral("The base delivery fee is charged for every province."));
    m_baseFee->setLabel(areaMode ? QStringLiteral("Base / Fallback Fee ($)") : QStringLiteral("Base Delivery Fee ($)"));
    m_baseFeeNote->setVisible(areaMode);
    m_areaCard->setVisible(areaMode);
    m_fillAll->setText(hasProvinceRule(m_rules) ? QStringLiteral("Add missing") : QStringLiteral("Fill all provinces"));
    m_clearAll->setVisible(!m_rules.isEmpty());
    m_provinceCount->setText(QString::number(configuredProvinceCount(m_rules)) + QStringLiteral(" / ")
                             + QString::number(khProvinces().size()) + QStringLiteral(" provinces configured"));
    {
        const QSignalBlocker blocker(m_codSwitch);
        m_codSwitch->setChecked(m_codEnabled);
    }
    m_codTitle->setText(m_codEnabled ? QStringLiteral("COD Enabled") : QStringLiteral("COD Disabled"));
    m_codText->setText(m_codEnabled ? QStringLiteral("Customers can pay on delivery")
                                    : QStringLiteral("Prepaid payments only"));
    m_codFields->setVisible(m_codEnabled);
}

void DeliveryConfigForm::onSaveState()
{
    m_saveButton->setLoading(m_cubit->state().status == DeliveryConfigStatus::saving);
}

} // namespace zv
