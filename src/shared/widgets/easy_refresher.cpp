/*
 * Places pull, status, refresh and load-more indicators around a list and turns its input into
 * notes for m_phases, which decides what happens. Scroll bar signals, the scroller's overshoot,
 * left-button drags and wheel turns all end in calls to scroll(), metricsChanged(), pointerDown()
 * or pointerUp(). In return m_phases calls refreshView(), which reads the phases back, updates the
 * indicators and ends in layoutOverlays(). Input handlers finish with ensureTicking(), which keeps
 * a timer running only as long as the phases ask for ticks. Each pointerDown(), from the mouse or
 * from a wheel pull, is meant to be matched by a pointerUp().
 */
#include "shared/widgets/easy_refresher.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/kit_text.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEnterEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollEvent>
#include <QScroller>
#include <QTimer>
#include <QTransform>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// Distances in logical pixels: kPillInset lies between a header pill and the lower edge of the
// header band, kFooterGap between the footer pill and the bottom of the refresher.
constexpr int kPillInset = 10;
constexpr int kFooterGap = 18;
// Space above and below the chip; chipBand() adds both to the chip's height to get the strip kept
// free over the list.
constexpr int kChipTop = 10;
constexpr int kChipBelow = 6;

// The small busy mark of the pills.
ArcSpinner *makeMiniSpinner(const QColor &color, QWidget *parent)
{
    auto *spinner = new ArcSpinner(10, 2, 270, 900, parent);
    spinner->setColor(color);
    spinner->setFixedSize(14, 14);
    return spinner;
}

// A small turning arc, the busy mark of the pills.
QWidget *makePill(QWidget *parent, const QString &name)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *pill = new QFrame(parent);
    pill->setObjectName(name);
    // The #name selector keeps the background and border on the frame itself, so the labels placed
    // inside do not inherit them. It matches only because the same name was set as the object name
    // above.
    pill->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
                            .arg(name, s.surfaceContainerHigh.name(), s.outlineVariant.name()));
    // The row belongs to the pill and is what makeIcon() and makeLabel() append to, so the order
    // of those calls is the order from left to right.
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    return pill;
}

QLabel *makeLabel(QWidget *pill, const QString &name)
{
    auto *label = plainLabel(pill);
    label->setObjectName(name);
    label->setFont(AppTheme::current().font(TextRole::labelLarge));
    // Needs a pill that already has its layout, as makePill() returns it; the pointer is not
    // checked.
    pill->layout()->addWidget(label);
    return label;
}

QLabel *makeIcon(QWidget *pill)
{
    auto *icon = plainLabel(pill);
    // A fixed box keeps the text beside it in place when refreshView() swaps one pixmap for
    // another.
    icon->setFixedSize(16, 16);
    pill->layout()->addWidget(icon);
    return icon;
}

QString labelStyle(const QColor &c, bool bold = false)
{
    // HexArgb keeps the alpha, which the muted footer colours rely on: red at half opacity becomes
    // #80ff0000, where the plain name() would give #ff0000.
    return QStringLiteral("color: %1; background: transparent; border: none;%2")
        .arg(c.name(QColor::HexArgb), bold ? QStringLiteral(" font-weight: 700;") : QString());
}

} // namespace

