#include "feature/category/presentation/widgets/platform_category_tree.h"

#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/svg_icon.h"

#include <QEasingCurve>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace zv {

namespace {

const QColor kPlatformTreeAmber(0xFF, 0xC1, 0x07);

QList<CategoryModel> platformTreeSorted(QList<CategoryModel> list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const CategoryModel &a, const CategoryModel &b) { return a.sortOrder < b.sortOrder; });
    return list;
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
    button->setIcon(SvgIcon::icon(icon, color, 18));
    button->setIconSize(QSize(18, 18));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QToolButton::clicked, parent, [action = std::move(action)] { action(); });
    return button;
}

// The tinted square with the category symbol.
class PlatformCategoryIconFallback final : public QWidget {
public:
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
                     SvgIcon::pixmap(QStringLiteral("home_category"), m_color, glyph, devicePixelRatioF()));
    }

private:
    QColor m_color;
};

// The chevron of a node with children, turned by the reveal's progress, or a dot without.
class PlatformTreeLead final : public QWidget {
public:
    PlatformTreeLead(bool chevron, QColor color, QWidget *parent)
        : QWidget(parent), m_chevron(chevron), m_color(std::move(color))
    {
        setObjectName(chevron ? QStringLiteral("platformTreeChevron") : QStringLiteral("platformTreeDot"));
        setFixedSize(20, 20);
    }
    void setTurn(qreal turn)
    {
        m_turn = turn;
        update();
    }
    qreal turn() const { return m_turn; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!m_chevron) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_color);
            p.drawEllipse(QPointF(10, 10), 3, 3);
            return;
        }
        p.translate(10, 10);
        p.rotate(90 * m_turn);
        p.drawPixmap(-9, -9, SvgIcon::pixmap(QStringLiteral("home_chevron_right"), m_color, 18, devicePixelRatioF()));
    }

private:
    bool m_chevron;
    QColor m_color;
    qreal m_turn = 0;
};

QLabel *platformTreeName(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(name, parent);
    label->setObjectName(QStringLiteral("platformCategoryName"));
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setMinimumWidth(40);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setToolTip(name);
    return label;
}

