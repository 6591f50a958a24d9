/*
 * Shows categories as an expandable tree or as flat list tiles, and a pulsing placeholder. The
 * tree view groups all categories by parent once, then builds a node for each root, and every node
 * builds its children from the same index, hidden at first. A node's hand-painted card hit-tests
 * its own buttons and passes a copy of the category to the edit or delete callback. Tapping a card
 * that has children runs toggle(), whose animation feeds applyReveal() to turn the chevron and
 * grow the child box. The card and the stand-alone badge and pill widgets share their painting
 * functions, so the size formulas must match those.
 */
#include "feature/category/presentation/widgets/platform_category_tree.h"

#include "shared/widgets/font_size.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QEasingCurve>
#include <QHash>
#include <QHelpEvent>
#include <QIcon>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QPixmapCache>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace zv {

namespace {

// The same colour as kPlatformAmber in the page pieces header, which is not included here; keep
// the two equal.
const QColor kPlatformTreeAmber(0xFF, 0xC1, 0x07);

// Takes the list by value so the caller's order is untouched. The sort is stable: categories with
// equal sortOrder stay in the order they came in, so siblings do not swap places between rebuilds
// from the same data.
QList<CategoryModel> platformTreeSorted(QList<CategoryModel> list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const CategoryModel &a, const CategoryModel &b) { return a.sortOrder < b.sortOrder; });
    return list;
}

