/*
 * Resolves the console's settings from an INI file, the environment and built-in defaults. A
 * non-blank environment variable wins over the file, and defaults fill in most of what is still
 * empty. load() does this work and normalises the addresses; current() runs it on first use and
 * keeps the result in one process-wide slot, which setCurrent() overwrites.
 */
#include "core/services/app_settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <optional>

namespace zv {

namespace {
// The slot stays empty until something is loaded or set, which is how current() knows whether it
// still has to read the file.
std::optional<AppSettings> &appSettingsSlot()
{
    static std::optional<AppSettings> settings;
    return settings;
}

// An unset variable and one holding just spaces both come back empty, so neither overrides the
// file.
QString env(const char *name)
{
    return qEnvironmentVariable(name).trimmed();
}
} // namespace

QString AppSettings::defaultApiBaseUrl()
{
    return QStringLiteral("http://127.0.0.1:8787/api/v1/");
}

QString AppSettings::defaultGeocoderBaseUrl()
{
    return QStringLiteral("https://nominatim.openstreetmap.org/");
}

QString AppSettings::defaultMapTileUrl()
{
    return QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
}

QString AppSettings::defaultPrinterAddress()
{
    return QStringLiteral("192.168.1.100");
}

QString AppSettings::defaultTelegramLinkDomain()
{
    return QStringLiteral("t.me");
}

QString AppSettings::defaultTelegramBot()
{
    return QStringLiteral("zvshop_bot");
}

QString AppSettings::settingsFilePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return dir + QStringLiteral("/settings.ini");
}

QString AppSettings::normaliseBaseUrl(const QString &url)
{
    QString out = url.trimmed();
    if (out.isEmpty())
        return defaultApiBaseUrl();
    // Slashes go first, since otherwise "/api/v1/" would fail the suffix test below and get the
    // suffix twice.
    while (out.endsWith(u'/'))
        out.chop(1);
    if (!out.endsWith(QStringLiteral("/api/v1")))
        out += QStringLiteral("/api/v1");
    return out + u'/';
}

AppSettings AppSettings::load(const QString &filePath)
{
    QSettings file(filePath, QSettings::IniFormat);
    AppSettings s;
    s.apiBaseUrl = file.value(QStringLiteral("api/base_url")).toString();
    s.serviceToken = file.value(QStringLiteral("api/service_token")).toString();
    s.videoApiBaseUrl = file.value(QStringLiteral("api/video_base_url")).toString();
    s.geocoderBaseUrl = file.value(QStringLiteral("geo/base_url")).toString().trimmed();
    s.mapTileUrl = file.value(QStringLiteral("map/tile_url")).toString().trimmed();
    if (const QString v = env("ZV_MAP_TILE_URL"); !v.isEmpty())
        s.mapTileUrl = v;
    if (s.mapTileUrl.isEmpty())
        s.mapTileUrl = defaultMapTileUrl();
    s.printerDefaultAddress =
        file.value(QStringLiteral("printer/default_address"), defaultPrinterAddress()).toString().trimmed();
    if (const QString v = env("ZV_PRINTER_DEFAULT_ADDRESS"); !v.isEmpty())
        s.printerDefaultAddress = v;
    // The default passed to value() covers a missing key; this check covers a key that is present
    // but blank.
    if (s.printerDefaultAddress.isEmpty())
        s.printerDefaultAddress = defaultPrinterAddress();
    s.telegramLinkDomain = file.value(QStringLiteral("telegram/link_domain")).toString().trimmed();
    if (const QString v = env("ZV_TELEGRAM_LINK_DOMAIN"); !v.isEmpty())
        s.telegramLinkDomain = v;
    if (s.telegramLinkDomain.isEmpty())
        s.telegramLinkDomain = defaultTelegramLinkDomain();
    s.telegramDefaultBot = file.value(QStringLiteral("telegram/default_bot")).toString().trimmed();
    if (const QString v = env("ZV_TELEGRAM_DEFAULT_BOT"); !v.isEmpty())
        s.telegramDefaultBot = v;
    if (s.telegramDefaultBot.isEmpty())
        s.telegramDefaultBot = defaultTelegramBot();
    if (const QString v = env("ZV_API_BASE_URL"); !v.isEmpty())
        s.apiBaseUrl = v;
    if (const QString v = env("ZV_SERVICE_TOKEN"); !v.isEmpty())
        s.serviceToken = v;
    if (const QString v = env("ZV_VIDEO_API_BASE_URL"); !v.isEmpty())
        s.videoApiBaseUrl = v;
    if (const QString v = env("ZV_GEOCODER_BASE_URL"); !v.isEmpty())
        s.geocoderBaseUrl = v;
    if (s.geocoderBaseUrl.isEmpty())
        s.geocoderBaseUrl = defaultGeocoderBaseUrl();
    // Ensures the trailing slash even on an address from the file or environment that lacks one.
    if (!s.geocoderBaseUrl.endsWith(u'/'))
        s.geocoderBaseUrl += u'/';
    // This has to come before the video fallback below, which copies the finished address. A video
    // address that was configured separately is kept as written, without the "/api/v1/" suffix
    // being added.
    s.apiBaseUrl = normaliseBaseUrl(s.apiBaseUrl);
    if (s.videoApiBaseUrl.isEmpty())
        s.videoApiBaseUrl = s.apiBaseUrl;
    return s;
}

// Later changes to the file or environment are not picked up once the slot is filled. If
// setCurrent() ran first, the file is not read here at all.
const AppSettings &AppSettings::current()
{
    if (!appSettingsSlot())
        appSettingsSlot() = load();
    return *appSettingsSlot();
}

void AppSettings::setCurrent(const AppSettings &settings)
{
    appSettingsSlot() = settings;
}

} // namespace zv
