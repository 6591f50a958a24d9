#include "feature/product/presentation/widgets/price_input.h"

#include "feature/product/presentation/widgets/variant_amounts.h"

#include <cmath>
#include <exception>

namespace zv::price_input {

namespace {

QString priceInputRateText(const CurrencySettingsEntity &settings)
{
    return QStringLiteral("  (1 USD = ") + QString::number(settings.usdToKhrRate, 'f', 0) + QStringLiteral(" \u17DB)");
}

bool priceInputHasAmount(std::optional<double> usd)
{
    return usd && std::isfinite(*usd) && *usd > 0;
}

} // namespace

bool inputIsRiel(const CurrencySettingsEntity &settings)
{
    return settings.priceInputCurrency == SupportedCurrency::khr;
}

bool canToggle(const CurrencySettingsEntity &settings)
{
    return inputIsRiel(settings) || (settings.khrEnabled && settings.hasValidUsdToKhrRate());
}

QString formatInputFromUsd(std::optional<double> usd, const CurrencySettingsEntity &settings)
{
    if (!priceInputHasAmount(usd))
        return {};
    if (!inputIsRiel(settings))
        return QString::number(*usd, 'f', 2);
    if (!settings.hasValidUsdToKhrRate())
        return {};
    double riel = *usd * settings.usdToKhrRate;
    if (settings.khrRoundingStep > 0)
        riel = std::round(riel / settings.khrRoundingStep) * settings.khrRoundingStep;
    return QString::number(riel, 'f', 0);
}

std::optional<double> parseInputToUsd(const QString &text, const CurrencySettingsEntity &settings)
{
    const std::optional<double> amount = variantReadAmount(text.trimmed());
    if (!amount)
        return std::nullopt;
    if (!inputIsRiel(settings))
        return amount;
    try {
        return settings.convertToUsd(*amount);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<QString> helperFromUsd(std::optional<double> usd, const CurrencySettingsEntity &settings)
{
    if (!priceInputHasAmount(usd))
        return std::nullopt;
    if (inputIsRiel(settings))
        return QStringLiteral("$") + QString::number(*usd, 'f', 2) + priceInputRateText(settings);
    if (settings.khrEnabled && settings.hasValidUsdToKhrRate())
        return settings.formatAmount(*usd * settings.usdToKhrRate) + priceInputRateText(settings);
    return std::nullopt;
}

} // namespace zv::price_input
