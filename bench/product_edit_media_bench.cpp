// The editing wizard's media step with 40 pictures: a drop that moves the first picture to
// the end, until the step has taken it and the grid is painted again (within 16 ms of the
// interface thread's own CPU time; the wall-clock figure is printed beside it). Then three
// 5 MiB pictures and a 50 MiB video uploaded through the step's uploads object to a
// repository that drops the bytes: peak resident growth under four chunks per upload plus
// the 40 thumbnails.

#include "core/services/translator.h"
#include "feature/product/data/services/chunked_upload.h"
#include "feature/product/presentation/pages/edit/edit_media_step.h"
#include "feature/product/presentation/pages/edit/edit_media_uploads.h"
#include "bench_process_memory.h"
#include "bench_main.h"

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace zv {
namespace {

constexpr int kEditBenchPictures = 40;
constexpr double kEditBenchDrawLimitMs = 16.0;
constexpr qint64 kEditBenchPhotoBytes = 5LL * 1024 * 1024;
constexpr qint64 kEditBenchVideoBytes = 50LL * 1024 * 1024;

// This clock advances only while the calling thread is running, so waits and work done on other
// threads stay out of the difference. Both readings have to come from the same thread. 2 s and 500
// ns come back as 2000000500.
qint64 editBenchThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Takes every chunk and drops it; each picture's completion attaches one more picture.
class EditBenchRepository final : public ProductRepository {
public:
    using Task = QCoro::Task<Product>;
    // Counted up before use, so the first id is up-1 and no id repeats within one repository.
    QCoro::Task<QString> initDraftUpload(QString, QString, QString, QString, qint64, qint64) override
    {
        const QString id = QStringLiteral("up-%1").arg(++m_uploads);
        co_return id;
    }
    // The empty co_return makes this a coroutine that is finished at once. The chunk is its own
    // parameter and goes with it, so no uploaded bytes pile up here and the memory figure stays
    // that of the sending side.
    QCoro::Task<> uploadDraftChunk(QByteArray, qint64, QString, QString) override { co_return; }
    // Every purpose other than "video" counts as a picture. The upload id is ignored, so each call
    // for a picture adds one, even if it names the same upload twice.
    Task completeDraftUpload(QString productId, QString purpose, QString, UploadCompletion) override
    {
        Product p;
        p.id = productId;
        if (purpose == u"video") {
            p.videoUrl = QStringLiteral("http://127.0.0.1/media/video.mp4");
        } else {
            // The list only grows, so its size plus one is a fresh number: img-1 on an empty list,
            // then img-2.
            const QString id = QStringLiteral("img-%1").arg(m_images.size() + 1);
            m_images.append(ImageEmbed{id, QStringLiteral("http://127.0.0.1/media/%1.jpg").arg(id)});
        }
        // The answer holds all pictures attached so far, not just the new one: the second
        // completion returns img-1 and img-2, and the video's answer carries them too.
        p.images = m_images;
        co_return p;
    }

    // From here on the calls are not needed for the uploads. They are plain functions, not
    // coroutines, so the exception leaves the call itself instead of waiting in a task until
    // someone awaits it.
    QCoro::Task<QList<Product>> listProducts(ProductListQuery) override { throw std::runtime_error("unused"); }
    Task getProductById(ProductDetailQuery) override { throw std::runtime_error("unused"); }
    QCoro::Task<QList<Product>> searchByImage(PickedFile, int, int, std::optional<QString>) override
    {
        throw std::runtime_error("unused");
    }
    Task getOrCreateDraft(QString) override { throw std::runtime_error("unused"); }
    Task patchDraft(QString, json::OrderedObject) override { throw std::runtime_error("unused"); }
    Task createProduct(QString, ProductWizardPayload) override { throw std::runtime_error("unused"); }
    Task updateProduct(QString, ProductWizardPayload) override { throw std::runtime_error("unused"); }
    Task updateProductStatus(QString, ProductStatus) override { throw std::runtime_error("unused"); }
    Task requestMarketplaceListing(QString) override { throw std::runtime_error("unused"); }
    QCoro::Task<QString> deleteProduct(QString) override { throw std::runtime_error("unused"); }
    QCoro::Task<ProductVariant> createVariant(json::OrderedObject, QString, double, double, NewVariantOptions) override
    {
        throw std::runtime_error("unused");
    }
    QCoro::Task<ProductVariant> updateVariant(QString, QString, VariantChanges) override
    {
        throw std::runtime_error("unused");
    }
    QCoro::Task<QString> deleteVariant(QString, QString) override { throw std::runtime_error("unused"); }
    QCoro::Task<QString> initVariantUpload(QString, QString, QString, qint64, qint64, QString) override
    {
        throw std::runtime_error("unused");
    }
    QCoro::Task<> uploadVariantChunk(QByteArray, qint64, QString, QString, QString) override
    {
        throw std::runtime_error("unused");
    }
    QCoro::Task<QString> completeVariantUpload(QString, QString, QString) override { throw std::runtime_error("unused"); }
    Stream<AnalysisProgress> analyzeProductImageStream(PickedFile) override { throw std::runtime_error("unused"); }

private:
    int m_uploads = 0;
    QList<ImageEmbed> m_images;
};

// The video tile's player: the figure is the uploads', not a media library's.
class EditBenchPlayback final : public VideoPlayback {
public:
    // The signal goes out before load() returns, so a receiver has to be connected before the
    // call.
    void load(const VideoSource &) override { Q_EMIT loadFinished(true, QString()); }
    bool isLoaded() const override { return true; }
    bool isPlaying() const override { return false; }
    qint64 durationMs() const override { return 1000; }
    qreal aspectRatio() const override { return 16.0 / 9.0; }
    void play() override {}
    void pause() override {}
    QWidget *takeView() override { return nullptr; }
};

// Writes in blocks of 1 MiB, so even the 50 MiB video never sits in memory whole. The last write
// is cut to what is left: for 2.5 MiB the writes are 1, 1 and 0.5 MiB. A size of 0 leaves an empty
// file and returns true.
bool editBenchWriteFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(1 << 20, 'm');
    for (qint64 written = 0; written < size; written += block.size())
        if (file.write(block.constData(), std::min<qint64>(block.size(), size - written)) < 0)
            return false;
    return true;
}

// The step over 40 picked pictures (800 x 800, each its own colour), shown in a desk window.
struct EditBenchStep {
    // Members are destroyed in reverse order, so the step goes first and the directory, with the
    // picture files in it, goes last.
    QTemporaryDir dir;
    std::shared_ptr<EditBenchRepository> repository = std::make_shared<EditBenchRepository>();
    std::shared_ptr<edit_wizard::EditMediaUploads> uploads;
    std::unique_ptr<edit_wizard::EditMediaStep> step;
    qint64 thumbnailBytes = 0;

    bool open()
    {
        QVariantList images;
        for (int i = 0; i < kEditBenchPictures; ++i) {
            QImage picture(800, 800, QImage::Format_RGB32);
            // Hues lie 9 degrees apart, from 0 for the first picture to 351 for the fortieth. A
            // forty-first would wrap round to the first hue.
            picture.fill(QColor::fromHsv(i * 9 % 360, 160, 220));
            const QString path = dir.path() + QStringLiteral("/picture-%1.png").arg(i);
            if (!picture.save(path, "PNG"))
                return false;
            edit_wizard::EditableImage image;
            image.file = PickedFile{path, QStringLiteral("picture-%1.png").arg(i)};
            image.isCover = i == 0;
            images.append(QVariant::fromValue(image));
        }
        Product product;
        product.id = QStringLiteral("p1");
        // The pictures enter through the uploads object's starting values, while the step below
        // gets an empty map. The callback does nothing, because the bench asks the uploads object
        // directly for its state.
        uploads = std::make_shared<edit_wizard::EditMediaUploads>(
            product, OrderedVariantMap{{QStringLiteral("edit_editable_images"), images}}, repository,
            [](const QString &, const QVariant &) {});
        edit_wizard::EditMediaDeps deps;
        deps.tileDeps.playback = [] { return std::make_unique<EditBenchPlayback>(); };
        step = std::make_unique<edit_wizard::EditMediaStep>(OrderedVariantMap{}, uploads, std::move(deps));
        // Size, show and the pending events come before the grab, so the tiles are laid out when
        // they are painted and when the first one's width is read.
        step->resize(1366, 768);
        step->show();
        QApplication::processEvents();
        step->grab(); // every thumbnail decoded once, as the first look at the step does
        QWidget *first = step->findChild<QWidget *>(QStringLiteral("editMediaTile0"));
        // 300 px stands in if the tile is not found. At that width the estimate is 40 * 300 * 300
        // * 4 = 14,400,000 bytes, counting square thumbnails at four bytes a pixel.
        const qint64 side = first ? first->width() : 300;
        thumbnailBytes = kEditBenchPictures * side * side * 4;
        return true;
    }
};

// Left here by the benchmark for main to print. They stay 0 if it does not run or stops before its
// figures are worked out.
double g_editDrawCpuMeanMs = 0;
double g_editDrawCpuMaxMs = 0;
double g_editDrawWallMeanMs = 0;

void EditMediaDropRedrawsFortyPictures(benchmark::State &state)
{
    EditBenchStep bench;
    if (!bench.open()) {
        state.SkipWithError("cannot write the pictures");
        return;
    }
    std::vector<double> cpu;
    std::vector<double> wall;
    int from = 0;
    for (auto _ : state) {
        // Looked up anew each round, so no pointer to a tile is kept across a drop.
        QWidget *target = bench.step->findChild<QWidget *>(QStringLiteral("editMediaTile%1").arg(kEditBenchPictures - 1));
        QMimeData mime;
        mime.setData(QStringLiteral("application/x-zv-edit-media-index"), QByteArray::number(from));
        const QPoint at = target->rect().center();
        QElapsedTimer clock;
        clock.start();
        const qint64 started = editBenchThreadCpuNs();
        // The events are sent straight to the tile and handled before sendEvent returns, with no
        // real drag going on. The enter event goes first, as in a real drag, and the mime data on
        // the stack outlives both.
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        // repaint() paints before it returns. update() would only ask for a paint in a later event
        // loop pass, and the drawing would fall outside both clocks.
        bench.step->repaint();
        cpu.push_back(double(editBenchThreadCpuNs() - started) / 1e6);
        wall.push_back(double(clock.nsecsElapsed()) / 1e6);
        // The index runs from 0 to 38 and back to 0, so it never reaches 39, the target tile, and
        // no picture is dropped on itself.
        from = (from + 1) % (kEditBenchPictures - 1);
    }
    // With no rounds there would be a division by zero below, and max_element would return an end
    // iterator that must not be read.
    if (cpu.empty())
        return;
    double sum = 0;
    double wallSum = 0;
    for (std::size_t i = 0; i < cpu.size(); ++i) {
        sum += cpu[i];
        wallSum += wall[i];
    }
    g_editDrawCpuMeanMs = sum / double(cpu.size());
    g_editDrawCpuMaxMs = *std::max_element(cpu.cbegin(), cpu.cend());
    g_editDrawWallMeanMs = wallSum / double(wall.size());
    state.counters["cpu_ms_mean"] = g_editDrawCpuMeanMs;
    state.counters["wall_ms_mean"] = g_editDrawWallMeanMs;
    // The mean is held to the limit; the slowest single drop is only reported.
    if (g_editDrawCpuMeanMs >= kEditBenchDrawLimitMs)
        state.SkipWithError("a drop took 16 ms or more to draw");
}
BENCHMARK(EditMediaDropRedrawsFortyPictures)->Unit(benchmark::kMillisecond)->Iterations(30);

long g_editUploadGrowthKb = 0;
long g_editUploadLimitKb = 0;

void EditMediaUploadsThreePicturesAndAVideo(benchmark::State &state)
{
    EditBenchStep bench;
    if (!bench.open()) {
        state.SkipWithError("cannot write the pictures");
        return;
    }
    QList<PickedFile> photos;
    for (int i = 1; i <= 3; ++i) {
        const QString path = bench.dir.path() + QStringLiteral("/upload-%1.jpg").arg(i);
        if (!editBenchWriteFile(path, kEditBenchPhotoBytes)) {
            state.SkipWithError("cannot write the uploads");
            return;
        }
        photos.append(PickedFile{path, QStringLiteral("upload-%1.jpg").arg(i), kEditBenchPhotoBytes});
    }
    const QString videoPath = bench.dir.path() + QStringLiteral("/video.mp4");
    if (!editBenchWriteFile(videoPath, kEditBenchVideoBytes)) {
        state.SkipWithError("cannot write the video");
        return;
    }
    for (auto _ : state) {
        // The resident size is read first and the peak reset after it. Otherwise VmHWM could still
        // show a higher mark from opening the step or from the earlier benchmark, and that would
        // count as growth of the uploads.
        const long before = bench::statusKb("VmRSS:");
        bench::resetPeak();
        bench.uploads->addPicked(photos);
        bench.uploads->chooseVideo(PickedFile{videoPath, QStringLiteral("video.mp4"), kEditBenchVideoBytes});
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            // Queued uploads are checked as well as active ones, since one still waiting for its
            // turn is not active. The video has its own flag.
            if (bench.uploads->activeUploads() == 0 && bench.uploads->queuedUploads() == 0 && !bench.uploads->videoUploading())
                loop.quit();
        });
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        poll.start();
        // After two minutes the loop ends even if uploads are still going, so a stuck one cannot
        // hang the bench.
        limit.start(120000);
        loop.exec();
        const long peak = bench::statusKb("VmHWM:");
        g_editUploadGrowthKb = std::max(0L, peak - before);
    }
    // Four chunks for each of four uploads, three pictures and the video, plus the thumbnail
    // estimate, turned from bytes into KiB. With 300 px tiles the thumbnails account for 14,062
    // KiB.
    g_editUploadLimitKb = long((4 * ChunkedUpload::chunkSize * 4 + bench.thumbnailBytes) / 1024);
    state.counters["growth_kb"] = double(g_editUploadGrowthKb);
    state.counters["limit_kb"] = double(g_editUploadLimitKb);
    // Tested before the growth, because a video that never went up would use little memory and
    // could pass the limit.
    if (bench.uploads->videoUploadFailed() || bench.uploads->localVideo())
        state.SkipWithError("the video did not go up");
    else if (g_editUploadGrowthKb >= g_editUploadLimitKb)
        state.SkipWithError("the uploads grew the process by more than four chunks each plus the thumbnails");
}
// A single round, as the repository keeps its pictures and a second round would add to those of
// the first.
BENCHMARK(EditMediaUploadsThreePicturesAndAVideo)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace zv

int main(int argc, char **argv)
{
    // Has to be set before QApplication is built, because its constructor picks the platform
    // plugin. It replaces any value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zv::Translator::instance().load();
    zv::bench::runRegistered(argc, argv);
    // The figures are globals filled in by the benchmarks, so they can be printed only after the
    // run.
    std::printf("drop and redraw, 40 pictures: %.2f ms CPU mean (max %.2f), %.2f ms wall; limit %.0f ms\n",
                zv::g_editDrawCpuMeanMs, zv::g_editDrawCpuMaxMs, zv::g_editDrawWallMeanMs, zv::kEditBenchDrawLimitMs);
    std::printf("three 5 MiB pictures and a 50 MiB video: peak resident growth %ld KiB, limit %ld KiB\n",
                zv::g_editUploadGrowthKb, zv::g_editUploadLimitKb);
    return 0;
}
