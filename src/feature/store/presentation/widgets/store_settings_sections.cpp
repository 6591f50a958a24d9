/*
 * Draws the picture areas of the store settings and builds the small pieces around them: chips,
 * titled groups and navigation rows. A picture area shows one of three things: a chosen image it
 * paints itself, a network image held as a child widget, or the placeholder it was given. State
 * changes go through display(), while resizeEvent() keeps the children fitted to the area. The
 * free functions read the theme once as they build, so their widgets keep those colours, whereas
 * the banner gradient reads it at each paint.
 */
#include "feature/store/presentation/widgets/store_settings_sections.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QColor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace zv {

StoreImageArea::StoreImageArea(QWidget *empty, bool round, QWidget *parent) : QWidget(parent), m_empty(empty), m_round(round)
{
    // The area becomes the placeholder's parent and so deletes it; it must not be null, as it is
    // used unchecked here and on each resize.
    m_empty->setParent(this);
    setCursor(Qt::PointingHandCursor);
}

// A chosen image wins over the url, and the placeholder shows only when both are empty. Going from
// url "a" to a chosen image and back to "a" deletes the network child, then builds a new one.
void StoreImageArea::display(const QImage &chosen, const QString &url)
{
    m_chosen = chosen;
    // The same url with no chosen image keeps the current child, so a repeated call doesn't build
    // it again. A chosen image must remove it, because a child would cover what paintEvent()
    // draws.
    if (url != m_url || (m_network && !chosen.isNull())) {
        delete m_network;
        // The check below builds a new child only while this is null.
        m_network = nullptr;
    }
    m_url = url;
    if (chosen.isNull() && !url.isEmpty() && !m_network) {
        m_network = new AppNetworkImage(url, std::nullopt, std::nullopt, ImageFit::cover, nullptr, nullptr, this);
        m_network->setObjectName(QStringLiteral("storeImageNetwork"));
        m_network->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The area may already have its final size, in which case no resize event would come to
        // place the new child.
        m_network->setGeometry(rect());
        // The clip in paintEvent() doesn't reach child widgets, so a round area masks the child
        // itself.
        if (m_round)
            m_network->setMask(QRegion(rect(), QRegion::Ellipse));
        m_network->show();
    }
    m_empty->setVisible(chosen.isNull() && url.isEmpty());
    setProperty("shownUrl", chosen.isNull() ? url : QString());
    setProperty("showsChosen", !chosen.isNull());
    // A new child is stacked on top of its siblings, so the overlays are lifted back above it; the
    // last in the list ends up topmost.
    for (QWidget *over : m_over)
        over->raise();
    update();
}

void StoreImageArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_empty->setGeometry(rect());
    // Only overlays that set "fillsArea", as StoreBannerShade does, are stretched here; the others
    // keep their own geometry.
    for (QWidget *over : m_over)
        if (over->property("fillsArea").toBool())
            over->setGeometry(rect());
    if (m_network) {
        m_network->setGeometry(rect());
        // A mask doesn't scale with its widget, so it is cut again for the new size.
        if (m_round)
            m_network->setMask(QRegion(rect(), QRegion::Ellipse));
    }
}

void StoreImageArea::paintEvent(QPaintEvent *)
{
    if (m_chosen.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_round) {
        QPainterPath clip;
        clip.addEllipse(QRectF(rect()));
        painter.setClipPath(clip);
    }
    // Covers the area without distortion and centres the surplus. A 400x400 image in a 300x100
    // area scales to 300x300 and is drawn from y = -100, losing 100 pixels at the top and at the
    // bottom.
    const QSize scaled = m_chosen.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    painter.drawImage(target, m_chosen);
}

void StoreImageArea::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the area cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick)
        m_onClick();
}

void StoreBannerGradient::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor primary = AppTheme::current().scheme().primary;
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, primary.lighter(125));
    gradient.setColorAt(1, primary.darker(130));
    painter.fillRect(rect(), gradient);
    const QPixmap icon = SvgIcon::pixmap(QStringLiteral("picture"), QColor(255, 255, 255, 90), 64, devicePixelRatioF());
    // Centred across, but 30 pixels above the middle: in a height of 200 the icon starts at y =
    // 38.
    painter.drawPixmap(QPoint((width() - 64) / 2, (height() - 64) / 2 - 30), icon);
}

StoreBannerShade::StoreBannerShade(QWidget *parent) : QWidget(parent)
{
    // The shade covers the whole area, so it must let clicks through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setProperty("fillsArea", true);
}

