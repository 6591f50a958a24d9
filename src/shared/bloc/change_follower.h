#pragma once

#include "core/services/change_notice.h"
#include "core/utils/job.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QTimer;

namespace zv {

// Follows the change notice for a state holder: the changes of the kinds it shows are gathered
// and handed over on the next turn of the event loop, one batch at a time. While the handler's
// work (a quiet reread, say) runs, newer changes wait and come together once it ends, so a burst
// of writes brings at most one more reread. Nothing is handed over to a closed holder.
//
//     m_changes = new ChangeFollower(this, {RecordKind::staffUser},
//                                    [this](QList<RecordChange> c) { return takeChanges(std::move(c)); });
class ChangeFollower final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<Job<>(QList<RecordChange>)>;

    ChangeFollower(QObject *owner, QList<RecordKind> kinds, Handler handler);

    // Whether changes wait to be handed over or are being taken (tests wait on it).
    bool isBusy() const;

    // Held by a holder across a write of its own that it reads back itself: the changes
    // announced meanwhile are its own and are not handed over.
    class OwnWrite {
    public:
        explicit OwnWrite(ChangeFollower *follower);
        ~OwnWrite();
        OwnWrite(const OwnWrite &) = delete;
        OwnWrite &operator=(const OwnWrite &) = delete;

    private:
        QPointer<ChangeFollower> m_follower;
    };
    OwnWrite ownWrite() { return OwnWrite(this); }

private:
    void take(const RecordChange &change);
    Job<> run();
    bool ownerClosed() const;

    QList<RecordKind> m_kinds;
    Handler m_handler;
    QList<RecordChange> m_waiting;
    QTimer *m_turn;
    bool m_running = false;
    int m_ownWrites = 0;
};

} // namespace zv
