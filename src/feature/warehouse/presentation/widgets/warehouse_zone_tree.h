#pragma once

#include "feature/warehouse/data/models/warehouse_location_model.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QWidget>

#include <functional>

namespace zv {

class PermissionCubit;

// The zones of one warehouse grouped by parent once: the roots (no parent id) and each
// parent id's children, all in list order. A zone whose parent is not in the list is never
// reached from a root, so it shows nowhere.
struct ZoneForest {
    QList<int> roots; // indexes into the zone list
    QHash<QString, QList<int>> children; // by parent id
    static ZoneForest of(const QList<WarehouseLocation> &zones);
};

struct ZoneTreeActions {
    std::function<void(const WarehouseLocation &parent)> addChild;
    std::function<void(const WarehouseLocation &zone)> edit;
    std::function<void(const WarehouseLocation &zone)> remove;
};

// The zone tree as one painted view: a card per zone with its children indented inside it,
// every node expanded at first. The add, edit and delete buttons show only with
// ("warehouse", "manage"); the expand toggle shows on zones with children.
class WarehouseZoneTree final : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 60;
    static constexpr int cardGap = 8;
    static constexpr int childIndent = 16;
    static constexpr int buttonSize = 28;

    enum class Button { addChild, edit, remove, toggle };

    // One shown zone: its card (holding its row and its shown children) and its row.
    struct Node {
        int zone = -1; // index into zones()
        int depth = 0;
        QRect card;
        QRect row;
        bool hasChildren = false;
        bool expanded = true;
    };

    WarehouseZoneTree(QList<WarehouseLocation> zones, ZoneTreeActions actions, PermissionCubit *permissions,
                      QWidget *parent = nullptr);

    const QList<WarehouseLocation> &zones() const { return m_zones; }
    // The shown nodes, top to bottom, as laid out for the current width.
    const QList<Node> &nodes() const { return m_nodes; }
    const WarehouseLocation &zoneOf(const Node &node) const { return m_zones.at(node.zone); }
    // Where a node's button is; empty when the node does not show it.
    QRect buttonRect(const Node &node, Button button) const;
    bool canManage() const;
    void setExpanded(const QString &zoneId, bool expanded);
    // The ids of the zones folded shut, so that a tree made again over new zones folds the same.
    const QSet<QString> &collapsedZones() const { return m_collapsed; }
    void setCollapsedZones(QSet<QString> zoneIds);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void relayout();
    int layoutNode(int zone, int depth, int top, int width, QList<Node> *out) const;
    std::optional<std::pair<int, Button>> hit(const QPoint &at) const;

    QList<WarehouseLocation> m_zones;
    ZoneForest m_forest;
    ZoneTreeActions m_actions;
    QPointer<PermissionCubit> m_permissions;
    QSet<QString> m_collapsed;
    QList<Node> m_nodes;
    int m_height = 0;
    int m_laidOutWidth = -1;
};

} // namespace zv
