#pragma once

#include "feature/subscription/data/models/admin_subscription_models.h"
#include "shared/widgets/card_list_view.h"

#include <QList>

#include <functional>

namespace zv {

// The administrators' subscription rows on the shared card list, painted rather than built of
// widgets, so that a thousand stores scroll as lightly as twenty: only the rows in the exposed
// band are drawn.
class AdminSubscriptionRowsView final : public CardListBody {
    Q_OBJECT
public:
    static constexpr int rowHeight = 76;
    static constexpr int rowGap = 8;

    explicit AdminSubscriptionRowsView(QWidget *parent = nullptr);

    void setRows(QList<AdminSubscriptionRow> rows);
    void setOnOpen(std::function<void(const AdminSubscriptionRow &)> onOpen) { m_onOpen = std::move(onOpen); }
    int rowCount() const { return int(m_rows.size()); }
    const AdminSubscriptionRow &row(int index) const { return m_rows[index]; }
    QRect rowRect(int index) const;
    int rowAt(const QPoint &point) const;

    // The line under the store name: the owner, or the store code without one.
    static QString subtitleOf(const AdminSubscriptionRow &row);

    QSize sizeHint() const override;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void paintRow(QPainter &p, int index, const QRect &r) const;

    QList<AdminSubscriptionRow> m_rows;
    std::function<void(const AdminSubscriptionRow &)> m_onOpen;
    int m_hover = -1;
    int m_current = -1;
};

} // namespace zv
