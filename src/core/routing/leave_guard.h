#pragma once

#include <functional>

class QWidget;

namespace zv {

// Asked before a page goes with others in one move of its navigator (popUntil and
// pushAndRemoveUntil: a rail entry, say): true lets it go; false keeps the page and the whole
// stack, and the guard may ask the user and call `proceed` once they agree, which lets the page
// go and makes the same move again. A back request asks the navigator's back guard instead.
using LeaveGuard = std::function<bool(std::function<void()> proceed)>;

// The guard lives with the page; an empty one removes it.
void setLeaveGuard(QWidget *page, LeaveGuard guard);
// True when `page` has no guard or its guard lets it go.
bool leaveAllowed(QWidget *page, std::function<void()> proceed);

} // namespace zv
