// The creation page's first step with five photos and an analysis result shown: one keystroke
// in the name field until the step has taken the new state and the window has been laid out
// and painted again (within 8 ms).
#include "core/services/translator.h"
#include "feature/product/presentation/pages/create/create_fields.h"
#include "feature/product/presentation/pages/product_create_page.h"
#include "bench_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// Builds the real creation page with a repository that refuses every call, puts a finished state
// with five photos and an analysis result straight into the page's state holder, and then types
// into the name field again and again. Each timed run covers the edit, the new state and the
// layout and paint that the event loop brings. The mean ends up in this global, which main checks
// against the limit once the benchmarks have run.
double g_createKeystrokeMeanMs = 0;

// Nothing is asked of the service while the name is typed.
class CreateBenchRepository final : public zv::ProductRepository {
public:
    using Task = QCoro::Task<zv::Product>;
    // None of these overrides is a coroutine, so the exception leaves the call itself, before
    // there is a task to await. An unexpected request thus shows up as an error instead of
    // slipping into the figure.
    QCoro::Task<QList<zv::Product>> listProducts(zv::ProductListQuery) override { throw std::runtime_error("unused"); }
    Task getProductById(zv::ProductDetailQuery) override { throw std::runtime_error("unused"); }
    QCoro::Task<QList<zv::Product>> searchByImage(zv::PickedFile, int, int, std::optional<QString>) override
    {
        throw std::runtime_error("unused");
    }
    Task getOrCreateDraft(QString) override { throw std::runtime_error("unused"); }
    Task patchDraft(QString, zv::json::OrderedObject) override { throw std::runtime_error("unused"); }
    Task createProduct(QString, zv::ProductWizardPayload) override { throw std::runtime_error("unused"); }
    Task updateProduct(QString, zv::ProductWizardPayload) override { throw std::runtime_error("unused"); }
    Task updateProductStatus(QString, zv::ProductStatus) override { throw std::runtime_error("unused"); }
    Task requestMarketplaceListing(QString) override { throw std::runtime_error("unused"); }
    QCoro::Task<QString> deleteProduct(QString) override { throw std::runtime_error("unused"); }
    QCoro::Task<zv::ProductVariant> createVariant(zv::json::OrderedObject, QString, double, double,
                                                  zv::NewVariantOptions) override
    {
        throw std::runtime_error("unused");
    }
    QCoro::Task<zv::ProductVariant> updateVariant(QString, QString, zv::VariantChanges) override
    {
        throw std::runtime_error("unused");
    }
    QCoro::Task<QString> deleteVariant(QString, QString) override { throw std::runtime_error("unused"); }
    QCoro::Task<QString> initDraftUpload(QString, QString, QString, QString, qint64, qint64) override
    {
        throw std::runtime_error("unused");
    }
    QCoro::Task<> uploadDraftChunk(QByteArray, qint64, QString, QString) override { throw std::runtime_error("unused"); }
    Task completeDraftUpload(QString, QString, QString, zv::UploadCompletion) override
    {
        throw std::runtime_error("unused");
    }
    QCoro::Task<QString> initVariantUpload(QString, QString, QString, qint64, qint64, QString) override
    {
        throw std::runtime_error("unused");
    }
    QCoro::Task<> uploadVariantChunk(QByteArray, qint64, QString, QString, QString) override
    {
        throw std::runtime_error("unused");
    }
    QCoro::Task<QString> completeVariantUpload(QString, QString, QString) override { throw std::runtime_error("unused"); }
    // The stream follows the same rule: it throws at the call, so no analysis can run; the result
    // shown comes from the state set by hand below.
    zv::Stream<zv::AnalysisProgress> analyzeProductImageStream(zv::PickedFile) override
    {
        throw std::runtime_error("unused");
    }
};

