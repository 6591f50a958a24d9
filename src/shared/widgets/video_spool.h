#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QIODevice;
class QThread;

namespace zv {

// Opens the stream a spool copies; called on the spool's own thread, with the owner the
// device (and anything it needs, such as a network manager) is made a child of.
using VideoStreamOpener = std::function<QIODevice *(QObject *owner)>;

// Copies a video stream into a temporary file on a thread of its own, so that neither the
// network nor the player's opening of the stream ever waits on the interface thread.
// `done` is called once, on the thread that made the spool; the file goes with the spool.
class VideoSpool final : public QObject {
public:
    using Done = std::function<void(bool ok, const QString &error)>;

    // `suffix` (".mp4") helps the player guess the container.
    VideoSpool(VideoStreamOpener opener, const QString &suffix, Done done, QObject *parent = nullptr);
    ~VideoSpool() override;

    QString filePath() const { return m_path; }

private:
    QThread *m_thread = nullptr;
    QString m_path;
};

} // namespace zv
