/*
 * Pins down how currency settings are read from JSON, written back, and used to turn dollar
 * amounts into riel. Most tests start from a default entity and change one field through copyWith,
 * so each result depends on that field alone. Reading tolerates missing keys and unknown codes but
 * throws on a value of the wrong JSON kind. Conversion to riel returns an empty optional when riel
 * is off or the rate is unusable, while conversion to dollars throws.
 */
#include "feature/pos/domain/entities/currency_settings_entity.h"

#include "feature/printing/esc_pos_test_support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zv {
namespace {

// Malformed text gives a null document and so an empty object, which fromJson reads as all
// defaults. A typo in a literal therefore shows up as default values, not as a parse error.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

CurrencySettingsEntity withStep(int step)
{
    return CurrencySettingsEntity().copyWith({.khrRoundingStep = step});
}

TEST(CurrencySettings, StartsWithTheDocumentedDefaults)
{
    const CurrencySettingsEntity s;
    EXPECT_EQ(s.usdToKhrRate, 4100.0);
    EXPECT_EQ(s.khrRoundingStep, 100);
    EXPECT_TRUE(s.khrEnabled);
    EXPECT_TRUE(s.showDualCurrency);
    EXPECT_EQ(s.secondaryCurrency, SupportedCurrency::khr);
    EXPECT_EQ(s.priceInputCurrency, SupportedCurrency::usd);
    // An empty object must equal a default-constructed entity, so the fallbacks in fromJson have
    // to change together with the member defaults.
    EXPECT_EQ(CurrencySettingsEntity::fromJson(QJsonObject()), s);
    EXPECT_EQ(currencySymbol(SupportedCurrency::khr), QStringLiteral("\u17DB"));
    EXPECT_EQ(currencyCode(SupportedCurrency::usd), QStringLiteral("USD"));
}

TEST(CurrencySettingsJson, ReadsRatesOfEitherNumberKindAndFallsBackPerKey)
{
    const auto a = CurrencySettingsEntity::fromJson(parse(R"({"usdToKhrRate":4000})"));
    EXPECT_EQ(a.usdToKhrRate, 4000.0);
    EXPECT_EQ(a.khrRoundingStep, 100);
    EXPECT_EQ(CurrencySettingsEntity::fromJson(parse(R"({"usdToKhrRate":4000.0})")), a);

    // Each unrecognised code falls back to the default of its own key: "eur" to usd, "thb" to khr.
    // Text that is no date leaves the update time unset.
    const auto b = CurrencySettingsEntity::fromJson(
        parse(R"({"baseCurrency":"eur","secondaryCurrency":"thb","priceInputCurrency":"khr",)"
              R"("lastRateUpdateAt":"soon"})"));
    EXPECT_EQ(b.baseCurrency, SupportedCurrency::usd);
    EXPECT_EQ(b.secondaryCurrency, SupportedCurrency::khr);
    EXPECT_EQ(b.priceInputCurrency, SupportedCurrency::khr);
    EXPECT_FALSE(b.lastRateUpdateAt);
}

// A bad string in a string field falls back, but a wrong kind in any of these fields rejects the
// whole object. A fractional step such as 50.5 counts as wrong, since the step is an integer.
TEST(CurrencySettingsJson, AValueOfTheWrongKindMakesTheTextUnreadable)
{
    for (const char *json : {R"({"khrEnabled":"yes"})", R"({"usdToKhrRate":"4100"})", R"({"khrRoundingStep":50.5})",
                             R"({"lastRateUpdateAt":5})", R"({"baseCurrency":1})"}) {
        // The loop variable json does not get in the way of the namespace: a name before :: is
        // looked up only among namespaces, types and templates.
        EXPECT_THROW(CurrencySettingsEntity::fromJson(parse(json)), json::JsonReadError) << json;
    }
}

TEST(CurrencySettingsJson, WritesItsKeysInOrderAndTheUpdateTimeOnlyWhenSet)
{
    CurrencySettingsEntity s;
    EXPECT_FALSE(s.toJson().keys().contains(QStringLiteral("lastRateUpdateAt")));
    s.lastRateUpdateAt = QDateTime(QDate(2024, 3, 1), QTime(9, 15, 30, 250));
    // The expected order is not alphabetical, so toJson cannot go through a QJsonObject, which
    // sorts its keys.
    EXPECT_EQ(s.toJson().keys(),
              (QStringList{QStringLiteral("baseCurrency"), QStringLiteral("khrEnabled"), QStringLiteral("thbEnabled"),
                           QStringLiteral("usdToKhrRate"), QStringLiteral("usdToThbRate"),
                           QStringLiteral("autoUpdateRates"), QStringLiteral("autoUpdateIntervalHours"),
                           QStringLiteral("lastRateUpdateAt"), QStringLiteral("showDualCurrency"),
                           QStringLiteral("secondaryCurrency"), QStringLiteral("khrRoundingStep"),
                           QStringLiteral("priceInputCurrency")}));
    const QByteArray text = s.toJson().toJsonText();
    // Whole rates keep their ".0" in the text, so a double stays recognisable as one.
    EXPECT_TRUE(text.contains(R"("usdToKhrRate":4100.0,"usdToThbRate":35.5,)")) << text.constData();
    EXPECT_TRUE(text.contains(R"("lastRateUpdateAt":"2024-03-01T09:15:30.250")")) << text.constData();
    // QJsonDocument reorders the keys while parsing; equality still holds because reading goes by
    // key, and the milliseconds survive the trip.
    EXPECT_EQ(CurrencySettingsEntity::fromJson(QJsonDocument::fromJson(text).object()), s);
}

TEST(CurrencySettings, RielTotalsRoundToTheStepOnlyWhenRielIsUsable)
{
    const CurrencySettingsEntity s;
    // 12.34 × 4100 = 50594, which rounds to 506 steps of 100. Step 0 skips the rounding, and 3.5 ×
    // 4100 = 14350 is a half that goes up to 14400.
    EXPECT_EQ(s.khrTotalForUsd(12.34), 50600.0);
    EXPECT_NEAR(*withStep(0).khrTotalForUsd(12.34), 50594.0, 1e-6);
    EXPECT_EQ(s.khrTotalForUsd(3.5), 14400.0);

    CurrencySettingsEntity off = s;
    off.khrEnabled = false;
    EXPECT_FALSE(off.khrTotalForUsd(10));
    // NaN and infinity need their own cases: infinity passes a plain "greater than zero" test, and
    // NaN makes every ordered comparison false.
    for (double rate : {0.0, -4100.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        const auto bad = s.copyWith({.usdToKhrRate = rate});
        EXPECT_FALSE(bad.hasValidUsdToKhrRate()) << rate;
        EXPECT_FALSE(bad.khrTotalForUsd(10)) << rate;
    }
}

TEST(CurrencySettings, RoundsHalvesAwayFromZero)
{
    EXPECT_EQ(CurrencySettingsEntity::roundToStep(12350, 100), 12400);
    // -150 / 100 is -1.5, which becomes -2 steps; rounding halves upward would give -100. A step
    // of zero or less returns the amount untouched, so nothing is divided by it.
    EXPECT_EQ(CurrencySettingsEntity::roundToStep(-150, 100), -200);
    EXPECT_EQ(CurrencySettingsEntity::roundToStep(1234.9, 0), 1234.9);
    EXPECT_EQ(CurrencySettingsEntity::roundToStep(1234.9, -5), 1234.9);
}

TEST(CurrencySettings, FormatsRielWithTheSignAndThousandsGroups)
{
    struct Case {
        double amount;
        int step;
        const char *expected;
    };
    // Rounding to the step comes before grouping, so 999 becomes 1,000 and gains a separator. With
    // step 0 the fraction is cut, not rounded: 1234.9 shows 1,234. The minus follows the symbol,
    // and -40 rounds to zero steps and must show no minus. 1e12 does not fit in 32 bits.
    const Case cases[] = {
        {14350, 100, "\u17DB14,400"},     {999, 100, "\u17DB1,000"},   {1234.9, 0, "\u17DB1,234"},
        {-1234567, 0, "\u17DB-1,234,567"}, {0, 100, "\u17DB0"},        {-40, 100, "\u17DB0"},
        {100, 100, "\u17DB100"},           {1e12, 0, "\u17DB1,000,000,000,000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(withStep(c.step).formatAmount(c.amount), QString::fromUtf8(c.expected)) << c.amount;
}

TEST(CurrencySettings, ConvertingWithoutAUsableRateThrowsAStateError)
{
    EXPECT_DOUBLE_EQ(CurrencySettingsEntity().copyWith({.usdToKhrRate = 8200}).convertToUsd(16400), 2.0);
    // Caught by hand instead of with EXPECT_THROW because the message is checked too; ADD_FAILURE
    // reports the case where nothing is thrown.
    try {
        (void)CurrencySettingsEntity().copyWith({.usdToKhrRate = 0}).convertToUsd(100);
        ADD_FAILURE() << "no error";
    } catch (const InvalidRateError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Invalid USD\u2192KHR rate: 0.0"));
    }
}

} // namespace
} // namespace zv
