#include "feature/seller/presentation/widgets/shop_app_bar.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/permission_guard.h"
#include "feature/seller/presentation/widgets/seller_nav_badge.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>

namespace zv {

namespace {

QToolButton *barButton(const QString &objectName, const QString &glyph, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(44, 44);
    button->setIconSize(QSize(22, 22));
    button->setIcon(SvgIcon::icon(glyph, AppTheme::current().scheme().onPrimary, 22));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 22px; background: transparent; }"
                                         " QToolButton:hover { background: rgba(255, 255, 255, 40); }"));
    return button;
}

} // namespace

ShopAppBar::ShopAppBar(PermissionCubit *permissions, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("shopAppBar"));
    setFixedHeight(expandedHeight);
    const ColorScheme &s = AppTheme::current().scheme();

    m_language = barButton(QStringLiteral("seller_language_button"), QStringLiteral("nav/translate"), this);
    connect(m_language, &QToolButton::clicked, this, &ShopAppBar::languagePressed);

    m_title = plainLabel(this);
    m_title->setObjectName(QStringLiteral("shopAppBarTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(TextStyle{20, 1.2, 700, 0, s.onPrimary}.font());
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, s.onPrimary);
    m_title->setPalette(palette);

    // The badge sits 4 in from the button's right edge and 4 above its top edge.
    auto *bell = new QWidget;
    bell->setFixedSize(48, 48);
    m_notifications = barButton(QStringLiteral("sellerNotificationButton"), QStringLiteral("nav/notifications"), bell);
    m_notifications->move(0, 4);
    connect(m_notifications, &QToolButton::clicked, this, &ShopAppBar::notificationsPressed);
    m_badge = new SellerNavBadge(bell);
    m_badge->setObjectName(QStringLiteral("shopAppBarBadge"));
    auto *guard = new PermissionGuard(bell, PermissionGuardMode::hide, QStringLiteral("notification"),
                                      QStringLiteral("view"), permissions, this);
    guard->setObjectName(QStringLiteral("shopAppBarNotificationGuard"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 4, 0);
    row->setSpacing(0);
    row->addWidget(m_language, 0, Qt::AlignVCenter);
    row->addWidget(m_title, 1);
    row->addWidget(guard, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    // The title stays centred: the leading side balances the actions.
    row->insertSpacing(1, 8);
    retranslate();
    setUnreadCount(0);
}

void ShopAppBar::setUnreadCount(int count)
{
    m_badge->setCount(count);
    m_badge->adjustSize();
    m_badge->move(m_notifications->geometry().right() + 1 - 4 - m_badge->width(), m_notifications->y() - 4);
    m_badge->raise();
}

void ShopAppBar::setScrollOffset(int offset)
{
    setFixedHeight(qBound(toolbarHeight, expandedHeight - qMax(0, offset), expandedHeight));
}

void ShopAppBar::retranslate()
{
    m_language->setToolTip(t("language.title"));
    m_title->setText(t("seller.title"));
    m_notifications->setToolTip(t("notification"));
}

void ShopAppBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void ShopAppBar::paintEvent(QPaintEvent *)
{
    const ColorScheme &s = AppTheme::current().scheme();
    QPainter painter(this);
    QLinearGradient fill(QPointF(0, 0), QPointF(width(), height()));
    fill.setColorAt(0, s.primary);
    fill.setColorAt(1, s.primary.darker(118));
    painter.fillRect(rect(), fill);
}

} // namespace zv
