#pragma once

#include "shared/widgets/refresh_phases.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractScrollArea;
class QLabel;
class QMouseEvent;
class QPushButton;
class QTimer;
class QGraphicsOpacityEffect;

namespace zv {

// Pull-to-refresh and load-more around a list. Qt lists do not overscroll, so the
// refresher reads a pull from two sources: the overshoot of a QScroller drag on the list's
// viewport, and the mouse wheel turned upward while the list is at its top (a pause in
// the wheel counts as letting go). The rules live in RefreshPhases. A press on the list
// reaches its widget at once; only once the mouse moves past the drag distance does the
// press become a drag of the list, and the widget under it gets no click.
class EasyRefresher final : public QWidget {
    Q_OBJECT
public:
    EasyRefresher(std::shared_ptr<EasyRefreshController> controller, QWidget *child, QWidget *parent = nullptr,
                  RefreshPhases::Clock clock = {});
    ~EasyRefresher() override;

    void setController(std::shared_ptr<EasyRefreshController> controller);
    void setOnRefresh(std::function<void()> cb) { m_phases.setOnRefresh(std::move(cb)); }
    void setOnLoadMore(std::function<void()> cb) { m_phases.setOnLoadMore(std::move(cb)); }
    void setOnRetryLoadMore(std::function<void()> cb) { m_phases.setOnRetryLoadMore(std::move(cb)); }
    void setConfig(const RefreshConfig &config);
    void setEnableRefresh(bool on);
    void setHasMore(bool hasMore);
    // How long the wheel must rest before an upward pull counts as released.
    void setWheelReleaseMs(int ms);
    // Whether the wheel up at the top pulls; off, the wheel only scrolls and the pull is the
    // drag's (and the caller's refresh button's) alone.
    void setWheelPulls(bool on) { m_wheelPulls = on; }

    QWidget *child() const { return m_child; }
    const RefreshPhases &phases() const { return m_phases; }
    // Moves animations and timers to the clock's now (the refresher's own timer calls it).
    void tick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void hookScrollArea();
    RefreshScroll metrics(RefreshScroll::Kind kind) const;
    void wheelPull(qreal delta);
    void releaseWheel();
    void refreshView();
    int chipBand() const;
    void layoutOverlays();
    void ensureTicking();
    bool listMouse(QWidget *widget, QMouseEvent *event);
    void cancelPress(QWidget *pressed, const QPointF &globalAt);

    // A left press on the list, until it is let go; it drags the list once it moves far enough.
    struct ListPress {
        QPointF at; // in the viewport
        quint64 timestamp;
        QPointer<QWidget> widget;
        bool dragging = false;
        bool sideways = false;
    };

    RefreshPhases m_phases;
    QWidget *m_child;
    // Held as a plain widget and cast on each use: events reach the filter while the list is being
    // destroyed, when it is no longer a scroll area and a typed pointer to it must not be formed.
    QAbstractScrollArea *area() const;
    QPointer<QWidget> m_areaWidget;
    QTimer *m_ticker;
    QTimer *m_wheelRelease;
    qreal m_wheelPull = 0;
    bool m_wheelActive = false;
    bool m_wheelPulls = true;
    std::optional<ListPress> m_press;
    bool m_cancellingPress = false;
    bool m_filtersApplication = false;

    QWidget *m_pullHeader;
    QLabel *m_pullIcon;
    QLabel *m_pullLabel;
    QWidget *m_statusPill;
    QWidget *m_statusSpinner;
    QLabel *m_statusIcon;
    QLabel *m_statusLabel;
    QGraphicsOpacityEffect *m_statusOpacity;
    QPushButton *m_chip;
    QWidget *m_footer;
    QWidget *m_footerSpinner;
    QLabel *m_footerIcon;
    QLabel *m_footerLabel;
    QPushButton *m_retry;
    QGraphicsOpacityEffect *m_footerOpacity;
};

} // namespace zv
