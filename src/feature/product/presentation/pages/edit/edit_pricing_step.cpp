/*
 * Builds the pricing step and draws it from m_data, a local copy of the edit data. Typed prices
 * and flipped switches go through send(), which updates that copy, tells the wizard's callback
 * and, where asked, redraws. Prices are kept in dollars whatever currency is typed: the text is
 * read to cents with m_settings, and the fields are written back only when the currency mode may
 * have changed. The settings load asynchronously after construction, and until they arrive the
 * fields show dollars and the currency buttons stay disabled.
 */
#include "feature/product/presentation/pages/edit/edit_pricing_step.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "core/utils/money.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/product/presentation/pages/create/create_fields.h"
#include "feature/product/presentation/pages/create/create_step_texts.h"
#include "feature/product/presentation/pages/edit/edit_texts.h"
#include "feature/product/presentation/pages/product_detail_format.h"
#include "feature/product/presentation/widgets/price_input.h"
#include "feature/product/presentation/widgets/variant_amounts.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <utility>

namespace zv::edit_wizard {

namespace {

// Whole coins; an empty field is no coin price.
NumberRule editCoinPriceRule()
{
    return numberRule(NumberKind::coins, false);
}

// Coins earned per dollar, 1 to 100 as the service holds it; empty is the default 10.
NumberRule editEarnRateRule()
{
    return numberRule(NumberKind::percent, false).atLeast(1);
}

} // namespace

namespace {

// The order here is shared by the whole class: index i also picks the label and object name in the
// constructor, the field in m_prices and the button in m_currencyButtons. The tests on i in the
// validator and the change callback rely on 0 being the selling price and 2 the cost price, so a
// new order means changing all of them together.
const char *const kEditPricingKeys[] = {"selling_price", "compare_at_price", "cost_price", "base_price", "wholesale_price"};

// Gives none rather than 0 when editNumber() finds no number under the key, so that a price left
// out stays distinct from a price of zero.
std::optional<double> editPricingStored(const OrderedVariantMap &data, const char *key)
{
    return editNumber(data.value(QLatin1String(key)));
}

// Only a real bool counts. A missing key, a text or a number gives `absent`, so each caller states
// the default it wants: "cash_enabled" is read as on when missing, "coin_enabled" as off.
bool editPricingFlag(const OrderedVariantMap &config, const char *key, bool absent)
{
    const QVariant value = config.value(QLatin1String(key));
    return value.metaType().id() == QMetaType::Bool ? value.toBool() : absent;
}

// Format 'f' with no decimals avoids an exponent for large amounts: 1500000.0 gives "1500000". A
// value without a number gives an empty text, which leaves the field blank.
QString editPricingWhole(const QVariant &value)
{
    const std::optional<double> number = editNumber(value);
    return number ? QString::number(*number, 'f', 0) : QString();
}

// The alpha is a fraction written with two decimals, so 0.06 ends up as "0.06" in the colour.
QString editPricingRgba(const QColor &c, qreal alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha, 0, 'f', 2);
}

// The discount off the compare-at price as a red badge: "-20%".
QLabel *editPricingDiscountBadge(int percent, QWidget *parent)
{
    auto *badge = plainLabel(QStringLiteral("-%1%").arg(percent), parent);
    badge->setObjectName(QStringLiteral("editDiscountBadge"));
    badge->setStyleSheet(QStringLiteral("QLabel { color: #B71C1C; background: #FFEBEE; border: 1px solid #E53935; border-radius: 6px;"
                                        " padding: 1px 6px; font-weight: 700; }"));
    return badge;
}

// The margin as a pill: green from 30 %, orange below.
QLabel *editPricingMarginChip(double margin, QWidget *parent)
{
    // The colour is chosen from the unrounded margin while the text has one decimal, so 29.96
    // reads "30.0" and is still orange.
    const QColor color = margin >= 30.0 ? QColor(0x2E, 0x7D, 0x32) : QColor(0xF5, 0x7C, 0x00);
    const QString pct = QString::number(margin, 'f', 1);
    auto *chip = plainLabel(QStringLiteral("\U0001F4C8 ") + t("product.edit.pricing.margin_chip", {{"pct", pct}}), parent);
    chip->setObjectName(QStringLiteral("editMarginChip"));
    // The shown percentage and colour are repeated as dynamic properties, so they can be read back
    // without taking the translated text or the style sheet apart.
    chip->setProperty("pct", pct);
    chip->setProperty("colour", color.name());
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 12px; padding: 2px 10px; }")
                            .arg(color.name(), editPricingRgba(color, 0.10), editPricingRgba(color, 0.30)));
    return chip;
}

} // namespace

