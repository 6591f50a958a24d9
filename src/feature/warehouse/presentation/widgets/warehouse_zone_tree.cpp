/*
 * Paints a tree of warehouse zones and handles its mouse input in a single widget, with no child
 * widget per row or button. ZoneForest groups the zones by parent, and relayout() walks that
 * forest from the roots through layoutNode() to fill m_nodes with rectangles for the current
 * width. Painting, hit testing and tooltips read those same nodes, and button places are worked
 * out on demand from the node and the current permission. A change of the folded set has to reset
 * m_laidOutWidth before relayout(), or the old nodes would stay.
 */
#include "feature/warehouse/presentation/widgets/warehouse_zone_tree.h"

#include "core/services/translator.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/warehouse/presentation/widgets/warehouse_badges.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/font_size.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace zv {

namespace {

struct ZoneTypeLook {
    const char *icon;
    QColor color;
};

ZoneTypeLook zoneTypeLook(std::optional<LocationType> type)
{
    // A zone without a type gets the icon and colour of a plain zone.
    switch (type.value_or(LocationType::zone)) {
    case LocationType::aisle:
        return {"view_list", QColor(0x1E, 0x88, 0xE5)};
    case LocationType::bay:
        return {"grid_view", QColor(0xFB, 0x8C, 0x00)};
    case LocationType::shelf:
        return {"order_list", QColor(0x43, 0xA0, 0x47)};
    case LocationType::bin:
        return {"inbox", QColor(0x8E, 0x24, 0xAA)};
    case LocationType::zone:
        break;
    }
    return {"map", QColor(0x00, 0x89, 0x7B)};
}

// Icons are drawn once per kind and size, not once per row.
const QPixmap &zoneTreeIcon(const QString &name, const QColor &color, int size, qreal dpr)
{
    // One cache serves every tree and is never emptied. The device pixel ratio is part of the key,
    // so a tree moved to a screen with another scale gets icons drawn for that scale.
    static QHash<QString, QPixmap> cache;
    const QString key = name + u'|' + color.name() + u'|' + QString::number(size) + u'|' + QString::number(dpr);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, SvgIcon::pixmap(name, color, size, dpr));
    // The reference points into the hash, and a later insert may move its entries. Use it before
    // the next call, as paintEvent() does by drawing each icon at once.
    return *it;
}

QString zoneTreeTooltip(WarehouseZoneTree::Button button)
{
    switch (button) {
    case WarehouseZoneTree::Button::addChild:
        return t("warehouse.zone.tooltips.add_child");
    case WarehouseZoneTree::Button::edit:
        return t("warehouse.zone.tooltips.edit");
    case WarehouseZoneTree::Button::remove:
        return t("warehouse.zone.tooltips.delete");
    case WarehouseZoneTree::Button::toggle:
        break;
    }
    // The toggle has no tooltip; event() takes the empty text as a sign to hide the one on screen.
    return QString();
}

} // namespace

ZoneForest ZoneForest::of(const QList<WarehouseLocation> &zones)
{
    ZoneForest forest;
    forest.children.reserve(zones.size());
    // The forest holds indexes, not copies, so it fits only the list it was built from, in that
    // order. An absent parent id makes a root, while an id that matches no zone still gets an
    // entry in `children`.
    for (int i = 0; i < zones.size(); ++i) {
        const auto &parent = zones.at(i).parentId;
        if (!parent)
            forest.roots.append(i);
        else
            forest.children[*parent].append(i);
    }
    return forest;
}

// The forest is built from m_zones and not from `zones`, which has been moved from by then. This
// relies on m_zones being declared before m_forest in the class.
WarehouseZoneTree::WarehouseZoneTree(QList<WarehouseLocation> zones, ZoneTreeActions actions, PermissionCubit *permissions,
                                     QWidget *parent)
    : QWidget(parent), m_zones(std::move(zones)), m_forest(ZoneForest::of(m_zones)), m_actions(std::move(actions)),
      m_permissions(permissions)
{
    setObjectName(QStringLiteral("warehouseZoneTree"));
    // Without tracking, move events would come only while a button is held, and the cursor would
    // not change on hover.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A repaint is enough here: canManage() is asked again whenever buttons are placed, and row
    // heights do not depend on which buttons show.
    if (m_permissions)
        connect(m_permissions, &StateHolder::stateChanged, this, [this] { update(); });
    relayout();
}

