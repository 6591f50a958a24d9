/*
 * Supplies the home page's feature cards, first as data and then as widgets. The entry lists name
 * each card's icon, colours, route and required permission; permittedEntries filters such a list,
 * and a FeatureGrid turns the result into cards in the same order. A card decides nothing about
 * navigation itself: on a click it hands its entry to the OpenEntry callback it was given. A
 * second constructor fills the same grid with grey placeholders. The error banner and the two
 * section labels at the end are separate widgets that share only the theme with the grid.
 */
#include "feature/seller/presentation/widgets/feature_grid.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/cached_shadow.h"
#include "shared/widgets/cubic_curve.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// Free strip above the first row and below the last one. heightForWidth counts it twice, while
// place adds it only at the top; the lower strip is what remains.
constexpr int bandPx = 12;
constexpr int hoverMs = 150;

// A null resource or action leaves the optional field unset rather than empty. permittedEntries
// depends on this difference: an entry with neither set needs no permission.
FeatureEntry page(const char *icon, const char *title, QRgb tint, QRgb accent, const char *route,
                  const char *resource = nullptr, const char *action = nullptr, bool translated = true)
{
    FeatureEntry entry;
    entry.icon = QString::fromLatin1(icon);
    entry.title = QString::fromLatin1(title);
    entry.translated = translated;
    // Both colours are 0xAARRGGBB. fromRgba keeps the alpha byte, which the QColor(QRgb)
    // constructor would ignore, so a value written without the leading FF would come out
    // transparent.
    entry.tint = QColor::fromRgba(tint);
    entry.accent = QColor::fromRgba(accent);
    entry.route = QString::fromLatin1(route);
    if (resource)
        entry.resource = QString::fromLatin1(resource);
    if (action)
        entry.action = QString::fromLatin1(action);
    return entry;
}

