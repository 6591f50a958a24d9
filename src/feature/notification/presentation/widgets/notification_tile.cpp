/*
 * Draws one inbox row and turns mouse input on it into a tap or a swipe. The visible content sits
 * on a card that ignores the mouse, so the tile itself gets the events and can slide the card left
 * over a band it paints beneath. The press, move and release handlers share a press point, a drag
 * flag and an offset; drag and spring animation both change the offset through setOffset. Texts
 * stay whole in the item and are cut again when widths change.
 */
#include "feature/notification/presentation/widgets/notification_tile.h"

#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace zv {

namespace {

constexpr int kMessageLines = 3;
const QColor kSwipeBand = QColor::fromRgba(0xFF2E7D32);

// `text` cut to at most `lines` lines of `width`, the last one ending in an ellipsis when cut.
QString elideLines(const QString &text, const QFont &font, int width, int lines)
{
    // Without a usable width there is nothing to break against, so the text comes back uncut.
    if (width <= 0 || text.isEmpty())
        return text;
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList kept;
    int shown = 0;
    while (shown < lines) {
        QTextLine line = layout.createLine();
        // QTextLayout gives an invalid line once the text is used up, so short text ends the loop
        // early.
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const QString part = text.mid(line.textStart(), line.textLength());
        ++shown;
        // Only the last permitted line can be cut, and only when text is left after it. With 100
        // characters and a third line starting at 80, a length of 20 reaches the end and stays
        // whole, while 15 stops at 95 and is elided. elidedText gets everything from the line's
        // start, since the line alone would fit and gain no ellipsis.
        if (shown == lines && line.textStart() + line.textLength() < text.size()) {
            kept << metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        kept << part.trimmed();
    }
    layout.endLayout();
    return kept.join(QLatin1Char('\n'));
}

} // namespace

QString notificationTimeAgo(const std::optional<QDateTime> &createdAt, const QDateTime &now)
{
    if (!createdAt || !createdAt->isValid())
        return {};
    const qint64 seconds = createdAt->secsTo(now);
    if (seconds < 60)
        return QStringLiteral("just now");
    // Each step divides the previous whole number and drops the rest: 3599 seconds are 59m, 3600
    // are 60 minutes and so 1h.
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QString::number(minutes) + u'm';
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QString::number(hours) + u'h';
    const qint64 days = hours / 24;
    if (days < 30)
        return QString::number(days) + u'd';
    // Months count as 30 days and years as 365, so 45 days give 1mo, 364 give 12mo and 365 give
    // 1y.
    if (days < 365)
        return QString::number(days / 30) + QStringLiteral("mo");
    return QString::number(days / 365) + u'y';
}

NotificationIconStyle notificationIconStyle(NotificationCategory category)
{
    auto style = [](QRgb square, QRgb icon, const char *name) {
        return NotificationIconStyle{QColor::fromRgba(square), QColor::fromRgba(icon),
                                     QStringLiteral("inbox/") + QLatin1String(name)};
    };
    switch (category) {
    case NotificationCategory::order: return style(0xFFFFF3E0, 0xFFE65100, "bag");
    case NotificationCategory::promo: return style(0xFFFCE4EC, 0xFFD81B60, "tag");
    case NotificationCategory::system: return style(0xFFECEFF1, 0xFF455A64, "info");
    case NotificationCategory::review: return style(0xFFFFF8E1, 0xFFF57F17, "review");
    case NotificationCategory::account: return style(0xFFE3F2FD, 0xFF1565C0, "shield");
    case NotificationCategory::payment: return style(0xFFE8F5E9, 0xFF2E7D32, "payments");
    case NotificationCategory::wallet: return style(0xFFE0F2F1, 0xFF00695C, "wallet");
    case NotificationCategory::product: return style(0xFFE8EAF6, 0xFF3949AB, "box");
    }
    // Reached only by a value outside the cases above, which then looks like a system entry. As
    // the switch has no default label, compilers can warn when a new category lacks a case.
    return style(0xFFECEFF1, 0xFF455A64, "info");
}

NotificationTile::NotificationTile(NotificationItem item, std::function<void()> onTap,
                                   std::function<void()> onMarkRead, const QDateTime &now, QWidget *parent)
    : QWidget(parent), m_item(std::move(item)), m_onTap(std::move(onTap)), m_onMarkRead(std::move(onMarkRead))
{
    // Read from m_item, as the `item` parameter has been moved from by now.
    setObjectName(QStringLiteral("notif-") + m_item.id);
    setCursor(Qt::PointingHandCursor);
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();
    const NotificationIconStyle look = notificationIconStyle(m_item.category());

    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("notificationTileCard"));
    m_card->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The card has to be opaque, or the swipe band painted by the tile would show through it.
    m_card->setAutoFillBackground(true);
    QPalette cardPalette = m_card->palette();
    cardPalette.setColor(QPalette::Window,
                         m_item.isRead ? scheme.surface : blend(scheme.surface, scheme.primary, 0.06));
    m_card->setPalette(cardPalette);

