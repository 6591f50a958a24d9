/*
 * Paints a list of subscriptions as cards and opens one by mouse or keyboard. The base list places
 * rows of one fixed height and calls back into paintRow() for each. setRows() replaces the data
 * and resets the list; the input handlers move m_hover and m_current, which paintRow() reads for
 * the highlight, and repaint only the rows affected. Opening a row passes a copy of it to
 * m_onOpen.
 */
#include "feature/subscription/presentation/widgets/admin_subscription_rows_view.h"

#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "feature/subscription/presentation/widgets/subscription_admin_views.h"
#include "shared/widgets/svg_icon.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zv {

namespace {

// A badge drawn at `x`, vertically centred on `centreY`; returns its width.
int rowsViewBadge(QPainter &p, int x, int centreY, const QString &text, const QColor &color, bool dot)
{
    QFont f = AppTheme::current().font(TextRole::labelSmall);
    f.setBold(true);
    p.setFont(f);
    const QFontMetrics fm(f);
    const int dotSpace = dot ? 12 : 0;
    // Eight pixels of padding on each side plus room for the dot: a text 40 wide with a dot gives
    // 68, and the text starts at x + 20, right of the dot, which ends at x + 14.5.
    const int w = fm.horizontalAdvance(text) + 16 + dotSpace;
    const int h = fm.height() + 4;
    const QRectF box(x, centreY - h / 2.0, w, h);
    p.setPen(dot ? Qt::NoPen : QPen(withOpacity(color, 0.5), 1));
    p.setBrush(withOpacity(color, 0.12));
    // The half pixel inset keeps the one pixel outline inside the box. With a dot the ends are
    // fully round and there is no outline; without one the corners have a radius of 6.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), dot ? h / 2.0 : 6, dot ? h / 2.0 : 6);
    if (dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(x + 11, centreY), 3.5, 3.5);
    }
    p.setPen(color);
    p.drawText(box.adjusted(8 + dotSpace, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    return w;
}

} // namespace

// The delegate captures `this` while the base is still being built, so the paint callback may run
// only once the members exist.
AdminSubscriptionRowsView::AdminSubscriptionRowsView(QWidget *parent)
    : CardListBody(CardDelegate{[](int, int) { return rowHeight; },
                                {}, {},
                                [this](QPainter &painter, int index, const QRect &box) {
                                    painter.setRenderHint(QPainter::Antialiasing);
                                    paintRow(painter, index, box);
                                }},
                   parent)
{
    setObjectName(QStringLiteral("adminSubscriptionRows"));
    // Without tracking, move events arrive only while a button is held, and hovering would not
    // highlight rows.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    CardArrangement arrangement;
    arrangement.rowGap = rowGap;
    setArrangement(arrangement);
}

void AdminSubscriptionRowsView::setRows(QList<AdminSubscriptionRow> rows)
{
    m_rows = std::move(rows);
    // The old hover index may point at a different row or past the end of the new list.
    m_hover = -1;
    // The selection keeps its position, not its subscription: index 7 becomes 2 when three rows
    // arrive, and -1 when none do.
    m_current = std::min(m_current, int(m_rows.size()) - 1);
    // Every row is painted again: the list places them from their one height.
    reset(int(m_rows.size()));
}

QString AdminSubscriptionRowsView::subtitleOf(const AdminSubscriptionRow &row)
{
    return row.ownerName.isEmpty() ? row.code : row.ownerName;
}

QSize AdminSubscriptionRowsView::sizeHint() const
{
    return QSize(400, contentHeight());
}

QRect AdminSubscriptionRowsView::rowRect(int index) const
{
    // Only the vertical span comes from the list; the full widget width is used so that a repaint
    // covers the whole row.
    const QRect place = itemRects().value(index);
    return QRect(0, place.top(), width(), place.height());
}

int AdminSubscriptionRowsView::rowAt(const QPoint &point) const
{
    return list().rowAt(point.x(), point.y());
}

void AdminSubscriptionRowsView::paintRow(QPainter &p, int index, const QRect &r) const
{
    const AdminSubscriptionRow &row = m_rows[index];
    const ColorScheme &s = AppTheme::current().scheme();
    const bool dark = s.surface.lightnessF() < 0.5;
    QPainterPath card;
    card.addRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    QColor fill = dark ? withOpacity(s.surfaceContainerHighest, 0.4) : withOpacity(Qt::white, 0.75);
    // The keyboard's current row is tinted only while the list has focus, the hovered one
    // regardless.
    if (index == m_hover || (index == m_current && hasFocus()))
        fill = blend(fill, s.primary, 0.06);
    p.fillPath(card, fill);
    // Only the outline: the brush may still hold the last row's status dot.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withOpacity(s.outlineVariant, 0.4), 1));
    p.drawPath(card);

    // Avatar.
    const QRect avatar(r.left() + 12, r.top() + (r.height() - 40) / 2, 40, 40);
    QLinearGradient g(avatar.topLeft(), avatar.bottomRight());
    g.setColorAt(0, s.primary);
    g.setColorAt(1, withOpacity(s.primary, 0.7));
    QPainterPath avatarPath;
    avatarPath.addRoundedRect(QRectF(avatar), 11, 11);
    p.fillPath(avatarPath, g);
    QFont initialsFont = font();
    initialsFont.setBold(true);
    initialsFont.setPixelSize(14);
    p.setFont(initialsFont);
    p.setPen(s.onPrimary);
    p.drawText(avatar, Qt::AlignCenter, subadmin::initials(row.name));

    // The period end and the chevron on the right.
    const int rightWidth = 110;
    // The right column is reserved first, and the text gets what is left. In a row 600 wide
    // starting at 0 it begins at 481, the text at 63, so the text is 481 - 63 - 8 = 410 wide.
    const QRect right(r.right() - rightWidth - 8, r.top(), rightWidth, r.height());
    p.setFont(AppTheme::current().font(TextRole::bodySmall));
    p.setPen(s.onSurfaceVariant);
    // The 24 pixels taken off the right keep the date clear of the chevron.
    p.drawText(right.adjusted(0, 0, -24, 0), Qt::AlignVCenter | Qt::AlignRight, subadmin::fmtDate(row.currentPeriodEnd));
    p.drawPixmap(right.right() - 20, r.center().y() - 10, SvgIcon::pixmap(QStringLiteral("home_chevron_right"), s.onSurfaceVariant, 20,
                                                                          devicePixelRatioF()));

    // Name, owner and badges.
    const int textLeft = avatar.right() + 12;
    // The floor of 40 keeps the width given to the eliding positive in very narrow rows.
    const int textWidth = std::max(40, right.left() - textLeft - 8);
    QFont nameFont = AppTheme::current().font(TextRole::titleSmall);
    nameFont.setBold(true);
    p.setFont(nameFont);
    p.setPen(s.onSurface);
    const QFontMetrics nameMetrics(nameFont);
    p.drawText(QRect(textLeft, r.top() + 8, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               nameMetrics.elidedText(row.name, Qt::ElideRight, textWidth));
    const QFont small = AppTheme::current().font(TextRole::bodySmall);
    p.setFont(small);
    p.setPen(s.onSurfaceVariant);
    const QFontMetrics smallMetrics(small);
    p.drawText(QRect(textLeft, r.top() + 8 + nameMetrics.height(), textWidth, smallMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               smallMetrics.elidedText(subtitleOf(row), Qt::ElideRight, textWidth));
    const int badgeY = r.bottom() - 15;
    // The label falls back to the tier's key when it has no name, while the colour is always
    // looked up by the key.
    const QString tierText = (row.tierName.isEmpty() ? row.tier : row.tierName).toUpper();
    // The first badge's width depends on its text, so the returned value decides where the status
    // badge starts.
    const int tierWidth = rowsViewBadge(p, textLeft, badgeY, tierText, subadmin::tierColor(row.tier), false);
    rowsViewBadge(p, textLeft + tierWidth + 6, badgeY, subadmin::statusLabel(row.status), subadmin::statusColor(row.status), true);
}

void AdminSubscriptionRowsView::mouseMoveEvent(QMouseEvent *event)
{
    const int hover = rowAt(event->position().toPoint());
    // Moves within one row cost no repaint; on a change both the row left and the row entered are
    // redrawn. A negative index means the pointer is over no row.
    if (hover != m_hover) {
        const int old = m_hover;
        m_hover = hover;
        if (old >= 0)
            update(rowRect(old));
        if (hover >= 0)
            update(rowRect(hover));
        setCursor(hover >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    QWidget::mouseMoveEvent(event);
}

void AdminSubscriptionRowsView::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = rowAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index >= 0 && m_onOpen) {
        m_current = index;
        // A copy, because the handler may call setRows(), which would leave a reference into
        // m_rows dangling.
        const AdminSubscriptionRow row = m_rows[index];
        m_onOpen(row);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void AdminSubscriptionRowsView::leaveEvent(QEvent *event)
{
    // update() only schedules the painting, so the row is drawn after m_hover is cleared and loses
    // its tint.
    if (m_hover >= 0)
        update(rowRect(m_hover));
    m_hover = -1;
    QWidget::leaveEvent(event);
}

void AdminSubscriptionRowsView::keyPressEvent(QKeyEvent *event)
{
    if (m_rows.isEmpty())
        return QWidget::keyPressEvent(event);
    const int old = m_current;
    switch (event->key()) {
    case Qt::Key_Down:
        // Stops at the last row without wrapping; from -1, with nothing selected, Down goes to row
        // 0.
        m_current = std::min(rowCount() - 1, m_current + 1);
        break;
    case Qt::Key_Up:
        // Up also lands on row 0 from -1, since the result is never below 0.
        m_current = std::max(0, m_current - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_current >= 0 && m_onOpen) {
            const AdminSubscriptionRow row = m_rows[m_current];
            m_onOpen(row);
        }
        // Enter is consumed even when nothing opens, and the selection has not moved, so no
        // repaint is needed.
        return;
    default:
        // Other keys go to the base class, so the event can travel on to the parent.
        return QWidget::keyPressEvent(event);
    }
    // There may have been no selection before; the new index is valid because the list is not
    // empty here.
    if (old >= 0)
        update(rowRect(old));
    update(rowRect(m_current));
}

} // namespace zv