// A soft shadow painted as rings of falling opacity around a rounded rectangle.
void paintSoftShadow(QPainter &painter, const QRectF &rect, qreal radius, QColor color, qreal blur, qreal dy)
{
    const int rings = 6;
    // Read before the loop because setAlphaF overwrites the colour's alpha on each turn; reading
    // it inside would make the rings fade cumulatively.
    const qreal alpha = color.alphaF();
    painter.setPen(Qt::NoPen);
    // The largest ring goes first and the smaller ones lie over it, so the opacity adds up towards
    // the rectangle. With blur 8 and alpha 0.10, ring 6 reaches 4 px out at about 0.006, and ring
    // 1 reaches 0.67 px out at about 0.033.
    for (int i = rings; i >= 1; --i) {
        const qreal grow = blur * i / rings / 2;
        color.setAlphaF(alpha * 2 / rings * (1.0 - qreal(i - 1) / rings));
        painter.setBrush(color);
        painter.drawRoundedRect(rect.translated(0, dy).adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
}

// The text in at most `lines` lines of `width`, the last one cut with an ellipsis.
QStringList wrapLines(const QString &text, const QFont &font, qreal width, int lines)
{
    QStringList out;
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (out.size() < lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before the line's length is read or the next line is created,
        // since it determines where the text breaks.
        line.setLineWidth(width);
        // The last permitted line takes all the remaining text, not just what the layout would put
        // on it, so that elidedText can see there is more and add the ellipsis. Text that fits
        // comes back unchanged.
        if (out.size() == lines - 1) {
            const QString rest = text.mid(line.textStart());
            out.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        // A line broken at a space still contains that space, which would push the centred text
        // off the middle, hence the trimming.
        out.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

// The hover flag of a card, eased over 150 ms.
class HoverCard : public QWidget {
public:
    HoverCard(const FeatureEntry &entry, FeatureGrid::OpenEntry open, QWidget *parent)
        : QWidget(parent), m_entry(entry), m_open(std::move(open)), m_anim(new QVariantAnimation(this))
    {
        // The logout entry has an empty route, so it gets a fixed word instead; other cards can be
        // found by their route, for example "homeCard:/orders".
        setObjectName(QStringLiteral("homeCard:") + (entry.opens == FeatureEntry::Opens::logout ? QStringLiteral("logout")
                                                                                                  : entry.route));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        m_anim->setDuration(hoverMs);
        // The single place where m_hover changes. hoverChanged runs after the new value is stored
        // and before the repaint is requested, so an override can read m_hover directly.
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_hover = v.toReal();
            hoverChanged();
            update();
        });
    }
    bool isHovered() const { return m_hovered; }

protected:
    virtual void hoverChanged() {}
    void enterEvent(QEnterEvent *) override { setHovered(true); }
    void leaveEvent(QEvent *) override { setHovered(false); }
    // Accepting the press stops it from being passed on to the parent widgets.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The click counts on release, and only inside the card, so a user can cancel by dragging
        // off it before letting go. With an empty callback nothing happens.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_open)
            m_open(m_entry, this);
    }
    // Returns early when the state is unchanged, so a repeated event doesn't restart the easing.
    // Otherwise the animation starts from the present m_hover, not from 0 or 1: leaving at 0.6
    // runs from 0.6 down to 0 without a jump, still over the full duration.
    void setHovered(bool hovered)
    {
        if (hovered == m_hovered)
            return;
        m_hovered = hovered;
        m_anim->stop();
        m_anim->setStartValue(m_hover);
        m_anim->setEndValue(hovered ? 1.0 : 0.0);
        m_anim->start();
    }

    FeatureEntry m_entry;
    FeatureGrid::OpenEntry m_open;
    QVariantAnimation *m_anim;
    // The eased position between 0 (at rest) and 1 (hovered) that the painting uses. m_hovered
    // below is the end state it is moving to, so the two differ while the animation runs.
    qreal m_hover = 0;
    bool m_hovered = false;
};

// The tinted square with the icon on a main card. Secondary cards paint theirs directly in
// paintEvent, so a change of radius or icon size has to be made in both places.
class IconSquare final : public QWidget {
public:
    IconSquare(const FeatureEntry &entry, int side, QWidget *parent) : QWidget(parent), m_entry(entry)
    {
        setFixedSize(side, side);
        // Lets clicks pass through to the card underneath, which handles the release.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_entry.tint);
        p.drawRoundedRect(rect(), 14, 14);
        const QPixmap icon = SvgIcon::pixmap(m_entry.icon, m_entry.accent, 24, devicePixelRatioF());
        // The offset assumes the 24 px icon requested above: in a 48 px square it leaves 12 px on
        // each side.
        p.drawPixmap(QPointF((width() - 24) / 2.0, (height() - 24) / 2.0), icon);
    }

private:
    FeatureEntry m_entry;
};

// A wide card with the icon at the left and the title beside it. The icon and title are child
// widgets, so paintEvent only has to draw the background behind them.
class MainFeatureCard final : public HoverCard {
public:
    MainFeatureCard(const FeatureEntry &entry, FeatureGrid::OpenEntry open, QWidget *parent)
        : HoverCard(entry, std::move(open), parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(12);
        row->addWidget(new IconSquare(entry, 48, this));
        auto *title = plainLabel(this);
        // The function captures the entry by value, because the constructor's reference may be
        // gone when it runs again. It calls text() each time, so the title is looked up afresh.
        applyTexts(title, [title, entry] { title->setText(entry.text()); });
        title->setObjectName(QStringLiteral("homeCardTitle"));
        title->setWordWrap(true);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        const TextStyle style = AppTheme::current().text(TextRole::bodyMedium).withWeight(600);
        title->setFont(style.font());
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, AppTheme::current().scheme().onSurface);
        title->setPalette(palette);
        row->addWidget(title, 1);
        // A scheme without a shadow colour falls back to black; in both cases the alpha is then
        // set to 0.13.
        QColor shadow = AppTheme::current().scheme().shadow.isValid() ? AppTheme::current().scheme().shadow
                                                                       : QColor(Qt::black);
        shadow.setAlphaF(0.13);
        m_shadow = new CachedShadow(this, 1.2, shadow, 16);
    }

protected:
    void hoverChanged() override
    {
        // Doubles the elevation from 1.2 at rest to 2.4 at full hover. The QPointer turns null if
        // the shadow object is destroyed first, and the check then skips the step.
        if (m_shadow)
            m_shadow->setElevation(1.2 + 1.2 * m_hover);
    }
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &s = AppTheme::current().scheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(blend(s.surface, s.surfaceContainerHighest, m_hover));
        p.drawRoundedRect(rect(), 16, 16);
    }

private:
    QPointer<CachedShadow> m_shadow;
};