    auto *square = plainLabel(m_card);
    square->setObjectName(QStringLiteral("notificationTileIcon"));
    square->setFixedSize(40, 40);
    square->setAlignment(Qt::AlignCenter);
    square->setPixmap(SvgIcon::pixmap(look.iconName, look.icon, 22, devicePixelRatioF()));
    square->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;").arg(look.square.name()));

    auto *title = plainLabel(titleText(), m_card);
    m_title = title;
    title->setObjectName(QStringLiteral("notificationTileTitle"));
    QFont titleFont = theme.font(TextRole::titleSmall);
    titleFont.setWeight(m_item.isRead ? QFont::DemiBold : QFont::ExtraBold);
    title->setFont(titleFont);
    title->setTextFormat(Qt::PlainText);
    title->setMinimumWidth(40);
    // With the width hint ignored, the layout sizes the label by the free space alone. Otherwise
    // the cut text would feed back into the width it is cut to.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto *age = plainLabel(notificationTimeAgo(m_item.createdAt, now), m_card);
    age->setObjectName(QStringLiteral("notificationTileAge"));
    age->setFont(theme.font(TextRole::labelSmall));
    QPalette agePalette = age->palette();
    agePalette.setColor(QPalette::WindowText, scheme.onSurfaceVariant);
    age->setPalette(agePalette);

    m_message = plainLabel(m_card);
    m_message->setObjectName(QStringLiteral("notificationTileMessage"));
    m_message->setFont(theme.font(TextRole::bodySmall));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_message->setPalette(agePalette);
    m_message->setVisible(!m_item.message.isEmpty());

    auto *dot = new QWidget(m_card);
    dot->setObjectName(QStringLiteral("notificationTileUnreadDot"));
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("background:%1;border-radius:4px;").arg(scheme.primary.name()));
    dot->setVisible(!m_item.isRead);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(age);
    auto *text = new QVBoxLayout;
    text->setSpacing(4);
    text->addLayout(titleRow);
    text->addWidget(m_message);
    auto *row = new QHBoxLayout(m_card);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(square, 0, Qt::AlignTop);
    row->addLayout(text, 1);
    row->addWidget(dot, 0, Qt::AlignVCenter);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
    // A first cut, made before the filter below is installed; later resizes bring the final
    // widths.
    placeMessage();
    // The texts are cut to the width their labels end up with, which the card's layout sets.
    m_message->installEventFilter(this);

    // The animation goes through setOffset, so card and band move together just as in a drag.
    m_spring = new QVariantAnimation(this);
    m_spring->setDuration(180);
    m_spring->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_spring, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setOffset(v.toInt()); });
}

NotificationTile::~NotificationTile() = default;

QString NotificationTile::titleText() const
{
    return m_item.title.isEmpty() ? QStringLiteral("(no title)") : m_item.title;
}

// Cuts both texts to the current label widths. It starts from the item's full strings and not from
// what the labels show, so a row that grows gets its words back.
void NotificationTile::placeMessage()
{
    if (m_title->width() > 0)
        m_title->setText(QFontMetrics(m_title->font()).elidedText(titleText(), Qt::ElideRight, m_title->width()));
    // A label without a width falls back to the tile's width less 100, and the result is at least
    // 40: a tile 120 wide gives max(40, 20) = 40. A width of 0 or less would make elideLines
    // return the whole text.
    const int width = std::max(40, m_message->width() > 0 ? m_message->width() : this->width() - 100);
    m_message->setText(elideLines(m_item.message, m_message->font(), width, kMessageLines));
}

