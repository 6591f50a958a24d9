/*
 * Builds the main window around the navigator's page stack and keeps its size and place within the
 * screen's available area. The static functions do the arithmetic on plain rectangles, and
 * fitToScreen() applies it to the real window. Fitting happens in the constructor, when a saved
 * geometry is set, on the first ordinary show, and once more when the window manager's frame turns
 * out to differ from the one reckoned with. The saved rectangle and the last fitted frame carry
 * the state between these steps.
 */
#include "core/window/main_window.h"

#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {
MainWindow *g_instance = nullptr;
}

MainWindow::MainWindow(RouteFactory onGenerateRoute, QString fallbackRoute, QWidget *parent)
    : QMainWindow(parent), m_content(new QWidget(this)), m_stack(new QStackedWidget(m_content))
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("ZV Inventory"));
    m_content->setObjectName(QStringLiteral("contentArea"));
    m_stack->setObjectName(QStringLiteral("pageStack"));
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stack);
    setCentralWidget(m_content);
    m_navigator = new Navigator(m_stack, std::move(onGenerateRoute), std::move(fallbackRoute), this);
    setMinimumSize(smallestSize);
    resize(preferredSize);
    fitToScreen();
    g_instance = this;
}

MainWindow::~MainWindow()
{
    // A newer window may have taken the slot already; it must not be cleared then.
    if (g_instance == this)
        g_instance = nullptr;
}

QWidget *MainWindow::overlayAnchor() const
{
    return m_content;
}

MainWindow *MainWindow::instance()
{
    return g_instance;
}

// With 1280x800 preferred, an area of 1366x728 and a title bar of 28, the room is 1366x700 and the
// result 1280x700. Room that would be negative counts as zero, and an invalid area leaves the
// preferred size as it is.
QSize MainWindow::fittedSize(QSize preferred, const QRect &available, const QMargins &frame)
{
    if (!available.isValid())
        return preferred;
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    return preferred.boundedTo(room.expandedTo(QSize(0, 0)));
}

QSize MainWindow::minimumSizeFor(const QRect &available, const QMargins &frame)
{
    return fittedSize(smallestSize, available, frame);
}

QRect MainWindow::restoredGeometry(const QRect &saved, const QRect &available, const QMargins &frame)
{
    // Without a usable area there is nothing to fit into, so the saved rectangle is returned
    // unchanged.
    if (!saved.isValid() || !available.isValid())
        return saved;
    const QSize size = fittedSize(saved.size(), available, frame).expandedTo(minimumSizeFor(available, frame));
    const QSize framed = size.grownBy(frame);
    // Inside the area where it fits; a window larger than the area keeps its top left corner in it.
    const int left = std::clamp(saved.left() - frame.left(), available.left(),
                                std::max(available.left(), available.right() + 1 - framed.width()));
    const int top = std::clamp(saved.top() - frame.top(), available.top(),
                               std::max(available.top(), available.bottom() + 1 - framed.height()));
    // Clamping was done on the framed position; adding the frame back gives the inner one. Saved
    // at x 1000 with width 1280, no frame and an area 1920 wide from 0, the limit is 1920 - 1280,
    // so x becomes 640.
    return {QPoint(left + frame.left(), top + frame.top()), size};
}

void MainWindow::setSavedGeometry(const QRect &saved)
{
    m_saved = saved;
    fitToScreen();
}

QRect MainWindow::geometryToSave() const
{
    // A maximised window's own geometry is the screen's; normalGeometry() is the one it returns
    // to.
    return isMaximized() || isFullScreen() ? normalGeometry() : geometry();
}

QMargins MainWindow::frame() const
{
    // The frame is known once the window manager has framed the window; before that it counts as none.
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void MainWindow::fitToScreen()
{
    // No screen is found if the saved centre lies on a monitor that is no longer there; the
    // window's present screen is used then.
    const QScreen *current = m_saved.isValid() ? QGuiApplication::screenAt(m_saved.center()) : nullptr;
    if (!current)
        current = screen();
    if (!current)
        return;
    const QRect available = current->availableGeometry();
    const QMargins frame = this->frame();
    m_fittedFrame = frame;
    // Set before resizing, because Qt does not let resize() go below the minimum; on a small
    // screen the old minimum would keep the window too large.
    setMinimumSize(minimumSizeFor(available, frame));
    if (m_saved.isValid()) {
        const QRect placed = restoredGeometry(m_saved, available, frame);
        resize(placed.size());
        // move() places the outer frame, whereas the rectangle is the inner one, hence the
        // subtraction.
        move(placed.topLeft() - QPoint(frame.left(), frame.top()));
        return;
    }
    const QSize size = fittedSize(preferredSize, available, frame).expandedTo(minimumSize());
    if (size != this->size())
        resize(size);
    const QSize framed = size.grownBy(frame);
    // The maximum with 0 keeps the top left corner in the area when the window is larger than it.
    move(available.left() + std::max(0, (available.width() - framed.width()) / 2),
         available.top() + std::max(0, (available.height() - framed.height()) / 2));
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A first show that is maximised leaves m_fitted unset, so the fit is made at a later ordinary
    // show.
    if (!m_fitted && !isMaximized() && !isFullScreen()) {
        m_fitted = true;
        fitToScreen();
        m_refitWhenFramed = true;
    }
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // The first move with a frame is the window manager's framing; a frame other than the one
    // fitted with (none, before it was known) fits the window again, once.
    if (!m_refitWhenFramed || frame().isNull())
        return;
    // Cleared before fitting, since the fit moves the window and so leads back to this handler.
    m_refitWhenFramed = false;
    if (isVisible() && !isMaximized() && !isFullScreen() && frame() != m_fittedFrame)
        fitToScreen();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Q_EMIT resized(event->size());
}

} // namespace zv