// A small card that has no child widgets: the square, its shadow and the title are all painted
// here. The title is fetched and wrapped on each paint, so a plain repaint is enough to show a
// changed text.
class SecondaryFeatureCard final : public HoverCard {
public:
    using HoverCard::HoverCard;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QFont font = AppTheme::current().font(TextRole::labelSmall);
        font.setPixelSize(11);
        font.setWeight(QFont::Medium);
        const qreal lineHeight = 11 * 1.3;
        // Wraps 4 px narrower than the card while the lines are drawn over its full width, which
        // keeps at least 2 px free at each side of the centred text.
        const QStringList lines = wrapLines(m_entry.text(), font, width() - 4, 2);
        // Square, gap and text are centred as one block. In a card 94 px high, two lines of 14.3
        // px give 86.6 px and a top of 3.7; a single line gives 72.3 px and a top of about 10.9. A
        // card that is too low starts at 0, so the text is cut off rather than the icon.
        const qreal contentHeight = 52 + 6 + lineHeight * lines.size();
        const qreal top = std::max<qreal>(0, (height() - contentHeight) / 2);
        const QRectF square((width() - 52) / 2.0, top, 52, 52);
        QColor shadow = m_entry.accent;
        shadow.setAlphaF(0.10 + 0.05 * m_hover);
        // Painted before the square, which then covers the shadow's middle. From rest to full
        // hover the alpha goes from 0.10 to 0.15, the blur from 8 to 14 and the downward offset
        // from 3 to 5.
        paintSoftShadow(p, square, 14, shadow, 8 + 6 * m_hover, 3 + 2 * m_hover);
        p.setPen(Qt::NoPen);
        p.setBrush(m_entry.tint);
        p.drawRoundedRect(square, 14, 14);
        p.drawPixmap(QPointF(square.center().x() - 12, square.center().y() - 12),
                     SvgIcon::pixmap(m_entry.icon, m_entry.accent, 24, devicePixelRatioF()));
        p.setFont(font);
        p.setPen(QColor(0xFF344054));
        // For a QRectF, bottom() is the true lower edge, so the gap is exactly the 6 px counted in
        // contentHeight. An integer QRect would be one pixel short.
        qreal y = square.bottom() + 6;
        for (const QString &line : lines) {
            p.drawText(QRectF(0, y, width(), lineHeight), Qt::AlignHCenter | Qt::AlignVCenter, line);
            y += lineHeight;
        }
    }
};

