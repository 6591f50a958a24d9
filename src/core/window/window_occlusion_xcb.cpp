// X11: a window hears VisibilityNotify only when it selects VisibilityChangeMask, which Qt's
// windows do not; the mask is added to the window's own and the notices are read by a filter.
#include "core/window/window_occlusion.h"
#include "core/window/window_compositing.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace zv {

namespace {

// Turns raw X11 visibility events into setCovered calls. The occlusion object is held by
// reference, so it must outlive the filter.
class XcbCoveringFilter final : public QAbstractNativeEventFilter {
public:
    explicit XcbCoveringFilter(WindowOcclusion &occlusion) : m_occlusion(occlusion) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit of the type marks events sent by another client, so it is masked off before
        // comparing.
        if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY)
            return false;
        const auto *notice = static_cast<const xcb_visibility_notify_event_t *>(message);
        // A window is asked for its id only when it already has a handle, because winId() would
        // create the native window. Partly obscured counts as uncovered.
        for (QWindow *window : QGuiApplication::topLevelWindows())
            if (window->handle() && xcb_window_t(window->winId()) == notice->window)
                m_occlusion.setCovered(window, notice->state == XCB_VISIBILITY_FULLY_OBSCURED);
        // Qt has no use for it; letting it through does no harm.
        return false;
    }

private:
    WindowOcclusion &m_occlusion;
};

} // namespace

void watchWindowCovering(WindowOcclusion &occlusion, QWindow *window)
{
    auto *app = qGuiApp;
    if (!app || QGuiApplication::platformName() != u"xcb")
        return;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    // One filter serves every watched window, so it is installed on the first call that gets this
    // far and stays installed. Later calls only add the event mask to their own window.
    static XcbCoveringFilter *filter = nullptr;
    if (!filter) {
        filter = new XcbCoveringFilter(occlusion);
        app->installNativeEventFilter(filter);
    }
    xcb_connection_t *connection = x11->connection();
    const auto id = xcb_window_t(window->winId());
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
    if (!attributes)
        return;
    // Setting the event mask replaces this client's whole mask for the window. The current one is
    // therefore read first and extended; writing the visibility bit alone would cut off the input
    // and exposure events Qt selected.
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    std::free(attributes);
    xcb_change_window_attributes(connection, id, XCB_CW_EVENT_MASK, &mask);
    // Requests are buffered, so without the flush this one could wait until something else sends
    // the buffer.
    xcb_flush(connection);
}

// Tells whether a compositing manager runs. Without an application, on another platform or without
// a connection the answer is true; on X11 it depends on the owner of a selection, and a failed
// query counts as not composited.
bool windowSystemComposites()
{
    if (!qGuiApp || QGuiApplication::platformName() != u"xcb")
        return true;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return true;
    // A compositing manager owns the selection _NET_WM_CM_S<screen>.
    xcb_connection_t *connection = x11->connection();
    const QByteArray name = QByteArrayLiteral("_NET_WM_CM_S0");
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool composed = owner && owner->owner != XCB_NONE;
    // Replies belong to the caller and come from malloc. The owner reply may be null here, which
    // free accepts.
    std::free(owner);
    std::free(atom);
    return composed;
}

} // namespace zv
