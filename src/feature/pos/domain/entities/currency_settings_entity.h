#pragma once

#include "core/utils/money.h"
#include "feature/printing/domain/entities/enum_names.h"
#include "feature/printing/domain/entities/printing_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <stdexcept>

namespace zv {

enum class SupportedCurrency { usd, khr };

template <>
struct EnumNames<SupportedCurrency> {
    static constexpr const char *type = "SupportedCurrency";
    static constexpr auto names = std::to_array<EnumName<SupportedCurrency>>({
        {SupportedCurrency::usd, "usd", "usd"},
        {SupportedCurrency::khr, "khr", "khr"},
    });
};

QString currencyCode(SupportedCurrency currency);   // "USD", "KHR"
QString currencySymbol(SupportedCurrency currency); // "$", "៛"
int currencyDecimals(SupportedCurrency currency);   // 2, 0

// Thrown by convertToUsd when no usable rate is set; callers check hasValidUsdToKhrRate.
class InvalidRateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

struct CurrencySettingsChanges {
    std::optional<SupportedCurrency> baseCurrency{};
    std::optional<double> usdToKhrRate{};
    std::optional<bool> showDualCurrency{};
    std::optional<SupportedCurrency> secondaryCurrency{};
    std::optional<int> khrRoundingStep{};
    std::optional<SupportedCurrency> priceInputCurrency{};
};

// The currency settings: money is held in US dollars, riel is derived for display.
struct CurrencySettingsEntity {
    SupportedCurrency baseCurrency = SupportedCurrency::usd;
    bool khrEnabled = true;
    bool thbEnabled = false;
    double usdToKhrRate = 4100.0;
    double usdToThbRate = 35.5;
    bool autoUpdateRates = false;
    int autoUpdateIntervalHours = 24;
    std::optional<QDateTime> lastRateUpdateAt;
    bool showDualCurrency = true;
    SupportedCurrency secondaryCurrency = SupportedCurrency::khr;
    // Riel amounts are rounded to a multiple of this; 0 or less means no rounding.
    int khrRoundingStep = 100;
    SupportedCurrency priceInputCurrency = SupportedCurrency::usd;

    bool operator==(const CurrencySettingsEntity &) const = default;

    CurrencySettingsEntity copyWith(const CurrencySettingsChanges &changes) const;

    bool hasValidUsdToKhrRate() const;
    // Riel to US dollars; throws InvalidRateError without a valid rate.
    double convertToUsd(double khrAmount) const;
    // The riel amount for a dollar amount, rounded to the step; none when riel is off or
    // the rate is unusable. Never throws.
    std::optional<double> khrTotalForUsd(double usdAmount) const;
    // The same from whole cents: the riel of the cents (rounded once to whole riel), then
    // rounded to the step. What the screen, the customer display and the receipt show.
    std::optional<qint64> khrTotalForCents(money::Cents cents) const;
    // "៛" and the whole riel amount, rounded to the step, with "," between thousands.
    QString formatAmount(double khrAmount) const;
    // formatAmount of the riel of whole cents; the rate is not checked (an unusable one gives ៛0).
    QString formatRielOfCents(money::Cents cents) const;

    // How an amount typed in `input` is read and written back: the one rule of every money field.
    money::Entry moneyEntry(SupportedCurrency input) const;

    // Nearest multiple of step (halves away from zero); unchanged when step <= 0.
    static double roundToStep(double amount, int step);

    printing_json::OrderedObject toJson() const;
    // Absent or null keys give the defaults; a value of the wrong kind throws JsonReadError.
    static CurrencySettingsEntity fromJson(const QJsonObject &json);
};

} // namespace zv