EasyRefresher::EasyRefresher(std::shared_ptr<EasyRefreshController> controller, QWidget *child, QWidget *parent,
                             RefreshPhases::Clock clock)
    : QWidget(parent), m_phases(std::move(clock)), m_child(child), m_ticker(new QTimer(this)),
      m_wheelRelease(new QTimer(this))
{
    setObjectName(QStringLiteral("easyRefresher"));
    const ColorScheme &s = AppTheme::current().scheme();
    // Reparenting makes the refresher the owner of the list, and layoutOverlays() can then place
    // it in the refresher's own coordinates.
    if (m_child)
        m_child->setParent(this);

    // All indicator widgets are built before any callback is connected, because refreshView() and
    // layoutOverlays() use them without null checks.
    m_pullHeader = makePill(this, QStringLiteral("refresherPullHeader"));
    m_pullIcon = makeIcon(m_pullHeader);
    m_pullLabel = makeLabel(m_pullHeader, QStringLiteral("refresherPullText"));

    m_statusPill = makePill(this, QStringLiteral("refresherStatusPill"));
    m_statusSpinner = makeMiniSpinner(s.primary, m_statusPill);
    m_statusPill->layout()->addWidget(m_statusSpinner);
    m_statusIcon = makeIcon(m_statusPill);
    m_statusLabel = makeLabel(m_statusPill, QStringLiteral("refresherStatusText"));
    // The effect fades the pill as a whole, text and icon together; setGraphicsEffect() hands it
    // over to the pill, and refreshView() only changes its opacity.
    m_statusOpacity = new QGraphicsOpacityEffect(m_statusPill);
    m_statusPill->setGraphicsEffect(m_statusOpacity);

    m_chip = new QPushButton(this);
    m_chip->setObjectName(QStringLiteral("refresherChip"));
    m_chip->setCursor(Qt::PointingHandCursor);
    m_chip->setIcon(SvgIcon::icon(QStringLiteral("refresh"), s.onSurfaceVariant, 16));
    m_chip->setStyleSheet(QStringLiteral("#refresherChip { background: %1; border: 1px solid %2; border-radius: 15px;"
                                         " padding: 6px 8px; color: %3; }"
                                         " #refresherChip:hover { background: %4; border-color: %5; }")
                              .arg(s.surfaceContainerHigh.name(), s.outlineVariant.name(), s.primary.name(),
                                   s.primaryContainer.name(), s.primary.name()));
    // The filter watches the pointer enter and leave, which is how the chip grows a caption and
    // drops it again.
    m_chip->installEventFilter(this);

    m_footer = makePill(this, QStringLiteral("refresherFooterPill"));
    m_footerSpinner = makeMiniSpinner(s.primary, m_footer);
    m_footer->layout()->addWidget(m_footerSpinner);
    m_footerIcon = makeIcon(m_footer);
    m_footerLabel = makeLabel(m_footer, QStringLiteral("refresherFooterText"));
    m_retry = new QPushButton(m_footer);
    m_retry->setObjectName(QStringLiteral("refresherRetry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setFlat(true);
    m_retry->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 700; border: none; background: transparent;"
                                          " padding: 0 2px; }")
                               .arg(s.primary.name()));
    m_footer->layout()->addWidget(m_retry);
    applyTexts(this, [this] {
        m_chip->setToolTip(kitText("refresher.refresh", "Refresh"));
        // A non-empty text means that the pointer is over the chip, so a change of language renews
        // the caption only then and a collapsed chip stays a bare icon.
        if (!m_chip->text().isEmpty())
            m_chip->setText(kitText("refresher.refresh", "Refresh"));
        m_retry->setText(kitText("common.retry", "Retry"));
    });
    // The pill texts depend on the current phase, so they are not set with the fixed ones above
    // but by a full refreshView().
    onLanguageChange(this, [this] { refreshView(); });
    m_footerOpacity = new QGraphicsOpacityEffect(m_footer);
    m_footer->setGraphicsEffect(m_footerOpacity);

    // Only the footer's "Retry" takes the pointer; the rest lets it through to the list.
    m_pullHeader->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_statusPill->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(m_chip, &QPushButton::clicked, this, [this] { m_phases.clickChip(); });
    connect(m_retry, &QPushButton::clicked, this, [this] {
        // The click counts only in the failed phase, the one in which refreshView() shows the
        // button; a click that arrives after the phase has moved on is dropped.
        if (m_phases.footerPhase() == RefreshFooterPhase::failed)
            m_phases.tapRetry();
    });

    // About 60 ticks a second. The timer is not started here; ensureTicking() does that once there
    // is something to move.
    m_ticker->setInterval(16);
    connect(m_ticker, &QTimer::timeout, this, &EasyRefresher::tick);
    // Each wheel step that pulls restarts this one-shot timer, so it fires only after 180 ms
    // without such a step, and that pause stands for letting go.
    m_wheelRelease->setSingleShot(true);
    m_wheelRelease->setInterval(180);
    connect(m_wheelRelease, &QTimer::timeout, this, &EasyRefresher::releaseWheel);

    // Both callbacks are in place before the controller is attached, so whatever attaching sets
    // off can already read the list's metrics and reach a complete view.
    m_phases.setOnChanged([this] { refreshView(); });
    m_phases.setMetricsProvider([this] { return metrics(RefreshScroll::Kind::update); });
    m_phases.attach(std::move(controller));
    hookScrollArea();
    refreshView();
}

