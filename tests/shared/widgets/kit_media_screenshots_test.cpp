/*
 * Renders the media widgets in their main states and saves a picture of each at a desktop and a
 * phone-like size. Two fakes stand in for the video player and the camera: they answer at once
 * with a drawn picture or a failure, so neither a network nor a device is needed. Each test puts a
 * widget into a state, checks a sign of that state where there is one to check, and then takes the
 * picture. The fixture applies the light theme before every test.
 */
#include "core/theme/app_theme.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/app_video_tile.h"
#include "shared/widgets/barcode_scanner_page.h"
#include "shared/widgets/custom_upload_widget.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/frame_source.h"
#include "shared/widgets/loading_error.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zv;
using zv::testing::saveScreenshot;
using zv::testing::waitUntil;

namespace {

const QList<QSize> kSizes = {QSize(1366, 768), QSize(480, 860)};

// Puts the size into the picture's name, so the runs of one test do not overwrite each other:
// "status_views" at 480 by 860 becomes "status_views_480x860".
QString sized(const char *name, QSize size)
{
    return QStringLiteral("%1_%2x%3").arg(QLatin1String(name)).arg(size.width()).arg(size.height());
}

// A player that never plays: its duration and shape are fixed, and the flag given at construction
// decides whether loading succeeds.
class Still final : public VideoPlayback {
public:
    explicit Still(bool fail) : m_fail(fail) {}
    // The source is ignored and the signal goes out before load returns. The loaded flag is set
    // first, so a slot that asks isLoaded gets the right answer.
    void load(const VideoSource &) override
    {
        m_loaded = !m_fail;
        Q_EMIT loadFinished(!m_fail, QStringLiteral("Exception: connection refused"));
    }
    bool isLoaded() const override { return m_loaded; }
    bool isPlaying() const override { return false; }
    qint64 durationMs() const override { return 47'000; }
    qreal aspectRatio() const override { return 16.0 / 9.0; }
    void play() override {}
    void pause() override {}
    // Makes a new label on each call and keeps no pointer to it, so the caller has to own it. The
    // 640 by 360 frame matches the 16:9 reported by aspectRatio, so scaling to that shape does not
    // distort it.
    QWidget *takeView() override
    {
        auto *label = new QLabel;
        QPixmap frame(640, 360);
        QPainter p(&frame);
        QLinearGradient g(0, 0, 640, 360);
        g.setColorAt(0, QColor(0x26, 0x32, 0x38));
        g.setColorAt(1, QColor(0xFF, 0xA0, 0x00));
        p.fillRect(frame.rect(), g);
        p.end();
        label->setPixmap(frame);
        label->setScaledContents(true);
        return label;
    }

private:
    bool m_fail;
    bool m_loaded = false;
};

// A camera that shows one drawn shelf label and then either starts or fails, depending on the
// flag.
class StillCamera final : public FrameSource {
public:
    explicit StillCamera(bool fail) : m_fail(fail)
    {
        m_view = new QLabel;
        QPixmap shelf(640, 480);
        shelf.fill(QColor(0x5D, 0x40, 0x37));
        QPainter p(&shelf);
        p.fillRect(QRect(120, 160, 400, 160), Qt::white);
        // Draws 40 bars, 9 pixels apart, whose widths run 1, 2, 3 and repeat: x = 140 gives 15 % 3
        // + 1 = 1, and x = 149 gives 2. They stay inside the white label, which ends at x = 520.
        // It only looks like a barcode and encodes nothing.
        for (int x = 140; x < 500; x += 9)
            p.fillRect(QRect(x, 180, (x / 9) % 3 + 1, 120), Qt::black);
        p.end();
        m_view->setPixmap(shelf);
        m_view->setScaledContents(true);
    }
    // The source owns its view. Deleting a child widget also removes it from its parent, so the
    // source must go before a parent that would delete the view itself.
    ~StillCamera() override { delete m_view; }
    // Answers within the call, so whoever uses the source must have connected its signals before
    // calling start.
    void start() override
    {
        if (m_fail)
            Q_EMIT failed(ScannerErrorKind::other);
        else
            Q_EMIT started();
    }
    void stop() override {}
    int cameraCount() const override { return 2; }
    bool isTorchAvailable() const override { return true; }
    bool isTorchOn() const override { return false; }
    void toggleTorch() override {}
    void switchCamera() override {}
    void requestFrame() override {}
    QWidget *view() override { return m_view; }

private:
    bool m_fail;
    QLabel *m_view;
};

class KitMediaScreenshots : public ::testing::Test {
protected:
    void SetUp() override { AppTheme::apply(*qApp, AppTheme::light()); }
};

TEST_F(KitMediaScreenshots, RefresherPills)
{
    for (const QSize size : kSizes) {
        // The refresher reads this variable as its clock, so the test moves time by hand and waits
        // for nothing. It is declared before the refresher because the lambda holds a reference to
        // it.
        qint64 now = 1000;
        auto controller = std::make_shared<EasyRefreshController>();
        auto *list = new QListWidget;
        // Rows alternate between Khmer and Latin text, so both scripts appear in the picture.
        for (int i = 0; i < 40; ++i)
            list->addItem(i % 2 ? QStringLiteral("Order #%1 · Sokha Chan").arg(1040 + i)
                                : QStringLiteral("ការបញ្ជាទិញ #%1 · សុខា").arg(1040 + i));
        EasyRefresher refresher(controller, list, nullptr, [&now] { return now; });
        refresher.setHasMore(true);
        refresher.resize(size);
        refresher.show();
        saveScreenshot(&refresher, sized("refresher_idle_chip", size));

        controller->requestRefresh();
        // Time moves first and tick comes after, so that the refresher sees the later time when it
        // works out which pill to show.
        now += 400;
        refresher.tick();
        EXPECT_TRUE(refresher.phases().statusPillShown());
        saveScreenshot(&refresher, sized("refresher_refreshing", size));
        controller->refreshCompleted();
        saveScreenshot(&refresher, sized("refresher_updated", size));

        // The footer half starts from the end of the list: a tick there with more rows promised,
        // then a failed load, leaves the footer showing.
        list->scrollToBottom();
        now += 400;
        refresher.tick();
        controller->loadFailed();
        EXPECT_TRUE(refresher.phases().footerShown());
        saveScreenshot(&refresher, sized("refresher_load_failed", size));
    }
}

TEST_F(KitMediaScreenshots, StatusViews)
{
    for (const QSize size : kSizes) {
        QWidget page;
        page.setAutoFillBackground(true);
        auto *grid = new QGridLayout(&page);
        grid->addWidget(new EmptyView, 0, 0);
        grid->addWidget(new ErrorView(QStringLiteral("Could not load orders."), [] {}), 0, 1);
        grid->addWidget(new LoadingWidget(QStringLiteral("Loading products…")), 1, 0);
        auto *pictures = new QWidget;
        auto *row = new QHBoxLayout(pictures);
        row->addWidget(new NoImage);
        row->addWidget(new AppNetworkImage(QString(), 120.0, 80.0));
        row->addWidget(new ShimmerBox(120.0, 80.0));
        grid->addWidget(pictures, 1, 1);
        page.resize(size);
        page.show();
        EXPECT_NE(page.findChild<QWidget *>(QStringLiteral("errorViewRetry")), nullptr);
        saveScreenshot(&page, sized("status_views", size));
    }
}

TEST_F(KitMediaScreenshots, VideoTileStates)
{
    for (const QSize size : kSizes) {
        QWidget page;
        page.setAutoFillBackground(true);
        auto *grid = new QGridLayout(&page);
        const auto deps = [](bool fail) {
            VideoTileDeps d;
            // The flag is captured by value because the player is made later, after this helper
            // has returned.
            d.playback = [fail] { return std::make_unique<Still>(fail); };
            d.videoApiBaseUrl = QStringLiteral("http://127.0.0.1:9/api/v1/");
            return d;
        };
        auto *missing = new AppVideoTile(std::nullopt, std::nullopt, 12, {}, std::nullopt, nullptr, deps(false));
        auto *failed = new AppVideoTile(QStringLiteral("https://cdn.example.invalid/a.mp4"), std::nullopt, 12, [] {},
                                        std::nullopt, nullptr, deps(true));
        auto *ready = new AppVideoTile(QStringLiteral("https://cdn.example.invalid/shoe-360.mp4"), std::nullopt, 12,
                                       [] {}, std::nullopt, nullptr, deps(false));
        grid->addWidget(missing, 0, 0);
        grid->addWidget(failed, 0, 1);
        grid->addWidget(ready, 1, 0);
        page.resize(size);
        page.show();
        // The picture must show both outcomes, so it waits until one tile is ready and the other
        // holds an error. The tile without a link has nothing to wait for.
        ASSERT_TRUE(waitUntil([&] { return ready->isReady() && failed->error(); }));
        saveScreenshot(&page, sized("video_tile_states", size));
    }
}

TEST_F(KitMediaScreenshots, SourcePickers)
{
    for (const QSize size : kSizes) {
        QWidget window;
        window.setAutoFillBackground(true);
        window.resize(size);
        window.show();
        // The returned task is kept while the panel is open. Rejecting the dialog lets the task
        // finish, and it is awaited before the next panel opens, so the lookup that follows finds
        // the second dialog.
        auto image = showImageSourceModal(&window, [](MediaSource) -> QCoro::Task<> { co_return; });
        ASSERT_NE(window.findChild<QDialog *>(), nullptr);
        saveScreenshot(&window, sized("upload_image_panel", size));
        window.findChild<QDialog *>()->reject();
        zv::testing::await(std::move(image));
        auto video = showVideoSourceSheet(&window, 100);
        saveScreenshot(&window, sized("upload_video_panel", size));
        waitUntil([&] { return window.findChild<QDialog *>() != nullptr; });
        window.findChild<QDialog *>()->reject();
        // Dismissing the sheet without a choice gives no value.
        EXPECT_EQ(zv::testing::await(std::move(video)), std::nullopt);
    }
}

TEST_F(KitMediaScreenshots, ScannerPage)
{
    for (const QSize size : kSizes) {
        for (const bool fail : {false, true}) {
            BarcodeScannerPage page(new StillCamera(fail), [](const auto &) {});
            page.resize(size);
            page.show();
            // Read straight after show, which works because the fake camera reports its result
            // inside start.
            EXPECT_EQ(page.findChild<QWidget *>(QStringLiteral("scannerError"))->isVisible(), fail);
            saveScreenshot(&page, sized(fail ? "scanner_error" : "scanner_overlay", size));
        }
    }
}

} // namespace
