#include "feature/pos/presentation/widgets/currency_amount_field.h"

#include "feature/pos/presentation/widgets/pos_money_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace zv {

namespace {

// A whole number of digits only; none when it does not fit 64 bits.
std::optional<qint64> readWhole(const QString &digits)
{
    if (digits.isEmpty())
        return qint64(0);
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Lets the formatter rewrite each typed edit, the way an input formatter does; a refused edit
// is Invalid, which makes the line edit undo it.
class FormattingValidator final : public QValidator {
public:
    FormattingValidator(SupportedCurrency currency, QObject *parent) : QValidator(parent), m_currency(currency) {}
    void setCurrency(SupportedCurrency currency) { m_currency = currency; }

    State validate(QString &input, int &pos) const override
    {
        const std::optional<QString> formatted = CurrencyAmountTextInputFormatter(m_currency).format(input);
        if (!formatted)
            return Invalid;
        if (*formatted != input) {
            input = *formatted;
            pos = int(input.size());
        }
        return Acceptable;
    }

private:
    SupportedCurrency m_currency;
};

} // namespace

QString CurrencyAmountTextInputFormatter::formatEditUpdate(const QString &oldText, const QString &newText) const
{
    return format(newText).value_or(oldText);
}

std::optional<QString> CurrencyAmountTextInputFormatter::format(const QString &newText) const
{
    if (newText.isEmpty())
        return QString();
    static const QRegularExpression notDigitOrPoint(QStringLiteral("[^0-9.]"));
    QString kept = newText;
    kept.remove(notDigitOrPoint);
    if (kept.isEmpty())
        return QString();
    if (m_currency == SupportedCurrency::khr) {
        kept.remove(u'.');
        if (kept.isEmpty())
            return QString();
        const std::optional<qint64> whole = readWhole(kept);
        if (!whole)
            return std::nullopt;
        return groupedInteger(*whole);
    }
    const QStringList pieces = kept.split(u'.');
    const std::optional<qint64> whole = readWhole(pieces.first());
    if (!whole)
        return std::nullopt;
    QString out = groupedInteger(*whole);
    if (pieces.size() > 1)
        out += u'.' + pieces.mid(1).join(QString()).left(2);
    return out;
}

QString formatAmountInput(double usd, SupportedCurrency input, const CurrencySettingsEntity &settings)
{
    if (!(usd > 0) || !std::isfinite(usd))
        return {};
    if (input == SupportedCurrency::khr) {
        if (!settings.hasValidUsdToKhrRate())
            return {};
        return groupedInteger(std::llround(usd * settings.usdToKhrRate));
    }
    return formatUsd(usd).mid(1); // without the "$"
}

std::optional<double> parseAmountInput(const QString &text, SupportedCurrency input,
                                       const CurrencySettingsEntity &settings)
{
    QString plain = text.trimmed();
    plain.remove(u',');
    plain.remove(u' ');
    if (plain.isEmpty())
        return 0.0;
    static const QRegularExpression decimal(QStringLiteral(R"(^(\d+\.?\d*|\.\d+)$)"));
    if (!decimal.match(plain).hasMatch())
        return std::nullopt;
    if (plain.endsWith(u'.'))
        plain.chop(1);
    bool ok = false;
    const double number = plain.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    if (input == SupportedCurrency::usd)
        return number;
    // Never asked to convert without a rate.
    if (!settings.hasValidUsdToKhrRate())
        return std::nullopt;
    return settings.convertToUsd(number);
}

CurrencyAmountField::CurrencyAmountField(double value, CurrencySettingsEntity settings,
                                         std::function<void(double)> onChanged, const QString &label,
                                         std::function<void()> onSubmitted, bool autofocus, QWidget *parent)
    : QWidget(parent), m_value(value), m_settings(std::move(settings)), m_onChanged(std::move(onChanged)),
      m_onSubmitted(std::move(onSubmitted))
{
    setObjectName(QStringLiteral("currencyAmountField"));
    m_input = rielAvailable() ? SupportedCurrency::khr : SupportedCurrency::usd;

    auto *caption = new QLabel(label, this);
    caption->setObjectName(QStringLiteral("currencyAmountLabel"));
    caption->setStyleSheet(QStringLiteral("color: palette(placeholder-text); font-size: 11px;"));

    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("currencyAmountBox"));
    box->setStyleSheet(QStringLiteral("#currencyAmountBox { border: 1px solid #BDBDBD; border-radius: 8px; }"));
    // One prefix: the symbol of the currency being typed.
    m_symbol = new QLabel(box);
    m_symbol->setObjectName(QStringLiteral("currencyAmountSymbol"));
    m_symbol->setStyleSheet(QStringLiteral("color: #2E7D32; font-weight: bold;"));
    m_edit = new QLineEdit(box);
    m_edit->setObjectName(QStringLiteral("currencyAmountInput"));
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(QStringLiteral("0"));
    m_edit->setValidator(new FormattingValidator(m_input, m_edit));
    m_toggle = new QToolButton(box);
    m_toggle->setObjectName(QStringLiteral("currencyAmountToggle"));
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setFocusPolicy(Qt::NoFocus);

    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 2, 4, 2);
    row->addWidget(m_symbol);
    row->addWidget(m_edit, 1);
    row->addWidget(m_toggle);

    m_conversion = new QLabel(this);
    m_conversion->setObjectName(QStringLiteral("currencyAmountConversion"));
    m_conversion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_conversion->setStyleSheet(QStringLiteral("color: palette(placeholder-text); font-size: 11px;"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(caption);
    layout->addWidget(box);
    layout->addWidget(m_conversion);

    connect(m_edit, &QLineEdit::textEdited, this, &CurrencyAmountField::onEdited);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        if (m_onSubmitted)
            m_onSubmitted();
    });
    connect(m_toggle, &QToolButton::clicked, this, &CurrencyAmountField::toggleInputCurrency);

    applyInputCurrency();
    m_edit->setText(formatAmountInput(m_value, m_input, m_settings));
    if (autofocus)
        m_edit->setFocus();
    refresh();
}