EasyRefresher::~EasyRefresher()
{
    // Cleared first, so that nothing the next two calls change can call refreshView() on an object
    // that is being destroyed.
    m_phases.setOnChanged({});
    m_phases.setOnScreen(false);
    m_phases.detach();
}

void EasyRefresher::setController(std::shared_ptr<EasyRefreshController> controller)
{
    m_phases.attach(std::move(controller));
}

void EasyRefresher::setConfig(const RefreshConfig &config)
{
    m_phases.setConfig(config);
    // The configuration also holds the header extent and whether the chip has its strip, so the
    // view is laid out again even when no phase has changed.
    refreshView();
    // A list that stands still sends no scroll note of its own, so its current extents are
    // reported here once there is more to load.
    if (config.hasMore && area())
        m_phases.metricsChanged(metrics(RefreshScroll::Kind::update));
    ensureTicking();
}

void EasyRefresher::setEnableRefresh(bool on)
{
    // Changes one field on a copy and passes the whole through setConfig(), so the other settings
    // survive and the view and the timer follow as usual.
    RefreshConfig c = m_phases.config();
    c.enableRefresh = on;
    setConfig(c);
}

void EasyRefresher::setHasMore(bool hasMore)
{
    RefreshConfig c = m_phases.config();
    c.hasMore = hasMore;
    setConfig(c);
}

void EasyRefresher::setWheelReleaseMs(int ms)
{
    m_wheelRelease->setInterval(ms);
}

void EasyRefresher::hookScrollArea()
{
    if (!m_child)
        return;
    // The child may be the scroll area itself or a widget that holds one; in the second case the
    // first one found among its descendants is used, at any depth.
    QAbstractScrollArea *found = qobject_cast<QAbstractScrollArea *>(m_child);
    if (!found)
        found = m_child->findChild<QAbstractScrollArea *>();
    m_areaWidget = found;
    if (!found) {
        // Without a scroll area only the child is watched. eventFilter() then passes its presses
        // and releases straight to the phases, and metrics() reports just a height.
        m_child->installEventFilter(this);
        return;
    }
    QWidget *viewport = area()->viewport();
    // The mouse drives the scroller by hand rather than through its gesture: the gesture holds
    // a press back and replays it later to whatever lies under the pointer, so quick clicks
    // were lost or landed on the widget behind. A press on any widget of the list has to be
    // seen before that widget takes it, hence the filter on the application.
    qApp->installEventFilter(this);
    // Tells eventFilter() that events of every object arrive, so that it sorts out the list's own
    // before acting on them.
    m_filtersApplication = true;
    QScrollerProperties props = QScroller::scroller(viewport)->scrollerProperties();
    // The drag distance is already covered before the scroller hears of the press.
    props.setScrollMetric(QScrollerProperties::DragStartDistance, 0.0);
    // Past the edge the list follows the pointer at half speed, a drag of 100 pixels giving an
    // overshoot of 50, and it stops at 0.4 of the viewport: 200 pixels for a height of 500.
    props.setScrollMetric(QScrollerProperties::OvershootDragResistanceFactor, 0.5);
    props.setScrollMetric(QScrollerProperties::OvershootDragDistanceFactor, 0.4);
    // Always on, so that a list too short to scroll can still be pulled; the bar has no range then
    // and the overshoot is the only sign of the drag.
    props.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, QScrollerProperties::OvershootAlwaysOn);
    // scrollerProperties() returned a copy, so the changes take effect only when it is set back.
    QScroller::scroller(viewport)->setScrollerProperties(props);

    QScrollBar *bar = area()->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] {
        // Two signs of a drag are joined: the scroller's state covers a drag of the list, and the
        // phases' pointer flag covers a press that is still held while the bar moves for another
        // reason.
        const bool dragging = area() && QScroller::scroller(area()->viewport())->state() == QScroller::Dragging;
        RefreshScroll note = metrics(RefreshScroll::Kind::update);
        note.fromDrag = dragging || m_phases.isPointerDown();
        m_phases.scroll(note);
        ensureTicking();
    });
    connect(bar, &QScrollBar::rangeChanged, this, [this] {
        // The range changes when rows are added or removed or the viewport is resized, often with
        // the value unmoved, so valueChanged alone would miss it.
        m_phases.metricsChanged(metrics(RefreshScroll::Kind::update));
        ensureTicking();
    });
}

