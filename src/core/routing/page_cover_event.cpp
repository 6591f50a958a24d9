/*
 * Registers one custom event number with Qt on first use and reuses it afterwards.
 */
#include "core/routing/page_cover_event.h"

namespace zv {

PageCoverEvent::PageCoverEvent()
    : QEvent(eventType())
{
}

QEvent::Type PageCoverEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace zv
