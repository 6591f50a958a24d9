#include "feature/pos/presentation/pages/shift_cash_count.h"

#include "feature/pos/presentation/widgets/currency_amount_field.h"

#include <QLineEdit>

namespace zv {

std::optional<money::Cents> shiftCashCents(const QString &text, SupportedCurrency input,
                                           const CurrencySettingsEntity &settings)
{
    QString plain = text.trimmed();
    plain.remove(u',');
    plain.remove(u' ');
    if (plain.isEmpty())
        return std::nullopt;
    const std::optional<double> usd = parseAmountInput(text, input, settings);
    if (!usd)
        return std::nullopt;
    if (input == SupportedCurrency::khr) {
        // From the whole riel typed, not from their dollar quotient, so the cents are rounded once.
        bool ok = false;
        const qint64 riel = plain.toLongLong(&ok);
        if (ok)
            return money::centsFromRiel(riel, settings.usdToKhrRate);
    }
    return money::centsFromDollars(*usd);
}

std::optional<money::Cents> shiftCashCents(const CurrencyAmountField &field, const CurrencySettingsEntity &settings)
{
    return shiftCashCents(field.lineEdit()->text(), field.inputCurrency(), settings);
}

CurrencySettingsEntity shiftCashFallbackSettings()
{
    CurrencySettingsEntity settings;
    settings.khrEnabled = false;
    return settings;
}

} // namespace zv
