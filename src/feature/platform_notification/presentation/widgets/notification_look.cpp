/*
 * Holds the wording and looks that the notification screens share: date texts, the deep-link rule
 * with its menu entries, the tinted pill and icon box, and the line under a past send. The
 * functions keep no state of their own, and the widgets they build belong to the parent passed in.
 */
#include "feature/platform_notification/presentation/widgets/notification_look.h"

#include "shared/widgets/pill_label.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "core/utils/display_format.h"

#include <QFont>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>

namespace zv::notification {

QString shortDateTime(const QDateTime &dateTime)
{
    // "AP" writes "PM"; "a" would write "pm".
    return fmt::shortDateTime(dateTime.toLocalTime());
}

QString longDateTime(const QDateTime &dateTime)
{
    // Converted once, so that the date and the time describe the same local moment; near midnight
    // the UTC date can be a day off.
    const QDateTime local = dateTime.toLocalTime();
    return fmt::longDate(local.date()) + QStringLiteral(" · ") + fmt::time(local);
}

// Entries ending in "=" do not pass isDeepLinkValid() until an id is added. A destination added
// here must also go into the pattern there.
QStringList deepLinkDestinations()
{
    return {QStringLiteral("home"),   QStringLiteral("flash_sale?id="), QStringLiteral("product?id="),
            QStringLiteral("order_detail?id="), QStringLiteral("wallet"), QStringLiteral("coupons"),
            QStringLiteral("store?id=")};
}

bool isDeepLinkValid(const QString &link)
{
    // Spaces around the link are ignored, and a blank link passes because a link is optional.
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty())
        return true;
    // Matches the whole link and minds case: "product?id=a_1" passes, while "product?id=",
    // "home?id=1" and "Home" fail.
    static const QRegularExpression pattern(
        QStringLiteral("^(home|wallet|coupons|(flash_sale|product|order_detail|store)\\?id=[A-Za-z0-9_-]+)$"));
    return pattern.match(trimmed).hasMatch();
}

QString deepLinkProblemText()
{
    return QStringLiteral("Choose a destination and add its id");
}

PillLabel *pill(const QString &text, const QColor &colour, qreal opacity, int pixelSize, int weight, QWidget *parent)
{
    auto *label = new PillLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    label->setFont(f);
    label->setColours(colour, opacity);
    label->setRadius(20);
    label->setPadding(8, 3);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

QLabel *categoryIconBox(PlatformNotificationCategory category, int side, int iconSize, int radius, QWidget *parent)
{
    auto *box = plainLabel(parent);
    box->setFixedSize(side, side);
    // The canvas is made in device pixels but painted in logical ones, which keeps it sharp: a
    // side of 40 at a ratio of 2 gives 80 by 80 pixels.
    const qreal dpr = parent ? parent->devicePixelRatioF() : 1.0;
    QPixmap canvas(QSize(side, side) * dpr);
    canvas.setDevicePixelRatio(dpr);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = colour(category);
    tint.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(0, 0, side, side), radius, radius);
    const QPixmap icon = SvgIcon::pixmap(iconName(category), colour(category), iconSize, dpr);
    // Centres the icon: a side of 40 and an icon of 20 leave 10 on each side.
    p.drawPixmap(QPointF((side - iconSize) / 2.0, (side - iconSize) / 2.0), icon);
    p.end();
    box->setPixmap(canvas);
    return box;
}

} // namespace zv::notification

namespace zv::notification {

QString historySubtitle(const PlatformNotification &send)
{
    QString text = label(send.targetType) + QStringLiteral(" · ≈") + QString::number(send.estimatedAudience);
    if (send.totalRecipients >= 1)
        text += QStringLiteral(" · sent ") + QString::number(send.totalRecipients);
    const std::optional<QDateTime> when = send.sentAt ? send.sentAt : send.scheduleAt ? send.scheduleAt : send.createdAt;
    // With no date and no recipients the line ends after the audience, as in "Customers · ≈250".
    if (when)
        text += QStringLiteral(" · ") + shortDateTime(*when);
    return text;
}

} // namespace zv::notification