// Rendering an SVG costs far more than drawing a pixmap, and a large tree draws the same few.
QPixmap platformTreePixmap(const QString &name, const QColor &color, int size, qreal dpr)
{
    // The key has to hold everything that changes the rendered pixels, including the device pixel
    // ratio, or a screen with another scale would get a pixmap of the wrong resolution.
    // QPixmapCache may evict entries at any time, so a miss simply renders again.
    const QString key = QStringLiteral("platformTree/%1/%2/%3/%4").arg(name, color.name(QColor::HexArgb)).arg(size).arg(dpr);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = SvgIcon::pixmap(name, color, size, dpr);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

QIcon platformTreeIcon(const QString &name, const QColor &color, int size)
{
    // Lives until the program ends and is never emptied. It gains one entry per distinct name,
    // colour and size, so a theme with new colours adds entries instead of reusing stale ones.
    static QHash<QString, QIcon> icons;
    const QString key = name + u'/' + color.name(QColor::HexArgb) + u'/' + QString::number(size);
    auto it = icons.constFind(key);
    if (it == icons.constEnd())
        it = icons.insert(key, SvgIcon::icon(name, color, size));
    return *it;
}

bool platformTreeIsActive(const CategoryModel &category)
{
    return category.status == Status::active;
}

QToolButton *platformTreeActionButton(const QString &icon, const QColor &color, const QString &tooltip,
                                      const QString &name, std::function<void()> action, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(platformTreeIcon(icon, color, 18));
    button->setIconSize(QSize(18, 18));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // The parent is the connection's context, so the action is no longer called once the parent is
    // destroyed. It is called without a check and must not be empty.
    QObject::connect(button, &QToolButton::clicked, parent, [action = std::move(action)] { action(); });
    return button;
}

// The tinted square with the category symbol.
class PlatformCategoryIconFallback final : public QWidget {
public:
    // Used by the list tile and as the fallback of a network image. The tree card paints the same
    // look itself to save a widget, so a change to the tint, corner or glyph proportions belongs
    // in both places.
    PlatformCategoryIconFallback(int side, QColor color, QWidget *parent) : QWidget(parent), m_color(std::move(color))
    {
        setObjectName(QStringLiteral("platformCategoryIconFallback"));
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = m_color;
        tint.setAlphaF(0.14);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(rect(), width() / 4.0, width() / 4.0);
        const int glyph = width() / 2;
        p.drawPixmap((width() - glyph) / 2, (height() - glyph) / 2,
                     platformTreePixmap(QStringLiteral("home_category"), m_color, glyph, devicePixelRatioF()));
    }

private:
    QColor m_color;
};

QLabel *platformTreeName(const QString &name, QWidget *parent)
{
    auto *label = plainLabel(name, parent);
    label->setObjectName(QStringLiteral("platformCategoryName"));
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setMinimumWidth(40);
    // With an ignored size hint, a long name cannot widen the row; the label takes whatever width
    // is left, down to the minimum of 40 set above. The tooltip carries the full name.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setToolTip(plainToolTip(name));
    return label;
}

// Draws the badges left to right from the area's left edge, each centred vertically. A badge takes
// 14 for the icon, 3 for the gap, its text width and 10 of space after it, so a text 20 wide moves
// the next badge 47 to the right. PlatformCategoryBadges::sizeHint() adds up the same numbers and
// must change with them.
void platformTreePaintBadges(QPainter &p, const QFont &font, const QRect &area, const QList<PlatformCategoryBadges::Badge> &badges,
                             qreal dpr)
{
    const QFontMetrics fm(font);
    const QColor fallback = AppTheme::current().scheme().onSurfaceVariant;
    p.setFont(font);
    int x = area.left();
    for (const PlatformCategoryBadges::Badge &b : badges) {
        // An invalid colour means "no colour of its own" and falls back to the theme's muted text
        // colour.
        const QColor colour = b.color.isValid() ? b.color : fallback;
        p.drawPixmap(x, area.top() + (area.height() - 14) / 2, platformTreePixmap(b.icon, colour, 14, dpr));
        x += 17;
        p.setPen(colour);
        const int w = fm.horizontalAdvance(b.text);
        p.drawText(QRect(x, area.top(), w + 1, area.height()), Qt::AlignVCenter | Qt::AlignLeft, b.text);
        x += w + 10;
    }
}

// less is how much smaller the text gets, hence the minus sign below.
QFont platformTreeSmallFont(const QFont &base, qreal less, QFont::Weight weight = QFont::Normal)
{
    QFont small = base;
    small = fontLargerBy(small, -less, 7.0);
    small.setWeight(weight);
    return small;
}

// The horizontal layout is 8 of padding, a dot 6 wide, a gap of 4, the text and 8 of padding. The
// dot's centre at 11 with radius 3 spans 8 to 14, and the text starts at 18. The card's pill width
// and PlatformCategoryStatusPill::sizeHint() repeat these numbers.
void platformTreePaintPill(QPainter &p, const QFont &font, const QRect &box, bool active)
{
    const QColor colour = platformCategoryStatusColor(active);
    QColor tint = colour;
    tint.setAlphaF(0.14);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(box, box.height() / 2.0, box.height() / 2.0);
    p.setBrush(colour);
    p.drawEllipse(QPointF(box.left() + 11, box.center().y() + 0.5), 3, 3);
    p.setPen(colour);
    p.setFont(font);
    p.drawText(box.adjusted(18, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
               active ? QStringLiteral("Active") : QStringLiteral("Inactive"));
}

// The node card, drawn by hand in one widget (a large tree cannot afford a dozen widgets and a
// style sheet per card, nor two tool buttons per card): the chevron or dot, the icon, the name
// with its status pill, the badges, and the edit and delete buttons at the right end, which the
// card hit-tests itself. Tapping outside the buttons calls onTap.
class PlatformTreeCard final : public QFrame {
public:
    static constexpr int cardHeight = 56;
    static constexpr int iconSide = 32;

    PlatformTreeCard(const CategoryModel &category, bool root, bool chevron, QColor levelColor, QWidget *parent)
        : QFrame(parent), m_name(category.name), m_active(category.status == Status::active), m_chevron(chevron),
          m_root(root), m_level(std::move(levelColor))
    {
        setFixedHeight(cardHeight);
        setToolTip(plainToolTip(category.name));
        // Without tracking, move events arrive only while a mouse button is held, and the hover
        // wash and the leaf's cursor would not follow the pointer.
        setMouseTracking(true);
        m_nameFont = font();
        m_nameFont.setWeight(QFont::DemiBold);
        m_badgeFont = platformTreeSmallFont(font(), 1.5);
        m_pillFont = platformTreeSmallFont(font(), 2, QFont::DemiBold);
        // A child widget is made only when there is an image to load. Otherwise m_image stays null
        // and paintEvent draws the symbol, which keeps most of the cost of an icon out of cards
        // without one.
        if (category.iconUrl && !category.iconUrl->isEmpty())
            m_image = platformCategoryIcon(category.iconUrl, iconSide, m_level, this);
    }
    enum class Button { none, edit, remove };

    std::function<void()> onTap;
    std::function<void()> onEdit;
    std::function<void()> onRemove;
    // Read on each paint. Whoever replaces the list must call update() on the card, as toggle()
    // does.
    QList<PlatformCategoryBadges::Badge> badges;

    // The single source of the button geometry: painting, hit tests, tooltips and partial repaints
    // all ask here. On a card 400 wide and 56 high, edit starts at x 330 and delete at x 364, both
    // at y 12 and 32 square. Button::none gives a null rectangle, which contains no point.
    QRect buttonRect(Button which) const
    {
        const int top = (height() - 32) / 2;
        switch (which) {
        case Button::edit:
            return QRect(width() - 70, top, 32, 32);
        case Button::remove:
            return QRect(width() - 36, top, 32, 32);
        case Button::none:
            break;
        }
        return {};
    }
    Button buttonAt(const QPoint &pos) const
    {
        for (Button b : {Button::edit, Button::remove})
            if (buttonRect(b).contains(pos))
                return b;
        return Button::none;
    }

    bool hasChevron() const { return m_chevron; }
    // Takes 0 for closed to 1 for open. Only the leftmost 36 pixels are repainted, which is enough
    // for the turned chevron but not for the badges.
    void setTurn(qreal turn)
    {
        m_turn = turn;
        update(QRect(0, 0, 36, height()));
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        // The image takes the same place as the symbol painted when there is no image, x 36 and
        // centred vertically, so names line up on both kinds of card.
        if (m_image)
            m_image->move(36, (height() - iconSide) / 2);
    }
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip) {
            // The buttons are not widgets, so their tooltips are answered here. Passing the
            // button's rectangle makes Qt hide the tip when the pointer leaves it; elsewhere on
            // the card the base class shows the category name.
            auto *help = static_cast<QHelpEvent *>(event);
            const Button over = buttonAt(help->pos());
            if (over != Button::none) {
                QToolTip::showText(help->globalPos(), over == Button::edit ? QStringLiteral("Edit") : QStringLiteral("Delete"),
                                   this, buttonRect(over));
                return true;
            }
        }
        return QFrame::event(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &scheme = AppTheme::current().scheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the centre of the 1-pixel border on pixel centres, so it draws
        // sharp and is not cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath outline;
        outline.addRoundedRect(box, 10, 10);
        p.fillPath(outline, m_root ? scheme.surface : scheme.surfaceContainerLow);
        p.setPen(QPen(scheme.outlineVariant, 1));
        p.drawPath(outline);
        p.save();
        // The clip makes the level stripe follow the card's rounded left corners. The save and
        // restore around it stop the clip from affecting the drawing that follows.
        p.setClipPath(outline);
        p.fillRect(QRectF(0, 0, 4, height()), m_level);
        p.restore();

        const int mid = height() / 2;
        if (m_chevron) {
            p.save();
            // Moving the origin to the chevron's centre makes it spin in place: a turn of 0 points
            // right, 0.5 is at 45 degrees and 1 points down.
            p.translate(18, mid);
            p.rotate(90 * m_turn);
            p.drawPixmap(-9, -9, platformTreePixmap(QStringLiteral("home_chevron_right"), m_level, 18, devicePixelRatioF()));
            p.restore();
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(m_level);
            p.drawEllipse(QPointF(18, mid), 3, 3);
        }
        if (!m_image) {
            const QRect icon(36, mid - iconSide / 2, iconSide, iconSide);
            QColor tint = m_level;
            tint.setAlphaF(0.14);
            p.setPen(Qt::NoPen);
            p.setBrush(tint);
            p.drawRoundedRect(icon, iconSide / 4.0, iconSide / 4.0);
            p.drawPixmap(icon.left() + iconSide / 4, icon.top() + iconSide / 4,
                         platformTreePixmap(QStringLiteral("home_category"), m_level, iconSide / 2, devicePixelRatioF()));
        }
        // Text starts at 78, after the icon and a gap, and ends at width() - 76, 6 pixels short of
        // the edit button. On a card 400 wide that leaves 78 to 324.
        const int left = 36 + iconSide + 10;
        const int right = width() - 76;
        const QFontMetrics pillMetrics(m_pillFont);
        // Always measured with the longer word, so the room left for the name does not depend on
        // the status. If "Inactive" is 45 wide, the pill is 71 and a 400-wide card leaves the name
        // 324 - 78 - 71 - 6 = 169.
        const int pillWidth = 8 + 6 + 4 + pillMetrics.horizontalAdvance(QStringLiteral("Inactive")) + 8;
        const QFontMetrics nameMetrics(m_nameFont);
        const int nameSpace = std::max(20, right - left - pillWidth - 6);
        const QString name = nameMetrics.elidedText(m_name, Qt::ElideRight, nameSpace);
        p.setFont(m_nameFont);
        p.setPen(scheme.onSurface);
        // Sized to the elided text, not to the room available, so that the pill sits right after a
        // short name.
        const QRect nameBox(left, 6, nameMetrics.horizontalAdvance(name) + 2, 22);
        p.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft, name);
        platformTreePaintPill(p, m_pillFont, QRect(nameBox.right() + 6, 8, pillWidth, pillMetrics.height() + 4), m_active);
        platformTreePaintBadges(p, m_badgeFont, QRect(left, 30, std::max(0, right - left), 18), badges, devicePixelRatioF());

        // As the theme's tool buttons: no frame, a faint wash under the pointer, a darker one pressed.
        for (Button b : {Button::edit, Button::remove}) {
            const QRect area = buttonRect(b);
            // While one button is held down, the other gets no hover wash. The held one keeps its
            // darker wash even if the pointer slides off it, until the release.
            if (m_pressed == b || (m_pressed == Button::none && m_hover == b)) {
                QColor wash = scheme.onSurface;
                wash.setAlphaF(m_pressed == b ? 0.10 : 0.06);
                p.setPen(Qt::NoPen);
                p.setBrush(wash);
                p.drawRoundedRect(area, 10, 10);
            }
            p.drawPixmap(area.left() + 7, area.top() + 7,
                         platformTreePixmap(b == Button::edit ? QStringLiteral("edit") : QStringLiteral("delete"),
                                            b == Button::edit ? scheme.primary : scheme.error, 18, devicePixelRatioF()));
        }
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        setHover(buttonAt(event->position().toPoint()));
        QFrame::mouseMoveEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        setHover(Button::none);
        QFrame::leaveEvent(event);
    }
    // Remembers which button the press began on. A press elsewhere on the card leaves
    // Button::none, which the release handler reads as a possible tap.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            m_pressed = buttonAt(event->position().toPoint());
            if (m_pressed != Button::none)
                update(buttonRect(m_pressed));
        }
        QFrame::mousePressEvent(event);
    }
    // An action runs only if press and release fall on the same button. Pressing edit and letting
    // go over delete or outside does nothing, and so does a press on the card's body released over
    // a button. A tap needs both ends off the buttons and the release inside the card.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            QFrame::mouseReleaseEvent(event);
            return;
        }
        const QPoint pos = event->position().toPoint();
        const Button pressed = m_pressed;
        const Button at = buttonAt(pos);
        m_pressed = Button::none;
        update(buttonRect(Button::edit).united(buttonRect(Button::remove)));
        QFrame::mouseReleaseEvent(event);
        // Last: an action may replace the whole tree, this card with it.
        if (pressed != Button::none) {
            if (at == pressed) {
                // Copied to a local because the call may delete the card, and with it the stored
                // function, while that function is still running. For the same reason no member
                // may be touched after the call.
                const std::function<void()> action = pressed == Button::edit ? onEdit : onRemove;
                if (action)
                    action();
            }
        } else if (at == Button::none && rect().contains(pos) && onTap) {
            onTap();
        }
    }

