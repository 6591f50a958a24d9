/*
 * Blocks the application while counted operations run, using a barrier widget laid over an anchor
 * and an event filter on the application. The first show turns the filter on and makes the barrier
 * appear; the last dismiss hides it, takes the filter off and gives the focus back. The barrier is
 * a child of the anchor and can die with it, so the singleton holds it through a guarded pointer
 * and checks that before use. A show without a barrier is still counted, and a later install picks
 * up the loading state and message.
 */
#include "shared/widgets/custom_loader.h"

#include "core/theme/app_theme.h"
#include "core/window/main_window.h"
#include "shared/widgets/animated_app_icon.h"
#include "shared/widgets/cached_shadow.h"
#include "shared/widgets/plain_label.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QVBoxLayout>

namespace zv {

namespace {

constexpr int kIconSize = 72;

// The visible half of the loader: it dims the anchor and centres a card with the icon and the
// message. It keeps no count of its own and relies on CustomLoader to call appear() and vanish()
// in pairs.
class LoaderOverlay final : public QWidget {
public:
    explicit LoaderOverlay(QWidget *anchor) : QWidget(anchor)
    {
        setObjectName(QStringLiteral("customLoaderOverlay"));
        // The barrier paints a translucent black itself, so no system background may be drawn over
        // what lies beneath it.
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::StrongFocus);
        hide();

        m_card = new QFrame(this);
        m_card->setObjectName(QStringLiteral("customLoaderCard"));
        m_card->setStyleSheet(QStringLiteral("QFrame#customLoaderCard { background: rgba(255, 255, 255, 230);"
                                             " border: none; border-radius: 20px; }"));
        // Painted once per size: the icon animating inside must not re-blur the card each frame.
        m_card->setProperty("ownShadow", true);
        new CachedShadow(m_card, 6, QColor(0, 0, 0, 70), 20);

        m_cardLayout = new QVBoxLayout(m_card);
        m_cardLayout->setContentsMargins(32, 28, 32, 28);
        m_cardLayout->setSpacing(14);

        m_message = plainLabel(m_card);
        m_message->setObjectName(QStringLiteral("customLoaderMessage"));
        m_message->setAlignment(Qt::AlignCenter);
        m_message->setWordWrap(true);
        m_message->setMaximumWidth(320);
        m_message->setFont(TextStyle{16, 1.4, 500, 0, {}}.font());
        m_message->setStyleSheet(QStringLiteral("color: #1C1B1F; background: transparent;"));
        m_message->hide();
        m_cardLayout->addWidget(m_message, 0, Qt::AlignHCenter);

        auto *outer = new QVBoxLayout(this);
        outer->addStretch(1);
        outer->addWidget(m_card, 0, Qt::AlignCenter);
        outer->addStretch(1);

        connect(&CustomLoader::instance(), &CustomLoader::messageChanged, this,
                [this](const QString &text) { setMessage(text); });
        // The anchor does not lay this widget out, so the barrier watches the anchor's resizes and
        // copies its size.
        anchor->installEventFilter(this);
    }

    // The size is copied again before showing, and raise() puts the barrier above siblings added
    // to the anchor since the last time. Taking the focus moves keyboard input away from the page.
    void appear(const QString &message)
    {
        // A fresh icon each time, so that it starts with its entrance.
        delete m_icon;
        m_icon = new AnimatedAppIcon(kIconSize, AppIconAnimationPhase::entrance, true, m_card);
        m_icon->setObjectName(QStringLiteral("customLoaderIcon"));
        m_cardLayout->insertWidget(0, m_icon, 0, Qt::AlignHCenter);
        setMessage(message);
        setGeometry(parentWidget()->rect());
        show();
        raise();
        setFocus(Qt::OtherFocusReason);
    }

    // The icon is deleted rather than hidden, so no animation object remains between two
    // appearances.
    void vanish()
    {
        hide();
        delete m_icon;
        m_icon = nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 115));
    }

    // The barrier swallows what reaches it; focus never leaves it by Tab.
    bool focusNextPrevChild(bool) override { return true; }
    // Accepting an event stops Qt from offering it to the parent, which here is the covered
    // anchor.
    void keyPressEvent(QKeyEvent *event) override { event->accept(); }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
    void wheelEvent(QWheelEvent *event) override { event->accept(); }

private:
    // The minimum width is the text's width plus 4, capped at the label's maximum of 320: a text
    // 120 wide asks for 124, one 500 wide asks for 320 and wraps. An empty text hides the label,
    // so it takes no room in the card.
    void setMessage(const QString &text)
    {
        m_message->setText(text);
        m_message->setVisible(!text.isEmpty());
        // Short messages stay on one line; long ones wrap at the label's maximum width.
        m_message->setMinimumWidth(std::min(m_message->fontMetrics().horizontalAdvance(text) + 4,
                                            m_message->maximumWidth()));
    }

    QFrame *m_card;
    QVBoxLayout *m_cardLayout;
    QLabel *m_message;
    QPointer<AnimatedAppIcon> m_icon;
};