// A placeholder that copies the measurements of the real cards so that little moves when they
// replace it. It takes no clicks and has no hover effect.
class SkeletonCard final : public QWidget {
public:
    SkeletonCard(FeatureCardKind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
    {
        setObjectName(kind == FeatureCardKind::main ? QStringLiteral("homeMainCardSkeleton")
                                                    : QStringLiteral("homeSecondaryCardSkeleton"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &s = AppTheme::current().scheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QColor block = s.surfaceContainerHigh;
        if (m_kind == FeatureCardKind::main) {
            p.setBrush(s.surface);
            p.drawRoundedRect(rect(), 16, 16);
            p.setBrush(block);
            const qreal top = (height() - 48) / 2.0;
            p.drawRoundedRect(QRectF(14, top, 48, 48), 14, 14);
            // The bar starts at 74 px, after the margin, square and spacing of MainFeatureCard's
            // row, and ends 14 px before the right edge: 112 px long in a 200 px card. Below 88 px
            // the length is held at 0 instead of going negative.
            p.drawRoundedRect(QRectF(14 + 48 + 12, (height() - 14) / 2.0, std::max(0, width() - 14 - 48 - 12 - 14), 14), 7, 7);
        } else {
            // Centres a 52 px square, a 6 px gap and a 10 px bar, 68 px together; the bar's offset
            // of 58 is the square plus the gap.
            const qreal top = std::max<qreal>(0, (height() - 52 - 6 - 10) / 2.0);
            p.setBrush(block);
            p.drawRoundedRect(QRectF((width() - 52) / 2.0, top, 52, 52), 14, 14);
            p.drawRoundedRect(QRectF((width() - 64) / 2.0, top + 58, 64, 10), 6, 6);
        }
    }

private:
    FeatureCardKind m_kind;
};

} // namespace

// Returns a changed copy and leaves this entry as it was, so the filter can work on a constant
// list.
FeatureEntry FeatureEntry::withAllowed(bool value) const
{
    FeatureEntry copy = *this;
    copy.allowed = value;
    return copy;
}

// Translates at the moment of the call and stores nothing, so a caller that keeps the result has
// to ask again after a language change.
QString FeatureEntry::text() const
{
    return translated ? t(title) : title;
}

QList<FeatureEntry> mainFeatureEntries()
{
    QList<FeatureEntry> entries{
        page("home_inventory", "seller.features.product", 0xFFE8F0FE, 0xFF1A73E8, "/products", "product", "view"),
        // Opening the selling screen needs the right to sell, as the rail and its shortcut do.
        page("home_point_of_sale", "seller.features.pos", 0xFFE6F4EA, 0xFF1E8E3E, "/pos", "sale", "create"),
        page("home_shopping_bag", "seller.features.orders", 0xFFFFF4E5, 0xFFE37400, "/orders", "order", "view"),
        page("home_assessment", "seller.features.reports", 0xFFF3E8FD, 0xFF8430CE, "/reports", "report", "view"),
        page("home_layers", "seller.features.stock", 0xFFE0F7FA, 0xFF00838F, "/stock", "inventory", "view"),
        page("home_store", "seller.features.shop_settings", 0xFFFCE8E6, 0xFFD93025, "/settings", "settings", "manage"),
    };
    // Refers to the point-of-sale entry by its position. Putting another entry before it, or
    // reordering the list, would mark the wrong card unless this index changes too.
    entries[1].opens = FeatureEntry::Opens::pointOfSale;
    return entries;
}

QList<FeatureEntry> secondaryFeatureEntries()
{
    QList<FeatureEntry> entries{
        page("home_local_offer", "seller.features.promotions", 0xFFFFEBEE, 0xFFE53935, "/promotions", "promotion", "view"),
        page("home_warehouse", "seller.features.warehouse", 0xFFEDE7F6, 0xFF5E35B1, "/warehouse", "warehouse", "view"),
        page("home_desktop", "seller.features.terminals", 0xFFE3F2FD, 0xFF1E88E5, "/terminals", "terminal", "view"),
        page("home_rate_review", "seller.features.reviews", 0xFFFFF8E1, 0xFFFFA000, "/product-reviews", "review", "view"),
        page("home_category", "seller.features.category", 0xFFE8F5E9, 0xFF43A047, "/categories", "category", "view"),
        page("home_branding", "seller.features.brands", 0xFFFCE4EC, 0xFFD81B60, "/brands", "brand", "view"),
        page("home_straighten", "seller.features.unit", 0xFFE0F2F1, 0xFF00897B, "/units", "unit", "view"),
        page("home_admin_panel", "seller.features.roles", 0xFFEDE7F6, 0xFF3949AB, "/roles", "role", "view"),
        page("home_manage_accounts", "seller.features.users", 0xFFE1F5FE, 0xFF039BE5, "/users", "user", "manage"),
        page("home_monetization", "seller.features.coins", 0xFFFFFDE7, 0xFFF9A825, "/coins", "coin", "view"),
        page("home_wallet", "seller.features.wallet", 0xFFF1F8E9, 0xFF7CB342, "/wallet", "wallet", "view"),
        page("home_logout", "common.logout", 0xFFFFEBEE, 0xFFC62828, ""),
    };
    // The logout entry has to stay last: one added after it would get the logout action, and the
    // real one would be left with an empty route. It names no permission, so filtering keeps it
    // for every account.
    entries.last().opens = FeatureEntry::Opens::logout;
    return entries;
}

QList<FeatureEntry> adminFeatureEntries()
{
    // No entry here names a resource or action, so permittedEntries would keep the whole list;
    // whether to show it at all has to be decided elsewhere.
    return {
        page("home_view_carousel", "seller.features.banners", 0xFFE8EAF6, 0xFF3F51B5, "/banners"),
        page("home_tune", "App Config", 0xFFECEFF1, 0xFF546E7A, "/app-config", nullptr, nullptr, false),
        page("home_storefront", "E-Product", 0xFFE0F7FA, 0xFF0097A7, "/eproduct", nullptr, nullptr, false),
        page("home_category", "Platform Categories", 0xFFE8F5E9, 0xFF388E3C, "/platform-categories", nullptr, nullptr,
             false),
        page("home_local_shipping", "Delivery Config", 0xFFFFF3E0, 0xFFEF6C00, "/delivery-config", nullptr, nullptr,
             false),
        page("home_store", "Stores", 0xFFFCE4EC, 0xFFC2185B, "/stores", nullptr, nullptr, false),
        page("home_premium", "Subscriptions", 0xFFF3E5F5, 0xFF8E24AA, "/subscriptions-admin", nullptr, nullptr, false),
        page("home_monetization", "seller.features.coin_platform", 0xFFFFFDE7, 0xFFF9A825, "/coin-platform"),
        page("home_casino", "seller.features.spin_game", 0xFFFFEBEE, 0xFFE53935, "/spin-games"),
        page("home_calendar_week", "seller.features.coin_streak", 0xFFE3F2FD, 0xFF1565C0, "/coin-streak"),
        // The rail's last two administrator pages, so that the narrow layout reaches them too.
        page("nav/notifications_active", "Platform Notifications", 0xFFFFF3E0, 0xFFF57C00, "/platform-notifications",
             nullptr, nullptr, false),
        page("nav/account_balance", "wallet.admin.nav", 0xFFE8F5E9, 0xFF2E7D32, "/withdrawals"),
    };
}

QList<FeatureEntry> permittedEntries(const QList<FeatureEntry> &entries, const PermissionTest &granted)
{
    QList<FeatureEntry> kept;
    for (const FeatureEntry &entry : entries) {
        // An entry with only one half of the pair is still tested, with an empty string for the
        // other half. An empty test function refuses each entry that names a permission: the main
        // list then comes back empty and the secondary one keeps just logout.
        const FeatureEntry checked = (!entry.resource && !entry.action)
            ? entry.withAllowed(true)
            : entry.withAllowed(granted && granted(entry.resource.value_or(QString()), entry.action.value_or(QString())));
        if (checked.allowed)
            kept.append(checked);
    }
    return kept;
}

// Builds one card per entry, each with its own copy of the callback. At least one column is
// enforced because the count is used as a divisor; the aspect ratio, width over height, divides as
// well and must be above zero.
FeatureGrid::FeatureGrid(FeatureCardKind kind, const QList<FeatureEntry> &entries, int columns, qreal aspectRatio,
                         OpenEntry open, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_columns(std::max(1, columns)),
      m_spacing(kind == FeatureCardKind::main ? 12 : 10), m_ratio(aspectRatio)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // sizePolicy() returns a copy, so the changed policy has to be set back. Without the flag a
    // layout would not ask heightForWidth and would use the size hint's height at any width.
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const FeatureEntry &entry : entries) {
        QWidget *card = kind == FeatureCardKind::main ? static_cast<QWidget *>(new MainFeatureCard(entry, open, this))
                                                      : new SecondaryFeatureCard(entry, open, this);
        // The index in m_cards is the card's position in the grid, which place turns into a row
        // and a column.
        m_cards.append(card);
    }
}

// The placeholder grid takes no ratio from the caller: it uses 2.2 for main cards and 0.85 for
// secondary ones. To avoid a jump on replacement, the real grid should be given the same values.
FeatureGrid::FeatureGrid(FeatureCardKind kind, int skeletons, int columns, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_columns(std::max(1, columns)),
      m_spacing(kind == FeatureCardKind::main ? 12 : 10), m_ratio(kind == FeatureCardKind::main ? 2.2 : 0.85)
{
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (int i = 0; i < skeletons; ++i)
        m_cards.append(new SkeletonCard(kind, this));
}

void FeatureGrid::setColumns(int columns)
{
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Asks the parent layout for a new height. place is still called directly, because no resize
    // event comes when the grid's size stays the same.
    updateGeometry();
    place();
}

int FeatureGrid::heightForWidth(int width) const
{
    // Rounds up, so a partly filled row counts as a full one: 12 cards in 5 columns make 3 rows.
    const int rows = (int(m_cards.size()) + m_columns - 1) / m_columns;
    if (rows == 0)
        return 2 * bandPx;
    const qreal cellWidth = (width - m_spacing * (m_columns - 1)) / m_columns;
    const qreal cellHeight = cellWidth / m_ratio;
    // Six main cards in 3 columns at width 624 and ratio 2.2 have cells of 200 by 90.9 px: 24 +
    // 181.8 + 12 gives 217.8, rounded up to 218 so the last row isn't cut.
    return int(std::ceil(2 * bandPx + rows * cellHeight + (rows - 1) * m_spacing));
}

QSize FeatureGrid::sizeHint() const
{
    // The 400 px width is only a starting point; the height is the one that belongs to it.
    return {400, heightForWidth(400)};
}

QSize FeatureGrid::minimumSizeHint() const
{
    // Asks for 40 px per column, so 160 px for four columns, and sets no minimum height.
    return {m_columns * 40, 0};
}

void FeatureGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// Uses the same cell formulas as heightForWidth, and the two must change together or the rows will
// no longer fill the height asked for. Only the width matters here: a grid given too little height
// keeps its cell size and loses the lower rows. With 200 px cells and 3 columns, card 4 lands in
// row 1, column 1, at x 212.
void FeatureGrid::place()
{
    const qreal cellWidth = (width() - m_spacing * (m_columns - 1)) / m_columns;
    const qreal cellHeight = cellWidth / m_ratio;
    for (int i = 0; i < m_cards.size(); ++i) {
        const int row = i / m_columns;
        const int column = i % m_columns;
        const qreal x = column * (cellWidth + m_spacing);
        const qreal y = bandPx + row * (cellHeight + m_spacing);
        m_cards[i]->setGeometry(QRectF(x, y, cellWidth, cellHeight).toRect());
    }
}

PermissionErrorBanner::PermissionErrorBanner(const QString &message, std::function<void()> retry, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("homePermissionBanner"));
    const ColorScheme &s = AppTheme::current().scheme();
    // Falls back to onError when the scheme has no onErrorContainer. paintEvent makes the matching
    // choice for the background, so both should be changed together to keep the text readable.
    const QColor foreground = s.onErrorContainer.isValid() ? s.onErrorContainer : s.onError;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 8, 8);
    row->setSpacing(10);
    auto *icon = plainLabel(this);
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral("warning"), foreground, 16, devicePixelRatioF()));
    row->addWidget(icon);
    auto *text = plainLabel(message, this);
    text->setObjectName(QStringLiteral("homePermissionMessage"));
    text->setWordWrap(true);
    text->setFont(AppTheme::current().text(TextRole::bodySmall).withWeight(600).font());
    // Limits the message to two lines plus 2 px, so a long error text cannot stretch the banner;
    // anything beyond that is cut off.
    text->setMaximumHeight(QFontMetrics(text->font()).lineSpacing() * 2 + 2);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, foreground);
    text->setPalette(palette);
    row->addWidget(text, 1);
    auto *button = new QPushButton(this);
    applyTexts(button, [button] { button->setText(t("common.retry")); });
    button->setObjectName(QStringLiteral("homePermissionRetry"));
    button->setProperty("variant", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    // The callback moves into the connection and lives as long as the button does. An empty one
    // makes the press do nothing.
    connect(button, &QPushButton::clicked, this, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
    row->addWidget(button);
}

void PermissionErrorBanner::paintEvent(QPaintEvent *)
{
    const ColorScheme &s = AppTheme::current().scheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(s.errorContainer.isValid() ? s.errorContainer : s.error);
    p.drawRoundedRect(rect(), 14, 14);
}

// Shows the text as given, so the caller has to translate it first. The parent owns the label.
QWidget *makeSectionLabel(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setObjectName(QStringLiteral("homeSectionLabel"));
    QFont font = AppTheme::current().font(TextRole::titleSmall);
    font.setPixelSize(15);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xFF1A1A2E));
    label->setPalette(palette);
    return label;
}