private:
    QString m_name;
    bool m_active;
    bool m_chevron;
    bool m_root;
    QColor m_level;
    QFont m_nameFont, m_badgeFont, m_pillFont;
    QWidget *m_image = nullptr;
    qreal m_turn = 0;
    Button m_hover = Button::none;
    Button m_pressed = Button::none;

    // Does nothing when the hovered button stays the same, so moving the mouse within one button
    // causes no repaints. Both buttons are refreshed together, as the wash may move from one to
    // the other.
    void setHover(Button over)
    {
        if (over == m_hover)
            return;
        update(buttonRect(Button::edit).united(buttonRect(Button::remove)));
        m_hover = over;
        // A card with children points everywhere already; a leaf points only over its buttons.
        if (!onTap) {
            if (over == Button::none)
                unsetCursor();
            else
                setCursor(Qt::PointingHandCursor);
        }
    }
};

// The last badge tells what a tap will do, so it reads "Expand" while the node is closed. A
// featured category on level 2 with 5 products and closed children gives "L2", "5", "Featured" and
// "Expand". The product count passes an invalid colour to get the theme's fallback.
QList<PlatformCategoryBadges::Badge> platformTreeBadges(const CategoryModel &category, const QColor &levelColor,
                                                         bool children, bool expanded)
{
    QList<PlatformCategoryBadges::Badge> badges{
        {QStringLiteral("home_layers"), QStringLiteral("L%1").arg(category.level), levelColor},
        {QStringLiteral("home_inventory"), QString::number(category.productCount), QColor()}};
    if (category.isFeatured)
        badges.append({QStringLiteral("star"), QStringLiteral("Featured"), kPlatformTreeAmber});
    if (children)
        badges.append({QStringLiteral("account_tree"), expanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"),
                       levelColor});
    return badges;
}

} // namespace