void NotificationTile::setOffset(int offset)
{
    // The card can neither go right of its place nor further left than the tile's width: a drag of
    // 30 to the right asks for -30 and gets 0.
    m_offset = std::clamp(offset, 0, std::max(0, width()));
    m_card->move(-m_offset, m_card->y());
    update();
}

// Returns the card to 0 from wherever it is now; a row already at rest starts no animation.
void NotificationTile::springBack()
{
    m_spring->stop();
    if (m_offset == 0)
        return;
    m_spring->setStartValue(m_offset);
    m_spring->setEndValue(0);
    m_spring->start();
}

void NotificationTile::mousePressEvent(QMouseEvent *event)
{
    // The base class ignores the event, so a right click, for instance, goes on to the parent.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Otherwise the animation would go on moving the card under the pointer. If it is caught
    // halfway, springBack on release brings it home.
    m_spring->stop();
    m_pressAt = event->position().toPoint();
    m_dragging = false;
    event->accept();
}

void NotificationTile::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressAt)
        return;
    // Positions are relative to the tile, which stays put while the card moves, so the drag does
    // not distort its own distance.
    const QPoint delta = event->position().toPoint() - *m_pressAt;
    // The flag stays set until release, so a drag that returns to its start is not taken for a
    // tap. Both axes count: 5 left and 3 down make 8 and start a drag.
    if (!m_dragging && delta.manhattanLength() >= tapSlop)
        m_dragging = true;
    if (m_dragging && !m_item.isRead)
        setOffset(-delta.x());
    event->accept();
}

void NotificationTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressAt || event->button() != Qt::LeftButton)
        return;
    // Both answers are taken before the state they depend on is reset. In a row 300 wide a swipe
    // needs an offset of 300 * 0.4 = 120; a shorter drag calls neither action.
    const bool tapped = !m_dragging;
    const bool swiped = m_dragging && !m_item.isRead && m_offset >= width() * swipeThreshold;
    m_pressAt.reset();
    m_dragging = false;
    event->accept();
    springBack();
    // The actions may rebuild the list and delete this row, so they come last.
    if (tapped && m_onTap)
        m_onTap();
    else if (swiped && m_onMarkRead)
        m_onMarkRead();
}

// A parent paints before its children, so the card covers this band except for the strip it has
// slid away from.
void NotificationTile::paintEvent(QPaintEvent *)
{
    if (m_offset <= 0)
        return;
    QPainter painter(this);
    QColor band = kSwipeBand;
    band.setAlphaF(0.92);
    painter.fillRect(rect(), band);
    const QFont font = AppTheme::current().font(TextRole::labelLarge);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QString label = QStringLiteral("Mark as read");
    const int textWidth = QFontMetrics(font).horizontalAdvance(label);
    // Placed from the right edge, where the strip opens. With a width of 300 and 90 of text, the
    // text spans 190 to 280 and the icon, 20 wide, starts at 162, which leaves a gap of 8.
    const int right = width() - 20;
    const QRect textRect(right - textWidth, 0, textWidth, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignRight, label);
    const QPixmap icon = SvgIcon::pixmap(QStringLiteral("inbox/mark_read"), Qt::white, 20, devicePixelRatioF());
    painter.drawPixmap(textRect.left() - 28, (height() - 20) / 2, icon);
}

bool NotificationTile::eventFilter(QObject *watched, QEvent *event)
{
    // Setting the text may resize the label once more, but the same width gives the same text, so
    // this settles.
    if (watched == m_message && event->type() == QEvent::Resize)
        placeMessage();
    return QWidget::eventFilter(watched, event);
}

void NotificationTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeMessage();
    // The layout puts the card back at x 0 when the tile is resized, so an open row has to be
    // shifted again.
    m_card->move(-m_offset, m_card->y());
}

} // namespace zv
