#pragma once

#include "shared/widgets/barcode_decoder.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QStackedLayout;
class QToolButton;

namespace zv {

class FrameSource;
class ScannerOverlay;
enum class ScannerErrorKind;

// The camera barcode scanner: the live picture under a scan-window overlay, a torch and a
// camera-switch button, and the first code read as the page's result. Leaving with the
// back button gives nothing.
class BarcodeScannerPage final : public QWidget {
    Q_OBJECT
public:
    using OnClose = std::function<void(const std::optional<QString> &value)>;

    // Null `source`: the camera. Without `onClose` the page pops itself off the main
    // window's navigator with the value.
    explicit BarcodeScannerPage(FrameSource *source = nullptr, OnClose onClose = {}, QWidget *parent = nullptr);
    ~BarcodeScannerPage() override;

    // One detection from the decoder; only the first usable value of the first detection
    // that has one ends the scan.
    void onDetect(const BarcodeDetection &detection);
    bool isHandled() const { return m_handled; }
    static QString errorMessage(ScannerErrorKind kind);

Q_SIGNALS:
    void closed(const std::optional<QString> &value);

protected:
    // The typed entry takes the keyboard whenever the page is shown, so a desk scanner's code lands there.
    void showEvent(QShowEvent *event) override;

private:
    void close(const std::optional<QString> &value);
    void showError(ScannerErrorKind kind);
    void refreshButtons();

    FrameSource *m_source;
    OnClose m_onClose;
    BarcodeDecoder *m_decoder;
    ScannerOverlay *m_overlay;
    QStackedLayout *m_cameraStack;
    QWidget *m_placeholder;
    QWidget *m_error;
    QLabel *m_errorText;
    // A desk scanner types its code and Enter; so may the user, camera or not.
    QLineEdit *m_typed;
    QToolButton *m_torch;
    QToolButton *m_switch;
    bool m_handled = false;
    // The error shown, as an int: the enum is only declared here.
    int m_errorKind = -1;
    bool m_closed = false;
};

} // namespace zv