QAbstractScrollArea *EasyRefresher::area() const
{
    return qobject_cast<QAbstractScrollArea *>(m_areaWidget.data());
}

RefreshScroll EasyRefresher::metrics(RefreshScroll::Kind kind) const
{
    RefreshScroll note;
    note.kind = kind;
    // With no scroll area, or once it is gone, the position and extents keep their defaults and
    // only the height is filled in, 0 if there is no child either.
    if (!area()) {
        note.viewport = m_child ? m_child->height() : 0;
        return note;
    }
    const QScrollBar *bar = area()->verticalScrollBar();
    note.position = bar->value();
    note.minExtent = bar->minimum();
    note.maxExtent = bar->maximum();
    note.viewport = area()->viewport()->height();
    return note;
}

bool EasyRefresher::eventFilter(QObject *watched, QEvent *event)
{
    // Handled before the rest, so none of the chip's events is taken for list input. With the
    // application filter on, the same event comes here twice, which is harmless since the second
    // pass sets the same text.
    if (watched == m_chip) {
        if (event->type() == QEvent::Enter)
            m_chip->setText(kitText("refresher.refresh", "Refresh"));
        else if (event->type() == QEvent::Leave)
            m_chip->setText(QString());
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            // The caption changes the chip's width while its right edge has to stay put, so it is
            // resized and all overlays are placed again.
            m_chip->adjustSize();
            layoutOverlays();
        }
        return false;
    }
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
        || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
    if (m_filtersApplication) {
        // Every object's events pass here: the list's mouse, and the viewport's scrolls and wheel.
        if (mouse)
            return area() && watched->isWidgetType() && listMouse(static_cast<QWidget *>(watched), static_cast<QMouseEvent *>(event));
        if (!area() || watched != area()->viewport())
            return false;
    } else if (type == QEvent::MouseButtonPress) {
        m_phases.pointerDown();
    } else if (type == QEvent::MouseButtonRelease) {
        m_phases.pointerUp();
    }
    switch (type) {
    case QEvent::Scroll: {
        // QScroller's drag past the top arrives as a negative overshoot.
        auto *se = static_cast<QScrollEvent *>(event);
        RefreshScroll note = metrics(RefreshScroll::Kind::overscroll);
        note.overscroll = se->overshootDistance().y();
        note.fromDrag = area() && QScroller::scroller(area()->viewport())->state() == QScroller::Dragging;
        // A finished scroll is reported as the end, with the overshoot cleared, whatever distance
        // the event still carries.
        if (se->scrollState() == QScrollEvent::ScrollFinished) {
            note.kind = RefreshScroll::Kind::end;
            note.overscroll = 0;
        } else if (note.overscroll >= 0) {
            note.kind = RefreshScroll::Kind::update;
        } else if (!note.fromDrag) {
            note.kind = RefreshScroll::Kind::update;
            note.position = note.minExtent + note.overscroll;
        }
        m_phases.scroll(note);
        ensureTicking();
        break;
    }
    case QEvent::Wheel: {
        if (!m_wheelPulls)
            break;
        auto *we = static_cast<QWheelEvent *>(event);
        // Without a scroll area there is nothing to scroll, so the child counts as being at its
        // top.
        const bool atTop = !area() || area()->verticalScrollBar()->value() <= area()->verticalScrollBar()->minimum();
        // Pixel deltas are used as they are where the device gives them. Otherwise one notch, an
        // angle delta of 120, counts as 24 pixels, and a finer step of 15 as 3.
        const qreal dy = !we->pixelDelta().isNull() ? we->pixelDelta().y() : we->angleDelta().y() / 120.0 * 24.0;
        // Devices that report phases say when the gesture is over, so the pull is let go at once
        // instead of after the pause.
        if (we->phase() == Qt::ScrollEnd) {
            if (m_wheelActive)
                releaseWheel();
            break;
        }
        // Turning up at the top starts or lengthens a pull. Turning down matters only during a
        // pull, where it takes the distance back before the list may scroll again.
        if ((atTop && dy > 0) || (m_wheelActive && dy < 0)) {
            wheelPull(dy);
            // Read after wheelPull(), which may have refused the pull because refreshing is off,
            // or ended it at zero; the value is then false and the same event goes on to scroll
            // the list.
            return m_wheelActive; // the list is at its top: the wheel pulls instead of scrolling
        }
        break;
    }
    default:
        break;
    }
    return false;
}

