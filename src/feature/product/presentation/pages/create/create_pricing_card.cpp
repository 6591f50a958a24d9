/*
 * Shows the pricing part of the creation form and turns what is typed into draft updates. Data
 * comes in through setInputs, which stores it and calls refresh; edits go out through m_onUpdate,
 * and the card never changes its own copy of the draft. It therefore shows a new value as stored
 * only after setInputs brings it back. Prices are kept in US dollars, and m_settings decides how
 * their text is read and written, so a change of input currency must be followed by refresh.
 */
#include "feature/product/presentation/pages/create/create_pricing_card.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "core/utils/ordered_json.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/product/domain/entities/product.h"
#include "feature/product/presentation/pages/create/create_fields.h"
#include "feature/product/presentation/widgets/price_input.h"
#include "feature/product/presentation/widgets/variant_amounts.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/plain_label.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <utility>

namespace zv::create_page {

namespace {

// The index ties the arrays together: entry i here belongs to labels[i], names[i],
// m_priceFields[i] and m_currencyButtons[i]. Index 0 must stay the selling price, because refresh
// and the constructor treat that field specially.
const char *const kPricingKeys[] = {"selling_price", "compare_at_price", "cost_price"};

// Reads a price from the draft only when it is held as a number. An absent key, a null and text
// all give nullopt, which the callers treat as no price.
std::optional<double> pricingStored(const OrderedVariantMap &data, const char *key)
{
    const QVariant v = data.value(QString::fromLatin1(key));
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!v.isValid() || v.isNull() || !ok || v.metaType().id() == QMetaType::QString)
        return std::nullopt;
    return d;
}

// Builds a bordered row with two lines of text and a checkbox, appends it to the given layout and
// returns only the checkbox. The caller connects the signal and sets the state; the row belongs to
// the parent widget.
QCheckBox *pricingSwitch(const QString &title, const QString &subtitle, const QString &name, QWidget *parent,
                         QVBoxLayout *into)
{
    const AppTheme &theme = AppTheme::current();
    auto *row = new QFrame(parent);
    row->setObjectName(QStringLiteral("createSwitchRow"));
    // QLabel is itself a QFrame, so a selector without the object name would draw the border
    // around both texts as well.
    row->setStyleSheet(QStringLiteral("QFrame#createSwitchRow { border: 1px solid %1; border-radius: 12px; }")
                           .arg(theme.scheme().outlineVariant.name(QColor::HexArgb)));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(12, 8, 12, 8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *t1 = plainLabel(title, row);
    t1->setFont(theme.text(TextRole::bodyMedium).withWeight(600).font());
    t1->setWordWrap(true);
    auto *t2 = plainLabel(subtitle, row);
    t2->setFont(theme.font(TextRole::bodySmall));
    t2->setWordWrap(true);
    texts->addWidget(t1);
    texts->addWidget(t2);
    auto *check = new QCheckBox(row);
    check->setObjectName(name);
    // The stretch gives spare width to the texts, which keeps the checkbox at the far edge while
    // long titles wrap.
    h->addLayout(texts, 1);
    h->addWidget(check);
    into->addWidget(row);
    return check;
}

// Gives the coin settings as a plain map, or an empty one when the draft holds something that is
// not a map. Callers then fall back to their defaults key by key. The result is a QMap, so its
// keys are sorted and the stored order is not kept.
QVariantMap pricingCoinConfig(const QVariant &raw)
{
    if (const std::optional<OrderedVariantMap> map = orderedMapFrom(raw))
        return map->toVariantMap();
    return {};
}

} // namespace

QString coinNumberText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        return {};
    return json::decimalText(d);
}

