/*
 * Provides the working implementations behind the stock dashboard's service interfaces and bundles
 * them in fromRegistry(). Pictures come from a file dialog or from one camera frame, the camera
 * permission from a count of the cameras, the debounce from a QTimer, and barcodes from a scanner
 * page pushed on the navigator. Results come back through callbacks, where an empty optional
 * stands for no result. Some callbacks run before the call returns, others much later, so callers
 * must be ready for both.
 */
#include "feature/inventory/presentation/pages/stock_dashboard_services.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/utils/job.h"
#include "feature/inventory/domain/repositories/inventory_repository.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "shared/widgets/barcode_scanner_page.h"
#include "shared/widgets/frame_source.h"
#include "shared/widgets/image_picker.h"

#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <utility>

namespace zv {

namespace {

// The library through the product's file dialog; the camera as one frame of the scanner's
// frame source, written to a file of its own in the temporary folder.
class StockDashboardImageSource final : public ImageSource {
public:
    void pickFromGallery(QWidget *parent, Done done) override { m_files.pickFromGallery(parent, std::move(done)); }

    // Starts the source, asks for a frame once it runs, and ends at the first frame or failure.
    // Either way the source is stopped and deleted later, since it is still emitting the signal
    // being handled.
    void takePhoto(QWidget *parent, Done done) override
    {
        FrameSource *source = makeCameraFrameSource(parent);
        // Shared by the two handlers below, so that whichever comes first can take the callback
        // away from the other.
        auto finish = std::make_shared<Done>(std::move(done));
        QObject::connect(source, &FrameSource::started, source, [source] { source->requestFrame(); });
        QObject::connect(source, &FrameSource::failed, source, [source, finish](ScannerErrorKind) {
            source->stop();
            source->deleteLater();
            // Swapped for an empty function before it is called, so `done` runs at most once even
            // if a further signal arrives before the source is deleted.
            if (*finish)
                std::exchange(*finish, Done{})(std::nullopt);
        });
        QObject::connect(source, &FrameSource::frameReady, source, [source, finish](const QImage &frame) {
            source->stop();
            source->deleteLater();
            if (!*finish)
                return;
            // A new name for each photo: the panel lists earlier photos by their path, and a fixed
            // name would overwrite them.
            const QString path = QDir::temp().filePath(QStringLiteral("zv-stock-photo-")
                                                       + QUuid::createUuid().toString(QUuid::WithoutBraces)
                                                       + QStringLiteral(".jpg"));
            // A frame that could not be written is reported like a photo not taken, with no path.
            std::exchange(*finish, Done{})(frame.save(path, "JPG") ? std::optional<QString>(path) : std::nullopt);
        });
        source->start();
    }

private:
    FileDialogImagePicker m_files;
};

// Desktop systems ask no runtime question: a camera that is there counts as granted.
class StockDashboardCameraPermission final : public CameraPermission {
public:
    // Answers before it returns. With no camera present the answer is false, the same as a
    // refusal.
    void request(std::function<void(bool)> done) override { done(systemCameraCount() > 0); }
    void openSettings() override
    {
#ifdef Q_OS_WIN
        QDesktopServices::openUrl(QUrl(QStringLiteral("ms-settings:privacy-webcam")));
#else
        qInfo() << "[StockDashboard] this system has no camera settings page to open";
#endif
    }
};

// One timer and one pending callback: a new start replaces both the waiting time and the callback.
class StockDashboardTimerDebounce final : public SearchDebounce {
public:
    StockDashboardTimerDebounce()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            if (m_fire)
                m_fire();
        });
    }
    void start(int ms, std::function<void()> fire) override
    {
        // Starting a running timer begins its wait again: calls at 0 ms and 200 ms with a wait of
        // 350 ms fire once, at 550 ms, with the second callback.
        m_fire = std::move(fire);
        m_timer.start(ms);
    }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

// Pushes the scanner page and delivers its result once it is popped. Without a navigator around
// `context` there is nowhere to push it, and `done` gets none at once.
void stockDashboardScan(QWidget *context, std::function<void(std::optional<QString>)> done)
{
    Navigator *navigator = Navigator::holding(context);
    if (!navigator) {
        done(std::nullopt);
        return;
    }
    // The code reaches the asking widget only while it is there.
    auto run = [](QPointer<QWidget> asking, Navigator *nav,
                  std::function<void(std::optional<QString>)> deliver) -> Job<> {
        // The lambda captures nothing and takes everything as parameters, because a coroutine
        // keeps copies of its parameters while it waits but not the captures of a lambda that is
        // gone. A page popped without a result gives an invalid QVariant, which becomes none.
        const QVariant result =
            co_await nav->pushPage(new BarcodeScannerPage(), RouteSettings{QStringLiteral("/barcode-scanner"), {}});
        deliver(result.isValid() ? std::optional<QString>(result.toString()) : std::nullopt);
    };
    (void)run(QPointer<QWidget>(context), navigator, std::move(done));
}

} // namespace

StockDashboardServices StockDashboardServices::fromRegistry(
    PermissionCubit *permissions, std::function<QWidget *(StockAction, const InventoryItem &)> actionPage)
{
    StockDashboardServices services;
    services.inventory = sl().get<InventoryRepository>();
    services.products = sl().get<ProductRepository>();
    // Held through a QPointer, so it turns null when the cubit is destroyed; the two repositories
    // are shared and stay alive with the services.
    services.permissions = permissions;
    services.images = std::make_shared<StockDashboardImageSource>();
    services.camera = std::make_shared<StockDashboardCameraPermission>();
    services.dateRange = std::make_shared<CalendarDateRangePicker>(t("inventory_page.history.filters.date_range"));
    // Each call makes a timer of its own, so that two panels cannot cancel each other's waiting
    // search.
    services.makeDebounce = [] { return std::make_unique<StockDashboardTimerDebounce>(); };
    services.scanBarcode = stockDashboardScan;
    services.actionPage = std::move(actionPage);
    services.now = [] { return QDateTime::currentDateTime(); };
    return services;
}

} // namespace zv