bool WarehouseZoneTree::canManage() const
{
    return m_permissions && m_permissions->hasPermission(QStringLiteral("warehouse"), QStringLiteral("manage"));
}

void WarehouseZoneTree::setExpanded(const QString &zoneId, bool expanded)
{
    // The set holds the folded zones, so an id missing from it counts as expanded. A call that
    // changes nothing ends here without a new layout.
    if (expanded == !m_collapsed.contains(zoneId))
        return;
    if (expanded)
        m_collapsed.remove(zoneId);
    else
        m_collapsed.insert(zoneId);
    // The width has not changed, so relayout() would return early; -1 matches no width and forces
    // the walk. updateGeometry() then tells the parent layout of the new height.
    m_laidOutWidth = -1;
    relayout();
    updateGeometry();
    update();
}

void WarehouseZoneTree::setCollapsedZones(QSet<QString> zoneIds)
{
    if (zoneIds == m_collapsed)
        return;
    // Ids that match no zone do no harm: layoutNode() just looks up the ids of the zones it has.
    m_collapsed = std::move(zoneIds);
    m_laidOutWidth = -1;
    relayout();
    updateGeometry();
    update();
}

// Places a zone and its shown children, and returns the top for the next sibling. A root at 0 with
// one leaf child has its row at 0 to 60; the child's card takes 60 to 120 and returns 128. The
// root's card is then 128 high, gap included, and the call returns 136. `width` moves only the
// left and right edges, not the heights.
int WarehouseZoneTree::layoutNode(int zone, int depth, int top, int width, QList<Node> *out) const
{
    const WarehouseLocation &z = m_zones.at(zone);
    // Each level moves in by 16 on the left and 8 on the right: at width 400 and depth 1 the card
    // runs from 16 to 392. A card stays at least 120 wide, even where that passes the widget's
    // edge, as at depth 20, from 320 to 440.
    const int left = depth * childIndent;
    const int right = std::max(left + 120, width - depth * cardGap);
    // The index is kept instead of a reference because the recursive calls append to the same list
    // and may move its storage. The card can be set only after the children, when its height is
    // known.
    const qsizetype at = out->size();
    Node node;
    node.zone = zone;
    node.depth = depth;
    node.row = QRect(left, top, right - left, rowHeight);
    const auto kids = m_forest.children.constFind(z.id);
    node.hasChildren = kids != m_forest.children.cend() && !kids->isEmpty();
    node.expanded = !m_collapsed.contains(z.id);
    // The parent goes in before its children, which gives nodes() its top to bottom order and lets
    // paintEvent() draw inner cards over outer ones.
    out->append(node);
    int y = top + rowHeight;
    // Depth is bounded: a record naming itself as its own parent would loop.
    if (node.hasChildren && node.expanded && depth < 64) {
        for (int child : *kids)
            if (child != zone)
                y = layoutNode(child, depth + 1, y, width, out);
    }
    (*out)[at].card = QRect(left, top, right - left, y - top);
    return y + cardGap;
}

void WarehouseZoneTree::relayout()
{
    // Narrower widgets are laid out as if 200 wide, and the raised value is the one remembered.
    const int w = std::max(width(), 200);
    if (w == m_laidOutWidth)
        return;
    m_laidOutWidth = w;
    m_nodes.clear();
    m_nodes.reserve(m_zones.size());
    int y = 0;
    for (int root : m_forest.roots)
        y = layoutNode(root, 0, y, w, &m_nodes);
    m_height = y;
}

int WarehouseZoneTree::heightForWidth(int width) const
{
    // Other widths are laid out into a scratch list, so a layout that asks about sizes does not
    // disturb the nodes in use on screen.
    if (width == m_laidOutWidth)
        return m_height;
    QList<Node> scratch;
    scratch.reserve(m_nodes.size());
    int y = 0;
    for (int root : m_forest.roots)
        y = layoutNode(root, 0, y, std::max(width, 200), &scratch);
    return y;
}

QSize WarehouseZoneTree::sizeHint() const
{
    return QSize(480, m_height);
}