// Builds the variant and price halves once, and refresh later only shows one of them. The widgets
// must all exist before the refresh at the end, because it touches them without null checks.
CreatePricingCard::CreatePricingCard(CreatePricingDeps deps, OnUpdate onUpdate, OnVariantImage onVariantImage,
                                     QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)), m_onUpdate(std::move(onUpdate)),
      m_onVariantImage(std::move(onVariantImage))
{
    setObjectName(QStringLiteral("createPricingCard"));
    const AppTheme &theme = AppTheme::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new CreateCard(t("product.create.pricing.title"), QStringLiteral("home_monetization"),
                            t("product.create.pricing.subtitle_no_variants"), this);
    outer->addWidget(m_card);
    auto *switchHost = new QWidget(m_card);
    auto *switchLayout = new QVBoxLayout(switchHost);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    m_variantSwitch = pricingSwitch(t("product.create.pricing.has_variants_title"),
                                    t("product.create.pricing.has_variants_subtitle"),
                                    QStringLiteral("createHasVariantsSwitch"), switchHost, switchLayout);
    m_card->addChild(switchHost);
    // The clicked signal fires for the user's action and not for setChecked, so refresh can set
    // the box without sending the value back out as an edit. The coin switches below rely on the
    // same rule.
    connect(m_variantSwitch, &QCheckBox::clicked, this, [this](bool on) {
        if (m_onUpdate)
            m_onUpdate(QStringLiteral("hasVariants"), on);
    });

    // Stays empty until refresh first sees a draft with variants and creates the editor inside it.
    m_variantHost = new QWidget(m_card);
    auto *variantLayout = new QVBoxLayout(m_variantHost);
    variantLayout->setContentsMargins(0, 0, 0, 0);
    m_variantHost->hide();
    m_card->addChild(m_variantHost);

    m_priceBlock = new QWidget(m_card);
    auto *priceColumn = new QVBoxLayout(m_priceBlock);
    priceColumn->setContentsMargins(0, 0, 0, 0);
    priceColumn->setSpacing(12);
    const char *const labels[] = {"product.edit.pricing.selling_price_label", "product.edit.pricing.compare_at_label",
                                  "product.edit.pricing.cost_price_label"};
    const char *const names[] = {"createSellingPrice", "createCompareAtPrice", "createCostPrice"};
    auto *pair = new QHBoxLayout;
    pair->setSpacing(12);
    for (int i = 0; i < 3; ++i) {
        // Each callback captures its own copy of the key, as the loop variable is gone by the time
        // the user types.
        const QString key = QString::fromLatin1(kPricingKeys[i]);
        auto *field = new CField(t(labels[i]), QString(), QString(),
                                 [this, key](const QString &text) {
                                     // Whole cents, read once; a text that cannot be read keeps no price and
                                     // says why under the field.
                                     if (m_onUpdate) {
                                         const std::optional<double> usd = price_input::parseInputToUsd(text, m_settings);
                                         // Unreadable text sends an invalid QVariant, which
                                         // pricingStored reads as no price once it comes back
                                         // through setInputs.
                                         m_onUpdate(key, usd ? QVariant(*usd) : QVariant());
                                     }
                                 },
                                 m_priceBlock);
        field->setObjectName(QString::fromLatin1(names[i]));
        auto *button = new QToolButton(field);
        button->setObjectName(QStringLiteral("createCurrencyButton"));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        // The input currency belongs to the whole card, so the button on one field switches all
        // three.
        connect(button, &QToolButton::clicked, this, [this] {
            (void)toggleInputCurrency();
        });
        field->setTrailing(button);
        m_currencyButtons.append(button);
        m_priceFields.append(field);
        if (i == 0)
            priceColumn->addWidget(field);
        else
            // Tops aligned: a conversion line coming or going under one field moves neither.
            pair->addWidget(field, 1, Qt::AlignTop);
    }
    // 2.755 or $99,999,999,999 is refused as typed, never rounded or taken in silence.
    m_priceFields[0]->setValidator([this](const QString &text) {
        // The text itself is checked first, and the selling price rule sees only input that
        // passed. Both read m_settings when they run, so the same text is judged in the currency
        // active at that moment.
        if (const std::optional<QString> problem = price_input::priceTextProblem(text, m_settings))
            return problem;
        return price_input::sellingPriceError(price_input::parseInputToCents(text, m_settings));
    });
    m_priceFields[1]->setValidator([this](const QString &text) {
        if (const std::optional<QString> problem = price_input::priceTextProblem(text, m_settings))
            return problem;
        return price_input::entryErrorText(price_input::parseInputToCents(text, m_settings));
    });
    m_priceFields[2]->setValidator([this](const QString &text) {
        if (const std::optional<QString> problem = price_input::priceTextProblem(text, m_settings))
            return problem;
        // The cost is compared with the selling price in m_data, not with the text in the first
        // field. A new selling price counts here only after setInputs has delivered it.
        return price_input::costPriceError(price_input::parseInputToCents(text, m_settings),
                                           pricingStored(m_data, "selling_price"));
    });
    priceColumn->addLayout(pair);

    auto *coinBox = new QFrame(m_priceBlock);
    coinBox->setObjectName(QStringLiteral("createCoinSection"));
    coinBox->setStyleSheet(QStringLiteral("QFrame#createCoinSection { border: 1px solid %1; border-radius: 12px; }")
                               .arg(theme.scheme().outlineVariant.name(QColor::HexArgb)));
    auto *coinColumn = new QVBoxLayout(coinBox);
    coinColumn->setContentsMargins(12, 10, 12, 12);
    coinColumn->setSpacing(10);
    auto *coinHeader = plainLabel(QStringLiteral("\U0001FA99  ") + t("product.edit.pricing.coin_payment_title"), coinBox);
    coinHeader->setFont(theme.text(TextRole::titleSmall).font());
    coinColumn->addWidget(coinHeader);
    m_coinEnabled = pricingSwitch(t("product.edit.pricing.accept_coin_title"), t("product.edit.pricing.accept_coin_subtitle"),
                                  QStringLiteral("createCoinEnabled"), coinBox, coinColumn);
    m_coinPrice = new CField(t("product.edit.pricing.coin_price_label"), t("product.edit.pricing.coin_price_hint"), QString(),
                             [this](const QString &text) {
                                 // A refused text is not stored; its message stands under the field.
                                 const NumberReading read = readNumber(text, numberRule(NumberKind::coins, false));
                                 // An accepted reading without a value is stored as 0, while a
                                 // refused one leaves the stored price as it was.
                                 if (read.ok())
                                     patchCoin(QStringLiteral("coin_price"), read.value.value_or(0.0));
                             },
                             coinBox);
    m_coinPrice->setObjectName(QStringLiteral("createCoinPrice"));
    m_coinPrice->setPrefixText(QStringLiteral("\U0001FA99 "));
    // This must be the same rule the callback above reads with; otherwise the field could show no
    // message for a text that is not stored.
    m_coinPrice->setNumberRule(numberRule(NumberKind::coins, false));
    coinColumn->addWidget(m_coinPrice);
    m_earnOnCash = pricingSwitch(t("product.edit.pricing.earn_on_cash_title"), t("product.edit.pricing.earn_on_cash_subtitle"),
                                 QStringLiteral("createEarnOnCash"), coinBox, coinColumn);
    m_earnRate = new CField(t("product.edit.pricing.earn_rate_label"), t("product.edit.pricing.earn_rate_hint"), QString(),
                            [this](const QString &text) {
                                // The lower bound of 1 refuses a rate of 0. The rule is repeated
                                // in setNumberRule below, and the two must change together.
                                const NumberReading read = readNumber(text, numberRule(NumberKind::percent, false).atLeast(1));
                                // An accepted reading without a value is stored as 10, the same
                                // rate refreshCoins shows when none is stored.
                                if (read.ok())
                                    patchCoin(QStringLiteral("earn_rate"), read.value.value_or(10.0));
                            },
                            coinBox);
    m_earnRate->setObjectName(QStringLiteral("createEarnRate"));
    m_earnRate->setNumberRule(numberRule(NumberKind::percent, false).atLeast(1));
    coinColumn->addWidget(m_earnRate);
    connect(m_coinEnabled, &QCheckBox::clicked, this, [this](bool on) { patchCoin(QStringLiteral("coin_enabled"), on); });
    connect(m_earnOnCash, &QCheckBox::clicked, this,
            [this](bool on) { patchCoin(QStringLiteral("earn_coins_on_cash"), on); });
    priceColumn->addWidget(coinBox);
    m_card->addChild(m_priceBlock);

    // The first refresh runs on an empty draft and default settings. The currency buttons stay
    // disabled until the load that follows has succeeded.
    refresh();
    (void)loadCurrencySettings();
}

