#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>

class QTimer;

namespace zv {

// The non-template base of every state holder: the signal views connect to, and the
// lifetime rules. After close() the holder's timers are stopped, its tracked
// connections are cut and later state changes are ignored.
class StateHolder : public QObject {
    Q_OBJECT
public:
    explicit StateHolder(QObject *parent = nullptr);
    ~StateHolder() override;

    bool isClosed() const { return m_closed; }
    // What a Job bound to this holder reads before each resumption.
    const bool *closedFlag() const { return &m_closed; }
    void close();

Q_SIGNALS:
    void stateChanged();

protected:
    // A single-shot or repeating timer owned and stopped by this holder.
    QTimer *makeTimer(int intervalMs, bool singleShot);
    // A subscription (to a service's signal, say) cut at close().
    void track(const QMetaObject::Connection &connection);
    // Hook for subclasses that hold other resources; runs once, first in close().
    virtual void onClose() {}

private:
    bool m_closed = false;
    QList<QTimer *> m_timers;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace zv