// Only a category with no parent id counts as a root. One whose parent id matches nothing in the
// list is neither a root nor reached from one.
QList<CategoryModel> platformCategoryRoots(const QList<CategoryModel> &all)
{
    QList<CategoryModel> roots;
    for (const CategoryModel &c : all)
        if (!c.parentCategoryId)
            roots.append(c);
    return platformTreeSorted(std::move(roots));
}

// Walks the whole list on every call, which suits a single lookup. The tree uses childIndex()
// instead, so that it does not repeat this walk for each node.
QList<CategoryModel> platformCategoryChildren(const QList<CategoryModel> &all, const QString &parentId)
{
    QList<CategoryModel> children;
    for (const CategoryModel &c : all)
        if (c.parentCategoryId == parentId)
            children.append(c);
    return platformTreeSorted(std::move(children));
}

QColor platformCategoryLevelColor(const ColorScheme &scheme, int level)
{
    // In C++ the remainder of a negative number is negative, so 4 is added and the remainder taken
    // again to stay within 0 to 3. Level 5 gives 1 and the secondary colour; level -1 gives 3 and
    // falls to the default.
    switch (((level % 4) + 4) % 4) {
    case 0:
        return scheme.primary;
    case 1:
        return scheme.secondary;
    case 2:
        return scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
    default:
        return scheme.error;
    }
}

