/*
 * Builds one row for a printer profile and turns mouse and menu input into signals; the tile
 * itself changes nothing, its owner does the work. The constructor lays out everything from a copy
 * of the profile and the current colours, and nothing updates it later, so a changed profile needs
 * a new tile. The icon helpers work at twice the pixel count of the logical size. A left click on
 * the row emits tapped(), while the menu actions are passed on as the other three signals.
 */
#include "feature/printing/presentation/pages/printer_profile_tile.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

#include <cmath>

namespace zv {

namespace {

// The connection icons drawn by hand, 24 units square.
QPixmap connectionIcon(PrinterConnectionType type, const QColor &color, int size)
{
    // At size 22 the pixmap holds 44 by 44 pixels, yet the painter counts 22 units, so the scale
    // of 22/24 fits the 24-unit drawing into it.
    const qreal dpr = 2.0;
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (type) {
    case PrinterConnectionType::network:
        for (int ring = 0; ring < 3; ++ring) {
            // The radii are 4, 8.5 and 13 around (12, 19). Qt counts arc angles in sixteenths of a
            // degree, counter-clockwise from three o'clock: from 45 over 90 degrees is the quarter
            // facing up.
            const qreal r = 4.0 + ring * 4.5;
            painter.drawArc(QRectF(12 - r, 19 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
        }
        painter.setBrush(color);
        painter.drawEllipse(QPointF(12, 19), 1.3, 1.3);
        break;
    case PrinterConnectionType::usb: {
        QPainterPath path;
        path.moveTo(12, 21);
        path.lineTo(12, 4);
        path.moveTo(12, 16);
        path.lineTo(7, 12);
        path.lineTo(7, 9);
        path.moveTo(12, 14);
        path.lineTo(17, 10);
        path.lineTo(17, 7);
        painter.drawPath(path);
        painter.drawLine(QPointF(10, 6), QPointF(12, 3));
        painter.drawLine(QPointF(14, 6), QPointF(12, 3));
        // Filling starts only after the path is drawn: with a brush set, drawPath() would also
        // fill the area enclosed by each bent branch.
        painter.setBrush(color);
        painter.drawEllipse(QPointF(7, 8), 1.5, 1.5);
        painter.drawRect(QRectF(15.8, 5, 2.4, 2.4));
        painter.drawEllipse(QPointF(12, 20), 1.8, 1.8);
        break;
    }
    case PrinterConnectionType::bluetooth: {
        QPainterPath path;
        // One unbroken stroke, mirrored about y = 12: it starts at the left, runs down to (12,
        // 21), up the spine to (12, 3) and back to the left.
        path.moveTo(7, 7.5);
        path.lineTo(17, 16.5);
        path.lineTo(12, 21);
        path.lineTo(12, 3);
        path.lineTo(17, 7.5);
        path.lineTo(7, 16.5);
        painter.drawPath(path);
        break;
    }
    }
    return pixmap;
}

QIcon starOutlineIcon(const QColor &color)
{
    QPixmap pixmap(QSize(36, 36));
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(18 / 24.0, 18 / 24.0);
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? 10.0 : 4.3;
        // Ten corners, 36 degrees apart, alternate between the outer and inner radius. Starting at
        // -90 degrees puts the first at (12, 2.5), straight up since y grows downwards; the second
        // lands near (14.5, 9.0).
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(12 + radius * std::cos(angle), 12.5 + radius * std::sin(angle));
    }
    painter.drawPolygon(star);
    return QIcon(pixmap);
}

// The style's icon in one colour.
QIcon tinted(const QIcon &icon, const QColor &color)
{
    QPixmap pixmap = icon.pixmap(QSize(18, 18), 2.0);
    {
        // SourceIn keeps the icon's alpha and replaces its colour. The block ends the painter
        // before the pixmap is made into an icon.
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), color);
    }
    return QIcon(pixmap);
}

} // namespace