// Indexes follow kPricingKeys: 0 selling, 1 compare-at, 2 cost. QList::value returns null for an
// index out of range, so callers must check.
QToolButton *CreatePricingCard::currencyButton(int field) const
{
    return m_currencyButtons.value(field);
}

// Uses the same indexes as currencyButton and also gives null when out of range.
CField *CreatePricingCard::priceField(int field) const
{
    return m_priceFields.value(field);
}

// Fetches the currency settings and redraws the prices with them. With no repository, or when the
// fetch throws, it ends quietly: the default settings stay and the currency buttons remain
// disabled.
Job<> CreatePricingCard::loadCurrencySettings()
{
    if (!m_deps.currency)
        co_return;
    CurrencySettingsEntity loaded;
    try {
        loaded = co_await m_deps.currency->getSettings();
    } catch (...) {
        co_return;
    }
    // Both members are set before refresh, which needs the settings to format the prices and the
    // flag to enable the buttons.
    m_settings = loaded;
    m_settingsLoaded = true;
    refresh();
}

Job<> CreatePricingCard::toggleInputCurrency()
{
    // Takes focus away from a field of this card before the currency changes, so none is being
    // edited when refresh rewrites the texts. Focus elsewhere in the window is left alone.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    co_await setPriceInputCurrency(price_input::inputIsRiel(m_settings) ? SupportedCurrency::usd : SupportedCurrency::khr);
}

