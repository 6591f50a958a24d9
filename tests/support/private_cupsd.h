#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QProcess;
class QTemporaryDir;

namespace zv::testing {

// A cupsd of the test's own: configuration, spool, state and logs in a fresh temporary folder,
// listening only on a Unix socket there, without browsing or web interface. The machine's own
// CUPS is never touched, and copies in parallel tests never meet. Clients reach it through
// socketPath() (CUPS_SERVER for libcups, -h for the command-line tools).
class PrivateCupsd final {
public:
    PrivateCupsd();
    // Removes the queues it added and stops the daemon, also after a failed assertion.
    ~PrivateCupsd();

    // The installed cupsd, or empty when there is none.
    static QString daemonPath();

    // Writes the configuration, starts cupsd in the foreground and waits (up to `timeoutMs`,
    // returning as soon as it answers) until it takes connections.
    bool start(int timeoutMs = 60000);
    void stop();
    QString socketPath() const;

    // A raw queue (no filters) aimed at `deviceUri`, added and enabled through lpadmin.
    bool addRawQueue(const QString &name, const QString &deviceUri);
    bool removeQueue(const QString &name);

    // Why the last step failed, with the end of cupsd's error log.
    QString error() const;

private:
    bool lpadmin(const QStringList &args);
    QString path(const QString &name) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_daemon;
    QStringList m_queues;
    QString m_error;
};

} // namespace zv::testing
