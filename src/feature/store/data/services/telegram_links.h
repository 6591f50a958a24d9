#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace zv {

class UrlLauncher;

// The messenger links the Telegram page opens. Only links the console builds itself are handed
// to the system: a messenger deep link with a plain bot name and start value, or a web link on
// the configured domain. Anything else the service sends counts as a failed launch.
struct TelegramLinks {
    QString domain; // the messenger's public link domain ("t.me")

    // The first path segment of a web link on the domain, or none.
    std::optional<QString> botUsername(const QString &link) const;
    // The https link on the domain, or an empty URL for any other link.
    QUrl safeWebLink(const QString &link) const;
    // "tg://resolve?domain=<bot>&<key>=<value>" when the bot name and the value are plain;
    // an empty URL otherwise.
    static QUrl deepLink(const QString &bot, const QString &key, const QString &value);

    // "Add Bot to Group": the deep link with the link's "startgroup", else the link itself.
    bool openGroupLink(UrlLauncher &launcher, const QString &link) const;
    // The bot's own chat: the deep link with the link's "start" (or none), else the link itself.
    bool openBotLink(UrlLauncher &launcher, const QString &link) const;

private:
    bool open(UrlLauncher &launcher, const QString &link, const QString &key, bool needsValue) const;
};

} // namespace zv