QWidget *makeAdminSectionLabel(QWidget *parent)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("homeAdminSectionLabel"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *badge = plainLabel(box);
    badge->setObjectName(QStringLiteral("homeAdminBadge"));
    badge->setTextFormat(Qt::RichText);
    badge->setText(QStringLiteral("ADMIN"));
    QFont badgeFont = AppTheme::current().font(TextRole::labelSmall);
    badgeFont.setPixelSize(10);
    badgeFont.setWeight(QFont::ExtraBold);
    badgeFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    badge->setFont(badgeFont);
    // HexArgb keeps the alpha of the scheme's colours in the style sheet; the default form of
    // name() would drop it.
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px; padding: 2px 6px; }")
                             .arg(s.errorContainer.name(QColor::HexArgb), s.onErrorContainer.name(QColor::HexArgb)));
    auto *icon = plainLabel(box);
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral("home_admin_panel"), s.onErrorContainer, 12, box->devicePixelRatioF()));
    // Groups the icon and badge in a row of their own, 2 px apart, while the outer row keeps 8 px
    // before the title. Both were created as children of box, and adding them to this row moves
    // them to badgeBox.
    auto *badgeBox = new QWidget(box);
    auto *badgeRow = new QHBoxLayout(badgeBox);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->setSpacing(2);
    badgeRow->addWidget(icon);
    badgeRow->addWidget(badge);
    row->addWidget(badgeBox);
    // The stretch gives the spare width to the title, so the badge keeps its natural size at the
    // left.
    row->addWidget(makeSectionLabel(QStringLiteral("Platform Management"), box), 1);
    return box;
}

} // namespace zv