void CreateNameKeystrokeFivePhotos(benchmark::State &state)
{
    // Declared before the window and therefore destroyed after it, so the photo files exist for as
    // long as the page does.
    QTemporaryDir dir;
    QVariantList images;
    for (int i = 0; i < 5; ++i) {
        QImage image(800, 800, QImage::Format_RGB32);
        // The hue moves by 60 degrees a photo (0, 60, 120, 180, 240), so the five pictures differ
        // from one another.
        image.fill(QColor::fromHsv(i * 60, 160, 220));
        const QString path = dir.path() + QStringLiteral("/photo%1.png").arg(i);
        image.save(path);
        images.append(QVariant::fromValue(zv::PickedFile{path, QStringLiteral("photo%1.png").arg(i), 1000}));
    }
    QWidget window;
    window.resize(1366, 768);
    zv::ProductCreatePageDeps deps;
    deps.repository = std::make_shared<CreateBenchRepository>();
    // The window is the parent and deletes the page when the function ends.
    auto *page = new zv::ProductCreatePage(std::move(deps), nullptr, &window);
    page->resize(window.size());
    window.show();

    // A copy of the holder's current state: the fields set below take effect only when it is
    // emitted as a whole.
    zv::ProductCreateState s = page->bloc()->state();
    s.productData.insert(QStringLiteral("images"), images);
    // The first photo is shown in the middle of its upload, at 40 percent, so the step also
    // carries a progress display while the name is typed. The maps are keyed by the file's path.
    s.mediaUploadingByPath.insert(images.first().value<zv::PickedFile>().path, true);
    s.mediaUploadProgressByPath.insert(images.first().value<zv::PickedFile>().path, 0.4);
    zv::ProductAnalysisResult result;
    result.confidence = 82;
    result.autoFill.name = QStringLiteral("កាហ្វេទឹកកក Iced coffee");
    result.autoFill.description = QStringLiteral("Cold brew over ice with condensed milk.");
    result.autoFill.tags = {QStringLiteral("coffee"), QStringLiteral("iced"), QStringLiteral("drink")};
    result.extracted.colors = {zv::DetectedColor{QStringLiteral("#6D4C41"), 40, QStringLiteral("Brown")},
                               zv::DetectedColor{QStringLiteral("#FFFFFF"), 30, QStringLiteral("White")}};
    result.extracted.ocrText = QStringLiteral("ICED COFFEE");
    result.processingTimeMs = 1234;
    s.analysisResult = result;
    // Emitting directly skips the events that would normally lead to this state, and with them the
    // calls to the repository.
    page->bloc()->emit(s);
    // The step builds, lays out and paints its photos and analysis here, so that this first cost
    // does not fall into the first keystroke.
    QApplication::processEvents();

    // Found by object name and used without a check, so the first step must already hold the field
    // at this point.
    auto *name = page->findChild<zv::create_page::CField *>(QStringLiteral("createNameField"));
    QLineEdit *editor = name->editor();
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        // The text changes with every run ("Iced coffee 0", "Iced coffee 1"); setting the same
        // text again would leave the field, and possibly the state, unchanged.
        const QString text = QStringLiteral("Iced coffee %1").arg(runs);
        QElapsedTimer timer;
        timer.start();
        editor->setText(text);
        // setText does not emit textEdited, which Qt keeps for edits by the user, so the signal is
        // sent by hand to stand for the key press.
        Q_EMIT editor->textEdited(text);
        // The step's own layout and paint follow from the loop.
        QApplication::processEvents();
        total += double(timer.nsecsElapsed()) / 1e6;
        ++runs;
        // Checked after the time has been added, so the lookup is not part of the mean. It makes
        // sure that the edit went through to the state and did not stop at the field.
        if (page->bloc()->state().productData.value(QStringLiteral("name")).toString() != text)
            state.SkipWithError("the keystroke did not reach the holder");
    }
    g_createKeystrokeMeanMs = runs ? total / runs : 0;
}
BENCHMARK(CreateNameKeystrokeFivePhotos)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform plugin while it is constructed.
    zv::bench::preferOffscreen();
    QApplication app(argc, argv);
    zv::Translator::instance().load();
    zv::bench::runRegistered(argc, argv);
    // The mean over all runs is judged, so a single slow keystroke does not decide the result.
    const bool ok = g_createKeystrokeMeanMs < 8.0;
    std::printf("one name keystroke with five photos and an analysis result: %.3f ms (limit 8): %s\n",
                g_createKeystrokeMeanMs, ok ? "ok" : "OVER");
    return ok ? 0 : 1;
}
