#include "shared/widgets/frame_source.h"

#include "shared/widgets/media_backend.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace zv {

namespace {

class CameraFrameSource final : public FrameSource {
public:
    explicit CameraFrameSource(QObject *parent) : FrameSource(parent), m_view(new QVideoWidget)
    {
        m_view->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
        m_session.setVideoOutput(m_view.data());
        connect(m_view->videoSink(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            if (!m_running || !frame.isValid())
                return;
            if (!m_sentStarted) {
                m_sentStarted = true;
                Q_EMIT started();
            }
            // Converting every frame would cost the interface thread for nothing.
            if (m_wantFrame) {
                m_wantFrame = false;
                Q_EMIT frameReady(frame.toImage());
            }
        });
    }

    ~CameraFrameSource() override
    {
        stop();
        delete m_view.data();
    }

    void start() override
    {
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        if (inputs.isEmpty()) {
            Q_EMIT failed(ScannerErrorKind::unsupported);
            return;
        }
        // The back camera where one is marked, else the default.
        QCameraDevice device = QMediaDevices::defaultVideoInput();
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

    int cameraCount() const override { return int(QMediaDevices::videoInputs().size()); }
    bool isTorchAvailable() const override { return m_camera && m_camera->isTorchModeSupported(QCamera::TorchOn); }
    bool isTorchOn() const override { return m_camera && m_camera->torchMode() == QCamera::TorchOn; }
    void toggleTorch() override
    {
        if (!isTorchAvailable())
            return;
        m_camera->setTorchMode(isTorchOn() ? QCamera::TorchOff : QCamera::TorchOn);
        Q_EMIT stateChanged();
    }
    void switchCamera() override
    {
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        if (inputs.size() < 2 || !m_camera)
            return;
        const qsizetype at = inputs.indexOf(m_camera->cameraDevice());
        open(inputs.at((at + 1) % inputs.size()));
    }
    QWidget *view() override { return m_view.data(); }

    void requestFrame() override { m_wantFrame = true; }

private:
    void open(const QCameraDevice &device)
    {
        if (m_camera)
            m_camera->deleteLater();
        m_camera = new QCamera(device, this);
        connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString &) {
            if (error != QCamera::NoError)
                Q_EMIT failed(ScannerErrorKind::other);
        });
        connect(m_camera, &QCamera::torchModeChanged, this, &FrameSource::stateChanged);
        m_session.setCamera(m_camera);
        m_running = true;
        m_camera->start();
        Q_EMIT stateChanged();
    }

    QMediaCaptureSession m_session;
    QPointer<QCamera> m_camera;
    QPointer<QVideoWidget> m_view;
    bool m_running = false;
    bool m_sentStarted = false;
    bool m_wantFrame = true;
};

} // namespace

FrameSource *makeCameraFrameSource(QObject *parent)
{
    preferFfmpegMediaBackend();
    return new CameraFrameSource(parent);
}

} // namespace zv
