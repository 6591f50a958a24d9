// The video player and the camera, in a module of their own (see media_module.h).
#include "shared/widgets/media_module.h"

#include <QAudioOutput>
#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <utility>

namespace {

int mediaModuleCameraCount()
{
    return int(QMediaDevices::videoInputs().size());
}

// Plays one source at a time and turns the signals of QMediaPlayer into the callbacks. The player
// and the audio output are children of this object. The video widget starts without a parent and
// may be placed under one, so a QPointer holds it and turns null if that parent deletes it first.
class ModulePlayer final : public QObject, public zv::MediaPlayerBackend {
public:
    explicit ModulePlayer(zv::MediaPlayerCallbacks callbacks)
        : m_callbacks(std::move(callbacks)), m_player(new QMediaPlayer(this)), m_audio(new QAudioOutput(this)),
          m_view(new QVideoWidget)
    {
        m_player->setAudioOutput(m_audio);
        m_player->setVideoOutput(m_view.data());
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            // Both statuses count as loaded, so the callback can come more than once for one
            // source.
            if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
                m_callbacks.loaded();
            else if (status == QMediaPlayer::InvalidMedia)
                m_callbacks.failed(m_player->errorString().isEmpty() ? QStringLiteral("invalid media")
                                                                     : m_player->errorString());
        });
        connect(m_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString &text) { m_callbacks.failed(text); });
        const auto changed = [this] { m_callbacks.changed(); };
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, changed);
        connect(m_player, &QMediaPlayer::durationChanged, this, changed);
        connect(m_player, &QMediaPlayer::metaDataChanged, this, changed);
    }

    ~ModulePlayer() override
    {
        // Nothing is told back while the player goes.
        disconnect(m_player, nullptr, this, nullptr);
        m_player->stop();
        // Has no effect when the widget has already gone with a parent.
        delete m_view.data();
    }

    void setSource(const QUrl &url) override { m_player->setSource(url); }
    // QMediaPlayer does not take over the device: it must stay alive and open while it is the
    // source.
    void setSourceDevice(QIODevice *device, const QUrl &url) override { m_player->setSourceDevice(device, url); }
    bool isPlaying() const override { return m_player->playbackState() == QMediaPlayer::PlayingState; }
    qint64 durationMs() const override { return m_player->duration(); }
    qreal aspectRatio() const override
    {
        QSize size = m_player->metaData().value(QMediaMetaData::Resolution).toSize();
        // The size in the metadata comes first; while it is missing, the size of the picture in
        // the sink stands in. With neither, the ratio is 0.0, meaning unknown. 1920 x 1080 gives
        // about 1.78, where a division of whole numbers would give 1.
        if (size.isEmpty() && m_player->videoSink())
            size = m_player->videoSink()->videoSize();
        return size.isEmpty() ? 0.0 : qreal(size.width()) / size.height();
    }
    void play() override { m_player->play(); }
    void pause() override { m_player->pause(); }
    QWidget *view() const override { return m_view.data(); }

private:
    zv::MediaPlayerCallbacks m_callbacks;
    QMediaPlayer *m_player;
    QAudioOutput *m_audio;
    QPointer<QVideoWidget> m_view;
};

// Shows a camera in a video widget and hands out single frames on request. The capture session and
// the widget stay while open() changes the camera between them, so a switch needs no new view.
class ModuleCamera final : public QObject, public zv::CameraBackend {
public:
    explicit ModuleCamera(zv::CameraCallbacks callbacks) : m_callbacks(std::move(callbacks)), m_view(new QVideoWidget)
    {
        m_view->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
        m_session.setVideoOutput(m_view.data());
        connect(m_view->videoSink(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            // The sink can still deliver a frame after stop(), or an empty one; neither counts as
            // a start or answers a request.
            if (!m_running || !frame.isValid())
                return;
            // Told once in the life of this object: neither stop() nor a change of camera resets
            // the flag.
            if (!m_sentStarted) {
                m_sentStarted = true;
                m_callbacks.started();
            }
            // Converting every frame would cost the interface thread for nothing.
            if (m_wantFrame) {
                // Cleared before the callback, so that a requestFrame() made inside it holds for
                // the next frame instead of being wiped out.
                m_wantFrame = false;
                m_callbacks.frameReady(frame.toImage());
            }
        });
    }