CurrencyAmountField::~CurrencyAmountField() = default;

bool CurrencyAmountField::rielAvailable() const
{
    return m_settings.khrEnabled && m_settings.hasValidUsdToKhrRate();
}

void CurrencyAmountField::applyInputCurrency()
{
    static_cast<FormattingValidator *>(const_cast<QValidator *>(m_edit->validator()))->setCurrency(m_input);
    m_symbol->setText(currencySymbol(m_input));
    m_edit->setInputMethodHints(m_input == SupportedCurrency::usd ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
}

void CurrencyAmountField::setInputs(double value, const CurrencySettingsEntity &settings)
{
    const bool changed = value != m_value || settings != m_settings;
    m_value = value;
    m_settings = settings;
    if (m_input == SupportedCurrency::khr && !m_settings.hasValidUsdToKhrRate()) {
        // Riel text cannot be read without a rate: go back to dollars, from the dollar value.
        m_input = SupportedCurrency::usd;
        applyInputCurrency();
        m_edit->setText(formatAmountInput(m_value, m_input, m_settings));
    } else if (changed && !m_edit->hasFocus()) {
        // Text that already means the new value (what this field just sent) stays as typed.
        const QString text = formatAmountInput(m_value, m_input, m_settings);
        if (m_edit->text() != text && parseAmountInput(m_edit->text(), m_input, m_settings) != m_value)
            m_edit->setText(text);
    }
    refresh();
}

void CurrencyAmountField::onEdited(const QString &text)
{
    if (const std::optional<double> usd = parseAmountInput(text, m_input, m_settings); usd && m_onChanged)
        m_onChanged(*usd);
    refresh();
}

void CurrencyAmountField::toggleInputCurrency()
{
    if (!m_toggle->isEnabled())
        return;
    if (QWidget *focused = window() ? window()->focusWidget() : nullptr)
        focused->clearFocus();
    const SupportedCurrency other = m_input == SupportedCurrency::usd ? SupportedCurrency::khr : SupportedCurrency::usd;
    if (other == SupportedCurrency::khr && !rielAvailable())
        return;
    setInputCurrency(other);
}

void CurrencyAmountField::setInputCurrency(SupportedCurrency currency)
{
    if (currency == m_input || (currency == SupportedCurrency::khr && !rielAvailable()))
        return;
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
    const double amount = parseAmountInput(m_edit->text(), m_input, m_settings).value_or(m_value);
    if (!(amount > 0))
        return {};
    if (m_input == SupportedCurrency::khr)
        return QStringLiteral("≈ ") + formatUsd(amount);
    if (m_settings.khrEnabled)
        return QStringLiteral("≈ ") + m_settings.formatAmount(amount * m_settings.usdToKhrRate);
    return {};
}

void CurrencyAmountField::refresh()
{
    const bool enabled = rielAvailable() || m_input == SupportedCurrency::khr;
    m_toggle->setEnabled(enabled);
    m_toggle->setText(currencySymbol(m_input) + QStringLiteral(" \u21C4"));
    m_toggle->setStyleSheet(enabled ? QStringLiteral("QToolButton { border: 1px solid #90CAF9; border-radius: 10px; "
                                                     "padding: 1px 8px; color: #1565C0; }")
                                    : QStringLiteral("QToolButton { border: 1px solid #E0E0E0; border-radius: 10px; "
                                                     "padding: 1px 8px; color: #BDBDBD; }"));
    const QString line = conversionText();
    m_conversion->setText(line);
    m_conversion->setVisible(!line.isEmpty());
}

} // namespace zv