// The node card: tapping outside the buttons toggles a node with children.
class PlatformTreeCard final : public QFrame {
public:
    using QFrame::QFrame;
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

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

QList<CategoryModel> platformCategoryRoots(const QList<CategoryModel> &all)
{
    QList<CategoryModel> roots;
    for (const CategoryModel &c : all)
        if (!c.parentCategoryId)
            roots.append(c);
    return platformTreeSorted(std::move(roots));
}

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

QColor platformCategoryStatusColor(bool active)
{
    return active ? QColor(0xFF4CAF50) : QColor(0xFF9E9E9E);
}

PlatformCategoryBadges::PlatformCategoryBadges(QList<Badge> badges, QWidget *parent)
    : QWidget(parent), m_badges(std::move(badges))
{
    setObjectName(QStringLiteral("platformCategoryBadges"));
    QFont small = font();
    small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1.5));
    setFont(small);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PlatformCategoryBadges::setBadges(QList<Badge> badges)
{
    m_badges = std::move(badges);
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
    const QFontMetrics fm(font());
    const QColor fallback = AppTheme::current().scheme().onSurfaceVariant;
    int x = 0;
    for (const Badge &b : m_badges) {
        const QColor colour = b.color.isValid() ? b.color : fallback;
        p.drawPixmap(x, (height() - 14) / 2, SvgIcon::pixmap(b.icon, colour, 14, devicePixelRatioF()));
        x += 17;
        p.setPen(colour);
        const int w = fm.horizontalAdvance(b.text);
        p.drawText(QRect(x, 0, w + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, b.text);
        x += w + 10;
    }
}

PlatformCategoryStatusPill::PlatformCategoryStatusPill(bool active, QWidget *parent) : QWidget(parent), m_active(active)
{
    setObjectName(QStringLiteral("platformCategoryStatus"));
    QFont small = font();
    small.setPointSizeF(std::max(7.0, small.pointSizeF() - 2));
    small.setWeight(QFont::DemiBold);
    setFont(small);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString PlatformCategoryStatusPill::text() const
{
    return m_active ? QStringLiteral("Active") : QStringLiteral("Inactive");
}

QSize PlatformCategoryStatusPill::sizeHint() const
{
    const QFontMetrics fm(font());
    return QSize(8 + 6 + 4 + fm.horizontalAdvance(text()) + 8, fm.height() + 4);
}

void PlatformCategoryStatusPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = color();
    QColor tint = colour;
    tint.setAlphaF(0.14);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    p.setBrush(colour);
    p.drawEllipse(QPointF(11, height() / 2.0), 3, 3);
    p.setPen(colour);
    p.drawText(rect().adjusted(18, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

QWidget *platformCategoryIcon(const std::optional<QString> &url, int side, const QColor &levelColor, QWidget *parent)
{
    if (!url || url->isEmpty())
        return new PlatformCategoryIconFallback(side, levelColor, parent);
    auto *image = new AppNetworkImage(*url, side, side, ImageFit::cover, nullptr,
                                      new PlatformCategoryIconFallback(side, levelColor, nullptr), parent);
    image->setObjectName(QStringLiteral("platformCategoryIconImage"));
    image->setFixedSize(side, side);
    return image;
}

PlatformCategoryTreeNode::PlatformCategoryTreeNode(CategoryModel category, const QList<CategoryModel> &all, int depth,
                                                   PlatformCategoryAction onEdit, PlatformCategoryAction onDelete,
                                                   QWidget *parent)
    : QWidget(parent), m_category(std::move(category)), m_depth(depth)
{
    setObjectName(QStringLiteral("platformTreeNode"));
    setProperty("categoryId", m_category.id);
    const ColorScheme &scheme = AppTheme::current().scheme();
    const QColor levelColor = platformCategoryLevelColor(scheme, m_category.level);
    const QList<CategoryModel> children = platformCategoryChildren(all, m_category.id);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto *card = new PlatformTreeCard(this);
    m_card = card;
    card->setObjectName(QStringLiteral("platformTreeCard"));
    QColor surface = depth == 0 ? scheme.surface : scheme.surfaceContainerLow;
    card->setStyleSheet(QStringLiteral("#platformTreeCard { background: %1; border: 1px solid %2; border-left: 4px solid %3;"
                                       " border-radius: 10px; }")
                            .arg(surface.name(), scheme.outlineVariant.name(), levelColor.name()));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(8, 6, 4, 6);
    row->setSpacing(8);
    auto *lead = new PlatformTreeLead(!children.isEmpty(), levelColor, card);
    m_lead = lead;
    row->addWidget(lead);
    row->addWidget(platformCategoryIcon(m_category.iconUrl, 32, levelColor, card));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(platformTreeName(m_category.name, card), 1);
    top->addWidget(new PlatformCategoryStatusPill(platformTreeIsActive(m_category), card));
    texts->addLayout(top);
    m_badges = new PlatformCategoryBadges(platformTreeBadges(m_category, levelColor, !children.isEmpty(), false), card);
    texts->addWidget(m_badges);
    row->addLayout(texts, 1);
    const CategoryModel self = m_category;
    row->addWidget(platformTreeActionButton(QStringLiteral("edit"), scheme.primary, QStringLiteral("Edit"),
                                            QStringLiteral("platformCategoryEdit"), [onEdit, self] { onEdit(self); }, card));
    row->addWidget(platformTreeActionButton(QStringLiteral("delete"), scheme.error, QStringLiteral("Delete"),
                                            QStringLiteral("platformCategoryDelete"),
                                            [onDelete, self] { onDelete(self); }, card));
    auto *indented = new QHBoxLayout;
    indented->setContentsMargins(indentStep * depth, 0, 0, 0);
    indented->addWidget(card);
    column->addLayout(indented);

    if (children.isEmpty())
        return;
    card->onTap = [this] { toggle(); };
    card->setCursor(Qt::PointingHandCursor);
    m_childBox = new QWidget(this);
    m_childBox->setObjectName(QStringLiteral("platformTreeChildren"));
    auto *childColumn = new QVBoxLayout(m_childBox);
    childColumn->setContentsMargins(0, 0, 0, 0);
    childColumn->setSpacing(6);
    for (const CategoryModel &child : children) {
        auto *node = new PlatformCategoryTreeNode(child, all, depth + 1, onEdit, onDelete, m_childBox);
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
    connect(m_reveal, &QVariantAnimation::finished, this, [this] { applyReveal(m_expanded ? 1.0 : 0.0); });
    applyReveal(0.0);
}

qreal PlatformCategoryTreeNode::revealed() const
{
    if (!m_reveal)
        return 0;
    return m_reveal->state() == QAbstractAnimation::Running ? m_reveal->currentValue().toReal() : (m_expanded ? 1.0 : 0.0);
}

void PlatformCategoryTreeNode::applyReveal(qreal value)
{
    static_cast<PlatformTreeLead *>(m_lead)->setTurn(value);
    if (!m_childBox)
        return;
    if (value <= 0) {
        m_childBox->setMaximumHeight(0);
        m_childBox->setVisible(false);
    } else if (value >= 1 && m_reveal->state() != QAbstractAnimation::Running) {
        m_childBox->setVisible(true);
        m_childBox->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        m_childBox->setVisible(true);
        m_childBox->setMaximumHeight(int(m_childBox->sizeHint().height() * value));
    }
}

void PlatformCategoryTreeNode::toggle()
{
    if (!m_reveal)
        return;
    const qreal from = revealed();
    m_expanded = !m_expanded;
    const QColor levelColor = platformCategoryLevelColor(AppTheme::current().scheme(), m_category.level);
    m_badges->setBadges(platformTreeBadges(m_category, levelColor, true, m_expanded));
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
    for (const CategoryModel &root : platformCategoryRoots(all)) {
        auto *node = new PlatformCategoryTreeNode(root, all, 0, onEdit, onDelete, this);
        m_roots.append(node);
        column->addWidget(node);
    }
    column->addStretch(1);
}

PlatformCategoryListTile::PlatformCategoryListTile(const CategoryModel &category, PlatformCategoryAction onEdit,
                                                   PlatformCategoryAction onDelete, QWidget *parent)
    : QFrame(parent), m_category(category)
{
    setObjectName(QStringLiteral("platformCategoryTile"));
    setProperty("categoryId", category.id);
    const ColorScheme &scheme = AppTheme::current().scheme();
    const QColor levelColor = platformCategoryLevelColor(scheme, category.level);
    setProperty("levelColor", levelColor);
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
        auto *description = new QLabel(*category.description, this);
        description->setObjectName(QStringLiteral("platformCategoryDescription"));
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

QSize PlatformCategoryShimmer::sizeHint() const
{
    return QSize(320, 12 + rows * 76);
}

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
    block.setAlphaF(0.25 * m_strength);
    QColor box = scheme.surfaceContainerHighest;
    box.setAlphaF(m_strength);
    for (int i = 0; i < rows; ++i) {
        const QRectF rowRect(12, 12 + i * 76, width() - 24, 64);
        p.setPen(Qt::NoPen);
        p.setBrush(box);
        p.drawRoundedRect(rowRect, 12, 12);
        p.setBrush(block);
        p.drawRoundedRect(QRectF(rowRect.left() + 12, rowRect.top() + 12, 40, 40), 8, 8);
        p.drawRoundedRect(QRectF(rowRect.left() + 64, rowRect.top() + 16, upperBarWidth(i), 12), 4, 4);
        p.drawRoundedRect(QRectF(rowRect.left() + 64, rowRect.top() + 36, 80, 10), 4, 4);
    }
}

} // namespace zv