    ~ModuleCamera() override
    {
        stop();
        // The camera is a child object and goes after the members, m_callbacks among them, so its
        // signals are cut here first.
        if (m_camera)
            disconnect(m_camera, nullptr, this, nullptr);
        delete m_view.data();
    }

    void start() override
    {
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        if (inputs.isEmpty()) {
            m_callbacks.failed(zv::CameraFailure::noCamera);
            return;
        }
        // The back camera where one is marked, else the default.
        QCameraDevice device = QMediaDevices::defaultVideoInput();
        // The loop does not end at the first match: of several back cameras the last one listed is
        // taken.
        for (const QCameraDevice &d : inputs)
            if (d.position() == QCameraDevice::BackFace)
                device = d;
        open(device);
    }

    void stop() override
    {
        m_running = false;
        if (m_camera)
            m_camera->stop();
    }

    int cameraCount() const override { return mediaModuleCameraCount(); }
    bool isTorchAvailable() const override { return m_camera && m_camera->isTorchModeSupported(QCamera::TorchOn); }
    bool isTorchOn() const override { return m_camera && m_camera->torchMode() == QCamera::TorchOn; }
    void toggleTorch() override
    {
        if (!isTorchAvailable())
            return;
        m_camera->setTorchMode(isTorchOn() ? QCamera::TorchOff : QCamera::TorchOn);
        m_callbacks.stateChanged();
    }
    void switchCamera() override
    {
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        if (inputs.size() < 2 || !m_camera)
            return;
        // Goes round the list: with three cameras, index 2 leads to (2 + 1) % 3 = 0. A camera no
        // longer listed gives -1 and so also leads to index 0.
        const qsizetype at = inputs.indexOf(m_camera->cameraDevice());
        open(inputs.at((at + 1) % inputs.size()));
    }
    void requestFrame() override { m_wantFrame = true; }
    QWidget *view() const override { return m_view.data(); }

private:
    void open(const QCameraDevice &device)
    {
        if (m_camera) {
            // Late errors or torch changes of the old camera must not be reported as the new
            // one's. deleteLater() keeps it alive until control is back in the event loop, so
            // open() may run inside one of its own signals.
            disconnect(m_camera, nullptr, this, nullptr);
            m_camera->deleteLater();
        }
        m_camera = new QCamera(device, this);
        connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString &) {
            if (error != QCamera::NoError)
                m_callbacks.failed(zv::CameraFailure::error);
        });
        connect(m_camera, &QCamera::torchModeChanged, this, [this] { m_callbacks.stateChanged(); });
        m_session.setCamera(m_camera);
        // Set before the camera starts, or its first frames could be dropped by the check in the
        // frame handler.
        m_running = true;
        m_camera->start();
        m_callbacks.stateChanged();
    }

    zv::CameraCallbacks m_callbacks;
    QMediaCaptureSession m_session;
    QPointer<QCamera> m_camera;
    QPointer<QVideoWidget> m_view;
    bool m_running = false;
    bool m_sentStarted = false;
    // Starts true, so the first valid frame is delivered without a request.
    bool m_wantFrame = true;
};

zv::MediaPlayerBackend *mediaModulePlayer(zv::MediaPlayerCallbacks callbacks)
{
    return new ModulePlayer(std::move(callbacks));
}

zv::CameraBackend *mediaModuleCamera(zv::CameraCallbacks callbacks)
{
    return new ModuleCamera(std::move(callbacks));
}

} // namespace

extern "C" Q_DECL_EXPORT const zv::MediaModuleApi *zvMediaModule()
{
    // One static table serves all callers and must not be freed. The objects its two factories
    // make are the caller's to delete, as no pointer to them is kept here.
    static const zv::MediaModuleApi api{&mediaModulePlayer, &mediaModuleCamera, &mediaModuleCameraCount};
    return &api;
}
