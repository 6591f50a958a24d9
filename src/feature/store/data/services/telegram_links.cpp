/*
 * Turns a link sent by the service into a launch. The link must first pass as https on the
 * configured domain; then the messenger's own deep link is tried, and the web link is opened when
 * no deep link can be built or the launcher refuses it. The two public openers differ only in the
 * query key they read and in whether a missing value rules the deep link out.
 */
#include "feature/store/data/services/telegram_links.h"

#include "core/services/url_launcher.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace zv {

namespace {

// The name goes unescaped into the deep link, so characters that would start another query part,
// such as & or #, must not pass.
bool telegramPlainBot(const QString &bot)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_]{3,64}$"));
    return pattern.match(bot).hasMatch();
}

bool telegramPlainStart(const QString &value)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return pattern.match(value).hasMatch();
}

} // namespace

std::optional<QString> TelegramLinks::botUsername(const QString &link) const
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.host().compare(domain, Qt::CaseInsensitive) != 0 || domain.isEmpty())
        return std::nullopt;
    const QStringList segments = url.path().split(u'/', Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return std::nullopt;
    // Empty parts are skipped, so "/shop_bot/x" gives "shop_bot" and not the blank before the
    // first slash.
    return segments.first();
}

QUrl TelegramLinks::safeWebLink(const QString &link) const
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || domain.isEmpty()
        || url.host().compare(domain, Qt::CaseInsensitive) != 0 || !url.userInfo().isEmpty())
        return {};
    return url;
}

QUrl TelegramLinks::deepLink(const QString &bot, const QString &key, const QString &value)
{
    if (!telegramPlainBot(bot) || (!value.isEmpty() && !telegramPlainStart(value)))
        return {};
    return QUrl(QStringLiteral("tg://resolve?domain=") + bot + u'&' + key + u'=' + value, QUrl::StrictMode);
}

bool TelegramLinks::open(UrlLauncher &launcher, const QString &link, const QString &key, bool needsValue) const
{
    const QUrl web = safeWebLink(link);
    if (web.isEmpty())
        return false;
    const std::optional<QString> bot = botUsername(link);
    // Decoded before it is checked: "a%26b" becomes "a&b", which fails the plain pattern and
    // leaves only the web link.
    const QString value = QUrlQuery(web).queryItemValue(key, QUrl::FullyDecoded);
    if (bot && (!needsValue || !value.isEmpty())) {
        const QUrl deep = deepLink(*bot, key, value);
        if (!deep.isEmpty() && launcher.open(deep))
            return true;
    }
    return launcher.open(web);
}

bool TelegramLinks::openGroupLink(UrlLauncher &launcher, const QString &link) const
{
    return open(launcher, link, QStringLiteral("startgroup"), true);
}

bool TelegramLinks::openBotLink(UrlLauncher &launcher, const QString &link) const
{
    return open(launcher, link, QStringLiteral("start"), false);
}

} // namespace zv
