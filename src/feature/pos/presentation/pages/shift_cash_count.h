#pragma once

#include "core/utils/money.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"

#include <QString>

#include <optional>

namespace zv {

class CurrencyAmountField;

// The cash typed into a shift's amount field, in whole cents by the money entry rule: riel are
// converted at the stored rate and rounded once, dollars are taken to the cent. None while the
// field is empty (nothing was counted) or its text cannot be read (a decimal point in riel).
std::optional<money::Cents> shiftCashCents(const QString &text, SupportedCurrency input,
                                           const CurrencySettingsEntity &settings);
std::optional<money::Cents> shiftCashCents(const CurrencyAmountField &field, const CurrencySettingsEntity &settings);

// The settings the shift pages count cash with; dollars only when none are registered.
CurrencySettingsEntity shiftCashFallbackSettings();

} // namespace zv