// Hands the helper pointers to m_settings and m_savingCurrency with a refresh callback, so it
// works on the card's own state and can redraw it on the way. The last refresh runs on success and
// failure alike.
Job<> CreatePricingCard::setPriceInputCurrency(SupportedCurrency currency)
{
    const std::optional<QString> failure = co_await price_input::switchInputCurrency(
        this, {&m_settings, &m_savingCurrency, m_deps.currency, [this] { refresh(); }}, currency);
    if (failure)
        AppMessage::error(this, *failure);
    refresh();
}

// The only place where the card's draft is replaced. It redraws without comparing old and new, so
// refresh has to be harmless when nothing changed.
void CreatePricingCard::setInputs(const OrderedVariantMap &data, const QString &draftId, bool hasPriceError)
{
    m_data = data;
    m_draftId = draftId;
    m_hasPriceError = hasPriceError;
    refresh();
}

// Brings the widgets in line with m_data and m_settings. With variants on it updates the editor
// and returns early; the price and coin fields are then left as they were until a refresh with
// variants off.
void CreatePricingCard::refresh()
{
    const QVariant flag = m_data.value(QStringLiteral("hasVariants"));
    // Only a real bool counts: the text "true" or the number 1 leaves variants off. The rules in
    // create_rules.cpp test the flag the same way, so the card shows the half that the step check
    // judges.
    const bool hasVariants = flag.metaType().id() == QMetaType::Bool && flag.toBool();
    m_card->setSubtitle(hasVariants ? t("product.create.pricing.subtitle_has_variants")
                                    : t("product.create.pricing.subtitle_no_variants"));
    if (m_variantSwitch->isChecked() != hasVariants)
        m_variantSwitch->setChecked(hasVariants);
    m_variantHost->setVisible(hasVariants);
    m_priceBlock->setVisible(!hasVariants);
    if (hasVariants) {
        QList<VariantEditModel> variants;
        const QVariant list = m_data.value(QStringLiteral("variants"));
        if (list.metaType().id() == QMetaType::QVariantList)
            for (const QVariant &item : list.toList()) {
                // The list may hold ready models or older map entries, even mixed. Maps are
                // converted, and an item of another kind is dropped.
                if (item.metaType() == QMetaType::fromType<VariantEditModel>())
                    variants.append(item.value<VariantEditModel>());
                else if (const std::optional<OrderedVariantMap> map = orderedMapFrom(item))
                    variants.append(VariantEditModel::fromLegacyMap(*map));
            }
        // The editor is created once and kept while hidden. The draft product is read only at this
        // moment; later refreshes pass on just the id and the variants.
        if (!m_variants) {
            const QVariant draft = m_data.value(QStringLiteral("_draft_product"));
            std::optional<Product> product;
            if (draft.metaType() == QMetaType::fromType<Product>())
                product = draft.value<Product>();
            VariantSectionDeps deps = m_deps.variants;
            // A currency repository given for the variant editor wins; otherwise it shares the
            // card's own.
            if (!deps.currency)
                deps.currency = m_deps.currency;
            auto *section = new VariantManagementSection(variants, m_draftId, product, std::move(deps), m_variantHost);
            section->setObjectName(QStringLiteral("createVariantSection"));
            section->setOpeningStock(true);
            // A change sends the whole list, not only the edited variant. The models are stored as
            // they are, so on the way back they take the first branch of the loop above.
            section->setOnChanged([this](const QList<VariantEditModel> &changed) {
                QVariantList out;
                for (const VariantEditModel &v : changed)
                    out.append(QVariant::fromValue(v));
                if (m_onUpdate)
                    m_onUpdate(QStringLiteral("variants"), out);
            });
            section->setOnUploadImage([this](const QString &localId, const PickedFile &file) {
                if (m_onVariantImage)
                    m_onVariantImage(localId, file);
            });
            m_variantHost->layout()->addWidget(section);
            m_variants = section;
        } else {
            // The draft is often found after the first render: the editor takes its id then.
            m_variants->setProductId(m_draftId);
            m_variants->setVariants(variants);
        }
        return;
    }
    const bool riel = price_input::inputIsRiel(m_settings);
    // Switching needs loaded settings, no save in progress and settings that allow a second
    // currency. The middle condition keeps a second switch from starting during the first.
    const bool enabled = m_settingsLoaded && !m_savingCurrency && price_input::canToggle(m_settings);
    const QString sign = riel ? QStringLiteral("\u17DB") : QStringLiteral("$");
    for (int i = 0; i < m_priceFields.size(); ++i) {
        CField *field = m_priceFields[i];
        const std::optional<double> stored = pricingStored(m_data, kPricingKeys[i]);
        // The text is always rebuilt from the stored dollar amount, so a currency switch changes
        // what is shown and not the price in the draft.
        field->setValue(price_input::formatInputFromUsd(stored, m_settings));
        // Where a conversion can show, its line keeps its place, so typing a price moves nothing.
        field->setKeepsMessagePlace(riel || (m_settings.khrEnabled && m_settings.hasValidUsdToKhrRate()));
        field->setHelper(price_input::helperFromUsd(stored, m_settings));
        field->setPrefixText(riel ? QStringLiteral("\u17DB ") : QStringLiteral("$ "));
        // Only the selling price in riel goes without the decimal keyboard. For i = 0 with riel
        // on, both sides are false; for i = 1 the left side is already true.
        field->setDecimalKeyboard(i != 0 || !riel);
        QToolButton *button = m_currencyButtons[i];
        if (button->text() != sign + QStringLiteral(" \u21C4"))
            button->setText(sign + QStringLiteral(" \u21C4"));
        button->setEnabled(enabled);
    }
    // The error flag from setInputs marks the selling price alone.
    m_priceFields[0]->setHasError(m_hasPriceError);
    refreshCoins();
}

