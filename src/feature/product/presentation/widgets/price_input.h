#pragma once

#include "feature/pos/domain/entities/currency_settings_entity.h"

#include <QString>

#include <optional>

namespace zv::price_input {

// Prices are held in US dollars whatever currency they are typed in; these turn a stored
// amount into a field's text and back, in the settings' price input currency.

// Two decimals for dollars; whole riel rounded to the riel step (halves away from zero), no
// grouping. Empty for nothing above 0, or riel without a usable rate.
QString formatInputFromUsd(std::optional<double> usd, const CurrencySettingsEntity &settings);
// A typed amount in dollars: blanks dropped, "," only between groups of three digits; riel
// divided by the rate, unrounded. None for no number or riel without a usable rate.
std::optional<double> parseInputToUsd(const QString &text, const CurrencySettingsEntity &settings);
// The line under a price field: the other currency and the rate, or none.
std::optional<QString> helperFromUsd(std::optional<double> usd, const CurrencySettingsEntity &settings);
// Whether the fields take riel.
bool inputIsRiel(const CurrencySettingsEntity &settings);
// Whether the currency button may switch from these settings: back to dollars always, to
// riel only with riel enabled and a usable rate.
bool canToggle(const CurrencySettingsEntity &settings);

} // namespace zv::price_input
