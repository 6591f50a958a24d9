/*
 * Lets an amount held in dollars be typed in dollars or riel. Typed text is read by
 * parseAmountInput() and reported in dollars through the callback; values from outside come in
 * through setInputs() and are written by formatAmountInput(). Both directions use the entry rules
 * from cashEntry(), so they agree on what a text means. The current currency and settings decide
 * how the text is read, so any change to them has to be followed by applyInputCurrency() and
 * refresh().
 */
#include "feature/pos/presentation/widgets/currency_amount_field.h"

#include "core/utils/money.h"
#include "shared/widgets/amount_label.h"
#include "shared/widgets/money_field.h"
#include "shared/widgets/plain_label.h"

#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QSizePolicy>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace zv {

// An edit that format() rejects gives back the old text, so the keystroke has no effect.
QString CurrencyAmountTextInputFormatter::formatEditUpdate(const QString &oldText, const QString &newText) const
{
    return format(newText).value_or(oldText);
}

std::optional<QString> CurrencyAmountTextInputFormatter::format(const QString &newText) const
{
    return moneyTypedText(newText, m_currency == SupportedCurrency::khr);
}

// The settings' entry for this currency with its riel step set to 0. Writing, reading and the
// money field all take their rules from here; using another entry in one of them would make them
// disagree about the same text.
money::Entry cashEntry(SupportedCurrency input, const CurrencySettingsEntity &settings)
{
    money::Entry entry = settings.moneyEntry(input);
    entry.rielStep = 0;
    return entry;
}

// Writes a dollar value as text in the input currency. Zero, negative and unusable values give an
// empty text, so the field shows blank instead of "0".
QString formatAmountInput(double usd, SupportedCurrency input, const CurrencySettingsEntity &settings)
{
    // Written as a negation so that NaN is caught too, since any comparison with it is false.
    // Infinity passes the first test and is stopped by the second.
    if (!(usd > 0) || !std::isfinite(usd))
        return {};
    const std::optional<money::Cents> cents = money::centsFromDollarsChecked(usd);
    if (!cents)
        return {};
    return money::entryText(*cents, cashEntry(input, settings), true);
}

// Has three outcomes: an empty text is 0 dollars, a readable amount is its value in dollars, and
// an unreadable or negative one is nullopt. Callers rely on the difference between nothing typed
// and something refused.
std::optional<double> parseAmountInput(const QString &text, SupportedCurrency input,
                                       const CurrencySettingsEntity &settings)
{
    const money::EntryRead read = money::readEntry(text, cashEntry(input, settings));
    if (read.empty())
        return 0.0;
    if (!read.cents || *read.cents < 0)
        return std::nullopt;
    return money::dollarsFromCents(*read.cents);
}

