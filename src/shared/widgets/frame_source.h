#pragma once

#include <QImage>
#include <QObject>

class QWidget;

namespace zv {

enum class ScannerErrorKind { permissionDenied, unsupported, other };

// Pictures for the barcode scanner: the camera on a desktop, image files in checks.
class FrameSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~FrameSource() override = default;

    virtual void start() = 0;
    // Stops delivering frames; nothing arrives after it returns.
    virtual void stop() = 0;
    virtual int cameraCount() const = 0;
    virtual bool isTorchAvailable() const = 0;
    virtual bool isTorchOn() const = 0;
    virtual void toggleTorch() = 0;
    virtual void switchCamera() = 0;
    // Asks for the next frame; frames come one per request, so a busy decoder is never
    // handed more.
    virtual void requestFrame() = 0;
    // The live picture, or null when the source shows none; it goes with the source.
    virtual QWidget *view() = 0;

Q_SIGNALS:
    void started();
    void frameReady(const QImage &frame);
    void failed(zv::ScannerErrorKind kind);
    void stateChanged();
};

// The default camera through QMediaCaptureSession (from the media module); with no camera, or
// without the module, it fails as unsupported.
FrameSource *makeCameraFrameSource(QObject *parent = nullptr);

// How many cameras the system lists, without opening one; 0 without the media module.
int systemCameraCount();

} // namespace zv
