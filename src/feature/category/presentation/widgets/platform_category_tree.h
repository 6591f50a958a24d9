#pragma once

#include "feature/category/data/models/category_model.h"

#include <QColor>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QResizeEvent;
class QVariantAnimation;
class QVBoxLayout;

namespace zv {

struct ColorScheme;

using PlatformCategoryAction = std::function<void(const CategoryModel &)>;

// The tree assembled from the flat list: roots (no parent) and the children of one category,
// each by sort order. A category whose parent is not in the list belongs to no tree.
QList<CategoryModel> platformCategoryRoots(const QList<CategoryModel> &all);
QList<CategoryModel> platformCategoryChildren(const QList<CategoryModel> &all, const QString &parentId);
// The colour of a category level, repeating every four levels.
QColor platformCategoryLevelColor(const ColorScheme &scheme, int level);
QColor platformCategoryStatusColor(bool active);

// A row of small icon-and-text badges, painted in one widget so that a large tree stays cheap.
class PlatformCategoryBadges final : public QWidget {
    Q_OBJECT
public:
    struct Badge {
        QString icon;
        QString text;
        QColor color;
    };
    explicit PlatformCategoryBadges(QList<Badge> badges, QWidget *parent = nullptr);
    void setBadges(QList<Badge> badges);
    QStringList texts() const;
    const QList<Badge> &badges() const { return m_badges; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Badge> m_badges;
};

// The pill that reads "Active" (green) or "Inactive" (grey).
class PlatformCategoryStatusPill final : public QWidget {
    Q_OBJECT
public:
    explicit PlatformCategoryStatusPill(bool active, QWidget *parent = nullptr);
    QString text() const;
    QColor color() const { return platformCategoryStatusColor(m_active); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_active;
};

// The category's icon at `side`, or the tinted fallback when it has no address (no request is
// made) or the picture fails.
QWidget *platformCategoryIcon(const std::optional<QString> &url, int side, const QColor &levelColor, QWidget *parent);

// One category of the tree with its subtree below it, collapsed at first; toggling reveals or
// hides the children over 220 ms (a Qt animation, so a test's clock drives it).
class PlatformCategoryTreeNode final : public QWidget {
    Q_OBJECT
public:
    static constexpr int revealMs = 220;
    static constexpr int indentStep = 18;

    // Each category's children by id, sorted; a tree looks them up once rather than per node.
    using ChildIndex = QHash<QString, QList<CategoryModel>>;
    static ChildIndex childIndex(const QList<CategoryModel> &all);

    PlatformCategoryTreeNode(CategoryModel category, const QList<CategoryModel> &all, int depth,
                             PlatformCategoryAction onEdit, PlatformCategoryAction onDelete, QWidget *parent = nullptr);
    PlatformCategoryTreeNode(CategoryModel category, const ChildIndex &children, int depth,
                             PlatformCategoryAction onEdit, PlatformCategoryAction onDelete, QWidget *parent = nullptr);

    const CategoryModel &category() const { return m_category; }
    int depth() const { return m_depth; }
    bool hasChildren() const { return !m_children.isEmpty(); }
    bool isExpanded() const { return m_expanded; }
    const QList<PlatformCategoryTreeNode *> &childNodes() const { return m_children; }
    QWidget *card() const { return m_card; }
    // What the card draws: its badges' texts, and whether it leads with a chevron (else a dot).
    QStringList badgeTexts() const;
    bool hasChevron() const;
    // Where the card draws its edit and delete buttons, in the card's coordinates.
    QRect editButtonRect() const;
    QRect deleteButtonRect() const;
    // The reveal's progress, 0 collapsed to 1 expanded.
    qreal revealed() const;
    void toggle();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyReveal(qreal value);

    CategoryModel m_category;
    int m_depth;
    bool m_expanded = false;
    QWidget *m_card = nullptr;
    QWidget *m_childBox = nullptr;
    QList<PlatformCategoryTreeNode *> m_children;
    QVariantAnimation *m_reveal = nullptr;
};

// The roots of the loaded list as tree nodes, one below the other.
class PlatformCategoryTreeView final : public QWidget {
    Q_OBJECT
public:
    PlatformCategoryTreeView(const QList<CategoryModel> &all, PlatformCategoryAction onEdit,
                             PlatformCategoryAction onDelete, QWidget *parent = nullptr);
    QList<PlatformCategoryTreeNode *> roots() const { return m_roots; }

private:
    QList<PlatformCategoryTreeNode *> m_roots;
};

// The flat list's card: icon, name with status, description, badges, edit and delete.
class PlatformCategoryListTile final : public QFrame {
    Q_OBJECT
public:
    PlatformCategoryListTile(const CategoryModel &category, PlatformCategoryAction onEdit,
                             PlatformCategoryAction onDelete, QWidget *parent = nullptr);
    const CategoryModel &category() const { return m_category; }

private:
    CategoryModel m_category;
};

// Eight pulsing placeholder rows shown while the first page loads; the pulse runs only while
// the placeholder is shown.
class PlatformCategoryShimmer final : public QWidget {
    Q_OBJECT
public:
    static constexpr int rows = 8;
    static constexpr int pulseMs = 1200;

    explicit PlatformCategoryShimmer(QWidget *parent = nullptr);
    static int upperBarWidth(int row) { return 120 + 30 * (row % 3); }
    qreal strength() const { return m_strength; }
    bool isPulsing() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_pulse;
    qreal m_strength = 0.3;
};

} // namespace zv
