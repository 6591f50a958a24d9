#pragma once

#include "core/routing/navigator.h"

#include <QMainWindow>

class QStackedWidget;

namespace zv {

// The console's one main window: the navigator's page stack fills it, and it is the
// anchor that toasts and the blocking loader lay themselves over.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(RouteFactory onGenerateRoute, QString fallbackRoute, QWidget *parent = nullptr);
    ~MainWindow() override;

    Navigator &navigator() { return *m_navigator; }
    QStackedWidget *stack() const { return m_stack; }
    // The widget overlays cover: the whole content area.
    QWidget *overlayAnchor() const;

    // The main window of this process, or nullptr before one exists.
    static MainWindow *instance();

Q_SIGNALS:
    void resized(QSize size);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QStackedWidget *m_stack;
    Navigator *m_navigator;
};

} // namespace zv
