#pragma once

#include "feature/pos/domain/entities/currency_settings_entity.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace zv {

class MoneyField;

// Groups the thousands while the cashier types an amount (the money field's typing rule):
// dollars keep up to two decimals (and a trailing point while typing); riel keep a point, which
// the field then refuses.
class CurrencyAmountTextInputFormatter {
public:
    explicit CurrencyAmountTextInputFormatter(SupportedCurrency currency) : m_currency(currency) {}

    // The text an edit from `oldText` to `newText` leaves; `oldText` when it is refused
    // (a whole part too long for a 64-bit number).
    QString formatEditUpdate(const QString &oldText, const QString &newText) const;
    // The text `newText` becomes; none when the edit is refused.
    std::optional<QString> format(const QString &newText) const;

private:
    SupportedCurrency m_currency;
};

// The cash field's money entry rule: riel at the rate with no rounding step, so that the riel
// typed are the riel shown.
money::Entry cashEntry(SupportedCurrency input, const CurrencySettingsEntity &settings);

// A dollar value as the field writes it in `input`, by the money entry rule: empty for 0 or
// less, "1,234.50" in dollars, whole riel "41,000" (no rounding step) in riel.
QString formatAmountInput(double usd, SupportedCurrency input, const CurrencySettingsEntity &settings);
// The field's text as the dollars of whole cents, read once by the money entry rule; empty
// reads 0; none when the text is not a number, a riel text holds a decimal point, or it is riel
// and the settings have no valid rate.
std::optional<double> parseAmountInput(const QString &text, SupportedCurrency input,
                                       const CurrencySettingsEntity &settings);

// The money input of the point of sale: its value is always US dollars, typed in dollars or
// riel; a toggle switches the input currency and a line under it shows the other currency.
class CurrencyAmountField final : public QWidget {
    Q_OBJECT
public:
    CurrencyAmountField(double value, CurrencySettingsEntity settings, std::function<void(double)> onChanged,
                        const QString &label, std::function<void()> onSubmitted = {}, bool autofocus = false,
                        QWidget *parent = nullptr);
    ~CurrencyAmountField() override;

    // New inputs from outside. A focused field keeps its text; an unfocused one is rewritten
    // when the value or settings changed. A riel field whose rate turned invalid goes back to
    // dollars at once.
    void setInputs(double value, const CurrencySettingsEntity &settings);

    SupportedCurrency inputCurrency() const { return m_input; }
    // Types in `currency` from now on (riel only while it is available), the text rewritten.
    void setInputCurrency(SupportedCurrency currency);
    // Told each time the input currency changes, by the toggle or otherwise.
    void setOnInputCurrencyChanged(std::function<void(SupportedCurrency)> onChanged)
    {
        m_onInputCurrencyChanged = std::move(onChanged);
    }
    QLineEdit *lineEdit() const { return m_edit; }
    void setLabel(const QString &label);
    // The refusal shown under the entry (a text it cannot read); empty when none.
    QString refusal() const;
    // "≈ ៛41,000", "≈ $10.00" or empty.
    QString conversionText() const;
    void toggleInputCurrency();

private:
    bool rielAvailable() const;
    void applyInputCurrency();
    void onEdited(const QString &text);
    void refresh();

    double m_value;
    CurrencySettingsEntity m_settings;
    std::function<void(double)> m_onChanged;
    std::function<void()> m_onSubmitted;
    std::function<void(SupportedCurrency)> m_onInputCurrencyChanged;
    SupportedCurrency m_input = SupportedCurrency::usd;
    QLabel *m_caption = nullptr;
    MoneyField *m_field = nullptr;
    QLineEdit *m_edit = nullptr;
    QToolButton *m_toggle = nullptr;
    QLabel *m_conversion = nullptr;
};

} // namespace zv