// Lists user input only. Paint, timer, resize and similar events fall to the default, so the
// covered pages go on updating while they are blocked.
bool isBlockedInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
        return true;
    default:
        return false;
    }
}

} // namespace

CustomLoader &CustomLoader::instance()
{
    // Lives as long as the process; never destroyed after the application.
    static auto *loader = new CustomLoader;
    return *loader;
}

QWidget *CustomLoader::overlay() const
{
    return m_overlay;
}

// Does nothing for a null anchor or when the barrier already lies over this one. Otherwise the old
// barrier is replaced, and if a load is in progress the new one appears at once with the current
// message; the count is untouched.
void CustomLoader::install(QWidget *anchor)
{
    CustomLoader &self = instance();
    if (!anchor || (self.m_overlay && self.m_overlay->parentWidget() == anchor))
        return;
    delete self.m_overlay;
    // The window under the loader keeps the application's direction: in Arabic the whole window
    // reads right to left (amounts and codes stay left-to-right runs inside it).
    auto *overlay = new LoaderOverlay(anchor);
    self.m_overlay = overlay;
    if (self.isLoading()) {
        self.setBlocking(true);
        overlay->appear(self.m_message);
    }
}

void CustomLoader::show(const QString &message)
{
    CustomLoader &self = instance();
    // Without a barrier, one is laid over the main window on demand. If there is no main window
    // either, the call still counts but blocks nothing.
    if (!self.m_overlay) {
        if (MainWindow *main = MainWindow::instance())
            install(main->overlayAnchor());
    }
    // This runs for nested calls too, so the latest show() decides the message, and an inner call
    // without one clears the text of the outer call.
    if (self.m_message != message) {
        self.m_message = message;
        Q_EMIT self.messageChanged(message);
    }
    ++self.m_depth;
    if (self.m_depth == 1) {
        // Blocking first: it notes where the focus was before the barrier takes it.
        self.setBlocking(true);
        if (self.m_overlay)
            static_cast<LoaderOverlay *>(self.m_overlay.data())->appear(message);
        Q_EMIT self.stateChanged(LoaderState::loading);
    }
}

// Only the step from 1 to 0 ends the loading: after two calls of show(), the first dismiss()
// leaves the depth at 1 and returns. The barrier is hidden before the focus goes back to the page.
// The message is cleared last, so a listener of the idle signal can still read it.
void CustomLoader::dismiss()
{
    CustomLoader &self = instance();
    if (self.m_depth == 0)
        return;
    if (--self.m_depth > 0)
        return;
    if (self.m_overlay)
        static_cast<LoaderOverlay *>(self.m_overlay.data())->vanish();
    self.setBlocking(false);
    Q_EMIT self.stateChanged(LoaderState::idle);
    if (!self.m_message.isEmpty()) {
        self.m_message.clear();
        Q_EMIT self.messageChanged(self.m_message);
    }
}

void CustomLoader::setBlocking(bool on)
{
    // Without a barrier a request to block becomes a request not to, since the user would see no
    // reason for dead input. Asking for the state already held changes nothing, so the filter is
    // not installed twice.
    on = on && m_overlay;
    if (on == m_blocking)
        return;
    m_blocking = on;
    if (on) {
        QWidget *focus = QApplication::focusWidget();
        // The barrier itself is not remembered, since returning the focus to it after the loading
        // would be of no use.
        if (focus != m_overlay)
            m_focusBefore = focus;
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
        if (m_focusBefore)
            m_focusBefore->setFocus(Qt::OtherFocusReason);
        m_focusBefore = nullptr;
    }
}

// Covers the barrier and the widgets inside it, such as the card and the message. Receivers that
// are not widgets do not count.
bool CustomLoader::reachesOverlay(QObject *receiver) const
{
    if (!m_overlay || !receiver->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(receiver);
    return widget == m_overlay || m_overlay->isAncestorOf(widget);
}

// Installed on the application, this sees an event before its receiver does, and returning true
// drops it. A key press for a page is dropped, while the same press for the barrier, or a paint
// event for the page, goes through.
bool CustomLoader::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_blocking)
        return false;
    if (!m_overlay) {
        // The window under the loader is gone: nothing shows the barrier, so nothing may block.
        m_blocking = false;
        qApp->removeEventFilter(this);
        return false;
    }
    // Shortcuts go to actions and shortcut objects, not to widgets.
    if (event->type() == QEvent::Shortcut)
        return true;
    // Window objects pass input on to their widgets, where it is judged.
    if (!watched->isWidgetType())
        return false;
    return isBlockedInput(event->type()) && !reachesOverlay(watched);
}

} // namespace zv