// Creates the widgets once; later changes only update them through render(), apart from the
// preview card, which is rebuilt each time. m_data is filled before the body runs because the
// fields take their starting texts from it.
EditPricingStep::EditPricingStep(const OrderedVariantMap &editData, EditChange onChanged,
                                 std::shared_ptr<CurrencyRepository> currency, QWidget *parent)
    : EditStepScrollView(parent), m_data(editData), m_onChanged(std::move(onChanged)), m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("step_2"));
    const AppTheme &theme = AppTheme::current();
    QWidget *host = column();

    auto *priceCard = new EditCard(t("product.edit.pricing.core_title"), QStringLiteral("home_monetization"), host);
    m_rate = plainLabel(priceCard);
    m_rate->setObjectName(QStringLiteral("editPricingRate"));
    m_rate->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme().onSurfaceVariant.name()));
    priceCard->addChild(m_rate);
    const char *const labels[] = {"product.edit.pricing.selling_price_label", "product.edit.pricing.compare_at_label",
                                  "product.edit.pricing.cost_price_label", "product.edit.pricing.base_price_label",
                                  "product.edit.pricing.wholesale_price_label"};
    const char *const names[] = {"editSellingPrice", "editCompareAtPrice", "editCostPrice", "editBasePrice", "editWholesalePrice"};
    for (int i = 0; i < 5; ++i) {
        const QString key = QString::fromLatin1(kEditPricingKeys[i]);
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("editCurrencyButton"));
        button->setAutoRaise(true);
        // A tool button does not take the focus when clicked, so the line edit being typed in
        // would keep it. The focus is cleared first, and only when it lies inside this step,
        // because the switch then rewrites the texts of the price fields.
        connect(button, &QToolButton::clicked, this, [this] {
            if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
                focused->clearFocus();
            (void)setPriceInputCurrency(price_input::inputIsRiel(m_settings) ? SupportedCurrency::usd : SupportedCurrency::khr);
        });
        EFieldOptions options;
        options.decimal = true;
        options.prefixText = QStringLiteral("$");
        options.suffix = button;
        // Checks go from general to particular: first the raw text, then the amount read from it,
        // then the rule of this field. m_settings is looked up at each check, so the same field
        // follows a later currency switch without a new validator.
        options.validator = [this, i](const QString &text) -> std::optional<QString> {
            if (const std::optional<QString> problem = price_input::priceTextProblem(text, m_settings))
                return problem;
            const money::EntryRead read = price_input::parseInputToCents(text, m_settings);
            if (i == 0)
                return price_input::sellingPriceError(read);
            // The cost is judged against the selling price in m_data at the moment of the check,
            // not the one the step was opened with.
            if (i == 2)
                return price_input::costPriceError(read, editPricingStored(m_data, "selling_price"));
            // Compare-at, base and wholesale prices have no rule of their own beyond not being
            // negative. A text that yields no cents skips this test and is answered by the read
            // error below.
            if (read.cents && *read.cents < 0)
                return t("product.edit.pricing.price_negative");
            return price_input::entryErrorText(read);
        };
        const std::optional<double> stored = editPricingStored(m_data, kEditPricingKeys[i]);
        // Until the settings arrive the stored price shows in dollars to the cent (0 as 0.00).
        const std::optional<money::Cents> storedCents = stored ? money::centsFromDollarsChecked(*stored) : std::nullopt;
        auto *field = new EField(t(labels[i]), storedCents ? money::decimalText(*storedCents) : QString(),
                                 [this, key, i](const QString &text) {
                                     // Whole cents, rounded once; an emptied field clears the price, and a
                                     // text that cannot be read is kept as typed so that the save refuses it.
                                     const money::EntryRead read = price_input::parseInputToCents(text, m_settings);
                                     // Three outcomes: 1250 cents are sent as 12.5 dollars, an
                                     // unreadable text is sent as a string, and a field with
                                     // neither cents nor error sends an invalid QVariant.
                                     const QVariant value = read.cents ? QVariant(money::dollarsFromCents(*read.cents))
                                                            : read.error ? QVariant(text)
                                                                         : QVariant();
                                     // The preview is worked out from the first three prices
                                     // (selling, compare-at and cost), so a change to one of them
                                     // asks for a redraw. Base and wholesale prices do not appear
                                     // in it.
                                     send(key, value, i <= 2);
                                 },
                                 options, priceCard);
        field->setObjectName(QString::fromLatin1(names[i]));
        m_prices.append(field);
        // Appended in the same pass as the field, which keeps both lists equally long and lets
        // render() use one index for both.
        m_currencyButtons.append(button);
    }
    const auto pairRow = [&](EField *a, EField *b) {
        auto *row = new QWidget(priceCard);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(12);
        // Tops aligned: a conversion line coming or going under one field moves neither.
        h->addWidget(a, 1, Qt::AlignTop);
        h->addWidget(b, 1, Qt::AlignTop);
        priceCard->addChild(row);
    };
    pairRow(m_prices[0], m_prices[1]);
    pairRow(m_prices[2], m_prices[3]);
    priceCard->addChild(m_prices[4]);
    addChild(priceCard);

    // An empty slot holds the preview's place between the two cards, so renderPreview() can
    // replace the card inside it without disturbing the order of the column.
    m_previewSlot = new QWidget(host);
    m_previewSlot->setObjectName(QStringLiteral("editPreviewSlot"));
    new QVBoxLayout(m_previewSlot);
    m_previewSlot->layout()->setContentsMargins(0, 0, 0, 0);
    addChild(m_previewSlot);

    auto *coinCard = new EditCard(t("product.edit.pricing.coin_payment_title"), QStringLiteral("home_wallet"), host);
    // The on/off value passed to each switch row here does not come from the edit data; the
    // render() call that ends the construction sets the stored state.
    m_cash = new create_page::CSwitchRow(t("product.edit.pricing.accept_cash_title"), QString(), QStringLiteral("editAcceptCash"), true,
                                         [this](bool on) { patchCoinConfig(QStringLiteral("cash_enabled"), on); }, coinCard);
    coinCard->addChild(m_cash);
    const auto divider = [&] {
        auto *line = new QFrame(coinCard);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme().outlineVariant.name()));
        coinCard->addChild(line);
    };
    divider();
    m_coin = new create_page::CSwitchRow(t("product.edit.pricing.accept_coin_title"), t("product.edit.pricing.accept_coin_subtitle"),
                                         QStringLiteral("editAcceptCoin"), false,
                                         [this](bool on) {
                                             // The choice is held twice, as "coin_enabled" inside
                                             // the coin settings and as "coin_eligible" at the top
                                             // level of the edit data. Both are written on each
                                             // flip so that they stay equal.
                                             patchCoinConfig(QStringLiteral("coin_enabled"), on);
                                             send(QStringLiteral("coin_eligible"), on, true);
                                         },
                                         coinCard);
    coinCard->addChild(m_coin);
    // The coin price and the switch for earning on coin payments share this container, so render()
    // hides or shows them together with a single call.
    m_coinDependent = new QWidget(coinCard);
    auto *dependent = new QVBoxLayout(m_coinDependent);
    dependent->setContentsMargins(0, 0, 0, 0);
    dependent->setSpacing(12);
    // Used only for the starting texts of the coin fields. The callbacks must not rely on this
    // snapshot; they go through patchCoinConfig(), which reads the current settings again.
    const OrderedVariantMap config = coinConfig();
    EFieldOptions coinOptions;
    coinOptions.hint = t("product.edit.pricing.coin_price_hint");
    coinOptions.icon = QStringLiteral("home_wallet");
    coinOptions.number = editCoinPriceRule();
    m_coinPrice = new EField(t("product.edit.pricing.coin_price_label"), editPricingWhole(config.value(QStringLiteral("coin_price"))),
                             [this](const QString &text) {
                                 // A refused text stays in the edit, so Save refuses it.
                                 const NumberReading read = readNumber(text, editCoinPriceRule());
                                 // An accepted reading without a value is stored as 0.0, so an
                                 // emptied field overwrites the earlier coin price instead of
                                 // leaving it in place.
                                 patchCoinConfig(QStringLiteral("coin_price"),
                                                 read.ok() ? QVariant(read.value.value_or(0.0)) : QVariant(text));
                             },
                             coinOptions, m_coinDependent);
    m_coinPrice->setObjectName(QStringLiteral("editCoinPrice"));
    dependent->addWidget(m_coinPrice);
    m_earnOnCoin = new create_page::CSwitchRow(t("product.edit.pricing.earn_on_coin_title"), t("product.edit.pricing.earn_on_coin_subtitle"),
                                               QStringLiteral("editEarnOnCoin"), false,
                                               [this](bool on) { patchCoinConfig(QStringLiteral("earn_coins_on_coin"), on); },
                                               m_coinDependent);
    dependent->addWidget(m_earnOnCoin);
    coinCard->addChild(m_coinDependent);
    divider();
    m_earnOnCash = new create_page::CSwitchRow(t("product.edit.pricing.earn_on_cash_title"), t("product.edit.pricing.earn_on_cash_subtitle"),
                                               QStringLiteral("editEarnOnCash"), true,
                                               [this](bool on) { patchCoinConfig(QStringLiteral("earn_coins_on_cash"), on); }, coinCard);
    coinCard->addChild(m_earnOnCash);
    EFieldOptions rateOptions;
    rateOptions.hint = t("product.edit.pricing.earn_rate_hint");
    rateOptions.icon = QStringLiteral("home_tune");
    rateOptions.decimal = true;
    rateOptions.number = editEarnRateRule();
    const QVariant rate = config.value(QStringLiteral("earn_rate"));
    // Without a stored number the field shows 10, the same default patchCoinConfig() writes, so
    // what is seen and what is sent agree.
    m_earnRate = new EField(t("product.edit.pricing.earn_rate_label"), editNumber(rate) ? editPricingWhole(rate) : QStringLiteral("10"),
                            [this](const QString &text) {
                                const NumberReading read = readNumber(text, editEarnRateRule());
                                // Here an accepted reading without a value falls back to 10.0,
                                // unlike the coin price, where it becomes 0.0.
                                patchCoinConfig(QStringLiteral("earn_rate"), read.ok() ? QVariant(read.value.value_or(10.0)) : QVariant(text));
                            },
                            rateOptions, coinCard);
    m_earnRate->setObjectName(QStringLiteral("editEarnRate"));
    coinCard->addChild(m_earnRate);
    addChild(coinCard);
    // Must come after all widgets exist, since it uses each of them, and before the load, which
    // returns without drawing when there is no repository or the request fails.
    render();
    (void)loadCurrencySettings();
}