CurrencyAmountField::CurrencyAmountField(double value, CurrencySettingsEntity settings,
                                         std::function<void(double)> onChanged, const QString &label,
                                         std::function<void()> onSubmitted, bool autofocus, QWidget *parent)
    : QWidget(parent), m_value(value), m_settings(std::move(settings)), m_onChanged(std::move(onChanged)),
      m_onSubmitted(std::move(onSubmitted))
{
    setObjectName(QStringLiteral("currencyAmountField"));
    // Riel is the starting currency whenever it can be used; otherwise the field starts in
    // dollars.
    m_input = rielAvailable() ? SupportedCurrency::khr : SupportedCurrency::usd;

    m_caption = new AmountLabel(label, this);
    m_caption->setObjectName(QStringLiteral("currencyAmountLabel"));
    m_caption->setStyleSheet(QStringLiteral("color: palette(placeholder-text); font-size: 11px;"));

    // The shared money field: one sign, the currency being typed; a text it cannot read (a
    // decimal point in riel) is refused under it.
    m_field = new MoneyField(cashEntry(m_input, m_settings), this);
    m_field->setGroupsWhileTyping(true);
    m_field->setSwitchVisible(true);
    m_edit = m_field->lineEdit();
    m_edit->setObjectName(QStringLiteral("currencyAmountInput"));
    m_toggle = m_field->switchButton();
    m_toggle->setObjectName(QStringLiteral("currencyAmountToggle"));

    m_conversion = new AmountLabel(this);
    m_conversion->setObjectName(QStringLiteral("currencyAmountConversion"));
    m_conversion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_conversion->setStyleSheet(QStringLiteral("color: palette(placeholder-text); font-size: 11px;"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_caption);
    layout->addWidget(m_field);
    layout->addWidget(m_conversion);

    // textEdited is sent for the user's edits and not for setText(), so text written by this class
    // is not reported back as a change.
    connect(m_edit, &QLineEdit::textEdited, this, &CurrencyAmountField::onEdited);
    connect(m_field, &MoneyField::submitted, this, [this] {
        if (m_onSubmitted)
            m_onSubmitted();
    });
    connect(m_field, &MoneyField::switchClicked, this, &CurrencyAmountField::toggleInputCurrency);

    applyInputCurrency();
    m_edit->setText(formatAmountInput(m_value, m_input, m_settings));
    if (autofocus)
        m_edit->setFocus();
    refresh();
}

CurrencyAmountField::~CurrencyAmountField() = default;

// Riel needs both the setting and a valid rate, since without a rate it cannot be converted to
// dollars.
bool CurrencyAmountField::rielAvailable() const
{
    return m_settings.khrEnabled && m_settings.hasValidUsdToKhrRate();
}

void CurrencyAmountField::setLabel(const QString &label)
{
    m_caption->setText(label);
}

QString CurrencyAmountField::refusal() const
{
    return m_field->message();
}

void CurrencyAmountField::applyInputCurrency()
{
    m_field->setEntry(cashEntry(m_input, m_settings));
}

// Takes a value and settings from outside without calling the change callback. Text is rewritten
// only when needed, so that an amount being typed is not reformatted under the cursor.
void CurrencyAmountField::setInputs(double value, const CurrencySettingsEntity &settings)
{
    // Compared before the members are overwritten; afterwards there would be no difference left to
    // see.
    const bool changed = value != m_value || settings != m_settings;
    m_value = value;
    m_settings = settings;
    applyInputCurrency();
    if (m_input == SupportedCurrency::khr && !m_settings.hasValidUsdToKhrRate()) {
        // Riel text cannot be read without a rate: go back to dollars, from the dollar value.
        m_input = SupportedCurrency::usd;
        applyInputCurrency();
        m_edit->setText(formatAmountInput(m_value, m_input, m_settings));
    } else if (changed && !m_edit->hasFocus()) {
        // Text that already means the new value (what this field just sent) stays as typed.
        const QString text = formatAmountInput(m_value, m_input, m_settings);
        // With a value of 5, a typed "5" is kept even if the formatted text looks different,
        // because both mean the same amount.
        if (m_edit->text() != text && parseAmountInput(m_edit->text(), m_input, m_settings) != m_value)
            m_edit->setText(text);
    }
    refresh();
}

void CurrencyAmountField::onEdited(const QString &text)
{
    // A refused text (a decimal point in riel) counts as no cash, never as the amount before it.
    if (m_onChanged)
        m_onChanged(parseAmountInput(text, m_input, m_settings).value_or(0.0));
    refresh();
}

void CurrencyAmountField::toggleInputCurrency()
{
    if (!m_toggle->isEnabled())
        return;
    // Ends typing before the switch. Once the field has no focus, setInputs() may rewrite its text
    // again.
    if (QWidget *focused = window() ? window()->focusWidget() : nullptr)
        focused->clearFocus();
    const SupportedCurrency other = m_input == SupportedCurrency::usd ? SupportedCurrency::khr : SupportedCurrency::usd;
    if (other == SupportedCurrency::khr && !rielAvailable())
        return;
    setInputCurrency(other);
}

// Switches the currency and keeps the amount, rewriting the text in the new one. The change
// callback is not called, since the dollar value is meant to stay the same.
void CurrencyAmountField::setInputCurrency(SupportedCurrency currency)
{
    if (currency == m_input || (currency == SupportedCurrency::khr && !rielAvailable()))
        return;
    // The text must be read before m_input changes, while it still means the old currency. At 4000
    // riel to the dollar, 20,000 riel is read as 5 dollars and then written as dollars. Unreadable
    // text falls back to the last value given from outside.
    const double usd = parseAmountInput(m_edit->text(), m_input, m_settings).value_or(m_value);
    m_input = currency;
    applyInputCurrency();
    m_edit->setText(formatAmountInput(usd, m_input, m_settings));
    refresh();
    if (m_onInputCurrencyChanged)
        m_onInputCurrencyChanged(m_input);
}

QString CurrencyAmountField::conversionText() const
{
    const std::optional<double> typed = parseAmountInput(m_edit->text(), m_input, m_settings);
    // Refused text shows no conversion, as falling back to m_value would show an amount that does
    // not match what is typed.
    if (!typed && !m_edit->text().trimmed().isEmpty())
        return {};
    const double amount = typed.value_or(m_value);
    if (!(amount > 0))
        return {};
    if (m_input == SupportedCurrency::khr)
        return QStringLiteral("≈ ") + money::usdText(money::centsFromDollars(amount));
    if (m_settings.khrEnabled)
        return QStringLiteral("≈ ") + m_settings.formatRielOfCents(money::centsFromDollars(amount));
    return {};
}

void CurrencyAmountField::refresh()
{
    // A field still in riel after riel was turned off keeps its button enabled, so the user can
    // get back to dollars.
    const bool enabled = rielAvailable() || m_input == SupportedCurrency::khr;
    m_toggle->setEnabled(enabled);
    m_toggle->setStyleSheet(enabled ? QStringLiteral("QToolButton { border: 1px solid #90CAF9; border-radius: 10px; "
                                                     "padding: 1px 8px; color: #1565C0; }")
                                    : QStringLiteral("QToolButton { border: 1px solid #E0E0E0; border-radius: 10px; "
                                                     "padding: 1px 8px; color: #BDBDBD; }"));
    // The currency's sign is drawn as the amounts draw it, the riel sign as tall as the digits;
    // the button's own text would show it at half their height.
    m_toggle->ensurePolished();
    const QFont font = m_toggle->font();
    const QString symbol = currencySymbol(m_input);
    // The width is rounded up so that a fractional part of the sign is not cut off.
    const QSize signSize(int(std::ceil(amountTextWidth(symbol, font))), QFontMetrics(font).height());
    const qreal ratio = m_toggle->devicePixelRatioF();
    // The pixmap is made in device pixels and then told its ratio: a sign of 10 by 16 at ratio 2
    // gets 20 by 32 pixels and is still drawn at 10 by 16, but sharp.
    QPixmap sign(signSize * ratio);
    sign.setDevicePixelRatio(ratio);
    sign.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the icon.
        QPainter painter(&sign);
        painter.setPen(enabled ? QColor(0x15, 0x65, 0xC0) : QColor(0xBD, 0xBD, 0xBD));
        drawAmountText(painter, QRectF(QPointF(0, 0), QSizeF(signSize)), Qt::AlignLeft | Qt::AlignVCenter, symbol, font);
    }
    m_toggle->setIcon(QIcon(sign));
    m_toggle->setIconSize(signSize);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setText(QStringLiteral("\u21C4"));
    // The sign is only a picture on the button, so a screen reader needs it in the name.
    m_toggle->setAccessibleName(symbol + QStringLiteral(" \u21C4"));
    const QString line = conversionText();
    m_conversion->setText(line);
    // Where a conversion can appear, its line keeps its place, so typing moves nothing below it.
    QSizePolicy policy = m_conversion->sizePolicy();
    policy.setRetainSizeWhenHidden(m_settings.khrEnabled);
    m_conversion->setSizePolicy(policy);
    m_conversion->setVisible(!line.isEmpty());
}

} // namespace zv