bool EasyRefresher::listMouse(QWidget *widget, QMouseEvent *event)
{
    QWidget *viewport = area() ? area()->viewport() : nullptr;
    // The release made by cancelPress() passes through the filter as well. Without the flag it
    // would be taken for the user's own, clearing m_press and ending the drag as it begins.
    if (m_cancellingPress || !viewport || (widget != viewport && !viewport->isAncestorOf(widget)))
        return false;
    // The application's filter sees an event once for each widget it travels up to.
    const QPointF at = viewport->mapFromGlobal(event->globalPosition());
    QScroller *scroller = QScroller::scroller(viewport);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The same press comes by again for each parent it travels up to; an equal timestamp marks
        // it as already recorded, and the innermost widget, seen first, stays the pressed one.
        if (event->button() != Qt::LeftButton || (m_press && m_press->timestamp == event->timestamp()))
            return false;
        // If the last drag never got its release, the scroller is told of one now, so that it does
        // not get a second press on top of the first.
        if (m_press && m_press->dragging)
            scroller->handleInput(QScroller::InputRelease, at, event->timestamp());
        m_press = ListPress{at, event->timestamp(), widget};
        m_phases.pointerDown();
        // The press still goes to its widget, since it is not yet known whether it will turn into
        // a click or a drag.
        return false;
    case QEvent::MouseMove: {
        if (!m_press || !(event->buttons() & Qt::LeftButton))
            return false;
        if (!m_press->dragging) {
            if (m_press->sideways)
                return false;
            const QPointF moved = at - m_press->at;
            const int distance = QApplication::startDragDistance();
            // Sideways first: the widget's own drag (a row's swipe), never the list's.
            if (std::abs(moved.x()) >= distance && std::abs(moved.x()) > std::abs(moved.y())) {
                m_press->sideways = true;
                return false;
            }
            if (std::abs(moved.y()) < distance)
                return false;
            m_press->dragging = true;
            // The widget lets go before the list starts to move. From here on moves and the final
            // release are swallowed, so this made-up release is the one it gets.
            cancelPress(m_press->widget, event->globalPosition());
            // The scroller hears of the press only now, but at the point where it began. A press
            // at y 100 that has reached 112 gives it the full 12 pixels with the move that
            // follows.
            scroller->handleInput(QScroller::InputPress, m_press->at, event->timestamp());
        }
        scroller->handleInput(QScroller::InputMove, at, event->timestamp());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_press || event->button() != Qt::LeftButton)
            return false;
        const bool dragged = m_press->dragging;
        // Cleared on the first sight of the release, so that when an undragged one travels on to
        // the parents it is ignored and pointerUp() is not called again.
        m_press.reset();
        // The phases learn of the release before the scroller does, so the scrolling that
        // InputRelease sets off is not counted as done under a held pointer.
        m_phases.pointerUp();
        if (!dragged)
            return false;
        scroller->handleInput(QScroller::InputRelease, at, event->timestamp());
        ensureTicking();
        return true;
    }
    default:
        return false;
    }
}

