#include "core/window/main_window.h"

#include <QResizeEvent>
#include <QStackedWidget>

namespace zv {

namespace {
MainWindow *g_instance = nullptr;
}

MainWindow::MainWindow(RouteFactory onGenerateRoute, QString fallbackRoute, QWidget *parent)
    : QMainWindow(parent), m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("ZV Inventory"));
    m_stack->setObjectName(QStringLiteral("pageStack"));
    setCentralWidget(m_stack);
    m_navigator = new Navigator(m_stack, std::move(onGenerateRoute), std::move(fallbackRoute), this);
    setMinimumSize(360, 480);
    resize(1280, 800);
    g_instance = this;
}

MainWindow::~MainWindow()
{
    if (g_instance == this)
        g_instance = nullptr;
}

QWidget *MainWindow::overlayAnchor() const
{
    return m_stack;
}

MainWindow *MainWindow::instance()
{
    return g_instance;
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Q_EMIT resized(event->size());
}

} // namespace zv
