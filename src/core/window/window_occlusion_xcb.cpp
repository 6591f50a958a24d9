// X11: a window hears VisibilityNotify only when it selects VisibilityChangeMask, which Qt's
// windows do not; the mask is added to the window's own and the notices are read by a filter.
#include "core/window/window_occlusion.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace zv {

namespace {

class XcbCoveringFilter final : public QAbstractNativeEventFilter {
public:
    explicit XcbCoveringFilter(WindowOcclusion &occlusion) : m_occlusion(occlusion) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY)
            return false;
        const auto *notice = static_cast<const xcb_visibility_notify_event_t *>(message);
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
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    std::free(attributes);
    xcb_change_window_attributes(connection, id, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
}

} // namespace zv
