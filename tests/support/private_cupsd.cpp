/*
 * Runs a real cupsd as a child process from a temporary folder and drives it with lpadmin. start()
 * makes the folder, writes both configuration files, launches the daemon and probes its socket;
 * the queue calls then need it to be running, and stop() removes the queues before ending it. The
 * daemon's paths derive from m_dir, and a step that fails returns false and leaves its reason in
 * m_error, which error() joins with the daemon's log.
 */
#include "support/private_cupsd.h"

#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <utility>

namespace zv::testing {

namespace {

const QStringList kCupsToolFolders{QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"),
                                   QStringLiteral("/usr/bin")};

QString cupsTool(const QString &name)
{
    // The search path of an ordinary user often lacks the sbin folders, so they are tried second.
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, kCupsToolFolders);
    return found;
}

bool writeCupsConf(const QString &path, const QString &text)
{
    QFile file(path);
    // Compares bytes, not characters; the file is closed on return, before cupsd reads it.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

PrivateCupsd::PrivateCupsd() = default;

PrivateCupsd::~PrivateCupsd()
{
    stop();
}

QString PrivateCupsd::daemonPath()
{
    return cupsTool(QStringLiteral("cupsd"));
}

QString PrivateCupsd::path(const QString &name) const
{
    // m_dir is null until start() makes the folder, and until then socketPath() is empty too.
    return m_dir ? QDir(m_dir->path()).filePath(name) : QString();
}

QString PrivateCupsd::socketPath() const
{
    return path(QStringLiteral("cups.sock"));
}

bool PrivateCupsd::start(int timeoutMs)
{
    m_error.clear();
    const QString cupsd = daemonPath();
    if (cupsd.isEmpty()) {
        m_error = QStringLiteral("cupsd is not installed");
        return false;
    }
    // A short folder name: a Unix socket's path must stay under about 100 bytes.
    m_dir = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("zv-cupsd-XXXXXX")));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_dir->errorString();
        return false;
    }
    for (const char *folder : {"spool", "spool/temp", "cache", "state", "log"}) {
        if (!QDir(m_dir->path()).mkpath(QString::fromLatin1(folder))) {
            m_error = QStringLiteral("cannot make ") + path(QString::fromLatin1(folder));
            return false;
        }
    }
    // cupsd will not run backends as root: as root (CI) they run as lp, and cupsd opens the
    // folder to that group itself; as anyone else everything runs as the current user.
    const QFileInfo folder(m_dir->path());
    QString files;
    if (folder.ownerId() == 0)
        files += QStringLiteral("User lp\nGroup lp\n");
    files += QStringLiteral("SystemGroup %1\nServerRoot %2\n").arg(folder.group(), m_dir->path());
    // Names are relative to the folder: StateDir becomes its full path ending in /state. A place
    // left out here would fall back to the default compiled into cupsd, outside the folder.
    const std::pair<const char *, const char *> folders[] = {
        {"StateDir", "state"},         {"CacheDir", "cache"},         {"RequestRoot", "spool"},
        {"TempDir", "spool/temp"},     {"AccessLog", "log/access_log"}, {"ErrorLog", "log/error_log"},
        {"PageLog", "log/page_log"},   {"Printcap", "printcap"},
    };
    for (const auto &[directive, name] : folders)
        files += QString::fromLatin1(directive) + u' ' + path(QString::fromLatin1(name)) + u'\n';
    files += QStringLiteral("FileDevice No\n");
    // Every operation is allowed, so lpadmin needs no credentials; the daemon lives only as
    // long as the test.
    const QString server = QStringLiteral("Listen %1\n"
                                          "Browsing No\n"
                                          "BrowseLocalProtocols none\n"
                                          "WebInterface No\n"
                                          "LogLevel info\n"
                                          "MaxLogSize 0\n"
                                          "<Policy default>\n"
                                          "  <Limit All>\n"
                                          "    Order deny,allow\n"
                                          "  </Limit>\n"
                                          "</Policy>\n")
                               .arg(socketPath());
    const QString filesConf = path(QStringLiteral("cups-files.conf"));
    const QString serverConf = path(QStringLiteral("cupsd.conf"));
    if (!writeCupsConf(filesConf, files) || !writeCupsConf(serverConf, server)) {
        m_error = QStringLiteral("cannot write the configuration");
        return false;
    }

    m_daemon = std::make_unique<QProcess>();
    m_daemon->setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground, so m_daemon is the daemon itself and its state, output and
    // end can be followed; without it the started process would fork and exit.
    m_daemon->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), serverConf, QStringLiteral("-s"), filesConf});
    if (!m_daemon->waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cupsd did not start: ") + m_daemon->errorString();
        return false;
    }
    const QString socket = socketPath();
    const bool answering = waitUntil(
        [&] {
            // A daemon that has died ends the wait at once, for example on a rejected
            // configuration, instead of using up the timeout. The state is therefore tested again
            // after the wait.
            if (m_daemon->state() != QProcess::Running)
                return true;
            if (!QFileInfo::exists(socket))
                return false;
            // The file alone does not prove that someone listens, so a connection is tried.
            QLocalSocket probe;
            probe.connectToServer(socket);
            return probe.waitForConnected(1000);
        },
        timeoutMs);
    if (!answering || m_daemon->state() != QProcess::Running) {
        m_error = QStringLiteral("cupsd is not answering on ") + socket + u'\n'
                  + QString::fromLocal8Bit(m_daemon->readAll());
        return false;
    }
    return true;
}

bool PrivateCupsd::lpadmin(const QStringList &args)
{
    const QString tool = cupsTool(QStringLiteral("lpadmin"));
    if (tool.isEmpty()) {
        m_error = QStringLiteral("lpadmin is not installed");
        return false;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // -h points lpadmin at this daemon's socket; without it the machine's own CUPS could be
    // changed.
    process.start(tool, QStringList{QStringLiteral("-h"), socketPath()} + args);
    const bool done = process.waitForFinished(60000);
    if (done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    m_error = QStringLiteral("lpadmin ") + args.join(u' ') + QStringLiteral(" failed: ")
              + QString::fromLocal8Bit(process.readAll());
    return false;
}

bool PrivateCupsd::addRawQueue(const QString &name, const QString &deviceUri)
{
    // The place of -E matters: after -p it enables the queue and lets it accept jobs, before -p it
    // would ask for encryption.
    if (!lpadmin({QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), deviceUri}))
        return false;
    m_queues.append(name);
    return true;
}

bool PrivateCupsd::removeQueue(const QString &name)
{
    // Forgotten even if lpadmin then fails, so stop() does not try it a second time.
    m_queues.removeAll(name);
    return lpadmin({QStringLiteral("-x"), name});
}

void PrivateCupsd::stop()
{
    if (m_daemon && m_daemon->state() == QProcess::Running) {
        // Loops over a copy, because removeQueue() edits m_queues.
        for (const QString &queue : QStringList(m_queues))
            removeQueue(queue);
        m_daemon->terminate();
        if (!m_daemon->waitForFinished(30000)) {
            m_daemon->kill();
            m_daemon->waitForFinished(30000);
        }
    }
    // m_dir stays, so error() can still read the log after a stop.
    m_queues.clear();
}

QString PrivateCupsd::error() const
{
    QFile log(path(QStringLiteral("log/error_log")));
    if (!log.open(QIODevice::ReadOnly))
        return m_error;
    const QByteArray text = log.readAll();
    // Only the last 4000 bytes are kept, so the text may begin in the middle of a line.
    return m_error + QStringLiteral("\ncupsd error log:\n") + QString::fromLocal8Bit(text.right(4000));
}

} // namespace zv::testing
