/*
 * Picks theme colour pairs for user statuses, role statuses and permission actions, and paints
 * them as pill-shaped labels. The colour functions are plain lookups on the scheme passed in; the
 * badge subclasses call them with the current theme's scheme and hand the pair to PillBadge, which
 * keeps it until paintEvent draws with it. A badge therefore holds a snapshot of the theme,
 * replaced only through setLook.
 */
#include "feature/permission/presentation/widgets/status_badges.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "feature/permission/domain/permission_grouping.h"

#include <QFontMetrics>
#include <QPainter>

namespace zv {

BadgeColours userStatusColours(StoreUserStatus status, const ColorScheme &scheme)
{
    switch (status) {
    case StoreUserStatus::active:
        return {scheme.secondaryContainer, scheme.onSecondaryContainer};
    case StoreUserStatus::invited:
        return {scheme.tertiaryContainer, scheme.onTertiaryContainer};
    case StoreUserStatus::suspended:
        return {scheme.errorContainer, scheme.onErrorContainer};
    case StoreUserStatus::inactive:
        // Shares the neutral pair below with any value outside the enum; having no default lets
        // the compiler warn when a status is added.
        break;
    }
    return {scheme.surfaceContainerHighest, scheme.onSurfaceVariant};
}

BadgeColours roleStatusColours(RoleStatus status, const ColorScheme &scheme, RoleStatusLook look)
{
    if (look == RoleStatusLook::alerting)
        return status == RoleStatus::active ? BadgeColours{scheme.primaryContainer, scheme.onPrimaryContainer}
                                            : BadgeColours{scheme.errorContainer, scheme.onErrorContainer};
    if (status == RoleStatus::active)
        return {scheme.secondaryContainer, scheme.onSecondaryContainer};
    return {scheme.surfaceContainerHighest, scheme.onSurfaceVariant};
}

BadgeColours actionColours(const QString &action, const ColorScheme &scheme)
{
    // The case numbers are the ranks permissionOrder gives, so renumbering there recolours the
    // labels here. Any other rank gets the neutral background.
    switch (permission_groups::permissionOrder(action)) {
    case 0:
        return {scheme.tertiaryContainer, scheme.onTertiaryContainer};
    case 1:
        return {scheme.primaryContainer, scheme.onPrimaryContainer};
    case 2:
        return {scheme.secondaryContainer, scheme.onSecondaryContainer};
    case 3:
        return {scheme.errorContainer, scheme.onErrorContainer};
    default:
        return {scheme.surfaceContainerHighest, scheme.onSurface};
    }
}

PillBadge::PillBadge(const QString &text, BadgeColours colours, bool compact, QWidget *parent)
    : QLabel(text, parent), m_colours(colours), m_compact(compact)
{
    setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setPointSize(compact ? 10 : 11);
    f.setWeight(QFont::DemiBold);
    setFont(f);
    // Keeps a layout from stretching the pill beyond sizeHint; minimumSizeHint is the same size,
    // so it is not squeezed either.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void PillBadge::setLook(const QString &text, BadgeColours colours)
{
    m_colours = colours;
    setText(text);
    // Needed when only the colours differ, as setting an unchanged text need not cause a repaint.
    update();
}

QSize PillBadge::sizeHint() const
{
    // Compact text 40 wide and 13 high gives 40 + 14 = 54 by 13 + 4 = 17.
    const int padX = m_compact ? 7 : 9;
    const int padY = m_compact ? 2 : 4;
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * padX, metrics.height() + 2 * padY};
}

// QLabel's own painting is not called, so label settings such as alignment or a pixmap do not
// show.
void PillBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the smoothed edge inside the widget: 54 by 17 becomes 53 by 16,
    // and the radius of 8 makes the ends half circles.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colours.background);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(m_colours.foreground);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

namespace {
QString userStatusBadgeKey(StoreUserStatus status)
{
    return QStringLiteral("store_users.status.") + storeUserStatusWire(status);
}
} // namespace

UserStatusBadge::UserStatusBadge(StoreUserStatus status, QWidget *parent)
    : PillBadge(t(userStatusBadgeKey(status)), userStatusColours(status, AppTheme::current().scheme()), true, parent)
{
    setObjectName(QStringLiteral("userStatusBadge"));
}

// Reads the current scheme again, so passing the same status also refreshes the colours after a
// theme change.
void UserStatusBadge::setStatus(StoreUserStatus status)
{
    setLook(t(userStatusBadgeKey(status)), userStatusColours(status, AppTheme::current().scheme()));
}

RoleStatusBadge::RoleStatusBadge(RoleStatus status, bool compact, QWidget *parent, RoleStatusLook look)
    : PillBadge(status == RoleStatus::active ? t("roles.status.active") : t("roles.status.inactive"),
                roleStatusColours(status, AppTheme::current().scheme(), look), compact, parent)
{
    setObjectName(QStringLiteral("roleStatusBadge"));
}

ActionLabel::ActionLabel(const QString &action, QWidget *parent)
    : PillBadge(action, actionColours(action, AppTheme::current().scheme()), true, parent)
{
    setObjectName(QStringLiteral("permissionActionLabel"));
}

} // namespace zv
