/*
 * Adapts a camera from the media module to the FrameSource interface. Calls go down to the
 * backend, and its callbacks come back up as signals. The module may be absent, so each forwarding
 * method checks the backend first and falls back to zero, false, null or no action; only start
 * reports the absence, as a failure.
 */
#include "shared/widgets/frame_source.h"

#include "shared/widgets/media_module.h"

#include <memory>

namespace zv {

namespace {

class CameraFrameSource final : public FrameSource {
public:
    explicit CameraFrameSource(QObject *parent) : FrameSource(parent)
    {
        if (const MediaModuleApi *api = mediaModule()) {
            // The callbacks capture this without a guard, which relies on the backend being owned
            // by m_camera and so not outliving this object.
            m_camera.reset(api->camera(CameraCallbacks{
                [this] { Q_EMIT started(); },
                [this](const QImage &frame) { Q_EMIT frameReady(frame); },
                [this](CameraFailure failure) {
                    // Only a missing camera counts as unsupported; other failures are merged into
                    // one kind.
                    Q_EMIT failed(failure == CameraFailure::noCamera ? ScannerErrorKind::unsupported
                                                                     : ScannerErrorKind::other);
                },
                [this] { Q_EMIT stateChanged(); },
            }));
        }
    }

    void start() override
    {
        // Without the media module there is no camera to open.
        if (!m_camera) {
            Q_EMIT failed(ScannerErrorKind::unsupported);
            return;
        }
        m_camera->start();
    }
    void stop() override
    {
        if (m_camera)
            m_camera->stop();
    }
    int cameraCount() const override { return m_camera ? m_camera->cameraCount() : 0; }
    bool isTorchAvailable() const override { return m_camera && m_camera->isTorchAvailable(); }
    bool isTorchOn() const override { return m_camera && m_camera->isTorchOn(); }
    void toggleTorch() override
    {
        if (m_camera)
            m_camera->toggleTorch();
    }
    void switchCamera() override
    {
        if (m_camera)
            m_camera->switchCamera();
    }
    void requestFrame() override
    {
        if (m_camera)
            m_camera->requestFrame();
    }
    QWidget *view() override { return m_camera ? m_camera->view() : nullptr; }

private:
    std::unique_ptr<CameraBackend> m_camera;
};

} // namespace

int systemCameraCount()
{
    // Asks the module directly, so counting needs no frame source.
    const MediaModuleApi *api = mediaModule();
    return api ? api->cameraCount() : 0;
}

FrameSource *makeCameraFrameSource(QObject *parent)
{
    return new CameraFrameSource(parent);
}

} // namespace zv
