/*
 * Gathers announced record changes and passes them to a handler in batches. take() filters each
 * change into m_waiting and starts a zero-length timer, whose timeout starts run(). That job hands
 * over batches until none wait, and m_running keeps a second one from starting meanwhile.
 */
#include "shared/bloc/change_follower.h"

#include "shared/bloc/state_holder.h"

#include <QDebug>
#include <QTimer>

namespace zv {

ChangeFollower::ChangeFollower(QObject *owner, QList<RecordKind> kinds, Handler handler)
    : QObject(owner), m_kinds(std::move(kinds)), m_handler(std::move(handler)), m_turn(new QTimer(this))
{
    m_turn->setSingleShot(true);
    m_turn->setInterval(0);
    connect(m_turn, &QTimer::timeout, this, [this] {
        if (!m_running)
            (void)run();
    });
    connect(&ChangeNotice::shared(), &ChangeNotice::recordChanged, this, &ChangeFollower::take);
}

bool ChangeFollower::isBusy() const
{
    return m_running || !m_waiting.isEmpty();
}

ChangeFollower::OwnWrite::OwnWrite(ChangeFollower *follower) : m_follower(follower)
{
    if (m_follower)
        ++m_follower->m_ownWrites;
}

ChangeFollower::OwnWrite::~OwnWrite()
{
    if (m_follower)
        --m_follower->m_ownWrites;
}

bool ChangeFollower::ownerClosed() const
{
    const auto *holder = qobject_cast<const StateHolder *>(parent());
    return holder && holder->isClosed();
}

void ChangeFollower::take(const RecordChange &change)
{
    // Changes under an OwnWrite are dropped, not kept for later.
    if (!m_kinds.contains(change.kind) || ownerClosed() || m_ownWrites > 0)
        return;
    m_waiting.append(change);
    if (!m_running)
        m_turn->start();
}

Job<> ChangeFollower::run()
{
    m_running = true;
    while (!m_waiting.isEmpty() && !ownerClosed()) {
        // Emptied before the wait: if B and C arrive while A is handled, the next batch is B and C
        // together.
        QList<RecordChange> batch = std::exchange(m_waiting, {});
        try {
            co_await m_handler(std::move(batch));
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("[ChangeFollower] a change was not taken:") << QString::fromUtf8(e.what());
        }
    }
    // Changes are left here when the owner closed; clearing them lets isBusy() turn false.
    m_waiting.clear();
    m_running = false;
}

} // namespace zv