// The same values as kPlatformGreen and kPlatformGrey in the page pieces header, so keep them
// equal.
QColor platformCategoryStatusColor(bool active)
{
    return active ? QColor(0xFF4CAF50) : QColor(0xFF9E9E9E);
}

PlatformCategoryBadges::PlatformCategoryBadges(QList<Badge> badges, QWidget *parent)
    : QWidget(parent), m_badges(std::move(badges))
{
    setObjectName(QStringLiteral("platformCategoryBadges"));
    QFont small = font();
    small = fontLargerBy(small, -1.5, 7.0);
    setFont(small);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PlatformCategoryBadges::setBadges(QList<Badge> badges)
{
    m_badges = std::move(badges);
    // The width hint depends on the texts, so the layout has to be told to ask for it again;
    // update() alone would repaint in the old size.
    updateGeometry();
    update();
}

QStringList PlatformCategoryBadges::texts() const
{
    QStringList out;
    for (const Badge &b : m_badges)
        out.append(b.text);
    return out;
}

// Sums the advances used by platformTreePaintBadges(), including the 10 after the last badge. With
// no badges the width is 0 but the height stays at least 16.
QSize PlatformCategoryBadges::sizeHint() const
{
    const QFontMetrics fm(font());
    int w = 0;
    for (const Badge &b : m_badges)
        w += 14 + 3 + fm.horizontalAdvance(b.text) + 10;
    return QSize(w, std::max(16, fm.height()));
}

void PlatformCategoryBadges::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    platformTreePaintBadges(p, font(), rect(), m_badges, devicePixelRatioF());
}

PlatformCategoryStatusPill::PlatformCategoryStatusPill(bool active, QWidget *parent) : QWidget(parent), m_active(active)
{
    setObjectName(QStringLiteral("platformCategoryStatus"));
    QFont small = font();
    small = fontLargerBy(small, -2, 7.0);
    small.setWeight(QFont::DemiBold);
    setFont(small);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString PlatformCategoryStatusPill::text() const
{
    return m_active ? QStringLiteral("Active") : QStringLiteral("Inactive");
}

// Fits the word actually shown, so an active pill is narrower here than in the card, which
// reserves room for "Inactive" in both states.
QSize PlatformCategoryStatusPill::sizeHint() const
{
    const QFontMetrics fm(font());
    return QSize(8 + 6 + 4 + fm.horizontalAdvance(text()) + 8, fm.height() + 4);
}

void PlatformCategoryStatusPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    platformTreePaintPill(p, font(), rect(), m_active);
}

// Returns a widget of exactly side by side in either case, so callers can lay it out without
// knowing whether a URL was given. An unset and an empty URL are treated alike.
QWidget *platformCategoryIcon(const std::optional<QString> &url, int side, const QColor &levelColor, QWidget *parent)
{
    if (!url || url->isEmpty())
        return new PlatformCategoryIconFallback(side, levelColor, parent);
    // The second fallback is created without a parent and given to the image as its replacement
    // content; it has the same side and colour as the one returned above.
    auto *image = new AppNetworkImage(*url, side, side, ImageFit::cover, nullptr,
                                      new PlatformCategoryIconFallback(side, levelColor, nullptr), parent);
    image->setObjectName(QStringLiteral("platformCategoryIconImage"));
    image->setFixedSize(side, side);
    return image;
}

