/*
 * Copies a stream into a temporary file on a worker thread and reports the outcome back on the
 * spool's own thread. The constructor reserves the file name, then starts a thread on which the
 * worker opens file and device and drains one into the other as data arrives. The first outcome,
 * good or bad, closes the file, queues the callback and ends the thread. The destructor joins that
 * thread before it removes the file.
 */
#include "shared/widgets/video_spool.h"

#include "shared/widgets/bearer_stream_device.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QThread>

#include <array>

namespace zv {

namespace {

// Lives on the spool's thread: drains the device into the file as bytes arrive.
class SpoolWorker final : public QObject {
public:
    SpoolWorker(VideoStreamOpener opener, QString path, std::function<void(bool, QString)> settled)
        : m_opener(std::move(opener)), m_file(std::move(path)), m_settled(std::move(settled))
    {
    }

    void start()
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            settle(false, m_file.errorString());
            return;
        }
        m_device = m_opener ? m_opener(this) : nullptr;
        if (!m_device) {
            settle(false, QStringLiteral("no video stream"));
            return;
        }
        // The opener may hand back a device that is already open; opening it a second time would
        // fail.
        if (!m_device->isOpen() && !m_device->open(QIODevice::ReadOnly)) {
            settle(false, m_device->errorString());
            return;
        }
        if (auto *bearer = qobject_cast<BearerStreamDevice *>(m_device))
            connect(bearer, &BearerStreamDevice::failed, this, [this](const QString &error) { settle(false, error); });
        connect(m_device, &QIODevice::readyRead, this, &SpoolWorker::drain);
        connect(m_device, &QIODevice::readChannelFinished, this, &SpoolWorker::drain);
        // Bytes that came in before the connections were made raise no further signal, so the
        // first drain is called by hand.
        drain();
    }

private:
    void drain()
    {
        if (m_done)
            return;
        std::array<char, 64 * 1024> buffer{};
        qint64 n = 0;
        while ((n = m_device->read(buffer.data(), qint64(buffer.size()))) > 0) {
            if (m_file.write(buffer.data(), n) != n) {
                settle(false, m_file.errorString());
                return;
            }
        }
        // A read of 0 short of the end only means nothing has arrived yet; the next signal resumes
        // the copy where it stopped.
        if (n >= 0 && !m_device->atEnd())
            return;
        // Checked before the size, since a stream that broke halfway leaves a file with bytes in
        // it that would otherwise pass for a whole video.
        if (auto *bearer = qobject_cast<BearerStreamDevice *>(m_device); bearer && !bearer->failure().isEmpty()) {
            settle(false, bearer->failure());
            return;
        }
        if (!m_file.flush() || m_file.size() == 0) {
            settle(false, m_file.size() == 0 ? QStringLiteral("empty video") : m_file.errorString());
            return;
        }
        settle(true, QString());
    }

    // Several signals can lead here, so only the first outcome counts. The file is closed before
    // the callback is told, so whoever then opens the path finds the bytes written out.
    void settle(bool ok, const QString &error)
    {
        if (m_done)
            return;
        m_done = true;
        m_file.close();
        m_settled(ok, error);
        // The device and its network go with the worker once the thread has ended.
        thread()->quit();
    }

    VideoStreamOpener m_opener;
    QFile m_file;
    std::function<void(bool, QString)> m_settled;
    QIODevice *m_device = nullptr;
    bool m_done = false;
};

} // namespace

VideoSpool::VideoSpool(VideoStreamOpener opener, const QString &suffix, Done done, QObject *parent)
    : QObject(parent), m_thread(new QThread)
{
    {
        // Used only to claim a unique name: the file stays on disk when this scope closes it, and
        // the worker reopens it by path. If it cannot be created the path stays empty, and the
        // worker's own open reports the failure.
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/zv-video-XXXXXX") + suffix);
        file.setAutoRemove(false);
        if (file.open())
            m_path = file.fileName();
    }
    auto *worker = new SpoolWorker(std::move(opener), m_path,
                                   [self = this, done = std::move(done)](bool ok, QString error) {
                                       // The spool outlives the thread (its destructor waits for it); a
                                       // call still queued when it goes is dropped with it.
                                       QMetaObject::invokeMethod(
                                           self,
                                           [done, ok, error] {
                                               if (done)
                                                   done(ok, error);
                                           },
                                           Qt::QueuedConnection);
                                   });
    worker->moveToThread(m_thread);
    connect(m_thread, &QThread::started, worker, &SpoolWorker::start);
    connect(m_thread, &QThread::finished, worker, &QObject::deleteLater);
    m_thread->setObjectName(QStringLiteral("zv-video-spool"));
    m_thread->start();
}

VideoSpool::~VideoSpool()
{
    // A spool destroyed in mid-copy ends the loop without an outcome. The wait must come before
    // the removal, or the worker could still be writing to the file.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

} // namespace zv
