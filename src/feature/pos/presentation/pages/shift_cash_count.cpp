/*
 * Reads the cash typed for a shift as whole cents, the field overload passing its text and
 * currency to the text overload, and supplies dollar-only settings as a fallback.
 */
#include "feature/pos/presentation/pages/shift_cash_count.h"

#include "feature/pos/presentation/widgets/currency_amount_field.h"

#include <QLineEdit>

namespace zv {

std::optional<money::Cents> shiftCashCents(const QString &text, SupportedCurrency input,
                                           const CurrencySettingsEntity &settings)
{
    // Riel are converted from the whole riel typed, so the cents are rounded once.
    const money::EntryRead read = money::readEntry(text, cashEntry(input, settings));
    // Zero passes, since an empty drawer is a valid count; an unreadable or negative entry gives
    // none.
    if (!read.cents || *read.cents < 0)
        return std::nullopt;
    return read.cents;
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
