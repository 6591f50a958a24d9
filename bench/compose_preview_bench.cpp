// The announcement compose page with the 25 province chips shown and a picture in the
// preview: one keystroke in the Khmer title until the preview shows it and the window has
// been laid out and painted again (within 16 ms).
#include "core/services/translator.h"
#include "feature/platform_notification/domain/repositories/platform_notification_repository.h"
#include "feature/platform_notification/presentation/pages/compose_send_page.h"
#include "feature/platform_notification/presentation/pages/compose_send_rules.h"
#include "feature/platform_notification/presentation/widgets/notification_preview_card.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/image_picker.h"
#include "bench_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// Builds the compose page over a canned repository and picker, opens the filters, attaches a
// picture and waits until the preview has loaded it. Only then does it send Khmer letters to the
// title field, timing each from the key press until the event loop has handled what followed. The
// mean is left in this global, in milliseconds, for main to compare with the limit after the
// benchmark has run.
double g_composeKeystrokeMeanMs = 0;

// Answers the estimate and the upload; nothing else is asked while the title is typed.
class ComposeBenchRepository final : public zv::PlatformNotificationRepository {
public:
    QString picture;
    QCoro::Task<QList<zv::NotificationTemplate>> getTemplates() override { co_return {}; }
    // Operations the benchmark does not expect throw, so that a call to one is not mistaken for a
    // normal answer.
    QCoro::Task<zv::NotificationTemplate> createTemplate(zv::TemplatePayload) override { throw std::runtime_error("unused"); }
    QCoro::Task<zv::NotificationTemplate> updateTemplate(QString, zv::TemplatePayload) override { throw std::runtime_error("unused"); }
    QCoro::Task<void> deleteTemplate(QString) override { throw std::runtime_error("unused"); }
    QCoro::Task<zv::AudienceEstimate> previewAudience(zv::SendNotificationRequest) override { co_return zv::AudienceEstimate{250, 250, 0}; }
    QCoro::Task<zv::PlatformNotification> send(zv::SendNotificationRequest) override { throw std::runtime_error("unused"); }
    QCoro::Task<QList<zv::PlatformNotification>> getHistory() override { co_return {}; }
    QCoro::Task<zv::PlatformNotification> cancelScheduled(QString) override { throw std::runtime_error("unused"); }
    QCoro::Task<zv::UploadedImage> uploadImage(QString) override
    {
        // A file URL lets the preview load the picture from disk with no server running. picture
        // must therefore be set before the page uploads.
        co_return zv::UploadedImage{QStringLiteral("notifications/1-poster.jpg"), QUrl::fromLocalFile(picture).toString()};
    }
};

// Hands the preset path to the callback at once, within the call, where a real picker would wait
// for the user.
class ComposeBenchPicker final : public zv::ImagePicker {
public:
    QString path;
    void pickFromGallery(QWidget *, Done done) override { done(path); }
    void pickImage(QWidget *, zv::PickSource, int, Done done) override { done(path); }
};

void ComposeKhmerTitleKeystroke(benchmark::State &state)
{
    // Declared before the window, so it is destroyed after it: the picture stays on disk as long
    // as the page may read it.
    QTemporaryDir dir;
    QImage image(1200, 600, QImage::Format_RGB32);
    image.fill(QColor(0xFF, 0x8F, 0x00));
    const QString path = dir.path() + QStringLiteral("/poster.png");
    image.save(path);
    auto repository = std::make_shared<ComposeBenchRepository>();
    repository->picture = path;
    auto picker = std::make_shared<ComposeBenchPicker>();
    picker->path = path;

    QWidget window;
    window.resize(1366, 768);
    zv::NotificationPageServices services;
    services.repository = repository;
    services.imagePicker = picker;
    auto *page = new zv::ComposeSendPage(services, &window);
    // The window has no layout, so the page is given its 1366x768 by hand.
    page->resize(window.size());
    window.show();
    QApplication::processEvents();
    // Opens the filters before any timing, so that their chips are part of the layout a keystroke
    // has to deal with.
    page->findChild<QAbstractButton *>(QStringLiteral("composeFiltersToggle"))->click();
    page->findChild<QAbstractButton *>(QStringLiteral("composeImageButton"))->click();
    QElapsedTimer wait;
    wait.start();
    // The image may be null until the upload has answered, hence the check before its phase is
    // read. Loading needs the event loop, which is run here for up to 20 seconds.
    while (wait.elapsed() < 20000
           && !(page->preview()->image() && page->preview()->image()->phase() == zv::AppNetworkImage::Phase::loaded))
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    // The loop also ends on its timeout, so the phase is tested again before anything is measured.
    if (!page->preview()->image() || page->preview()->image()->phase() != zv::AppNetworkImage::Phase::loaded) {
        state.SkipWithError("the picture did not arrive");
        return;
    }

    auto *title = page->findChild<QLineEdit *>(QStringLiteral("composeTitleKm"));
    title->setFocus();
    QApplication::processEvents();
    const QString letters = QStringLiteral("កខគឃងចឆជឈញ");
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        // Keeps the title between 1 and 41 letters, so its length does not grow over the run. The
        // clearing itself happens before the timer starts.
        if (title->text().size() > 40)
            title->clear();
        // Walks through the ten letters and starts over: run 12 types the one at index 2.
        const QString letter(letters.at(runs % letters.size()));
        QElapsedTimer timer;
        timer.start();
        // The line edit inserts the event's text, so no key code is needed for a Khmer letter.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, letter);
        QApplication::sendEvent(title, &press);
        QApplication::sendEvent(title, &release);
        // The preview's own layout and paint follow from the loop.
        QApplication::processEvents();
        total += double(timer.nsecsElapsed()) / 1e6;
        ++runs;
        // Checked after the time is taken, so the comparison is not measured. It shows that the
        // timed work really reached the preview.
        if (page->preview()->titleText() != title->text())
            state.SkipWithError("the keystroke did not reach the preview");
    }
    // Guards the division when no iteration ran. 200 runs adding up to 1000 ms give 5 ms.
    g_composeKeystrokeMeanMs = runs ? total / runs : 0;
}
BENCHMARK(ComposeKhmerTitleKeystroke)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    // The platform is chosen when QApplication is constructed, so the variable has to be set
    // first.
    zv::bench::preferOffscreen();
    QApplication app(argc, argv);
    zv::Translator::instance().load();
    zv::bench::runRegistered(argc, argv);
    const bool ok = g_composeKeystrokeMeanMs < 16.0;
    std::printf("one Khmer title keystroke with 25 province chips and a picture: %.3f ms (limit 16): %s\n",
                g_composeKeystrokeMeanMs, ok ? "ok" : "OVER");
    return ok ? 0 : 1;
}