// One pass groups the categories under their parent's id, then each group is sorted. Building a
// tree of 1000 categories this way walks the list once, where calling platformCategoryChildren()
// per node would walk it 1000 times. Roots are left out, since they have no parent to be filed
// under.
PlatformCategoryTreeNode::ChildIndex PlatformCategoryTreeNode::childIndex(const QList<CategoryModel> &all)
{
    ChildIndex index;
    for (const CategoryModel &c : all)
        if (c.parentCategoryId)
            index[*c.parentCategoryId].append(c);
    for (QList<CategoryModel> &children : index)
        children = platformTreeSorted(std::move(children));
    return index;
}

// For a caller that has only the flat list: builds the index and delegates. The recursion uses the
// other constructor, so the index is made once per tree and not once per node.
PlatformCategoryTreeNode::PlatformCategoryTreeNode(CategoryModel category, const QList<CategoryModel> &all, int depth,
                                                   PlatformCategoryAction onEdit, PlatformCategoryAction onDelete,
                                                   QWidget *parent)
    : PlatformCategoryTreeNode(std::move(category), childIndex(all), depth, std::move(onEdit), std::move(onDelete), parent)
{
}

// Builds the whole subtree at once, each level passing the same index down by reference. The index
// is read only during construction, so it need not outlive the call. Nodes with children get a
// layout, a child box and an animation; leaves get none of these, and the other methods test for
// that.
PlatformCategoryTreeNode::PlatformCategoryTreeNode(CategoryModel category, const ChildIndex &childrenById, int depth,
                                                   PlatformCategoryAction onEdit, PlatformCategoryAction onDelete,
                                                   QWidget *parent)
    : QWidget(parent), m_category(std::move(category)), m_depth(depth)
{
    setObjectName(QStringLiteral("platformTreeNode"));
    setProperty("categoryId", m_category.id);
    const ColorScheme &scheme = AppTheme::current().scheme();
    const QColor levelColor = platformCategoryLevelColor(scheme, m_category.level);
    const QList<CategoryModel> children = childrenById.value(m_category.id);

    auto *card = new PlatformTreeCard(m_category, depth == 0, !children.isEmpty(), levelColor, this);
    // The card's class is local to this source file, so m_card is kept under a base type. The
    // static_casts in the methods below rely on it always pointing to a PlatformTreeCard.
    m_card = card;
    card->setObjectName(QStringLiteral("platformTreeCard"));
    card->badges = platformTreeBadges(m_category, levelColor, !children.isEmpty(), false);
    // The handlers capture copies of the callback and the category, not this. Together with the
    // card copying the handler before calling it, this keeps both alive even if the action deletes
    // the node.
    const CategoryModel self = m_category;
    card->onEdit = [onEdit, self] { onEdit(self); };
    card->onRemove = [onDelete, self] { onDelete(self); };
    // Most nodes are leaves: the card alone, placed by resizeEvent, costs no layout of its own.
    if (children.isEmpty()) {
        // With no layout there is nothing to supply a size hint, so the height must be fixed for
        // the parent's column to give the leaf its room.
        setFixedHeight(PlatformTreeCard::cardHeight);
        return;
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(card);
    card->onTap = [this] { toggle(); };
    card->setCursor(Qt::PointingHandCursor);
    m_childBox = new QWidget(this);
    m_childBox->setObjectName(QStringLiteral("platformTreeChildren"));
    auto *childColumn = new QVBoxLayout(m_childBox);
    // The children's indent: each level sits one step right of its parent.
    childColumn->setContentsMargins(indentStep, 0, 0, 0);
    childColumn->setSpacing(6);
    for (const CategoryModel &child : children) {
        auto *node = new PlatformCategoryTreeNode(child, childrenById, depth + 1, onEdit, onDelete, m_childBox);
        m_children.append(node);
        childColumn->addWidget(node);
    }
    column->addWidget(m_childBox);
    m_reveal = new QVariantAnimation(this);
    m_reveal->setDuration(revealMs);
    m_reveal->setEasingCurve(QEasingCurve::OutCubic);
    m_reveal->setStartValue(0.0);
    m_reveal->setEndValue(1.0);
    connect(m_reveal, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { applyReveal(v.toReal()); });
    // Settles the final state from m_expanded, so the box ends either fully hidden or without a
    // height limit. Stopping the animation midway, as toggle() does, does not emit finished.
    connect(m_reveal, &QVariantAnimation::finished, this, [this] { applyReveal(m_expanded ? 1.0 : 0.0); });
    // Nodes start closed, and this also hides the child box before the first layout.
    applyReveal(0.0);
}

void PlatformCategoryTreeNode::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!layout())
        m_card->setGeometry(rect());
}

QStringList PlatformCategoryTreeNode::badgeTexts() const
{
    QStringList out;
    for (const PlatformCategoryBadges::Badge &b : static_cast<PlatformTreeCard *>(m_card)->badges)
        out.append(b.text);
    return out;
}