// Takes over new edit data and redraws. The texts in the input fields are not rewritten, as
// render() leaves them alone.
void EditPricingStep::setEditData(const OrderedVariantMap &editData)
{
    // Data equal to the local copy needs no work. That is the case when a change made by send()
    // comes back, because send() has already put it into m_data.
    if (editData == m_data)
        return;
    m_data = editData;
    render();
}

// Fetches the currency settings once and switches the fields to the currency they name. Without a
// repository, or when the request throws, the defaults stay in force and m_settingsLoaded remains
// false, which keeps the currency buttons disabled.
Job<> EditPricingStep::loadCurrencySettings()
{
    if (!m_currency)
        co_return;
    CurrencySettingsEntity loaded;
    try {
        loaded = co_await m_currency->getSettings();
    } catch (...) {
        co_return;
    }
    // The settings have to be in place before the two calls below, because both format amounts
    // with m_settings.
    m_settings = loaded;
    m_settingsLoaded = true;
    applyCurrencyModeToFields();
    render();
}

// Changes the typing currency for all five prices at once. The helper works directly on m_settings
// and m_savingCurrency through the pointers it is given, and can redraw through the callback while
// it runs.
Job<> EditPricingStep::setPriceInputCurrency(SupportedCurrency currency)
{
    // The texts are rewritten only once the currency they are read in is settled.
    const std::optional<QString> failure = co_await price_input::switchInputCurrency(
        this, {&m_settings, &m_savingCurrency, m_currency, [this] { render(); }}, currency);
    // A failure is reported but does not end the function: the texts are written again either way,
    // in whichever currency m_settings holds by then.
    if (failure)
        AppMessage::error(this, *failure);
    applyCurrencyModeToFields();
    render();
}