QSize WarehouseZoneTree::minimumSizeHint() const
{
    return QSize(240, 0);
}

void WarehouseZoneTree::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int before = m_height;
    relayout();
    if (m_height != before)
        updateGeometry();
}

QRect WarehouseZoneTree::buttonRect(const Node &node, Button button) const
{
    const bool manage = canManage();
    QList<Button> shown;
    if (manage)
        shown = {Button::addChild, Button::edit, Button::remove};
    if (node.hasChildren)
        shown.append(Button::toggle);
    // Buttons are packed against the right edge in the order of `shown`. With all four, the toggle
    // has fromRight 1 and starts at right - 36, and the add button has fromRight 4 and starts at
    // right - 126. The toggle comes last, so it keeps its place when the permission changes.
    const qsizetype index = shown.indexOf(button);
    if (index < 0)
        return QRect();
    const int fromRight = int(shown.size() - index);
    const int x = node.row.right() - 8 - fromRight * (buttonSize + 2) + 2;
    return QRect(x, node.row.center().y() - buttonSize / 2, buttonSize, buttonSize);
}

std::optional<std::pair<int, WarehouseZoneTree::Button>> WarehouseZoneTree::hit(const QPoint &at) const
{
    // Rows do not overlap, whereas a card encloses the cards of its children, so the row decides
    // which node is meant. Buttons that are not shown have an empty rectangle, which contains no
    // point.
    for (int i = 0; i < m_nodes.size(); ++i) {
        const Node &node = m_nodes.at(i);
        if (!node.row.contains(at))
            continue;
        for (Button b : {Button::addChild, Button::edit, Button::remove, Button::toggle})
            if (buttonRect(node, b).contains(at))
                return std::pair{i, b};
        return std::nullopt;
    }
    return std::nullopt;
}

