#include "shared/widgets/dialog_placement.h"

#include "shared/widgets/sheet_host.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace zv {

DialogPlacement::DialogPlacement(QWidget *mainWindow, QObject *parent) : QObject(parent), m_mainWindow(mainWindow)
{
    qApp->installEventFilter(this);
}

void DialogPlacement::place(QDialog *dialog, QWidget *host)
{
    QRect room = host->frameGeometry().marginsRemoved(QMargins(kMargin, kMargin, kMargin, kMargin));
    const QScreen *screen = host->screen();
    if (SheetHost::isSystemDialog(dialog) && screen) {
        // The toolkit's own dialogs keep their windows and may use the whole screen, but no more:
        // one taller than the screen gives up its least size rather than run off it.
        room = screen->availableGeometry().marginsRemoved(QMargins(kMargin / 2, kMargin / 2, kMargin / 2, kMargin / 2));
        if (dialog->minimumSizeHint().height() > room.height() || dialog->minimumSizeHint().width() > room.width()) {
            if (QLayout *layout = dialog->layout())
                layout->setSizeConstraint(QLayout::SetNoConstraint);
            dialog->setMinimumSize(0, 0);
        }
    } else if (screen) {
        room = room.intersected(screen->availableGeometry());
    }
    if (room.isEmpty())
        return;
    // The frame the window system adds around the dialog counts against the room.
    const QMargins frame(dialog->geometry().left() - dialog->frameGeometry().left(),
                         dialog->geometry().top() - dialog->frameGeometry().top(),
                         dialog->frameGeometry().right() - dialog->geometry().right(),
                         dialog->frameGeometry().bottom() - dialog->geometry().bottom());
    const QSize fit = room.size().shrunkBy(frame).expandedTo(QSize(1, 1));
    QSize size = dialog->size().boundedTo(fit);
    if (!dialog->testAttribute(Qt::WA_Resized))
        size = dialog->sizeHint().expandedTo(dialog->minimumSizeHint()).boundedTo(fit);
    size = size.expandedTo(dialog->minimumSize().boundedTo(fit));
    if (size != dialog->size())
        dialog->resize(size);
    const QRect hostRect = host->frameGeometry();
    QPoint topLeft(hostRect.center().x() - (size.width() + frame.left() + frame.right()) / 2 + frame.left(),
                   hostRect.center().y() - (size.height() + frame.top() + frame.bottom()) / 2 + frame.top());
    topLeft.setX(std::clamp(topLeft.x(), room.left() + frame.left(), std::max(room.left(), room.right() - size.width() - frame.right())));
    topLeft.setY(std::clamp(topLeft.y(), room.top() + frame.top(), std::max(room.top(), room.bottom() - size.height() - frame.bottom())));
    dialog->move(topLeft);
}

bool DialogPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto *dialog = qobject_cast<QDialog *>(watched);
    if (!dialog || !dialog->isWindow() || (dialog->windowFlags() & Qt::WindowType_Mask) == Qt::Popup)
        return false;
    QWidget *host = dialog->parentWidget() ? dialog->parentWidget()->window() : m_mainWindow.data();
    if (!host || host == dialog || !host->isVisible())
        return false;
    if (QWindow *window = dialog->windowHandle()) {
        if (!window->transientParent() && host->windowHandle())
            window->setTransientParent(host->windowHandle());
        // A dialog of the window is closed, never minimised or maximised on its own. The widget
        // keeps the same flags without being made again, so nothing puts the buttons back later;
        // a window manager that draws them whatever the hints say (openbox) still may.
        if (!(dialog->windowFlags() & Qt::FramelessWindowHint)) {
            const Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
            dialog->overrideWindowFlags(flags);
            window->setFlags(flags);
        }
    }
    if (dialog->windowTitle().isEmpty())
        dialog->setWindowTitle(host->windowTitle());
    place(dialog, host);
    return false;
}

} // namespace zv