void StoreBannerShade::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, QColor(0, 0, 0, 40));
    shade.setColorAt(1, QColor(0, 0, 0, 150));
    painter.fillRect(rect(), shade);
}

QLabel *storeImageEditChip(const QString &icon, const QString &text, QWidget *parent)
{
    auto *chip = plainLabel(parent);
    chip->setObjectName(QStringLiteral("storeImageEditChip"));
    // Keeps markup in the text from being rendered as rich text.
    chip->setTextFormat(Qt::PlainText);
    chip->setText(text);
    chip->setProperty("icon", icon);
    chip->setStyleSheet(QStringLiteral("QLabel { background: rgba(0,0,0,150); color: white; border-radius: 10px; padding: 4px 10px; }"));
    chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    return chip;
}

QLabel *storeStatusChip(Status status, QWidget *parent)
{
    // Active is the starting case; inactive and pending replace both text and colour.
    QString text = t("common.status.active");
    QColor colour(0x2E, 0x7D, 0x32);
    if (status == Status::inactive) {
        text = t("common.status.inactive");
        colour = QColor(0x75, 0x75, 0x75);
    } else if (status == Status::pending) {
        text = t("common.status.pending");
        colour = QColor(0xE6, 0x51, 0x00);
    }
    auto *chip = plainLabel(text, parent);
    chip->setObjectName(QStringLiteral("storeStatusChip"));
    chip->setProperty("status", toWire(status));
    chip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 10px; padding: 2px 10px; font-weight: 600; }")
                            .arg(colour.name()));
    return chip;
}

QWidget *storeSettingsGroup(const QString &icon, const QString &title, QWidget *content, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *group = new QFrame(parent);
    group->setObjectName(QStringLiteral("storeSettingsGroup"));
    group->setProperty("title", title);
    // The selector names this frame, so the border and background don't spread to the widgets
    // inside it.
    group->setStyleSheet(QStringLiteral("#storeSettingsGroup { background: %1; border: 1px solid %2; border-radius: 16px; }")
                             .arg(scheme.surface.name(), scheme.outlineVariant.name()));
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    auto *iconLabel = plainLabel(group);
    iconLabel->setPixmap(SvgIcon::pixmap(icon, AppTheme::current().primaryText(), 22));
    auto *titleLabel = plainLabel(title, group);
    titleLabel->setFont(AppTheme::current().font(TextRole::titleMedium));
    head->addWidget(iconLabel);
    head->addWidget(titleLabel, 1);
    column->addLayout(head);
    // The group takes ownership of the content, which must not be null.
    content->setParent(group);
    column->addWidget(content);
    return group;
}

// The callback is called without a check, so it must not be empty.
QWidget *storeNavRow(const char *name, const QString &icon, const QColor &iconColour, const QString &title,
                     const QString &subtitle, std::function<void()> onClick, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *row = new QPushButton(parent);
    row->setObjectName(QLatin1String(name));
    row->setCursor(Qt::PointingHandCursor);
    row->setFlat(true);
    // A button's size hint comes from its own text and icon, which are unset here, so the height
    // is given explicitly to fit two lines of labels.
    row->setMinimumHeight(56);
    // A row on the card's surface, not a button's amber fill, so its icon and texts stay legible.
    row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; border-radius: 10px; background: transparent; }"
                                      " QPushButton:hover { background: %1; }")
                           .arg(scheme.surfaceContainerLow.name()));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 6, 8, 6);
    auto *iconLabel = plainLabel(row);
    iconLabel->setPixmap(SvgIcon::pixmap(icon, iconColour, 24));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *titleLabel = plainLabel(title, row);
    titleLabel->setFont(AppTheme::current().font(TextRole::titleSmall));
    auto *subLabel = plainLabel(subtitle, row);
    subLabel->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
    texts->addWidget(titleLabel);
    texts->addWidget(subLabel);
    auto *chevron = plainLabel(row);
    chevron->setPixmap(SvgIcon::pixmap(QStringLiteral("home_chevron_right"), scheme.onSurfaceVariant, 20));
    // The labels lie over the button and would otherwise be the target of the mouse, so they pass
    // it through for the whole row to respond.
    for (QLabel *label : {iconLabel, titleLabel, subLabel, chevron})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(iconLabel);
    layout->addLayout(texts, 1);
    layout->addWidget(chevron);
    // The lambda owns the callback, and with the row as context the connection ends when the row
    // is destroyed.
    QObject::connect(row, &QPushButton::clicked, row, [onClick = std::move(onClick)] { onClick(); });
    return row;
}

} // namespace zv