void WarehouseZoneTree::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(hit(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void WarehouseZoneTree::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const auto target = hit(event->position().toPoint());
    if (!target)
        return;
    // Node and zone are copies, so the values in use do not change when a toggle rebuilds m_nodes.
    const Node node = m_nodes.at(target->first);
    const WarehouseLocation zone = zoneOf(node);
    switch (target->second) {
    case Button::addChild:
        // Calling an empty std::function throws, so an action left unset makes its button do
        // nothing.
        if (m_actions.addChild)
            m_actions.addChild(zone);
        break;
    case Button::edit:
        if (m_actions.edit)
            m_actions.edit(zone);
        break;
    case Button::remove:
        if (m_actions.remove)
            m_actions.remove(zone);
        break;
    case Button::toggle:
        setExpanded(zone.id, !node.expanded);
        break;
    }
}

bool WarehouseZoneTree::event(QEvent *event)
{
    // The buttons are painted, not widgets, so their tooltips are found by hit testing. Returning
    // true keeps QWidget's own tooltip handling out.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const auto target = hit(help->pos());
        const QString tip = target ? zoneTreeTooltip(target->second) : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}

void WarehouseZoneTree::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect dirty = event->rect();
    const qreal dpr = devicePixelRatioF();
    QFont nameFont = font();
    nameFont.setBold(true);
    QFont smallFont = font();
    smallFont = fontWithPoints(smallFont, fontPoints(font()) * 0.85);
    QFont badgeFont = smallFont;
    badgeFont.setBold(true);
    const QFontMetrics nameMetrics(nameFont), smallMetrics(smallFont), badgeMetrics(badgeFont);

    for (const Node &node : m_nodes) {
        if (!node.card.intersects(dirty))
            continue;
        QPainterPath card;
        // Half a pixel inwards puts the one pixel outline on pixel centres, where antialiasing
        // does not smear it over two pixels.
        card.addRoundedRect(QRectF(node.card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.fillPath(card, Qt::white);
        p.setPen(QColor(0xE0, 0xE0, 0xE0));
        p.setBrush(Qt::NoBrush);
        p.drawPath(card);
        // A tall card can reach into the dirty area while its own row lies outside; then its
        // background is enough.
        if (!node.row.intersects(dirty))
            continue;

        const WarehouseLocation &zone = zoneOf(node);
        const ZoneTypeLook look = zoneTypeLook(zone.type);
        const QRect circle(node.row.left() + 12, node.row.center().y() - 18, 36, 36);
        QColor tint = look.color;
        tint.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawEllipse(circle);
        const QPixmap &icon = zoneTreeIcon(QString::fromLatin1(look.icon), look.color, 18, dpr);
        // center() of a 36 pixel rectangle is left + 17, so taking 8 leaves 9 pixels on both sides
        // of the 18 pixel icon.
        p.drawPixmap(QRect(circle.center().x() - 8, circle.center().y() - 8, 18, 18), icon);

        // Ends up as the left edge of the leftmost visible button, which is where the text has to
        // stop.
        int buttonsLeft = node.row.right() - 8;
        for (Button b : {Button::addChild, Button::edit, Button::remove, Button::toggle}) {
            const QRect r = buttonRect(node, b);
            if (r.isEmpty())
                continue;
            buttonsLeft = std::min(buttonsLeft, r.left());
            QString name;
            QColor color(0x61, 0x61, 0x61);
            if (b == Button::addChild)
                name = QStringLiteral("add");
            else if (b == Button::edit)
                name = QStringLiteral("edit");
            else if (b == Button::remove) {
                name = QStringLiteral("delete");
                color = QColor(0xD3, 0x2F, 0x2F);
            } else {
                name = QStringLiteral("chevron_left");
            }
            const QPixmap &pixmap = zoneTreeIcon(name, color, 18, dpr);
            const QRect iconRect(r.center().x() - 8, r.center().y() - 8, 18, 18);
            if (b == Button::toggle) {
                // The left chevron turned up while expanded, down while collapsed.
                p.save();
                // The origin moves to the middle of the icon so that it turns in place; save() and
                // restore() keep this from the drawing that follows.
                p.translate(iconRect.center() + QPointF(0.5, 0.5));
                p.rotate(node.expanded ? 90 : -90);
                p.drawPixmap(QRect(-9, -9, 18, 18), pixmap);
                p.restore();
            } else {
                p.drawPixmap(iconRect, pixmap);
            }
        }

        const int textLeft = circle.right() + 12;
        const int textWidth = std::max(20, buttonsLeft - 8 - textLeft);
        const bool subtitle = zone.type.has_value();
        const int titleY = subtitle ? node.row.center().y() - nameMetrics.height() + 2 : node.row.center().y() - nameMetrics.height() / 2;
        const int badgeWidth = badgeMetrics.horizontalAdvance(zone.code) + 12;
        // The name gives way first to leave room for the code badge: with 200 pixels of text and a
        // 60 pixel badge it is cut at 134.
        const QString name = nameMetrics.elidedText(zone.name, Qt::ElideRight, std::max(10, textWidth - badgeWidth - 6));
        p.setFont(nameFont);
        p.setPen(QColor(0x21, 0x21, 0x21));
        const QRect nameRect(textLeft, titleY, nameMetrics.horizontalAdvance(name), nameMetrics.height());
        p.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
        const QRect badge(nameRect.right() + 6, nameRect.center().y() - badgeMetrics.height() / 2 - 1,
                          std::min(badgeWidth, textLeft + textWidth - nameRect.right() - 6), badgeMetrics.height() + 2);
        // Twelve pixels are padding alone, so an empty code, or one with no room left, draws no
        // badge.
        if (badge.width() > 12) {
            QPainterPath box;
            box.addRoundedRect(QRectF(badge), 4, 4);
            p.fillPath(box, QColor(0xEE, 0xEE, 0xEE));
            p.setFont(badgeFont);
            p.setPen(QColor(0x42, 0x42, 0x42));
            p.drawText(badge, Qt::AlignCenter, badgeMetrics.elidedText(zone.code, Qt::ElideRight, badge.width() - 8));
        }
        if (subtitle) {
            p.setFont(smallFont);
            p.setPen(QColor(0x75, 0x75, 0x75));
            const QString type = zoneTypeLabel(*zone.type);
            p.drawText(QRect(textLeft, node.row.center().y() + 4, textWidth, smallMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       smallMetrics.elidedText(type, Qt::ElideRight, textWidth));
        }
    }
}

} // namespace zv
