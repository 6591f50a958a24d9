#include "core/routing/leave_guard.h"

#include <QObject>
#include <QWidget>

namespace zv {

namespace {

const char *const kLeaveGuardName = "zvLeaveGuard";

// Holds a page's guard as its child, so the guard goes with the page.
class LeaveGuardHolder final : public QObject {
public:
    LeaveGuardHolder(LeaveGuard guard, QObject *parent) : QObject(parent), guard(std::move(guard))
    {
        setObjectName(QString::fromLatin1(kLeaveGuardName));
    }
    LeaveGuard guard;
};

LeaveGuardHolder *holderOf(const QWidget *page)
{
    for (QObject *child : page->children())
        if (child->objectName() == QLatin1String(kLeaveGuardName))
            if (auto *holder = dynamic_cast<LeaveGuardHolder *>(child))
                return holder;
    return nullptr;
}

} // namespace

void setLeaveGuard(QWidget *page, LeaveGuard guard)
{
    if (!page)
        return;
    LeaveGuardHolder *holder = holderOf(page);
    if (!guard) {
        delete holder;
        return;
    }
    if (holder)
        holder->guard = std::move(guard);
    else
        new LeaveGuardHolder(std::move(guard), page);
}

bool leaveAllowed(QWidget *page, std::function<void()> proceed)
{
    LeaveGuardHolder *holder = page ? holderOf(page) : nullptr;
    if (!holder || !holder->guard)
        return true;
    // A copy: the guard may take its own page off, which ends the holder.
    const LeaveGuard guard = holder->guard;
    return guard(std::move(proceed));
}

} // namespace zv