// Shows the coin settings with a default for each missing key. Turning a switch off hides its
// number field but does not remove the stored number.
void CreatePricingCard::refreshCoins()
{
    const QVariantMap config = pricingCoinConfig(m_data.value(QStringLiteral("coin_config")));
    const bool coinOn = config.value(QStringLiteral("coin_enabled")).toBool();
    const QVariant earn = config.value(QStringLiteral("earn_coins_on_cash"));
    // Earning on cash counts as on unless the draft says otherwise: a missing or null entry gives
    // true, a stored false gives false. Accepting coins, read above, is off when missing.
    const bool earnOn = !earn.isValid() || earn.isNull() || earn.toBool();
    if (m_coinEnabled->isChecked() != coinOn)
        m_coinEnabled->setChecked(coinOn);
    if (m_earnOnCash->isChecked() != earnOn)
        m_earnOnCash->setChecked(earnOn);
    m_coinPrice->setVisible(coinOn);
    m_earnRate->setVisible(earnOn);
    m_coinPrice->setValue(coinNumberText(config.value(QStringLiteral("coin_price"))));
    const QVariant rate = config.value(QStringLiteral("earn_rate"));
    m_earnRate->setValue(rate.isValid() && !rate.isNull() ? coinNumberText(rate) : QStringLiteral("10"));
}

// Copies the stored coin settings, replaces one key and sends the whole map: with coin_enabled
// stored as true, patching coin_price to 5 sends both. The copy starts from m_data, so setInputs
// must deliver one patch before the next is made, or the second would lack the first.
void CreatePricingCard::patchCoin(const QString &key, const QVariant &value)
{
    QVariantMap config = pricingCoinConfig(m_data.value(QStringLiteral("coin_config")));
    config.insert(key, value);
    if (m_onUpdate)
        m_onUpdate(QStringLiteral("coin_config"), config);
}

} // namespace zv::create_page