// Returns a copy, or an empty map when the stored value cannot be read as one, so callers look up
// and change keys without a check of their own. Changes to the copy count only once they are sent.
OrderedVariantMap EditPricingStep::coinConfig() const
{
    return orderedMapFrom(m_data.value(QStringLiteral("coin_config"))).value_or(OrderedVariantMap{});
}

// The edit data holds the coin settings as one value, so a single change sends the whole map. A
// missing earn rate is filled in on the way: starting from an empty map, turning cash off sends
// "earn_rate" 10.0 together with "cash_enabled" false.
void EditPricingStep::patchCoinConfig(const QString &key, const QVariant &value)
{
    OrderedVariantMap config = coinConfig();
    if (!config.contains(QStringLiteral("earn_rate")))
        config.insert(QStringLiteral("earn_rate"), 10.0);
    // Comes after the default, so when the key is "earn_rate" itself the new value replaces the
    // 10.0 just inserted.
    config.insert(key, value);
    send(QStringLiteral("coin_config"), QVariant::fromValue(config), true);
}

// The copy is updated before the callback and the redraw, because both render() and coinConfig()
// read m_data. Two calls in a row, as the coin switch makes, therefore build on each other instead
// of losing the first change.
void EditPricingStep::send(const QString &key, const QVariant &value, bool redraw)
{
    m_data.insert(key, value);
    if (m_onChanged)
        m_onChanged(key, value);
    if (redraw)
        render();
}

