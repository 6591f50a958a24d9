/*
 * Holds the rules behind the configuration form: checking versions and colours, converting
 * colours, and moving values between a JSON record and the form. A record becomes form text
 * through formValuesFromRecord, and buildSaveBody turns that text into the body to write. The two
 * use the same keys, so a key changed in one has to change in the other. Neither validates
 * versions or colours; isValidVersion and parseHexColor are separate calls. The preview colours
 * rely on parseHexColor and replace text it rejects.
 */
#include "feature/app_config/domain/rules/app_config_rules.h"

#include "core/utils/ordered_json.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace zv::appconfig {

namespace {

// The same colour as the "#FFB300" default that formValuesFromRecord gives an absent bar colour.
const QColor appConfigRulesAmber = QColor::fromRgb(0xFF, 0xB3, 0x00);

// Written out as [0-9]: \d would also take Khmer and other Unicode digits.
const QRegularExpression &versionPattern()
{
    static const QRegularExpression re(QStringLiteral("^[0-9]+(\\.[0-9]+){0,2}$"));
    return re;
}

const QRegularExpression &hexPattern()
{
    static const QRegularExpression re(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return re;
}

QString textOf(const QJsonObject &object, const char *key, const QString &fallback = {})
{
    const QJsonValue v = object.value(QLatin1String(key));
    // An empty string in the record is still text, so it stays empty and does not take the
    // fallback.
    return v.isString() ? v.toString() : fallback;
}

int channel(double fraction)
{
    // A fraction of 0.5 gives 127.5 and so 128. The clamp keeps the result within two hexadecimal
    // digits.
    return std::clamp(int(std::round(fraction * 255.0)), 0, 255);
}

} // namespace

bool isValidVersion(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Empty text passes because buildSaveBody leaves blank versions out of the body.
    return trimmed.isEmpty() || versionPattern().match(trimmed).hasMatch();
}

std::optional<QColor> parseHexColor(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!hexPattern().match(trimmed).hasMatch())
        return std::nullopt;
    // The pattern has already proved six hexadecimal digits after the "#", so the conversion
    // cannot fail and its status is not asked for.
    const uint rgb = trimmed.mid(1).toUInt(nullptr, 16);
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

QString colorToHex(const QColor &color)
{
    // Padding to two digits keeps the length fixed: 10 becomes "0a", and "0A" after the final
    // upper-casing.
    const auto hex2 = [](int v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')); };
    return (QLatin1Char('#') + hex2(channel(color.redF())) + hex2(channel(color.greenF()))
            + hex2(channel(color.blueF())))
        .toUpper();
}

bool isDarkColor(const QColor &color)
{
    // Undoes the sRGB curve, because luminance is a weighted sum of linear light. Green weighs
    // most: pure green gives 0.7152 and is not dark, pure blue gives 0.0722 and is.
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double luminance =
        0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
    // Below this, white text has the better contrast ratio.
    return luminance < 0.179;
}

Hsv hsvFromColor(const QColor &color)
{
    const double r = color.redF(), g = color.greenF(), b = color.blueF();
    const double maxC = std::max({r, g, b});
    const double minC = std::min({r, g, b});
    const double delta = maxC - minC;
    Hsv hsv;
    hsv.value = maxC;
    hsv.saturation = maxC > 0 ? delta / maxC : 0;
    // A grey has no hue, and going on would divide by a zero delta.
    if (delta <= 0)
        return Hsv{0, 0, maxC};
    double h;
    // The largest channel picks the base angle: red 0, green 120, blue 240 degrees. The other two
    // shift it by up to 60 either way; "#FFB300" has red largest and lands near 42.
    if (maxC == r)
        h = 60.0 * std::fmod((g - b) / delta, 6.0);
    else if (maxC == g)
        h = 60.0 * ((b - r) / delta + 2.0);
    else
        h = 60.0 * ((r - g) / delta + 4.0);
    // Reds that lean towards blue come out negative: red 1, green 0, blue 0.5 gives -30, which
    // becomes 330.
    if (h < 0)
        h += 360.0;
    hsv.hue = h;
    return hsv;
}

QColor colorFromHsv(const Hsv &hsv)
{
    // A hue of 360 wraps to 0, so the sector number below stays within 0 to 5.
    const double h = std::fmod(std::clamp(hsv.hue, 0.0, 360.0), 360.0) / 60.0;
    const double s = std::clamp(hsv.saturation, 0.0, 1.0);
    const double v = std::clamp(hsv.value, 0.0, 1.0);
    // c is the gap between the largest and smallest channel, x the middle channel's height above
    // the smallest, and m the smallest channel, added to all three at the end. Hue 42 with full
    // saturation and value gives c 1, x 0.7 and m 0: red 1, green 0.7, blue 0.
    const double c = v * s;
    const double x = c * (1.0 - std::abs(std::fmod(h, 2.0) - 1.0));
    const double m = v - c;
    double r = 0, g = 0, b = 0;
    switch (int(h)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    return QColor::fromRgbF(float(r + m), float(g + m), float(b + m));
}

AppConfigFormValues formValuesFromRecord(const QJsonObject &record)
{
    AppConfigFormValues v;
    v.primaryColor = textOf(record, "primary_color", QStringLiteral("#FFB300"));
    v.appBarColor = textOf(record, "appbar_color", QStringLiteral("#FFB300"));
    v.textColor = textOf(record, "appbar_text_color", QStringLiteral("#FFFFFF"));
    v.gradientStart = textOf(record, "appbar_gradient_start");
    v.gradientEnd = textOf(record, "appbar_gradient_end");
    v.logoUrl = textOf(record, "logo_url");
    v.locationDefault = textOf(record, "location_default", QStringLiteral("Phnom Penh"));
    v.themeMode = textOf(record, "theme_mode", QStringLiteral("light"));
    const QString otp = textOf(record, "otp_provider");
    // An absent or unknown provider also reads as "firebase", so saving that form for the customer
    // app writes "firebase" back.
    v.otpProvider = otp == QLatin1String("mekongsms") ? otp : QStringLiteral("firebase");
    v.campaignName = textOf(record, "campaign_name");
    v.campaignBadge = textOf(record, "campaign_badge");
    // A block of the wrong kind becomes an empty object, leaving the version texts empty and the
    // forced update off.
    const QJsonObject version = record.value(QLatin1String("version_config")).toObject();
    v.latestVersion = textOf(version, "latest_version");
    v.minSupportedVersion = textOf(version, "min_supported_version");
    v.releaseNotes = textOf(version, "release_notes");
    v.androidStoreUrl = textOf(version, "android_store_url");
    v.iosStoreUrl = textOf(version, "ios_store_url");
    v.forceUpdate = version.value(QLatin1String("force_update")).toBool(false);
    return v;
}

json::OrderedObject buildSaveBody(const AppConfigFormValues &v, const QString &appType)
{
    json::OrderedObject body;
    const auto always = [](json::OrderedObject &o, const char *key, const QString &text) {
        o.insert(QLatin1String(key), text.trimmed());
    };
    // A blank optional field leaves its key out of the body altogether, whereas the helper above
    // writes even an empty text.
    const auto ifSet = [](json::OrderedObject &o, const char *key, const QString &text) {
        if (!text.trimmed().isEmpty())
            o.insert(QLatin1String(key), text.trimmed());
    };
    body.insert(QStringLiteral("platform"), QStringLiteral("mobile"));
    body.insert(QStringLiteral("country"), QStringLiteral("KH"));
    body.insert(QStringLiteral("app_type"), appType);
    always(body, "primary_color", v.primaryColor);
    always(body, "appbar_color", v.appBarColor);
    ifSet(body, "appbar_gradient_start", v.gradientStart);
    ifSet(body, "appbar_gradient_end", v.gradientEnd);
    always(body, "appbar_text_color", v.textColor);
    ifSet(body, "logo_url", v.logoUrl);
    always(body, "theme_mode", v.themeMode);
    ifSet(body, "campaign_name", v.campaignName);
    ifSet(body, "campaign_badge", v.campaignBadge);
    always(body, "location_default", v.locationDefault);
    // A seller body carries no provider key, whatever the form values hold.
    if (appType == customerTarget)
        always(body, "otp_provider", v.otpProvider);
    json::OrderedObject version;
    // Written even when false, so switching the forced update off is part of the saved body.
    version.insert(QStringLiteral("force_update"), v.forceUpdate);
    ifSet(version, "latest_version", v.latestVersion);
    ifSet(version, "min_supported_version", v.minSupportedVersion);
    ifSet(version, "release_notes", v.releaseNotes);
    ifSet(version, "android_store_url", v.androidStoreUrl);
    ifSet(version, "ios_store_url", v.iosStoreUrl);
    body.insert(QStringLiteral("version_config"), version);
    return body;
}

AppBarPreviewColors previewColors(const QString &appBar, const QString &gradientStart, const QString &gradientEnd,
                                  const QString &textColor)
{
    AppBarPreviewColors colors;
    // Settled first, because both gradient stops fall back to it.
    colors.background = parseHexColor(appBar).value_or(appConfigRulesAmber);
    // A blank stop stays unset and so turns the gradient off, while an invalid one takes the bar
    // colour and still counts as a stop.
    if (!gradientStart.trimmed().isEmpty())
        colors.gradientStart = parseHexColor(gradientStart).value_or(colors.background);
    if (!gradientEnd.trimmed().isEmpty())
        colors.gradientEnd = parseHexColor(gradientEnd).value_or(colors.background);
    colors.foreground = parseHexColor(textColor).value_or(QColor(Qt::white));
    return colors;
}

} // namespace zv::appconfig
