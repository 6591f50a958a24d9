/*
 * Holds the parts of a Job that don't depend on its result type: naming the owner, logging a
 * failure that nobody observed once the shared state goes, and ending a suspended frame.
 */
#include "core/utils/job.h"

#include <QDebug>
#include <QMetaObject>

namespace zv::job_detail {

const char *OwnerWatch::ownerName() const
{
    return m_owner ? m_owner->metaObject()->className() : "";
}

SharedBase::~SharedBase()
{
    if (!failure || observed)
        return;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[%1] background task failed:").arg(QLatin1StringView(owner)) << e.what();
    } catch (...) {
        qWarning().noquote() << QStringLiteral("[%1] background task failed").arg(QLatin1StringView(owner));
    }
}

PromiseBase::PromiseBase(OwnerWatch watch, std::shared_ptr<SharedBase> shared)
    : m_watch(std::move(watch)), m_shared(std::move(shared))
{
    // Recorded now because the owner may be gone when a failure is logged.
    m_shared->owner = m_watch.ownerName();
}

void PromiseBase::abandon(std::coroutine_handle<> frame)
{
    // Destroying the frame also destroys this promise and its `m_shared`, so a local copy keeps
    // the state alive for waking the waiter.
    const std::shared_ptr<SharedBase> shared = m_shared;
    shared->abandoned = true;
    frame.destroy();
    if (const std::coroutine_handle<> next = std::exchange(shared->continuation, {}))
        next.resume();
}

} // namespace zv::job_detail