// Writes the texts from the stored dollar prices rather than converting what is on screen. It
// replaces whatever is being typed, so it belongs only where the currency mode may have changed,
// not in render().
void EditPricingStep::applyCurrencyModeToFields()
{
    for (int i = 0; i < m_prices.size(); ++i)
        m_prices[i]->setText(price_input::formatInputFromUsd(editPricingStored(m_data, kEditPricingKeys[i]), m_settings));
}

// Brings signs, helper lines, switches and preview in line with m_settings and m_data. It leaves
// the input texts untouched, which is what allows it to run while someone types.
void EditPricingStep::render()
{
    const bool riel = price_input::inputIsRiel(m_settings);
    // Before loading, m_settings holds mere defaults, and during a save another click would start
    // a second switch, so both cases block the buttons.
    const bool canSwitch = m_settingsLoaded && !m_savingCurrency && price_input::canToggle(m_settings);
    const QString sign = riel ? QStringLiteral("\u17DB") : QStringLiteral("$");
    // The line is hidden without a valid rate. A rate of 4100 reads "Rate: 1 USD = 4100" followed
    // by the riel sign.
    m_rate->setVisible(m_settings.hasValidUsdToKhrRate());
    m_rate->setText(QStringLiteral("Rate: 1 USD = ") + QString::number(m_settings.usdToKhrRate, 'f', 0) + QStringLiteral(" \u17DB"));
    for (int i = 0; i < m_prices.size(); ++i) {
        m_prices[i]->setPrefixText(sign);
        m_prices[i]->setHelperText(price_input::helperFromUsd(editPricingStored(m_data, kEditPricingKeys[i]), m_settings));
        if (m_currencyButtons[i]->text() != sign + QStringLiteral(" \u21C4"))
            m_currencyButtons[i]->setText(sign + QStringLiteral(" \u21C4"));
        m_currencyButtons[i]->setEnabled(canSwitch);
    }
    const OrderedVariantMap config = coinConfig();
    // The defaults decide what a product without coin settings shows: cash accepted, coins not
    // accepted, coins earned on cash but not on coin payments.
    m_cash->setOn(editPricingFlag(config, "cash_enabled", true));
    const bool coinOn = editPricingFlag(config, "coin_enabled", false);
    m_coin->setOn(coinOn);
    m_coinDependent->setVisible(coinOn);
    m_earnOnCoin->setOn(editPricingFlag(config, "earn_coins_on_coin", false));
    const bool earnOnCash = editPricingFlag(config, "earn_coins_on_cash", true);
    m_earnOnCash->setOn(earnOnCash);
    // Hiding the rate does not remove it from the settings, so it is still there when earning on
    // cash is turned on again.
    m_earnRate->setVisible(earnOnCash);
    renderPreview();
}

