/*
 * Runs a scan as a loop between a frame source and a decoder: a frame is requested, decoded off
 * the interface thread, and the next one is requested only when the result held nothing usable. A
 * code typed in the line edit ends the scan the same way as one read by the camera: m_handled is
 * set, the source is stopped, then close() hands the value on. The camera area is a stack showing
 * the spinner, the live view or the error text, switched by the source's signals. m_handled guards
 * the result and m_closed the leaving, so each happens once.
 */
#include "shared/widgets/barcode_scanner_page.h"

#include "core/routing/navigator.h"
#include "core/theme/app_theme.h"
#include "core/window/main_window.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/frame_source.h"
#include "shared/widgets/kit_text.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/scanner_overlay.h"
#include "shared/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {

// Black, with a white turning arc while the camera starts.
// The body: camera area, the overlay over all of it, the banner at the bottom.
class ScannerBody final : public QWidget {
public:
    // Takes the three widgets over as its children, which is why the page can create them without
    // a parent of their own. They overlap, so the stacking order matters: the overlay is raised
    // over the camera, then the banner over the overlay.
    ScannerBody(QWidget *camera, ScannerOverlay *overlay, QWidget *banner, QWidget *parent)
        : QWidget(parent), m_camera(camera), m_overlay(overlay), m_banner(banner)
    {
        for (QWidget *w : {camera, static_cast<QWidget *>(overlay), banner})
            w->setParent(this);
        overlay->raise();
        banner->raise();
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        m_camera->setGeometry(rect());
        m_overlay->setGeometry(rect());
        // The banner keeps 16 pixels free on each side and 12 below it: a body 400 wide gives it
        // 368. Its text wraps, so its height depends on that width; sizeHint() serves when
        // heightForWidth() gives nothing positive.
        const int w = width() - 32;
        const int h = m_banner->heightForWidth(w) > 0 ? m_banner->heightForWidth(w) : m_banner->sizeHint().height();
        m_banner->setGeometry(16, height() - 12 - h, w, h);
    }

private:
    QWidget *m_camera;
    ScannerOverlay *m_overlay;
    QWidget *m_banner;
};

