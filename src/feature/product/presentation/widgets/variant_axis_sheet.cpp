/*
 * Runs a bottom sheet that collects attribute axes with their values, a default price and a
 * default stock, and hands them to the caller of show. The axes live in their text fields: counts,
 * chips and the final choice are parsed from that text when needed, and refresh redraws what
 * depends on it after a change. The price is held in dollars across a currency switch, so rounding
 * in riel does not alter it. On generate the fields are validated, the choice is stored and the
 * sheet finishes, which wakes show.
 */
#include "feature/product/presentation/widgets/variant_axis_sheet.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "core/utils/money.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/product/presentation/widgets/price_input.h"
#include "shared/widgets/number_field_check.h"
#include "feature/product/presentation/widgets/variant_amounts.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSizePolicy>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace zv {

namespace {

QLabel *variantAxisSectionLabel(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setFont(AppTheme::current().font(TextRole::labelLarge));
    return label;
}

} // namespace

Job<std::optional<VariantAxisChoice>> VariantAxisSheet::show(QWidget *context,
                                                             std::shared_ptr<CurrencyRepository> currency)
{
    // The pointer turns null if the sheet is destroyed during the wait, for instance along with
    // its parent; the caller then gets no choice.
    QPointer<VariantAxisSheet> sheet = new VariantAxisSheet(context, std::move(currency));
    // Deleted here, not on close: the awaited signal arrives queued, after a delete on close
    // would already have taken the sheet and the answer with it.
    sheet->setAttribute(Qt::WA_DeleteOnClose, false);
    sheet->open();
    co_await qCoro(sheet.data(), &QDialog::finished);
    if (!sheet)
        co_return std::nullopt;
    // Copied out while the sheet still exists, as the choice belongs to it.
    const std::optional<VariantAxisChoice> choice = sheet->choice();
    sheet->deleteLater();
    co_return choice;
}