// Rebuilds the preview from scratch, because the discount, margin and riel parts come and go with
// the data. Without a selling price the slot stays empty and hidden.
void EditPricingStep::renderPreview()
{
    // Only direct children are listed: deleting a card also deletes its labels, and a recursive
    // list would still hold pointers to them. Deleting at once also takes the old card out of the
    // layout before the new one is added.
    for (QWidget *old : m_previewSlot->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete old;
    const std::optional<double> price = editPricingStored(m_data, "selling_price");
    m_previewSlot->setVisible(price.has_value());
    if (!price)
        return;
    const AppTheme &theme = AppTheme::current();
    auto *card = new QFrame(m_previewSlot);
    card->setObjectName(QStringLiteral("editPricePreview"));
    // The selector names the card because QLabel is itself a QFrame; a plain QFrame rule would
    // give the labels inside the same background and rounding.
    card->setStyleSheet(QStringLiteral("QFrame#editPricePreview { background: %1; border-radius: 14px; }")
                            .arg(editPricingRgba(theme.scheme().primary, 0.06)));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 14);
    column->setSpacing(6);
    auto *caption = plainLabel(QStringLiteral("Preview"), card);
    caption->setFont(theme.font(TextRole::labelMedium));
    column->addWidget(caption);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *large = plainLabel(editMoneyText(*price), card);
    large->setObjectName(QStringLiteral("editPreviewPrice"));
    large->setFont(theme.text(TextRole::headlineSmall).withWeight(700).font());
    large->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText().name()));
    row->addWidget(large);
    const std::optional<double> compareAt = editPricingStored(m_data, "compare_at_price");
    // Reading *compareAt in this branch relies on discountPercent() giving a result only when
    // there is a compare-at price.
    if (const std::optional<int> discount = product_detail::discountPercent(*price, compareAt)) {
        auto *struck = plainLabel(editMoneyText(*compareAt), card);
        struck->setObjectName(QStringLiteral("editPreviewCompareAt"));
        QFont font = struck->font();
        font.setStrikeOut(true);
        struck->setFont(font);
        row->addWidget(struck);
        row->addWidget(editPricingDiscountBadge(*discount, card));
    }
    // The stretch takes the free width, which pushes the margin chip to the far end of the row.
    row->addStretch(1);
    if (const std::optional<double> margin = product_detail::marginPercent(*price, editPricingStored(m_data, "cost_price")))
        row->addWidget(editPricingMarginChip(*margin, card));
    column->addLayout(row);
    // The riel line appears only while riel is enabled and is the typing currency. The price is
    // turned into whole cents first, 12.5 into 1250, and the settings format the riel amount from
    // those.
    if (m_settings.khrEnabled && price_input::inputIsRiel(m_settings)) {
        auto *riel = plainLabel(m_settings.formatRielOfCents(money::centsFromDollars(*price)), card);
        riel->setObjectName(QStringLiteral("editPreviewRiel"));
        column->addWidget(riel);
    }
    m_previewSlot->layout()->addWidget(card);
}

} // namespace zv::edit_wizard