bool PlatformCategoryTreeNode::hasChevron() const
{
    return static_cast<PlatformTreeCard *>(m_card)->hasChevron();
}

// In the card's coordinates. The card sits at the node's top left corner with no margins, so the
// rectangle also holds in the node's own coordinates.
QRect PlatformCategoryTreeNode::editButtonRect() const
{
    return static_cast<PlatformTreeCard *>(m_card)->buttonRect(PlatformTreeCard::Button::edit);
}

QRect PlatformCategoryTreeNode::deleteButtonRect() const
{
    return static_cast<PlatformTreeCard *>(m_card)->buttonRect(PlatformTreeCard::Button::remove);
}

// How far the children are open, from 0 to 1. The animation's value counts only while it runs; at
// rest the answer comes from m_expanded, and a leaf always gives 0.
qreal PlatformCategoryTreeNode::revealed() const
{
    if (!m_reveal)
        return 0;
    return m_reveal->state() == QAbstractAnimation::Running ? m_reveal->currentValue().toReal() : (m_expanded ? 1.0 : 0.0);
}

// Sets the chevron and the child box from one value so that they move together.
void PlatformCategoryTreeNode::applyReveal(qreal value)
{
    static_cast<PlatformTreeCard *>(m_card)->setTurn(value);
    if (!m_childBox)
        return;
    // Hiding the box, beyond giving it no height, also makes the column drop the spacing before
    // it, so a closed node is no taller than its card.
    if (value <= 0) {
        m_childBox->setMaximumHeight(0);
        m_childBox->setVisible(false);
    } else if (value >= 1) {
        // The limit has to be lifted when fully open, or a child expanded later would have no room
        // to grow into.
        m_childBox->setVisible(true);
        m_childBox->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        m_childBox->setVisible(true);
        // The hint is read anew on each step. A box that wants 200 is limited to 50 at 0.25.
        m_childBox->setMaximumHeight(int(m_childBox->sizeHint().height() * value));
    }
}

void PlatformCategoryTreeNode::toggle()
{
    if (!m_reveal)
        return;
    // Must be read before m_expanded flips and before the animation stops, as revealed() depends
    // on both. A node closed while 0.6 open thus runs from 0.6 to 0 without a jump, still over the
    // full duration.
    const qreal from = revealed();
    m_expanded = !m_expanded;
    const QColor levelColor = platformCategoryLevelColor(AppTheme::current().scheme(), m_category.level);
    auto *card = static_cast<PlatformTreeCard *>(m_card);
    // The badge text switches between "Expand" and "Collapse" at the start of the movement. The
    // full update() is needed because setTurn() repaints only the chevron's strip.
    card->badges = platformTreeBadges(m_category, levelColor, true, m_expanded);
    card->update();
    m_reveal->stop();
    m_reveal->setStartValue(from);
    m_reveal->setEndValue(m_expanded ? 1.0 : 0.0);
    m_reveal->start();
}

PlatformCategoryTreeView::PlatformCategoryTreeView(const QList<CategoryModel> &all, PlatformCategoryAction onEdit,
                                                   PlatformCategoryAction onDelete, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("platformCategoryTree"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 96);
    column->setSpacing(8);
    // Made once and shared by all roots. A local is enough, since nodes do not keep it after
    // construction.
    const PlatformCategoryTreeNode::ChildIndex children = PlatformCategoryTreeNode::childIndex(all);
    for (const CategoryModel &root : platformCategoryRoots(all)) {
        auto *node = new PlatformCategoryTreeNode(root, children, 0, onEdit, onDelete, this);
        m_roots.append(node);
        column->addWidget(node);
    }
    // Takes up the spare height, so that a short tree stays at the top instead of spreading over
    // the view.
    column->addStretch(1);
}

