#include "core/routing/leave_guard.h"

#include <QList>
#include <QObject>
#include <QPointer>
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
    if (!page)
        return true;
    if (LeaveGuardHolder *holder = holderOf(page)) {
        if (!holder->guard)
            return true;
        // A copy: the guard may take its own page off, which ends the holder.
        const LeaveGuard guard = holder->guard;
        return guard(std::move(proceed));
    }
    // A page built inside another (a route's permission gate, say) keeps its guard on itself:
    // it goes with the one that holds it, so its guard is asked.
    QList<QPointer<LeaveGuardHolder>> inner;
    for (QObject *found : page->findChildren<QObject *>(QString::fromLatin1(kLeaveGuardName)))
        if (auto *holder = dynamic_cast<LeaveGuardHolder *>(found))
            inner.append(holder);
    for (const QPointer<LeaveGuardHolder> &holder : inner) {
        if (!holder || !holder->guard)
            continue;
        const LeaveGuard guard = holder->guard;
        if (!guard(proceed))
            return false;
    }
    return true;
}

} // namespace zv
