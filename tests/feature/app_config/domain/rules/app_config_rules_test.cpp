/*
 * Checks the pure rules behind the app config form: version and colour validation, HSV conversion,
 * darkness, reading a stored record into form values, building the save body and choosing preview
 * colours. The rules take values and return values, so no fixture or event loop is needed. Most
 * tests walk a table of inputs and expected results, and print the input when a row fails. Reading
 * and writing meet in the body tests, where form values, partly taken from an empty record, are
 * turned into the ordered JSON that is saved.
 */
#include "core/utils/ordered_json.h"
#include "feature/app_config/domain/rules/app_config_rules.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv::appconfig {
namespace {

// Blank text is valid because the version fields are optional, and outer spaces are ignored.
TEST(AppConfigRules, VersionRuleTakesOneToThreeGroupsOfAsciiDigits)
{
    // The invalid rows cover a suffix, a fourth group, empty groups, letters, digits of other
    // scripts, and a line break inside the text, which trimming cannot remove.
    const struct {
        QString text;
        bool valid;
    } rows[] = {
        {QString(), true},
        {QStringLiteral("   "), true},
        {QStringLiteral("1"), true},
        {QStringLiteral("1.2"), true},
        {QStringLiteral(" 1.2 "), true},
        {QStringLiteral("1.2.0"), true},
        {QStringLiteral("10.20.300"), true},
        {QStringLiteral("1.2.0-beta"), false},
        {QStringLiteral("1.2.0.4"), false},
        {QStringLiteral("1..2"), false},
        {QStringLiteral("1."), false},
        {QStringLiteral(".1"), false},
        {QStringLiteral("v1"), false},
        {QStringLiteral("1.2a"), false},
        {QStringLiteral("១.២"), false},   // Khmer digits
        {QStringLiteral("١.٢"), false},   // Arabic-Indic digits
        {QStringLiteral("1.2\n3"), false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(isValidVersion(row.text), row.valid) << row.text.toStdString();
}

// Only # followed by six hex digits parses, in either case and with outer spaces allowed. The
// three-digit short form and the eight-digit form with alpha are refused.
TEST(AppConfigRules, HexColoursParseStrictlyAndWriteUpperCase)
{
    // Expected values include the alpha byte: a parsed colour is opaque, so #ffb300 gives
    // 0xFFFFB300.
    const struct {
        QString text;
        std::optional<QRgb> rgb;
    } rows[] = {
        {QStringLiteral("#ffb300"), 0xFFFFB300},
        {QStringLiteral(" #FFB300 "), 0xFFFFB300},
        {QStringLiteral("#000000"), 0xFF000000},
        {QStringLiteral("FFB300"), std::nullopt},
        {QStringLiteral("#FFF"), std::nullopt},
        {QStringLiteral("#FFB30080"), std::nullopt},
        {QStringLiteral("#GGB300"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &row : rows) {
        const auto color = parseHexColor(row.text);
        // Fatal on purpose of safety: when only one side has a value, the test must stop before
        // the expected optional is read.
        ASSERT_EQ(color.has_value(), row.rgb.has_value()) << row.text.toStdString();
        if (color) {
            EXPECT_EQ(color->rgba(), *row.rgb) << row.text.toStdString();
        }
    }
    EXPECT_EQ(colorToHex(QColor::fromRgb(0xFF, 0xB3, 0x00)), QStringLiteral("#FFB300"));
    // Channels below 0x10 keep their leading zero, so the text is always seven characters long
    // here.
    EXPECT_EQ(colorToHex(QColor::fromRgb(0x0A, 0x0B, 0x0C)), QStringLiteral("#0A0B0C"));
    // 0.5 of 255 is 127.5: rounded away from zero.
    EXPECT_EQ(colorToHex(QColor::fromRgbF(0.5f, 0.0f, 1.0f)), QStringLiteral("#8000FF"));
}

// Hue is in degrees, saturation and value run from 0 to 1. Greys, black and white report hue 0
// with saturation 0.
TEST(AppConfigRules, HsvFollowsTheStandardModelAndGreysHaveNoHue)
{
    // Yellow has red and green at full strength and lies halfway between 0 and 120, hence 60. The
    // grey 0x9E has value 158 / 255, about 0.62.
    const struct {
        QRgb rgb;
        Hsv hsv;
    } rows[] = {
        {0xFFFF0000, {0, 1, 1}},       {0xFF00FF00, {120, 1, 1}}, {0xFF0000FF, {240, 1, 1}},
        {0xFFFFFF00, {60, 1, 1}},      {0xFFFF00FF, {300, 1, 1}}, {0xFFFFFFFF, {0, 0, 1}},
        {0xFF000000, {0, 0, 0}},       {0xFF9E9E9E, {0, 0, 0x9E / 255.0}},
    };
    for (const auto &row : rows) {
        const Hsv hsv = hsvFromColor(QColor::fromRgb(row.rgb));
        // Compared with a tolerance, since the components are floating-point results.
        EXPECT_NEAR(hsv.hue, row.hsv.hue, 1e-6) << std::hex << row.rgb;
        EXPECT_NEAR(hsv.saturation, row.hsv.saturation, 1e-6) << std::hex << row.rgb;
        EXPECT_NEAR(hsv.value, row.hsv.value, 1e-6) << std::hex << row.rgb;
    }
    // Round trips, hue 360 included.
    for (QRgb rgb : {0xFFFFB300u, 0xFF1A237Eu, 0xFF880E4Fu, 0xFF4CAF50u, 0xFF607D8Bu})
        EXPECT_EQ(colorFromHsv(hsvFromColor(QColor::fromRgb(rgb))).rgb(), rgb) << std::hex << rgb;
    // Hue 360 is the same point on the wheel as 0, so it must give red and not fall outside the
    // sectors.
    EXPECT_EQ(colorToHex(colorFromHsv(Hsv{360, 1, 1})), QStringLiteral("#FF0000"));
}

// Brightness is judged by weighted luminance, not by the strongest channel: 0xD50000 has red at
// 213 of 255 and still counts as dark, while the amber 0xFFB300 counts as light.
TEST(AppConfigRules, DarknessFollowsLuminance)
{
    EXPECT_TRUE(isDarkColor(Qt::black));
    EXPECT_TRUE(isDarkColor(QColor::fromRgb(0xFF1A237E)));
    EXPECT_TRUE(isDarkColor(QColor::fromRgb(0xFFD50000)));
    EXPECT_FALSE(isDarkColor(Qt::white));
    EXPECT_FALSE(isDarkColor(QColor::fromRgb(0xFFFFB300)));
    EXPECT_FALSE(isDarkColor(QColor::fromRgb(0xFFFFEB3B)));
}

// These are the values the form shows for a target with nothing stored. Fields without a default
// stay empty, which later keeps their keys out of the save body.
TEST(AppConfigRules, AnEmptyRecordGivesTheDefaults)
{
    const AppConfigFormValues v = formValuesFromRecord({});
    EXPECT_EQ(v.primaryColor, QStringLiteral("#FFB300"));
    EXPECT_EQ(v.appBarColor, QStringLiteral("#FFB300"));
    EXPECT_EQ(v.textColor, QStringLiteral("#FFFFFF"));
    EXPECT_EQ(v.locationDefault, QStringLiteral("Phnom Penh"));
    EXPECT_EQ(v.themeMode, QStringLiteral("light"));
    EXPECT_EQ(v.otpProvider, QStringLiteral("firebase"));
    EXPECT_FALSE(v.forceUpdate);
    for (const QString &blank : {v.gradientStart, v.gradientEnd, v.logoUrl, v.campaignName, v.campaignBadge,
                                 v.latestVersion, v.minSupportedVersion, v.releaseNotes, v.androidStoreUrl, v.iosStoreUrl})
        EXPECT_TRUE(blank.isEmpty());
}

// A strange value never makes reading fail here: it is replaced, or for the theme passed through.
TEST(AppConfigRules, OddRecordValuesFallBackToTheirDefaults)
{
    const QJsonObject versionFull{{QStringLiteral("latest_version"), QStringLiteral("2.0")},
                                  {QStringLiteral("force_update"), true}};
    // The OTP provider is matched exactly, so an unknown name and "MekongSMS" both become
    // firebase. The theme mode keeps unknown text such as "sepia" and takes the default only for
    // null or a missing key. version_config must be an object: a string, or an array that wraps a
    // valid object, leaves the version empty and the force flag off.
    const struct {
        QJsonObject record;
        QString otp;
        QString theme;
        QString latest;
        bool force;
    } rows[] = {
        {{{QStringLiteral("otp_provider"), QStringLiteral("twilio")}}, QStringLiteral("firebase"), QStringLiteral("light"), {}, false},
        {{{QStringLiteral("otp_provider"), QStringLiteral("MekongSMS")}}, QStringLiteral("firebase"), QStringLiteral("light"), {}, false},
        {{{QStringLiteral("otp_provider"), QStringLiteral("mekongsms")}}, QStringLiteral("mekongsms"), QStringLiteral("light"), {}, false},
        {{{QStringLiteral("theme_mode"), QStringLiteral("sepia")}}, QStringLiteral("firebase"), QStringLiteral("sepia"), {}, false},
        {{{QStringLiteral("theme_mode"), QJsonValue::Null}}, QStringLiteral("firebase"), QStringLiteral("light"), {}, false},
        {{{QStringLiteral("version_config"), QStringLiteral("1.2.0")}}, QStringLiteral("firebase"), QStringLiteral("light"), {}, false},
        {{{QStringLiteral("version_config"), QJsonArray{versionFull}}}, QStringLiteral("firebase"), QStringLiteral("light"), {}, false},
        {{{QStringLiteral("version_config"), versionFull}}, QStringLiteral("firebase"), QStringLiteral("light"), QStringLiteral("2.0"), true},
    };
    for (const auto &row : rows) {
        const AppConfigFormValues v = formValuesFromRecord(row.record);
        const std::string where = QJsonDocument(row.record).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_EQ(v.otpProvider, row.otp) << where;
        EXPECT_EQ(v.themeMode, row.theme) << where;
        EXPECT_EQ(v.latestVersion, row.latest) << where;
        EXPECT_EQ(v.forceUpdate, row.force) << where;
    }
}

// Fills every field, so no optional key is dropped from the body. The gradient end, location,
// latest version and release notes carry outer whitespace, which lets the body test see trimming.
AppConfigFormValues filledForm()
{
    AppConfigFormValues v;
    v.primaryColor = QStringLiteral("#FFB300");
    v.appBarColor = QStringLiteral("#FF6D00");
    v.textColor = QStringLiteral("#FFFFFF");
    v.gradientStart = QStringLiteral("#FF6D00");
    v.gradientEnd = QStringLiteral(" #D50000 ");
    v.logoUrl = QStringLiteral("https://cdn.zv.local/logo.png");
    v.locationDefault = QStringLiteral(" Siem Reap ");
    v.themeMode = QStringLiteral("dark");
    v.otpProvider = QStringLiteral("mekongsms");
    v.campaignName = QStringLiteral("ចូលឆ្នាំខ្មែរ Sale");
    v.campaignBadge = QStringLiteral("SALE");
    v.latestVersion = QStringLiteral(" 1.2 ");
    v.minSupportedVersion = QStringLiteral("1.0.0");
    v.releaseNotes = QStringLiteral("Faster checkout\n");
    v.androidStoreUrl = QStringLiteral("https://play.example/app");
    v.iosStoreUrl = QStringLiteral("https://apps.example/app");
    v.forceUpdate = true;
    return v;
}

TEST(AppConfigRules, TheCustomerBodyCarriesEveryKeyInOrderTrimmed)
{
    // Compared as bytes, so key order, trimming and unescaped Khmer text are all checked. Inside
    // version_config, force_update comes first.
    const QByteArray body = buildSaveBody(filledForm(), customerTarget).toJson();
    EXPECT_EQ(body,
              QByteArray(R"({"platform":"mobile","country":"KH","app_type":"customer","primary_color":"#FFB300",)"
                         R"("appbar_color":"#FF6D00","appbar_gradient_start":"#FF6D00","appbar_gradient_end":"#D50000",)"
                         R"("appbar_text_color":"#FFFFFF","logo_url":"https://cdn.zv.local/logo.png","theme_mode":"dark",)"
                         R"("campaign_name":"ចូលឆ្នាំខ្មែរ Sale","campaign_badge":"SALE","location_default":"Siem Reap",)"
                         R"("otp_provider":"mekongsms","version_config":{"force_update":true,"latest_version":"1.2",)"
                         R"("min_supported_version":"1.0.0","release_notes":"Faster checkout",)"
                         R"("android_store_url":"https://play.example/app","ios_store_url":"https://apps.example/app"}})"));
}

// A field is left out when it is blank after trimming, so a campaign name of three spaces is not
// sent.
TEST(AppConfigRules, BlankOptionalKeysAndTheSellerOtpAreLeftOut)
{
    AppConfigFormValues v = formValuesFromRecord({});
    // Only the start is set: a gradient colour is written on its own, without waiting for its
    // partner.
    v.gradientStart = QStringLiteral("#FF6D00");
    v.campaignName = QStringLiteral("   ");
    const json::OrderedObject body = buildSaveBody(v, sellerTarget);
    // The list is ordered, so this checks the position of the remaining keys as well as which ones
    // are missing.
    EXPECT_EQ(body.keys(), (QStringList{QStringLiteral("platform"), QStringLiteral("country"), QStringLiteral("app_type"),
                                        QStringLiteral("primary_color"), QStringLiteral("appbar_color"),
                                        QStringLiteral("appbar_gradient_start"), QStringLiteral("appbar_text_color"),
                                        QStringLiteral("theme_mode"), QStringLiteral("location_default"),
                                        QStringLiteral("version_config")}));
    EXPECT_EQ(body.value(QStringLiteral("app_type")).toString(), sellerTarget);
    // version_config is sent even with all its texts blank, because force_update is always
    // written, false included.
    EXPECT_EQ(body.value(QStringLiteral("version_config")).toObject(),
              (QJsonObject{{QStringLiteral("force_update"), false}}));
    // The same values do carry the provider for the customer, so it is the target and not the
    // value that removes the key.
    EXPECT_TRUE(buildSaveBody(v, customerTarget).contains(QStringLiteral("otp_provider")));
}

// Each colour falls back by itself, so one bad entry does not spoil the others.
TEST(AppConfigRules, PreviewFallsBackPerColour)
{
    const QColor amber = QColor::fromRgb(0xFFFFB300);
    const QColor bar = QColor::fromRgb(0xFF3F51B5);
    // An unreadable bar colour becomes amber and an unreadable text colour white. For the
    // gradient, blank and unreadable differ: a blank end gives no colour, while "zz" falls back to
    // the bar colour, so the fourth row still has a gradient from the bar colour to green.
    const struct {
        QString appBar, start, end, text;
        QColor background;
        std::optional<QColor> gradientStart, gradientEnd;
        QColor foreground;
    } rows[] = {
        {QStringLiteral("#3F51B5"), {}, {}, QStringLiteral("#000000"), bar, {}, {}, Qt::black},
        {QStringLiteral("nope"), {}, {}, QStringLiteral("bad"), amber, {}, {}, Qt::white},
        {QStringLiteral("#3F51B5"), QStringLiteral("#FF0000"), {}, {}, bar, QColor(Qt::red), {}, Qt::white},
        {QStringLiteral("#3F51B5"), QStringLiteral("zz"), QStringLiteral("#00FF00"), {}, bar, bar, QColor(Qt::green), Qt::white},
        {QStringLiteral("#3F51B5"), QStringLiteral("#FF0000"), QStringLiteral("#00FF00"), {}, bar, QColor(Qt::red),
         QColor(Qt::green), Qt::white},
    };
    for (const auto &row : rows) {
        const AppBarPreviewColors c = previewColors(row.appBar, row.start, row.end, row.text);
        const std::string where = QString(row.appBar + QLatin1Char('|') + row.start + QLatin1Char('|') + row.end).toStdString();
        EXPECT_EQ(c.background, row.background) << where;
        EXPECT_EQ(c.gradientStart, row.gradientStart) << where;
        EXPECT_EQ(c.gradientEnd, row.gradientEnd) << where;
        EXPECT_EQ(c.foreground, row.foreground) << where;
        // A gradient needs both ends, so the third row, with only a start, is drawn in the plain
        // background.
        EXPECT_EQ(c.hasGradient(), row.gradientStart && row.gradientEnd) << where;
    }
}

} // namespace
} // namespace zv::appconfig
