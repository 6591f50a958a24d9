#include "core/window/main_window.h"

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

void MainWindow::fitToScreen()
{
    const QScreen *current = screen();
    if (!current)
        return;
    const QRect available = current->availableGeometry();
    // The frame is known once the window exists; before that it counts as none.
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    setMinimumSize(minimumSizeFor(available, frame));
    const QSize size = fittedSize(preferredSize, available, frame).expandedTo(minimumSize());
    if (size != this->size())
        resize(size);
    const QSize framed = size.grownBy(frame);
    move(available.left() + std::max(0, (available.width() - framed.width()) / 2),
         available.top() + std::max(0, (available.height() - framed.height()) / 2));
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_fitted && !isMaximized() && !isFullScreen()) {
        m_fitted = true;
        fitToScreen();
    }
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Q_EMIT resized(event->size());
}

} // namespace zv