// The flat counterpart of a tree card, made of real labels, buttons and a style sheet. It shows
// extra details, the description and the sort position, but neither children nor a tap action.
PlatformCategoryListTile::PlatformCategoryListTile(const CategoryModel &category, PlatformCategoryAction onEdit,
                                                   PlatformCategoryAction onDelete, QWidget *parent)
    : QFrame(parent), m_category(category)
{
    setObjectName(QStringLiteral("platformCategoryTile"));
    setProperty("categoryId", category.id);
    const ColorScheme &scheme = AppTheme::current().scheme();
    const QColor levelColor = platformCategoryLevelColor(scheme, category.level);
    setProperty("levelColor", levelColor);
    // Selected by object name so that the border and background apply to the tile alone and not to
    // the frames and labels inside it.
    setStyleSheet(QStringLiteral("#platformCategoryTile { background: %1; border: 1px solid %2; border-left: 4px solid %3;"
                                 " border-radius: 12px; }")
                      .arg(scheme.surface.name(), scheme.outlineVariant.name(), levelColor.name()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 4, 8);
    row->setSpacing(10);
    row->addWidget(platformCategoryIcon(category.iconUrl, 44, levelColor, this), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(platformTreeName(category.name, this), 1);
    top->addWidget(new PlatformCategoryStatusPill(platformTreeIsActive(category), this));
    texts->addLayout(top);
    if (category.description && !category.description->isEmpty()) {
        auto *description = plainLabel(*category.description, this);
        description->setObjectName(QStringLiteral("platformCategoryDescription"));
        // As with the name, the text must not set the tile's width; a long description gets only
        // the room the column has.
        description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        description->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(scheme.onSurfaceVariant.name()));
        texts->addWidget(description);
    }
    QList<PlatformCategoryBadges::Badge> badges{
        {QStringLiteral("home_layers"), QStringLiteral("L%1").arg(category.level), levelColor},
        {QStringLiteral("home_inventory"), QStringLiteral("%1 products").arg(category.productCount), QColor()},
        {QStringLiteral("sort"), QStringLiteral("#%1").arg(category.sortOrder), QColor()}};
    if (category.isFeatured)
        badges.append({QStringLiteral("star"), QStringLiteral("Featured"), kPlatformTreeAmber});
    texts->addWidget(new PlatformCategoryBadges(badges, this));
    row->addLayout(texts, 1);
    auto *actions = new QVBoxLayout;
    actions->setSpacing(0);
    // Both handlers capture the category by value, because the constructor's reference may be gone
    // by the time a button is clicked.
    actions->addWidget(platformTreeActionButton(QStringLiteral("edit"), scheme.primary, QStringLiteral("Edit"),
                                                QStringLiteral("platformCategoryEdit"),
                                                [onEdit, category] { onEdit(category); }, this));
    actions->addWidget(platformTreeActionButton(QStringLiteral("delete"), scheme.error, QStringLiteral("Delete"),
                                                QStringLiteral("platformCategoryDelete"),
                                                [onDelete, category] { onDelete(category); }, this));
    row->addLayout(actions);
}

PlatformCategoryShimmer::PlatformCategoryShimmer(QWidget *parent) : QWidget(parent), m_pulse(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("platformCategoryShimmer"));
    // Forward and back: each way takes the full pulse.
    m_pulse->setDuration(2 * pulseMs);
    m_pulse->setStartValue(0.3);
    m_pulse->setKeyValueAt(0.5, 0.7);
    m_pulse->setEndValue(0.3);
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_strength = v.toReal();
        update();
    });
}

bool PlatformCategoryShimmer::isPulsing() const
{
    return m_pulse->state() == QAbstractAnimation::Running;
}

// Each row is 64 high with 12 below it, hence 76, plus 12 above the first. Three rows give 240,
// with the last ending at 228. paintEvent uses the same numbers.
QSize PlatformCategoryShimmer::sizeHint() const
{
    return QSize(320, 12 + rows * 76);
}

// The pulse runs only while the widget is shown, so a hidden placeholder asks for no repaints.
// hideEvent is its counterpart, and the animation starts over at 0.3 on the next show.
void PlatformCategoryShimmer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_pulse->start();
}

void PlatformCategoryShimmer::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_pulse->stop();
}

void PlatformCategoryShimmer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = AppTheme::current().scheme();
    QColor block = scheme.onSurfaceVariant;
    // The blocks fade in step with their row but stay much fainter: at a strength of 0.7 the row
    // has alpha 0.7 and the blocks 0.175.
    block.setAlphaF(0.25 * m_strength);
    QColor box = scheme.surfaceContainerHighest;
    box.setAlphaF(m_strength);
    for (int i = 0; i < rows; ++i) {
        const QRectF rowRect(12, 12 + i * 76, width() - 24, 64);
        p.setPen(Qt::NoPen);
        p.setBrush(box);
        p.drawRoundedRect(rowRect, 12, 12);
        p.setBrush(block);
        // A square of 40 in a row of 64 leaves 12 above and below. The bars start at 64, which is
        // the 12 margin, the square and another 12.
        p.drawRoundedRect(QRectF(rowRect.left() + 12, rowRect.top() + 12, 40, 40), 8, 8);
        p.drawRoundedRect(QRectF(rowRect.left() + 64, rowRect.top() + 16, upperBarWidth(i), 12), 4, 4);
        p.drawRoundedRect(QRectF(rowRect.left() + 64, rowRect.top() + 36, 80, 10), 4, 4);
    }
}

} // namespace zv
