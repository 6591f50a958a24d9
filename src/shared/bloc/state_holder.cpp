/*
 * Gives state holders one shutdown path: timers from makeTimer() and connections given to track()
 * are collected, and close() stops or cuts them all once.
 */
#include "shared/bloc/state_holder.h"

#include <QTimer>

namespace zv {

StateHolder::StateHolder(QObject *parent) : QObject(parent) {}

StateHolder::~StateHolder()
{
    // The derived part is already destroyed here, so this call can reach only the base onClose().
    // A subclass hook needs close() to run earlier.
    close();
}

void StateHolder::close()
{
    if (m_closed)
        return;
    // Set before the hook, so a close() made from inside onClose() returns at once.
    m_closed = true;
    onClose();
    for (QTimer *timer : std::as_const(m_timers))
        timer->stop();
    for (const auto &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
}

QTimer *StateHolder::makeTimer(int intervalMs, bool singleShot)
{
    auto *timer = new QTimer(this);
    timer->setInterval(intervalMs);
    timer->setSingleShot(singleShot);
    m_timers.append(timer);
    return timer;
}

void StateHolder::track(const QMetaObject::Connection &connection)
{
    if (m_closed) {
        QObject::disconnect(connection);
        return;
    }
    m_connections.append(connection);
}

} // namespace zv
