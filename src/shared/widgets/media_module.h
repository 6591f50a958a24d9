#pragma once

#include <QImage>
#include <QString>
#include <QUrl>

#include <functional>

class QIODevice;
class QWidget;

namespace zv {

// The video player and the camera are drawn by a module loaded on first use, so that Qt
// Multimedia and its sound and video libraries are mapped only into a console that plays a
// video or scans with the camera. The module links only Qt; it talks back through callbacks.

struct MediaPlayerCallbacks {
    std::function<void()> loaded;
    std::function<void(const QString &error)> failed;
    std::function<void()> changed;
};

class MediaPlayerBackend {
public:
    virtual ~MediaPlayerBackend() = default;
    virtual void setSource(const QUrl &url) = 0;
    // Plays from a device the caller keeps alive, named by `url`.
    virtual void setSourceDevice(QIODevice *device, const QUrl &url) = 0;
    virtual bool isPlaying() const = 0;
    virtual qint64 durationMs() const = 0;
    virtual qreal aspectRatio() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // The picture; deleted with the backend unless deleted before.
    virtual QWidget *view() const = 0;
};

enum class CameraFailure { noCamera, error };

struct CameraCallbacks {
    std::function<void()> started;
    std::function<void(const QImage &frame)> frameReady;
    std::function<void(CameraFailure failure)> failed;
    std::function<void()> stateChanged;
};

class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual int cameraCount() const = 0;
    virtual bool isTorchAvailable() const = 0;
    virtual bool isTorchOn() const = 0;
    virtual void toggleTorch() = 0;
    virtual void switchCamera() = 0;
    virtual void requestFrame() = 0;
    virtual QWidget *view() const = 0;
};

struct MediaModuleApi {
    MediaPlayerBackend *(*player)(MediaPlayerCallbacks callbacks);
    CameraBackend *(*camera)(CameraCallbacks callbacks);
    int (*cameraCount)();
};

// The module's one entry point.
using MediaModuleEntry = const MediaModuleApi *(*)();
inline constexpr char mediaModuleSymbol[] = "zvMediaModule";
inline constexpr char mediaModuleName[] = "zv_media";

// The module's entry points, loaded once; nullptr without the module.
const MediaModuleApi *mediaModule();

} // namespace zv
