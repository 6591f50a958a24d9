/*
 * Converts product prices between dollar amounts and the text typed in the chosen entry currency,
 * dollars or riel, and checks what was typed. Text is read once into a money::EntryRead, which
 * holds cents, an error or neither when empty, and the check functions return a message or nothing
 * when the entry is acceptable. The currency settings passed in decide how text is read and
 * written, so the same settings must serve both directions. The switch at the end changes that
 * currency and stores it.
 */
#include "feature/product/presentation/widgets/price_input.h"

#include "shared/widgets/number_field_check.h"

#include "core/utils/money.h"
#include "core/services/translator.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/product/presentation/widgets/variant_amounts.h"
#include "shared/widgets/money_field.h"

#include <cmath>
#include <exception>

namespace zv::price_input {

namespace {

QString priceInputRateText(const CurrencySettingsEntity &settings)
{
    // Shown without decimals, so a rate of 4100.4 reads as 4100.
    return QStringLiteral("  (1 USD = ") + QString::number(settings.usdToKhrRate, 'f', 0) + QStringLiteral(" \u17DB)");
}

bool priceInputHasAmount(std::optional<double> usd)
{
    // Zero, negative and non-finite amounts count as no amount, which leaves the input blank and
    // the helper text off.
    return usd && std::isfinite(*usd) && *usd > 0;
}

} // namespace

bool inputIsRiel(const CurrencySettingsEntity &settings)
{
    return settings.priceInputCurrency == SupportedCurrency::khr;
}

money::Entry entryOf(const CurrencySettingsEntity &settings)
{
    return settings.moneyEntry(settings.priceInputCurrency);
}

bool canToggle(const CurrencySettingsEntity &settings)
{
    // Leaving riel is possible even when the rate has become invalid, so nobody is stuck in it;
    // going to riel needs it enabled with a valid rate.
    return inputIsRiel(settings) || (settings.khrEnabled && settings.hasValidUsdToKhrRate());
}

QString formatInputFromUsd(std::optional<double> usd, const CurrencySettingsEntity &settings)
{
    if (!priceInputHasAmount(usd))
        return {};
    const std::optional<money::Cents> cents = money::centsFromDollarsChecked(*usd);
    if (!cents)
        return {};
    return money::entryText(*cents, entryOf(settings));
}

money::EntryRead parseInputToCents(const QString &text, const CurrencySettingsEntity &settings)
{
    return money::readEntry(text, entryOf(settings));
}

std::optional<double> parseInputToUsd(const QString &text, const CurrencySettingsEntity &settings)
{
    const money::EntryRead read = parseInputToCents(text, settings);
    // Empty and unreadable text both end here; callers that must tell them apart use
    // parseInputToCents.
    if (!read.cents)
        return std::nullopt;
    return money::dollarsFromCents(*read.cents);
}

std::optional<QString> entryErrorText(const money::EntryRead &read)
{
    if (!read.error)
        return std::nullopt;
    return moneyEntryErrorText(*read.error);
}

std::optional<QString> sellingPriceError(const money::EntryRead &read)
{
    // The order matters: only after the empty and error cases are ruled out may the cents be
    // dereferenced below.
    if (read.empty())
        return t("common.required");
    if (read.error)
        return entryErrorText(read);
    if (*read.cents <= 0)
        return t("product.create.validation.selling_price_gt0");
    return std::nullopt;
}

std::optional<QString> priceTextProblem(const QString &text, const CurrencySettingsEntity &settings)
{
    const money::EntryRead read = parseInputToCents(text, settings);
    // Empty or unreadable text is not reported here; entryErrorText covers a read error.
    if (!read.cents)
        return std::nullopt;
    if (!inputIsRiel(settings)) {
        // The range is deliberately huge, since the real limit is checked in cents below for both
        // currencies.
        NumberRule decimals{-1e18, 1e18, false, false, 2};
        const NumberReading reading = readNumber(text, decimals);
        if (!reading.ok())
            return reading.problem;
    }
    const money::Cents most = money::centsFromDollars(numberRule(NumberKind::money).maximum);
    // The absolute value holds negative amounts to the same limit. The message names it in dollars
    // even for riel entry.
    if (qAbs(*read.cents) > most)
        return QStringLiteral("Enter an amount of %1 or less").arg(money::usdText(most));
    return std::nullopt;
}

std::optional<QString> costPriceError(const money::EntryRead &read, std::optional<double> sellingUsd)
{
    // An empty cost passes all the checks, so the field is optional, unlike the selling price.
    if (read.error)
        return entryErrorText(read);
    if (read.cents && *read.cents < 0)
        return t("product.edit.pricing.price_negative");
    const std::optional<money::Cents> selling = sellingUsd ? money::centsFromDollarsChecked(*sellingUsd) : std::nullopt;
    // Compared in whole cents to avoid floating-point noise: against a selling price of 5.00, a
    // cost of 5.00 passes and 5.01 fails. A missing or zero selling price skips the comparison.
    if (read.cents && selling && *selling > 0 && *read.cents > *selling)
        return t("product.edit.pricing.cost_above_selling");
    return std::nullopt;
}

std::optional<QString> helperFromUsd(std::optional<double> usd, const CurrencySettingsEntity &settings)
{
    if (!priceInputHasAmount(usd))
        return std::nullopt;
    // The helper shows the currency that is not being typed.
    if (inputIsRiel(settings))
        return money::usdText(money::centsFromDollars(*usd)) + priceInputRateText(settings);
    if (settings.khrEnabled && settings.hasValidUsdToKhrRate())
        return settings.formatRielOfCents(money::centsFromDollars(*usd)) + priceInputRateText(settings);
    return std::nullopt;
}

// The target's settings and saving flag are written again after the save is awaited, so both must
// outlive the job. The result is an error text, or nothing on success.
Job<std::optional<QString>> switchInputCurrency(QObject *owner, PriceCurrencySwitch target, SupportedCurrency currency)
{
    Q_UNUSED(owner);
    CurrencySettingsEntity &settings = *target.settings;
    if (currency == SupportedCurrency::khr && !(settings.khrEnabled && settings.hasValidUsdToKhrRate()))
        co_return QStringLiteral("Invalid USD \u2192 KHR exchange rate.");
    const CurrencySettingsEntity previous = settings;
    CurrencySettingsChanges changes;
    changes.priceInputCurrency = currency;
    // Applied before the save so that the redraw already shows the new currency along with the
    // saving state.
    settings = settings.copyWith(changes);
    *target.saving = true;
    if (target.redraw)
        target.redraw();
    std::exception_ptr failure;
    try {
        // Without a repository the change stays in memory and counts as a success.
        if (target.repository)
            co_await target.repository->saveSettings(settings);
    } catch (...) {
        // Kept rather than handled here, so the saving flag is cleared in one place for both
        // outcomes.
        failure = std::current_exception();
    }
    *target.saving = false;
    // A failed store goes back to the currency the prices were shown and read in.
    if (failure) {
        // The whole settings object is put back, not just the currency.
        settings = previous;
        co_return variantFailureText(failure);
    }
    co_return std::nullopt;
}

} // namespace zv::price_input
