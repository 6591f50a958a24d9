#pragma once

#include "shared/widgets/video_source.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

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

// The platform's player (QMediaPlayer with a QVideoWidget, from the media module). An address
// that needs headers is streamed through a device of our own, since QMediaPlayer cannot send
// them. Without the module every load fails.
std::unique_ptr<VideoPlayback> makeMediaPlayback();

} // namespace zv
