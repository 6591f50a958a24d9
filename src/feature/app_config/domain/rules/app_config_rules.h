#pragma once

#include <QColor>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace zv {

namespace json {
class OrderedObject;
}

namespace appconfig {

inline const QString customerTarget = QStringLiteral("customer");
inline const QString sellerTarget = QStringLiteral("seller");

// Empty, or one to three groups of ASCII digits joined by single dots, after trimming.
bool isValidVersion(const QString &text);

// "#" and six hexadecimal digits (either case) after trimming; the colour is opaque.
std::optional<QColor> parseHexColor(const QString &text);
// "#RRGGBB" in upper case; each channel's fraction times 255, rounded half away from zero.
QString colorToHex(const QColor &color);
// Dark by relative luminance: white text reads better on it than black.
bool isDarkColor(const QColor &color);

// Hue in degrees (0..360), saturation and value in 0..1; opaque.
struct Hsv {
    double hue = 0;
    double saturation = 0;
    double value = 0;
    bool operator==(const Hsv &) const = default;
};
// A grey (equal red, green and blue) has hue 0 and saturation 0.
Hsv hsvFromColor(const QColor &color);
QColor colorFromHsv(const Hsv &hsv);

// What the configuration form edits, as text.
struct AppConfigFormValues {
    QString primaryColor;
    QString appBarColor;
    QString textColor;
    QString gradientStart;
    QString gradientEnd;
    QString logoUrl;
    QString locationDefault;
    QString themeMode;
    QString otpProvider;
    QString campaignName;
    QString campaignBadge;
    QString latestVersion;
    QString minSupportedVersion;
    QString releaseNotes;
    QString androidStoreUrl;
    QString iosStoreUrl;
    bool forceUpdate = false;
    bool operator==(const AppConfigFormValues &) const = default;
};

// The form's values for a record, with the defaults for absent keys. A value of the wrong
// kind counts as absent.
AppConfigFormValues formValuesFromRecord(const QJsonObject &record);
// The body written for `appType`, keys in the service's order; optional keys only when set.
json::OrderedObject buildSaveBody(const AppConfigFormValues &values, const QString &appType);

struct AppBarPreviewColors {
    QColor background;
    std::optional<QColor> gradientStart;
    std::optional<QColor> gradientEnd;
    QColor foreground;
    bool hasGradient() const { return gradientStart && gradientEnd; }
};
// The preview's colours: an invalid bar colour falls back to amber, an invalid gradient
// stop to the bar colour, an invalid text colour to white.
AppBarPreviewColors previewColors(const QString &appBar, const QString &gradientStart, const QString &gradientEnd,
                                  const QString &textColor);

} // namespace appconfig
} // namespace zv