QToolButton *actionButton(const QString &name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setIconSize(QSize(22, 22));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// The page owns the source in either case: a null one is replaced by the camera, and one passed in
// is reparented here and deleted in the destructor, so the caller must not delete or reuse it.
BarcodeScannerPage::BarcodeScannerPage(FrameSource *source, OnClose onClose, QWidget *parent)
    : QWidget(parent), m_source(source ? source : makeCameraFrameSource()), m_onClose(std::move(onClose)),
      m_decoder(new BarcodeDecoder(this))
{
    setObjectName(QStringLiteral("barcodeScannerPage"));
    m_source->setParent(this);
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &s = theme.scheme();

    auto *bar = new CustomAppBar(QString(), this);
    m_torch = actionButton(QStringLiteral("scannerTorch"), bar);
    m_switch = actionButton(QStringLiteral("scannerSwitchCamera"), bar);
    m_switch->setIcon(SvgIcon::icon(QStringLiteral("camera_switch"), s.onPrimary, 22));
    bar->setActions({m_torch, m_switch});

    auto *camera = new QWidget;
    m_cameraStack = new QStackedLayout(camera);
    // One page of the stack is visible at a time, so leaving the spinner hides it and thereby
    // stops its animation.
    m_cameraStack->setStackingMode(QStackedLayout::StackOne);
    // Black, with a white turning arc while the camera starts.
    auto *placeholder = new ArcSpinner(36, 4, 270, 1000, camera);
    placeholder->setObjectName(QStringLiteral("scannerPlaceholder"));
    placeholder->setColor(Qt::white);
    placeholder->setBackground(Qt::black);
    m_placeholder = placeholder;
    m_cameraStack->addWidget(m_placeholder);
    // A source may have no view. The stack then stays on the spinner while frames are still
    // decoded, and the started handler checks for the same case.
    if (QWidget *view = m_source->view())
        m_cameraStack->addWidget(view);
    m_error = new QWidget(camera);
    m_error->setObjectName(QStringLiteral("scannerError"));
    m_error->setAutoFillBackground(true);
    QPalette black = m_error->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_error->setPalette(black);
    auto *errorColumn = new QVBoxLayout(m_error);
    errorColumn->setContentsMargins(32, 32, 32, 32);
    errorColumn->addStretch(1);
    auto *errorIcon = plainLabel(m_error);
    errorIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("camera_off"), withOpacity(Qt::white, 0.7), 56, devicePixelRatioF()));
    errorColumn->addWidget(errorIcon, 0, Qt::AlignHCenter);
    errorColumn->addSpacing(16);
    m_errorText = plainLabel(m_error);
    m_errorText->setObjectName(QStringLiteral("scannerErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    QFont ef = theme.font(TextRole::bodyLarge);
    ef.setPixelSize(15);
    m_errorText->setFont(ef);
    m_errorText->setStyleSheet(QStringLiteral("color: white;"));
    errorColumn->addWidget(m_errorText);
    errorColumn->addStretch(1);
    m_cameraStack->addWidget(m_error);
    m_cameraStack->setCurrentWidget(m_placeholder);

    m_overlay = new ScannerOverlay(true);
    auto *banner = plainLabel(QString());
    banner->setObjectName(QStringLiteral("scannerInstruction"));
    banner->setAlignment(Qt::AlignCenter);
    banner->setWordWrap(true);
    banner->setFont(theme.font(TextRole::bodyMedium));
    banner->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 12px; padding: 10px 14px;")
                              .arg(withOpacity(s.surfaceContainerHighest, 0.75).name(QColor::HexArgb), s.onSurface.name()));
    auto *body = new ScannerBody(camera, m_overlay, banner, this);

    auto *typedRow = new QWidget(this);
    typedRow->setObjectName(QStringLiteral("scannerTypedRow"));
    auto *typedLine = new QHBoxLayout(typedRow);
    typedLine->setContentsMargins(16, 8, 16, 8);
    m_typed = new QLineEdit(typedRow);
    m_typed->setObjectName(QStringLiteral("scannerTypedCode"));
    m_typed->setClearButtonEnabled(true);
    m_typed->setMinimumHeight(40);
    typedLine->addWidget(m_typed);
    // Enter on an empty or blank line does nothing and leaves the page open. If a camera result
    // has already been taken, the typed text is ignored.
    connect(m_typed, &QLineEdit::returnPressed, this, [this] {
        const QString value = m_typed->text().trimmed();
        if (value.isEmpty() || m_handled)
            return;
        m_handled = true;
        m_source->stop();
        close(value);
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(typedRow);
    column->addWidget(body, 1);
    setFocusProxy(m_typed);
    m_typed->setFocus();

    // Leaving this way goes to close() without a value and does not touch m_handled, so
    // isHandled() stays false.
    connect(bar, &CustomAppBar::backPressed, this, [this] { close(std::nullopt); });
    connect(m_torch, &QToolButton::clicked, this, [this] { m_source->toggleTorch(); });
    connect(m_switch, &QToolButton::clicked, this, [this] { m_source->switchCamera(); });
    connect(m_source, &FrameSource::stateChanged, this, &BarcodeScannerPage::refreshButtons);
    connect(m_source, &FrameSource::started, this, [this] {
        if (QWidget *view = m_source->view())
            m_cameraStack->setCurrentWidget(view);
    });
    connect(m_source, &FrameSource::failed, this, &BarcodeScannerPage::showError);
    // The decoder takes one frame at a time and drops those submitted while it is busy, so a
    // source may deliver faster than frames can be read.
    connect(m_source, &FrameSource::frameReady, this, [this](const QImage &frame) {
        if (!m_handled)
            m_decoder->submit(frame);
    });
    // An empty result also comes through here, which keeps the loop going: a picture without a
    // barcode leads to the next request. Once onDetect() has taken a value, no more frames are
    // asked for.
    connect(m_decoder, &BarcodeDecoder::decoded, this, [this](const BarcodeDetection &detection) {
        onDetect(detection);
        if (!m_handled)
            m_source->requestFrame();
    });

    // The wording is set here rather than where the widgets are built, which is why the bar and
    // the banner start with empty strings. m_errorKind is -1 until showError() has run, and the
    // error label is left alone until then.
    applyTexts(this, [this, bar, banner] {
        bar->setTitle(kitText("shared_widgets.barcode_scanner.title", "Scan Barcode"));
        m_switch->setToolTip(kitText("shared_widgets.barcode_scanner.switch_camera", "Switch camera"));
        banner->setText(kitText("shared_widgets.barcode_scanner.instruction", "Point the camera at a barcode to scan."));
        m_typed->setPlaceholderText(kitText("shared_widgets.barcode_scanner.typed_hint", "Type or scan a code, then press Enter"));
        if (m_errorKind >= 0)
            m_errorText->setText(errorMessage(ScannerErrorKind(m_errorKind)));
    });
    // The torch's tooltip depends on its state as well as on the language, so refreshButtons()
    // sets it instead of the block above.
    onLanguageChange(this, [this] { refreshButtons(); });

    m_overlay->animation()->start();
    refreshButtons();
    // Started after all connections are made, so a signal sent from within start() is not lost.
    // The request below begins the loop; later ones come from the decoded handler.
    m_source->start();
    m_source->requestFrame();
}

BarcodeScannerPage::~BarcodeScannerPage()
{
    // The scanner goes first, then the scan-line animation.
    m_source->stop();
    // Deleted by hand while the page's members still exist. Left to the parent's clean-up, the
    // source would go only after they had been destroyed.
    delete m_source;
    m_overlay->animation()->stop();
}

// The delayed call has the line edit as its context, so it is dropped if the page is destroyed
// before the timer fires.
void BarcodeScannerPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // After the navigator has placed the page: focus given while it was still hidden is lost.
    QTimer::singleShot(0, m_typed, [typed = m_typed] { typed->setFocus(Qt::OtherFocusReason); });
}

// The general message serves both for the kind named other and for a value that matches no case.
QString BarcodeScannerPage::errorMessage(ScannerErrorKind kind)
{
    switch (kind) {
    case ScannerErrorKind::permissionDenied:
        return kitText("shared_widgets.barcode_scanner.permission_denied",
                       "Camera permission is denied. Allow camera access and try again.");
    case ScannerErrorKind::unsupported:
        return kitText("shared_widgets.barcode_scanner.unsupported", "Scanning is not supported on this device or browser.");
    case ScannerErrorKind::other:
        break;
    }
    return kitText("shared_widgets.barcode_scanner.error", "Could not start the camera. Please try again.");
}

// The kind is kept as well as shown, so that the message can be built again from it when the texts
// are set anew.
void BarcodeScannerPage::showError(ScannerErrorKind kind)
{
    m_errorKind = int(kind);
    m_errorText->setText(errorMessage(kind));
    m_cameraStack->setCurrentWidget(m_error);
    refreshButtons();
}

// The icon shows the torch's present state while the tooltip names what a click will do: a lit
// torch has the flash_on icon and the text "Flash off". Switching needs at least two cameras.
void BarcodeScannerPage::refreshButtons()
{
    const ColorScheme &s = AppTheme::current().scheme();
    const bool on = m_source->isTorchOn();
    m_torch->setIcon(SvgIcon::icon(on ? QStringLiteral("flash_on") : QStringLiteral("flash_off"), s.onPrimary, 22));
    m_torch->setToolTip(on ? kitText("shared_widgets.barcode_scanner.flash_off", "Flash off")
                           : kitText("shared_widgets.barcode_scanner.flash_on", "Flash on"));
    m_torch->setEnabled(m_source->isTorchAvailable());
    m_switch->setEnabled(m_source->cameraCount() >= 2);
}

// Entries without text and entries that are blank after trimming are skipped: from no text, "  ",
// " 123 " and "456" the result is "123". A decode still running when the scan ends reports later,
// and the check at the top discards it.
void BarcodeScannerPage::onDetect(const BarcodeDetection &detection)
{
    if (m_handled)
        return;
    for (const std::optional<QString> &raw : detection) {
        if (!raw)
            continue;
        const QString value = raw->trimmed();
        if (value.isEmpty())
            continue;
        // Set before the source is stopped and the page closed, so that a frame or a typed Enter
        // arriving during those calls finds the scan already over.
        m_handled = true;
        m_source->stop();
        close(value);
        return;
    }
}

// Tells the outcome in a fixed order: the signal first, then either the callback or a navigator.
// Without a value the signal and the callback still run, but nothing is popped here.
void BarcodeScannerPage::close(const std::optional<QString> &value)
{
    if (m_closed)
        return;
    // Set before anything is told of the closing, so a listener that leads back here cannot report
    // a second result.
    m_closed = true;
    Q_EMIT closed(value);
    // A callback replaces the navigation altogether: whoever passes one must take the page away.
    if (m_onClose) {
        m_onClose(value);
        return;
    }
    // The navigator that holds the page: the seller shell's own, beside its rail, or the window's.
    if (Navigator *holder = Navigator::holding(this); value && holder && holder->currentPage() == this) {
        holder->pop(*value);
        return;
    }
    // Reached also when the holding navigator has another page on top. Both ways check that this
    // page is the current one, since pop() would otherwise hand the value to the wrong page.
    MainWindow *main = MainWindow::instance();
    if (value && main && main->navigator().currentPage() == this)
        main->navigator().pop(*value);
}

} // namespace zv
