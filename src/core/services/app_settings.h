#pragma once

#include <QString>

namespace zv {

// Where the console reaches its service. Read from "settings.ini" in the user's config
// folder ([api] base_url, service_token, video_base_url; [geo] base_url), each overridable
// by the environment (ZV_API_BASE_URL, ZV_SERVICE_TOKEN, ZV_VIDEO_API_BASE_URL,
// ZV_GEOCODER_BASE_URL). With nothing configured the console talks to the local stand-in
// service, and place search to the public geocoder.
// [map] tile_url (ZV_MAP_TILE_URL) is the raster tile address with "{z}", "{x}" and "{y}" in it;
// a key the tile service asks for belongs in it too. By default the public tile service.
// [printer] default_address (ZV_PRINTER_DEFAULT_ADDRESS) is the address of a printer
// configuration nobody has set up yet.
// [telegram] link_domain (ZV_TELEGRAM_LINK_DOMAIN) is the messenger's public link domain, and
// default_bot (ZV_TELEGRAM_DEFAULT_BOT) the bot account the store links with.
struct AppSettings {
    QString apiBaseUrl;
    QString serviceToken;
    QString videoApiBaseUrl;
    QString geocoderBaseUrl;
    QString mapTileUrl;
    QString printerDefaultAddress = defaultPrinterAddress();
    QString telegramLinkDomain = defaultTelegramLinkDomain();
    QString telegramDefaultBot = defaultTelegramBot();

    static QString defaultApiBaseUrl();
    static QString defaultGeocoderBaseUrl();
    static QString defaultMapTileUrl();
    // A private LAN address.
    static QString defaultPrinterAddress();
    static QString defaultTelegramLinkDomain();
    static QString defaultTelegramBot();
    static QString settingsFilePath();
    // Reads the file and the environment; apiBaseUrl always ends in "/api/v1/".
    static AppSettings load(const QString &filePath = settingsFilePath());
    static QString normaliseBaseUrl(const QString &url);

    // The process-wide settings, loaded once; tests replace them.
    static const AppSettings &current();
    static void setCurrent(const AppSettings &settings);
};

} // namespace zv
