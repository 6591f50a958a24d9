#pragma once

#include <QEvent>

namespace zv {

// Sent to a page just before a caller outside it pushes another page over it (the seller
// shell's rail, say). None of the page's code is running then, so the page may let go at once
// of what it does not need while covered: the page pushed next is then built in the heap it
// gave back, instead of above it, where the freed view would leave holes that pin its pages.
class PageCoverEvent final : public QEvent {
public:
    PageCoverEvent();
    static QEvent::Type eventType();
};

} // namespace zv