QString printerProfileSubtitle(const PrinterConfig &config)
{
    const QString separator = QStringLiteral(" · ");
    return enumName(config.connectionType).toUpper() + separator + enumName(config.paperWidth) + separator
           + config.ipAddress + QLatin1Char(':') + QString::number(config.port);
}

PrinterProfileTile::PrinterProfileTile(PrinterProfileEntity profile, QWidget *parent)
    : QFrame(parent), m_profile(std::move(profile))
{
    setObjectName(QStringLiteral("printerProfileTile"));
    setProperty("profileId", m_profile.id);
    setCursor(Qt::PointingHandCursor);
    const ColorScheme &scheme = AppTheme::current().scheme();

    auto *avatar = plainLabel(this);
    avatar->setObjectName(QStringLiteral("printerProfileTileIcon"));
    avatar->setProperty("connectionType", enumName(m_profile.config.connectionType));
    avatar->setFixedSize(40, 40);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(connectionIcon(m_profile.config.connectionType, scheme.onPrimaryContainer, 22));
    // A radius of 20 is half the fixed size of 40, which makes the background a circle.
    avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;").arg(scheme.primaryContainer.name()));

    auto *name = plainLabel(m_profile.name, this);
    name->setObjectName(QStringLiteral("printerProfileTileName"));
    QFont strong = name->font();
    strong.setWeight(QFont::DemiBold);
    name->setFont(strong);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(name);
    if (m_profile.isDefault) {
        auto *badge = plainLabel(QStringLiteral("Default"), this);
        badge->setObjectName(QStringLiteral("printerProfileDefaultBadge"));
        badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 1px 8px; "
                                            "font-size: 11px;")
                                 .arg(scheme.primaryContainer.name(), scheme.onPrimaryContainer.name()));
        titleRow->addWidget(badge);
    }
    titleRow->addStretch();
    auto *subtitle = plainLabel(printerProfileSubtitle(m_profile.config), this);
    subtitle->setObjectName(QStringLiteral("printerProfileTileSubtitle"));
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addLayout(titleRow);
    texts->addWidget(subtitle);

    // Owned by the tile, because setMenu() does not take ownership.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("printerProfileTileMenu"));
    QAction *setDefault = menu->addAction(starOutlineIcon(scheme.onSurface), QStringLiteral("Set as Default"));
    setDefault->setObjectName(QStringLiteral("profileActionSetDefault"));
    QAction *exportAction = menu->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QStringLiteral("Export"));
    exportAction->setObjectName(QStringLiteral("profileActionExport"));
    QAction *remove = menu->addAction(tinted(style()->standardIcon(QStyle::SP_TrashIcon), scheme.error),
                                      QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("profileActionDelete"));
    // Signal to signal: the checked flag of triggered() is dropped.
    connect(setDefault, &QAction::triggered, this, &PrinterProfileTile::setDefaultRequested);
    connect(exportAction, &QAction::triggered, this, &PrinterProfileTile::exportRequested);
    connect(remove, &QAction::triggered, this, &PrinterProfileTile::deleteRequested);

    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("printerProfileTileMenuButton"));
    m_menuButton->setText(QStringLiteral("⋮"));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setMenu(menu);
    // The button's text is the menu sign already, so the style's arrow is taken away.
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton { font-size: 18px; } "
                                               "QToolButton::menu-indicator { image: none; }"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(14);
    row->addWidget(avatar);
    // The texts take all spare width, which holds the menu button at the right edge.
    row->addLayout(texts, 1);
    row->addWidget(m_menuButton);
}

void PrinterProfileTile::mousePressEvent(QMouseEvent *event)
{
    // Taken, so that the release comes here too.
    event->accept();
}

void PrinterProfileTile::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // A press dragged off the tile and released outside counts as withdrawn. The signal comes
    // last, so nothing here touches the tile after a handler has run.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

} // namespace zv
