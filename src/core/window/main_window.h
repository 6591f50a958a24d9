#pragma once

#include "core/routing/navigator.h"

#include <QMainWindow>

class QStackedWidget;

namespace zv {

// The console's one main window: the navigator's page stack fills it, and the content
// area around the stack is the anchor that toasts and the blocking loader lay themselves
// over. Pages live inside the stack, so a pushed page can never cover those overlays.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize preferredSize{1280, 800};
    // Every page is laid out for this size and up; the narrow layouts are for other devices.
    static constexpr QSize smallestSize{1024, 700};

    MainWindow(RouteFactory onGenerateRoute, QString fallbackRoute, QWidget *parent = nullptr);
    ~MainWindow() override;

    Navigator &navigator() { return *m_navigator; }
    QStackedWidget *stack() const { return m_stack; }
    // The widget overlays cover: the whole content area, above the page stack.
    QWidget *overlayAnchor() const;

    // The main window of this process, or nullptr before one exists.
    static MainWindow *instance();

    // The inner size of a window that wants `preferred` and has a `frame` around it, so that
    // the framed window fits into `available` (a screen less its task bars).
    static QSize fittedSize(QSize preferred, const QRect &available, const QMargins &frame);
    // The least size of a window with `frame` on a screen of `available`: the smallest size
    // the pages are made for, unless the screen itself is smaller.
    static QSize minimumSizeFor(const QRect &available, const QMargins &frame);
    // The inner geometry for a window last closed at `saved` (inner geometry) with `frame` on a
    // screen of `available`: the saved size, no larger than the area holds and no smaller than
    // the pages are made for, moved so that the framed window lies inside the area.
    static QRect restoredGeometry(const QRect &saved, const QRect &available, const QMargins &frame);

    // Where the window was last closed; used in place of the centred size when it is first
    // shown. An invalid rect keeps the centred size.
    void setSavedGeometry(const QRect &saved);
    // What to keep for the next start: the size and place of the window when not maximised.
    QRect geometryToSave() const;

Q_SIGNALS:
    void resized(QSize size);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    // Shrinks the window to its screen's available area and centres it there.
    void fitToScreen();
    QMargins frame() const;

    QRect m_saved;
    // The frame the window was last fitted with; the window manager may add its title bar after
    // the first show, and the window is fitted again once with the frame it really has.
    QMargins m_fittedFrame;
    bool m_refitWhenFramed = false;

    QWidget *m_content;
    QStackedWidget *m_stack;
    Navigator *m_navigator;
    bool m_fitted = false;
};

} // namespace zv