void EasyRefresher::cancelPress(QWidget *pressed, const QPointF &globalAt)
{
    // The press keeps a guarded pointer, which is null if the widget was deleted while the button
    // was down.
    if (!pressed)
        return;
    // A release far outside the widget: a button lets go unclicked and a card sees no tap.
    const QPointF outside(-QWIDGETSIZE_MAX, -QWIDGETSIZE_MAX);
    QMouseEvent release(QEvent::MouseButtonRelease, outside, globalAt, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    m_cancellingPress = true;
    // sendEvent() delivers before it returns, so a plain flag set around it covers the whole trip
    // through the filter.
    QCoreApplication::sendEvent(pressed, &release);
    m_cancellingPress = false;
}

void EasyRefresher::wheelPull(qreal delta)
{
    if (!m_phases.config().enableRefresh)
        return;
    // Upward steps add and downward ones subtract, never below zero: 24 and 24 make 48, and a step
    // of -24 leaves 24.
    m_wheelPull = std::max<qreal>(0, m_wheelPull + delta);
    // The wheel poses as a held pointer. pointerDown() is sent for the first step only, and
    // releaseWheel() sends the matching pointerUp().
    if (!m_wheelActive) {
        m_wheelActive = true;
        m_phases.pointerDown();
    }
    RefreshScroll note = metrics(RefreshScroll::Kind::overscroll);
    note.fromDrag = true;
    // The sign is turned, because a pull past the top is a negative overshoot, just as the
    // scroller reports it: a pull of 48 is sent as -48.
    note.overscroll = -m_wheelPull;
    m_phases.scroll(note);
    // Wound back to nothing, the pull ends at once rather than waiting for the timer.
    if (m_wheelPull <= 0) {
        releaseWheel();
        return;
    }
    m_wheelRelease->start();
}

void EasyRefresher::releaseWheel()
{
    m_wheelRelease->stop();
    // Reached from the timer, from a gesture's end and from a pull wound back to zero; the flag
    // makes sure that one pull is released once.
    if (!m_wheelActive)
        return;
    // The wheel state is reset before the phases are told, so a call that comes back here
    // meanwhile returns at the check above.
    m_wheelActive = false;
    m_wheelPull = 0;
    m_phases.pointerUp();
    RefreshScroll note = metrics(RefreshScroll::Kind::end);
    m_phases.scroll(note);
    ensureTicking();
}

void EasyRefresher::tick()
{
    m_phases.tick();
    ensureTicking();
}

void EasyRefresher::ensureTicking()
{
    if (m_phases.needsTicks()) {
        // Starting an active timer would begin its interval anew, and scroll events closer
        // together than 16 ms could then hold the tick off for as long as they kept coming.
        if (!m_ticker->isActive())
            m_ticker->start();
    } else {
        m_ticker->stop();
    }
}

void EasyRefresher::refreshView()
{
    const ColorScheme &s = AppTheme::current().scheme();
    const qreal dpr = devicePixelRatioF();

    const bool pullShown = m_phases.pullHeaderShown();
    m_pullHeader->setVisible(pullShown);
    if (pullShown) {
        const qreal progress = m_phases.pullProgress();
        // Colour and arrow follow the same progress: at 0.5 the colour is halfway to the primary
        // one and the arrow has turned by 90 degrees, at 1 it points up.
        const QColor c = blend(s.onSurfaceVariant, s.primary, progress);
        const QString text = m_phases.isArmedDistance() ? kitText("refresher.release_to_refresh", "Release to refresh")
                                                         : kitText("refresher.pull_to_refresh", "Pull to refresh");
        if (m_pullLabel->text() != text)
            m_pullLabel->setText(text);
        m_pullLabel->setStyleSheet(labelStyle(c));
        QPixmap arrow = SvgIcon::pixmap(QStringLiteral("arrow_down"), c, 16, dpr);
        arrow = arrow.transformed(QTransform().rotate(progress * 180), Qt::SmoothTransformation);
        // transformed() makes a new pixmap; the ratio is set on it so that it is drawn in logical
        // pixels and not enlarged on a dense screen.
        arrow.setDevicePixelRatio(dpr);
        m_pullIcon->setPixmap(arrow);
    }

    const bool statusShown = m_phases.statusPillShown();
    m_statusPill->setVisible(statusShown);
    // Set on every call, because the opacity can change from tick to tick while the phase stays
    // the same.
    m_statusOpacity->setOpacity(m_phases.headerOpacity());
    if (statusShown) {
        const RefreshHeaderPhase phase = m_phases.headerPhase();
        // Spinner and icon share one place in the row, so exactly one of them is visible at a
        // time.
        m_statusSpinner->setVisible(phase == RefreshHeaderPhase::refreshing);
        m_statusIcon->setVisible(phase != RefreshHeaderPhase::refreshing);
        if (phase == RefreshHeaderPhase::refreshing) {
            m_statusLabel->setText(kitText("refresher.refreshing", "Refreshing…"));
            m_statusLabel->setStyleSheet(labelStyle(s.onSurface));
        } else if (phase == RefreshHeaderPhase::completed) {
            m_statusIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("check"), s.primary, 16, dpr));
            m_statusLabel->setText(kitText("refresher.updated", "Updated"));
            m_statusLabel->setStyleSheet(labelStyle(s.onSurface));
        } else {
            m_statusIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("cloud_off"), s.error, 16, dpr));
            m_statusLabel->setText(kitText("refresher.refresh_failed", "Refresh failed"));
            m_statusLabel->setStyleSheet(labelStyle(s.error));
        }
    }

    m_chip->setVisible(m_phases.chipShown());

    const bool footerShown = m_phases.footerShown();
    m_footer->setVisible(footerShown);
    m_footerOpacity->setOpacity(m_phases.footerProgress());
    if (footerShown) {
        const RefreshFooterPhase phase = m_phases.footerPhase();
        m_footerSpinner->setVisible(phase == RefreshFooterPhase::loading);
        m_footerIcon->setVisible(phase != RefreshFooterPhase::loading);
        m_retry->setVisible(phase == RefreshFooterPhase::failed);
        if (phase == RefreshFooterPhase::noMore) {
            const QColor muted = withOpacity(s.onSurfaceVariant, 0.6);
            m_footerIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("check"), withOpacity(s.onSurfaceVariant, 0.5), 16, dpr));
            m_footerLabel->setText(kitText("refresher.all_caught_up", "All caught up"));
            m_footerLabel->setStyleSheet(labelStyle(muted));
        } else if (phase == RefreshFooterPhase::failed) {
            m_footerIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("cloud_off"), s.error, 16, dpr));
            m_footerLabel->setText(kitText("refresher.load_failed", "Load failed"));
            // The last branch stands for loading; its icon is hidden above, so no pixmap is set.
            m_footerLabel->setStyleSheet(labelStyle(s.error));
        } else {
            m_footerLabel->setText(kitText("refresher.loading", "Loading…"));
            m_footerLabel->setStyleSheet(labelStyle(s.onSurface));
        }
    }
    // Comes last, since new texts and hidden parts change the sizes that the pills are centred by.
    layoutOverlays();
}