// Builds the whole sheet before the first refresh, which touches the labels, chips and buttons
// made here and so has to stay at the end. Widgets that show a count or a currency are created
// without text and get it from refresh.
VariantAxisSheet::VariantAxisSheet(QWidget *anchor, std::shared_ptr<CurrencyRepository> currency)
    : BottomSheet(anchor, true, 720), m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("variantAxisSheet"));
    setHeights(SheetHeights{0.85, 0.5, 0.97});
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = plainLabel(t("product.edit.variants.axis_sheet.title"), this);
    title->setFont(theme.font(TextRole::titleLarge));
    m_combos = plainLabel(this);
    m_combos->setObjectName(QStringLiteral("variantAxisCombos"));
    m_combos->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.primary.name()));
    // Its place is kept while no axis exists, so the first axis moves nothing under the pointer.
    QSizePolicy combosPolicy = m_combos->sizePolicy();
    combosPolicy.setRetainSizeWhenHidden(true);
    m_combos->setSizePolicy(combosPolicy);
    titles->addWidget(title);
    titles->addWidget(m_combos);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("variantAxisClose"));
    close->setIcon(SvgIcon::icon(QStringLiteral("close"), scheme.onSurfaceVariant, 20));
    close->setAutoRaise(true);
    header->addLayout(titles, 1);
    header->addWidget(close, 0, Qt::AlignTop);
    column()->addLayout(header);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Chips wrap and fields stack instead of pushing the sheet sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Left unpainted, like the body below, so the sheet's own background shows through.
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 8, 0, 8);
    bodyColumn->setSpacing(10);
    scroll->setWidget(body);
    column()->addWidget(scroll, 1);

    bodyColumn->addWidget(variantAxisSectionLabel(t("product.edit.variants.axis_sheet.quick_add"), body));
    auto *chipRow = new QWidget(body);
    auto *chips = new FlowLayout(chipRow);
    for (const QString &preset : presets) {
        auto *chip = new QPushButton(preset, body);
        chip->setObjectName(QStringLiteral("variantAxisPreset"));
        chip->setProperty("chip", true);
        // Kept on the chip so refresh can ask whether this name is already in use.
        chip->setProperty("preset", preset);
        connect(chip, &QPushButton::clicked, this, [this, preset] { addAxis(preset); });
        m_presetChips.append(chip);
        chips->addWidget(chip);
    }
    auto *custom = new QPushButton(SvgIcon::icon(QStringLiteral("add"), scheme.primary, 16),
                                   t("product.edit.variants.axis_sheet.custom"), body);
    custom->setObjectName(QStringLiteral("variantAxisCustom"));
    custom->setProperty("chip", true);
    // An empty name makes a blank axis for the user to name.
    connect(custom, &QPushButton::clicked, this, [this] { addAxis(QString()); });
    chips->addWidget(custom);
    bodyColumn->addWidget(chipRow);

    bodyColumn->addWidget(variantAxisSectionLabel(t("product.edit.variants.axis_sheet.defaults"), body));
    // A plain box layout, because resizeEvent turns it between a row and a column.
    auto *defaults = new QBoxLayout(QBoxLayout::LeftToRight);
    m_defaults = defaults;
    auto *priceColumn = new QVBoxLayout;
    priceColumn->addWidget(plainLabel(t("product.edit.variants.axis_sheet.default_price_label"), body));
    auto *priceLine = new QHBoxLayout;
    m_pricePrefix = plainLabel(body);
    m_price = new QLineEdit(body);
    m_price->setObjectName(QStringLiteral("variantAxisPrice"));
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_switch = new QToolButton(body);
    m_switch->setObjectName(QStringLiteral("variantAxisCurrency"));
    m_switch->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    priceLine->addWidget(m_pricePrefix);
    priceLine->addWidget(m_price, 1);
    priceLine->addWidget(m_switch);
    m_priceError = plainLabel(body);
    m_priceError->setObjectName(QStringLiteral("variantAxisPriceError"));
    m_priceError->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.error.name()));
    m_priceError->hide();
    priceColumn->addLayout(priceLine);
    priceColumn->addWidget(m_priceError);
    priceColumn->addStretch(1);
    auto *stockColumn = new QVBoxLayout;
    stockColumn->addWidget(plainLabel(t("product.edit.variants.field_stock"), body));
    m_stock = new QLineEdit(body);
    m_stock->setObjectName(QStringLiteral("variantAxisStock"));
    m_stock->setInputMethodHints(Qt::ImhDigitsOnly);
    stockColumn->addWidget(m_stock);
    // A default stock is a quantity of 0 or more; an empty field means 0.
    m_stockCheck = new NumberFieldCheck(m_stock, numberRule(NumberKind::quantity, false));
    stockColumn->addStretch(1);
    defaults->addLayout(priceColumn, 1);
    defaults->addSpacing(12);
    defaults->addLayout(stockColumn, 1);
    bodyColumn->addLayout(defaults);

    m_axesLabel = variantAxisSectionLabel(t("product.edit.variants.axis_sheet.attribute_axes"), body);
    bodyColumn->addWidget(m_axesLabel);
    auto *help = plainLabel(t("product.edit.variants.axis_sheet.empty_help"), body);
    help->setObjectName(QStringLiteral("variantAxisHelp"));
    help->setAlignment(Qt::AlignCenter);
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("border: 1px dashed %1; border-radius: 8px; padding: 16px;").arg(scheme.outline.name()));
    m_help = help;
    bodyColumn->addWidget(m_help);
    m_axesColumn = new QVBoxLayout;
    bodyColumn->addLayout(m_axesColumn);
    bodyColumn->addStretch(1);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(t("common.cancel"), this);
    cancel->setObjectName(QStringLiteral("variantAxisCancel"));
    cancel->setProperty("variant", QStringLiteral("outlined"));
    // The text is left empty here; refresh writes it with the current count.
    m_generateButton = new QPushButton(SvgIcon::icon(QStringLiteral("all_inclusive"), scheme.onPrimary, 18), QString(), this);
    m_generateButton->setObjectName(QStringLiteral("variantAxisGenerate"));
    m_generateButton->setProperty("variant", QStringLiteral("filled"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(m_generateButton, 2);
    column()->addLayout(buttons);

    connect(close, &QToolButton::clicked, this, &VariantAxisSheet::reject);
    connect(cancel, &QPushButton::clicked, this, &VariantAxisSheet::reject);
    connect(m_generateButton, &QPushButton::clicked, this, &VariantAxisSheet::generate);
    // textEdited reports typing only, not setText, so writing the converted amount after a
    // currency switch does not count as typed.
    connect(m_price, &QLineEdit::textEdited, this, [this] { m_typedSinceSwitch = true; });
    QPointer<VariantAxisSheet> self(this);
    // The job is started and not awaited; toggleInputCurrency reports a failure to the user
    // itself.
    connect(m_switch, &QToolButton::clicked, this, [self] {
        if (self)
            (void)self->toggleInputCurrency();
    });
    // Draws the empty state at once, with the settings the sheet starts with. Loading them
    // refreshes again when they arrive.
    refresh();
    (void)loadCurrencySettings();
}

void VariantAxisSheet::resizeEvent(QResizeEvent *event)
{
    BottomSheet::resizeEvent(event);
    // Price and stock stack below a width of 520 and stand side by side from 520 up. The check
    // covers a resize that comes before the constructor has made the row.
    if (m_defaults)
        m_defaults->setDirection(event->size().width() < 520 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// The one parser of a values field, shared by the count, the chips and the final choice. Pieces
// are trimmed and blank ones dropped, so " S, ,M,, L" gives S, M, L. Repeated values are kept, and
// "S, S" gives two.
QStringList VariantAxisSheet::valuesOf(const QString &text)
{
    QStringList values;
    for (const QString &piece : text.split(QLatin1Char(',')))
        if (!piece.trimmed().isEmpty())
            values.append(piece.trimmed());
    return values;
}

bool VariantAxisSheet::presetTaken(const QString &name) const
{
    // Case is ignored, so an axis the user named "size" also takes the Size preset.
    for (const Axis &axis : m_axes)
        if (axis.name->text().toLower() == name.toLower())
            return true;
    return false;
}

int VariantAxisSheet::comboCount() const
{
    if (m_axes.isEmpty())
        return 0;
    int count = 1;
    for (const Axis &axis : m_axes) {
        // An axis without values is passed over instead of multiplying by 0, so a half-filled card
        // does not wipe out the count: 3 sizes and 2 colours stay at 6 when a blank third axis is
        // added. Axes that have no values yet count as 1; 0 means there is no axis.
        const qsizetype n = valuesOf(axis.values->text()).size();
        if (n > 0)
            count *= int(n);
    }
    return count;
}

void VariantAxisSheet::addAxis(const QString &name)
{
    // Covers the custom button too: while one axis still has an empty name, an empty name counts
    // as taken and no second blank card is added.
    if (presetTaken(name))
        return;
    const ColorScheme &scheme = AppTheme::current().scheme();
    Axis axis;
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("variantAxisCard"));
    card->setStyleSheet(QStringLiteral("#variantAxisCard { border: 1px solid %1; border-radius: 8px; }").arg(scheme.outlineVariant.name()));
    auto *cardColumn = new QVBoxLayout(card);
    auto *nameLine = new QHBoxLayout;
    axis.name = new QLineEdit(name, card);
    axis.name->setObjectName(QStringLiteral("variantAxisName"));
    axis.name->setPlaceholderText(t("product.edit.variants.axis_sheet.attribute_hint"));
    axis.name->setToolTip(t("product.edit.variants.axis_sheet.attribute_label"));
    auto *remove = new QToolButton(card);
    remove->setObjectName(QStringLiteral("variantAxisRemove"));
    remove->setIcon(SvgIcon::icon(QStringLiteral("cancel"), scheme.error, 20));
    remove->setAutoRaise(true);
    nameLine->addWidget(plainLabel(t("product.edit.variants.axis_sheet.attribute_label"), card));
    nameLine->addWidget(axis.name, 1);
    nameLine->addWidget(remove);
    axis.values = new QLineEdit(card);
    axis.values->setObjectName(QStringLiteral("variantAxisValues"));
    axis.values->setPlaceholderText(t("product.edit.variants.axis_sheet.values_hint"));
    auto *valuesLine = new QHBoxLayout;
    valuesLine->addWidget(plainLabel(t("product.edit.variants.axis_sheet.values_label"), card));
    valuesLine->addWidget(axis.values, 1);
    auto *helper = plainLabel(t("product.edit.variants.axis_sheet.values_helper"), card);
    helper->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
    axis.chips = new QWidget(card);
    // The layout installs itself on the chips widget, and refreshChips finds it again there.
    new FlowLayout(axis.chips, 6, 6);
    cardColumn->addLayout(nameLine);
    cardColumn->addLayout(valuesLine);
    cardColumn->addWidget(helper);
    cardColumn->addWidget(axis.chips);
    axis.card = card;
    m_axesColumn->addWidget(card);
    // The list holds a copy of the struct, but its pointers lead to the same widgets, so the
    // connections below and the list speak of the same fields.
    m_axes.append(axis);

    // The field identifies the axis, since positions shift: once the first of three axes is
    // removed, the third sits at 1 instead of 2. The position is therefore looked up at the click.
    QLineEdit *nameField = axis.name;
    connect(axis.name, &QLineEdit::textChanged, this, [this] { refresh(); });
    // textChanged, not textEdited, because removeValue rewrites this field with setText and relies
    // on the refresh that follows.
    connect(axis.values, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(remove, &QToolButton::clicked, this, [this, nameField] {
        for (int i = 0; i < m_axes.size(); ++i)
            if (m_axes[i].name == nameField) {
                removeAxis(i);
                return;
            }
    });
    refresh();
}

void VariantAxisSheet::removeAxis(int position)
{
    if (position < 0 || position >= m_axes.size())
        return;
    // Taken off the list before the refresh, so the count and the preset chips no longer see it.
    // Its preset becomes available again.
    const Axis axis = m_axes.takeAt(position);
    // Hidden at once, since the deletion waits for the event loop. It has to wait: the button
    // whose click led here is a child of the card.
    axis.card->hide();
    axis.card->deleteLater();
    refresh();
}

void VariantAxisSheet::removeValue(int position, const QString &value)
{
    // The call comes queued from a chip, and the axis may have gone by the time it runs.
    if (position < 0 || position >= m_axes.size())
        return;
    QStringList values = valuesOf(m_axes[position].values->text());
    // Takes out one match only, so "S, S" keeps one S; a value no longer in the text changes
    // nothing.
    values.removeOne(value);
    // Also tidies the text: "S,M , L" without M becomes "S, L". The change of text triggers
    // refresh, which redraws the chips, so no call is needed here.
    m_axes[position].values->setText(values.join(QStringLiteral(", ")));
}

// Rebuilds one axis's chips from its text instead of patching them, so typing and chip clicks end
// in the same state.
void VariantAxisSheet::refreshChips(const Axis &axis, int position)
{
    QLayout *row = axis.chips->layout();
    // A chip's own click may have led here.
    clearLayout(row);
    const QStringList values = valuesOf(axis.values->text());
    // An axis without values hides the row, so it takes no space in the card.
    axis.chips->setVisible(!values.isEmpty());
    for (const QString &value : values) {
        auto *chip = new QPushButton(value + QStringLiteral("  ✕"), axis.chips);
        chip->setObjectName(QStringLiteral("variantAxisValueChip"));
        chip->setProperty("chip", true);
        QLineEdit *field = axis.values;
        // Finds the axis by its field at the time of the click, as the remove button does.
        connect(chip, &QPushButton::clicked, this, [this, field, value] {
            for (int i = 0; i < m_axes.size(); ++i)
                if (m_axes[i].values == field) {
                    // Queued: the chip that was clicked goes with the redraw.
                    QMetaObject::invokeMethod(this, [this, i, value] { removeValue(i, value); }, Qt::QueuedConnection);
                    return;
                }
        });
        row->addWidget(chip);
    }
    Q_UNUSED(position);
}

// Brings everything that depends on the axes, the settings or the saving state up to date. It can
// be called at any time after construction and does not write the price, stock or axis fields, so
// it cannot set itself off again through textChanged.
void VariantAxisSheet::refresh()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    const int count = comboCount();
    // The plural ending handed to the translation: "s" for any count but 1.
    const QString suffix = count == 1 ? QString() : QStringLiteral("s");
    m_combos->setVisible(!m_axes.isEmpty());
    m_combos->setText(t("product.edit.variants.axis_sheet.combos", {{"count", QString::number(count)}, {"suffix", suffix}}));
    for (QPushButton *chip : m_presetChips) {
        // Checked again on every refresh, because renaming an axis can free a preset or take one.
        const bool taken = presetTaken(chip->property("preset").toString());
        chip->setEnabled(!taken);
        chip->setIcon(SvgIcon::icon(taken ? QStringLiteral("check") : QStringLiteral("add"), scheme.primary, 16));
    }
    m_axesLabel->setVisible(!m_axes.isEmpty());
    m_help->setVisible(m_axes.isEmpty());
    for (int i = 0; i < m_axes.size(); ++i)
        refreshChips(m_axes[i], i);
    m_generateButton->setEnabled(!m_axes.isEmpty());
    m_generateButton->setText(count < 1 ? t("product.edit.variants.generate")
                                        : t("product.edit.variants.axis_sheet.generate_variants",
                                            {{"count", QString::number(count)}, {"suffix", suffix}}));
    m_pricePrefix->setText(variantCurrencyPrefix(m_settings));
    // Leaving riel stays possible even when riel has been disabled or its rate is invalid, so the
    // user is not stuck in it. Going to riel needs both. Nothing can be switched before the
    // settings have loaded or while a switch is being saved.
    const bool canSwitch = m_currencyLoaded && !m_savingCurrency
                           && (variantInputIsRiel(m_settings) || variantRielUsable(m_settings));
    m_switch->setEnabled(canSwitch);
    m_switch->setText(variantCurrencySign(m_settings));
    m_switch->setIcon(SvgIcon::icon(QStringLiteral("refresh"), canSwitch ? scheme.primary : scheme.outline, 14));
}

QLabel *VariantAxisSheet::stockMessage() const
{
    return m_stockCheck->message();
}

std::optional<double> VariantAxisSheet::typedPriceUsd() const
{
    // The held amount is used until the user types, because the shown text may be rounded. At a
    // rate of 4000 and a rounding step of 100, $1.99 shows as 8000 riel, which would read back as
    // $2.00.
    if (!m_typedSinceSwitch)
        return m_heldUsd;
    return variantPriceToUsd(m_price->text(), m_settings);
}

Job<> VariantAxisSheet::loadCurrencySettings()
{
    // Without a repository there is nothing to load, and the switch is not enabled by this method.
    if (!m_currency)
        co_return;
    // A local copy keeps the repository alive until the call has answered, whatever happens to the
    // sheet.
    std::shared_ptr<CurrencyRepository> currency = m_currency;
    CurrencySettingsEntity settings;
    try {
        // Read into a local first, so a failed load leaves m_settings as it was. The failure is
        // not shown; the sheet goes on with the settings it has.
        settings = co_await currency->getSettings();
    } catch (...) {
        co_return;
    }
    m_settings = settings;
    m_currencyLoaded = true;
    refresh();
}

Job<> VariantAxisSheet::toggleInputCurrency()
{
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    const bool toRiel = !variantInputIsRiel(m_settings);
    // Read before the switch, while m_settings still matches the text: 8000 typed as riel would
    // count as 8000 dollars under the new currency.
    const std::optional<double> amount = typedPriceUsd();
    // The helper gets the sheet's settings, its saving flag and refresh by reference, so the
    // button can follow the progress of the save.
    const std::optional<QString> failure = co_await price_input::switchInputCurrency(
        this, {&m_settings, &m_savingCurrency, m_currency, [this] { refresh(); }},
        toRiel ? SupportedCurrency::khr : SupportedCurrency::usd);
    // Returns before the price is rewritten, so a failed switch leaves the typed text as it
    // stands.
    if (failure) {
        AppMessage::error(this, *failure);
        refresh();
        co_return;
    }
    // The held dollar amount is written again; the text is read only when typed since.
    if (amount) {
        // An empty or unreadable price gives no amount, and its text then stays as typed.
        m_heldUsd = amount;
        m_typedSinceSwitch = false;
        m_price->setText(variantPriceText(*amount, m_settings, true));
    }
    refresh();
}

// Validates the fields and, if they pass, stores the choice and ends the sheet. A refusal leaves
// the sheet open with the input untouched.
void VariantAxisSheet::generate()
{
    const QString text = m_price->text();
    // Clears the message of an earlier attempt, so it does not outlive a corrected price.
    m_priceError->hide();
    // The stock is refused under its field, never turned into 0 behind the user.
    const NumberReading stock = m_stockCheck->check();
    if (text.isEmpty()) {
        m_priceError->setText(t("product.edit.variants.axis_sheet.price_required_error"));
        m_priceError->show();
        return;
    }
    const std::optional<double> price = typedPriceUsd();
    // Written as a negated comparison so that NaN is refused as well. A typed dollar price too
    // small for a cent, such as 0.004, is rounded to 0 and refused here too.
    if (!price || !(*price > 0)) {
        m_priceError->setText(t("product.edit.variants.axis_sheet.price_gt_zero_error"));
        m_priceError->show();
        return;
    }
    // The stock was checked above but is judged only now, so one press shows both messages when
    // price and stock are wrong.
    if (!stock.ok())
        return;
    VariantAxisChoice choice;
    for (const Axis &axis : m_axes) {
        const QString name = axis.name->text().trimmed();
        const QStringList values = valuesOf(axis.values->text());
        // An axis lacking a name or values is left out, not refused. If none remains, the sheet
        // stays open.
        if (!name.isEmpty() && !values.isEmpty())
            choice.axes.append({name, values});
    }
    if (choice.axes.isEmpty())
        return;
    choice.defaultPrice = *price;
    choice.defaultStock = stock.value.value_or(0.0);
    // Stored before finish, because show reads the choice once the finished signal has arrived.
    m_choice = choice;
    finish();
}

} // namespace zv
