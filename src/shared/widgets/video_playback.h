#pragma once

#include "shared/widgets/video_source.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class QWidget;

namespace zv {

// What a video tile asks the player to open: a local file, or an address with the
// headers it needs.
struct VideoSource {
    QString localFile;
    QUrl url;
    HttpHeaders headers;
};

// The video player a tile drives. load() ends in exactly one loadFinished; afterwards the
// state getters describe the loaded video and `changed` tells of playing and duration.
// Deleting the playback releases it.
class VideoPlayback : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~VideoPlayback() override = default;

    virtual void load(const VideoSource &source) = 0;
    virtual bool isLoaded() const = 0;
    virtual bool isPlaying() const = 0;
    virtual qint64 durationMs() const = 0;
    // Width over height; 0 when the video does not say.
    virtual qreal aspectRatio() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // The picture of this playback; the caller may reparent it, and it goes with the playback.
    virtual QWidget *takeView() = 0;

Q_SIGNALS:
    void loadFinished(bool ok, const QString &error);
    void changed();
};

using VideoPlaybackFactory = std::function<std::unique_ptr<VideoPlayback>()>;

// Opens the stream of a remote source (a child of `owner`); called off the interface thread.
using VideoStreamFactory = std::function<QIODevice *(const VideoSource &source, QObject *owner)>;

// The platform's player (QMediaPlayer with a QVideoWidget, from the media module). A remote
// video is first copied to a temporary file off the interface thread (through a GET of our own,
// which carries the headers QMediaPlayer cannot send), since the player opens what it is given
// on the thread that gives it. Without the module every load fails.
std::unique_ptr<VideoPlayback> makeMediaPlayback();
// The same, reading remote sources through `streams` (tests).
std::unique_ptr<VideoPlayback> makeMediaPlaybackWith(VideoStreamFactory streams);

} // namespace zv