int EasyRefresher::chipBand() const
{
    // The chip keeps a strip of its own above the list while refreshing is on, so that it
    // never lies over a row; the strip stays while the chip hides for a refresh.
    if (!m_phases.config().enableRefresh)
        return 0;
    // Takes the size hint and not the visible height, so the strip does not depend on the chip
    // being shown: a hint of 30 gives 10 + 30 + 6 = 46.
    return kChipTop + m_chip->sizeHint().height() + kChipBelow;
}

void EasyRefresher::layoutOverlays()
{
    const int top = chipBand();
    if (m_child)
        m_child->setGeometry(rect().adjusted(0, top, 0, 0));
    const RefreshConfig &c = m_phases.config();
    // The lower edge of the header area, measured from the top of the refresher: a strip of 46 and
    // an extent of 60 give 106. Both header pills hang from this edge.
    const int band = top + int(std::lround(c.headerExtent));

    m_pullHeader->adjustSize();
    // The part of the way still to go. With an extent of 60, a pull of 20 leaves the pill 40
    // pixels above its resting place; from 60 on it rests there however far the pull goes.
    const qreal shift = std::clamp(c.headerExtent - m_phases.pullDistance(), 0.0, c.headerExtent);
    m_pullHeader->move((width() - m_pullHeader->width()) / 2,
                       band - kPillInset - m_pullHeader->height() - int(std::lround(shift)));

    m_statusPill->adjustSize();
    m_statusPill->move((width() - m_statusPill->width()) / 2, band - kPillInset - m_statusPill->height());

    m_chip->adjustSize();
    m_chip->move(width() - 14 - m_chip->width(), kChipTop);

    m_footer->adjustSize();
    // The footer rises into place as it fades in: at a height of 32 and a progress of 0.25 it sits
    // 12 pixels too low, at 1 exactly kFooterGap above the bottom.
    const qreal slide = (1 - m_phases.footerProgress()) * m_footer->height() / 2;
    m_footer->move((width() - m_footer->width()) / 2,
                   height() - kFooterGap - m_footer->height() + int(std::lround(slide)));

    // The overlays are siblings of the list and have to be lifted above it to be seen; the footer,
    // raised last, ends up on top.
    m_pullHeader->raise();
    m_statusPill->raise();
    m_chip->raise();
    m_footer->raise();
}

void EasyRefresher::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutOverlays();
}

void EasyRefresher::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Layout may have settled the list's size only now, so its extents are reported again when
    // there is more to load.
    if (m_phases.config().hasMore)
        m_phases.metricsChanged(metrics(RefreshScroll::Kind::update));
    ensureTicking();
}

} // namespace zv
