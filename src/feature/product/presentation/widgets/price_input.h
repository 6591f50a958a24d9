#pragma once

#include "core/utils/job.h"
#include "core/utils/money.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace zv {
class CurrencyRepository;
}

namespace zv::price_input {

// Prices are whole cents whatever currency they are typed in (held as the dollars of those
// cents where a real is stored); these turn a stored amount into a field's text and back, in
// the settings' price input currency, by the money entry rule.

// The rule the price fields read and write with.
money::Entry entryOf(const CurrencySettingsEntity &settings);
// Two decimals for dollars; whole riel rounded to the riel step (halves away from zero), no
// grouping. Empty for nothing above 0, or riel without a usable rate.
QString formatInputFromUsd(std::optional<double> usd, const CurrencySettingsEntity &settings);
// A typed amount read once as cents (see money::readEntry).
money::EntryRead parseInputToCents(const QString &text, const CurrencySettingsEntity &settings);
// The same as the dollars of those cents; none for an empty or unreadable text.
std::optional<double> parseInputToUsd(const QString &text, const CurrencySettingsEntity &settings);
// The message under a price field for a text that cannot be read; none when it reads.
std::optional<QString> entryErrorText(const money::EntryRead &read);
// The message under a selling price: required, readable and above 0.
std::optional<QString> sellingPriceError(const money::EntryRead &read);
// A readable price that still cannot be meant: more than two decimals in dollars (2.755), or
// past the money rule's bound ($10,000,000). None for any other text, which the callers judge.
std::optional<QString> priceTextProblem(const QString &text, const CurrencySettingsEntity &settings);
// The message under a cost price: readable, and flagged when above the selling price.
std::optional<QString> costPriceError(const money::EntryRead &read, std::optional<double> sellingUsd);

// The line under a price field: the other currency and the rate, or none.
std::optional<QString> helperFromUsd(std::optional<double> usd, const CurrencySettingsEntity &settings);
// Whether the fields take riel.
bool inputIsRiel(const CurrencySettingsEntity &settings);
// Whether the currency button may switch from these settings: back to dollars always, to
// riel only with riel enabled and a usable rate.
bool canToggle(const CurrencySettingsEntity &settings);

// What a switch of the price input currency changes: the settings in force, the flag shown
// while they are stored, and the redraw after each change.
struct PriceCurrencySwitch {
    CurrencySettingsEntity *settings = nullptr;
    bool *saving = nullptr;
    std::shared_ptr<CurrencyRepository> repository;
    std::function<void()> redraw;
};

// The one switch of the price input currency: the settings take the new currency at once (so
// the prices are read in it), are stored, and go back to the previous ones when storing fails.
// Gives the text to show for a refusal (riel without riel enabled and a usable rate) or a failed
// store; none when stored. Bound to `owner`, whose members `target` points at.
Job<std::optional<QString>> switchInputCurrency(QObject *owner, PriceCurrencySwitch target, SupportedCurrency currency);

} // namespace zv::price_input
