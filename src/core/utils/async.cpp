/*
 * Wraps a dropped task in a coroutine that awaits it and logs what it throws.
 */
#include "core/utils/async.h"

#include <QDebug>

#include <exception>

namespace zv {

namespace {
// Both parameters are taken by value, since the coroutine can outlive the call to `detach`.
QCoro::Task<> guarded(QCoro::Task<> task, QString tag)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qWarning().noquote() << QString(u"[" % tag % u"] background task failed:") << e.what();
    } catch (...) {
        qWarning().noquote() << QString(u"[" % tag % u"] background task failed");
    }
}
} // namespace

void detach(QCoro::Task<> task, const QString &tag)
{
    guarded(std::move(task), tag);
}

} // namespace zv
