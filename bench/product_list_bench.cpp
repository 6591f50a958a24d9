// The store's product list page with 1,000 loaded products: scrolling through the list and
// through the grid three times with every frame painted (the worst frame of all passes within
// 16 ms; between frames the event loop runs, so pictures arrive, fade in and are painted as in a
// window), and a text or code
// search from the debounce's refresh to the updated list painted, against the stand-in
// service in this process (within 50 ms).
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/category/data/repositories/category_repository_impl.h"
#include "feature/category/presentation/bloc/category_bloc.h"
#include "feature/product/data/repositories/product_repository_impl.h"
#include "feature/product/presentation/bloc/product_list/product_list_bloc.h"
#include "feature/product/presentation/pages/product_list_page.h"
#include "feature/product/presentation/widgets/product_cards_view.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "bench_main.h"
#include "frame_times.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

double g_searchWorstMs = 0;
double g_searchMeanMs = 0;

// The stand-in's own answers, except that the unfiltered first page is 1,000 products made
// from the stand-in's catalogue: the list holds that many before a search.
class ThousandProducts final : public zv::ProductRepository {
public:
    explicit ThousandProducts(std::shared_ptr<zv::ProductRepository> inner) : m_inner(std::move(inner)) {}

    QList<zv::Product> thousand;

    QCoro::Task<QList<zv::Product>> listProducts(zv::ProductListQuery query) override
    {
        const bool unfiltered = !query.search && !query.categoryIds && !query.status && !query.sort
                                && !query.minPrice && !query.maxPrice;
        if (unfiltered && !thousand.isEmpty())
            co_return query.page == 1 ? thousand : QList<zv::Product>{};
        co_return co_await m_inner->listProducts(query);
    }
    QCoro::Task<zv::Product> getProductById(zv::ProductDetailQuery query) override
    {
        return m_inner->getProductById(query);
    }
    QCoro::Task<QList<zv::Product>> searchByImage(zv::PickedFile image, int page, int pageSize,
                                                  std::optional<QString> categoryId) override
    {
        return m_inner->searchByImage(image, page, pageSize, categoryId);
    }
    QCoro::Task<zv::Product> getOrCreateDraft(QString deviceId) override { return m_inner->getOrCreateDraft(deviceId); }
    QCoro::Task<zv::Product> patchDraft(QString draftId, zv::json::OrderedObject changes) override
    {
        return m_inner->patchDraft(draftId, changes);
    }
    QCoro::Task<zv::Product> createProduct(QString draftId, zv::ProductWizardPayload payload) override
    {
        return m_inner->createProduct(draftId, payload);
    }
    QCoro::Task<zv::Product> updateProduct(QString productId, zv::ProductWizardPayload payload) override
    {
        return m_inner->updateProduct(productId, payload);
    }
    QCoro::Task<zv::Product> updateProductStatus(QString productId, zv::ProductStatus status) override
    {
        return m_inner->updateProductStatus(productId, status);
    }
    QCoro::Task<zv::Product> requestMarketplaceListing(QString productId) override
    {
        return m_inner->requestMarketplaceListing(productId);
    }
    QCoro::Task<QString> deleteProduct(QString productId) override { return m_inner->deleteProduct(productId); }
    QCoro::Task<zv::ProductVariant> createVariant(zv::json::OrderedObject attributes, QString productId, double price,
                                                  double stock, zv::NewVariantOptions options) override
    {
        return m_inner->createVariant(attributes, productId, price, stock, options);
    }
    QCoro::Task<zv::ProductVariant> updateVariant(QString productId, QString variantId,
                                                  zv::VariantChanges changes) override
    {
        return m_inner->updateVariant(productId, variantId, changes);
    }
    QCoro::Task<QString> deleteVariant(QString productId, QString variantId) override
    {
        return m_inner->deleteVariant(productId, variantId);
    }
    QCoro::Task<QString> initDraftUpload(QString contentType, QString productId, QString fileName, QString purpose,
                                         qint64 totalChunks, qint64 totalSize) override
    {
        return m_inner->initDraftUpload(contentType, productId, fileName, purpose, totalChunks, totalSize);
    }
    QCoro::Task<> uploadDraftChunk(QByteArray chunk, qint64 chunkIndex, QString productId, QString uploadId) override
    {
        return m_inner->uploadDraftChunk(chunk, chunkIndex, productId, uploadId);
    }
    QCoro::Task<zv::Product> completeDraftUpload(QString productId, QString purpose, QString uploadId,
                                                 zv::UploadCompletion options) override
    {
        return m_inner->completeDraftUpload(productId, purpose, uploadId, options);
    }
    QCoro::Task<QString> initVariantUpload(QString contentType, QString fileName, QString productId,
                                           qint64 totalChunks, qint64 totalSize, QString variantId) override
    {
        return m_inner->initVariantUpload(contentType, fileName, productId, totalChunks, totalSize, variantId);
    }
    QCoro::Task<> uploadVariantChunk(QByteArray chunk, qint64 chunkIndex, QString productId, QString uploadId,
                                     QString variantId) override
    {
        return m_inner->uploadVariantChunk(chunk, chunkIndex, productId, uploadId, variantId);
    }
    QCoro::Task<QString> completeVariantUpload(QString productId, QString uploadId, QString variantId) override
    {
        return m_inner->completeVariantUpload(productId, uploadId, variantId);
    }
    zv::Stream<zv::AnalysisProgress> analyzeProductImageStream(zv::PickedFile image) override
    {
        return m_inner->analyzeProductImageStream(image);
    }

private:
    std::shared_ptr<zv::ProductRepository> m_inner;
};

// Spins the event loop until `done` holds; false after 10 s.
template <class F> bool benchSpinUntil(F done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Spins the event loop until the stand-in has taken no request for half a second: the pictures
// that scrolling asked for have arrived and been drawn.
void benchSettleRequests(const zv::testing::FakeService &service)
{
    QElapsedTimer limit;
    limit.start();
    QElapsedTimer quiet;
    quiet.start();
    qsizetype seen = service.requests().size();
    while (quiet.elapsed() < 500 && limit.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (const qsizetype now = service.requests().size(); now != seen) {
            seen = now;
            quiet.restart();
        }
    }
}

// The stand-in in this process, the real client and repository over it, and the page at
// 1366x768 holding 1,000 products.
struct ListPageRig {
    QTemporaryDir dir;
    zv::testing::FakeService service;
    std::shared_ptr<zv::ApiClient> client;
    std::shared_ptr<ThousandProducts> repository;
    std::unique_ptr<zv::ProductListPage> page;
    qint64 clock = 0;

    ListPageRig()
    {
        zv::standin::installRoutes(service);
        if (!service.start())
            std::abort();
        zv::Preferences::setShared(std::make_shared<zv::Preferences>(dir.path() + QStringLiteral("/p.ini")));
        zv::SecureStorage::setShared(std::make_shared<zv::InMemorySecureStorage>());
        zv::AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        client = std::make_shared<zv::ApiClient>(std::make_shared<zv::AuthService>(), settings);
        auto real = std::make_shared<zv::ProductRepositoryImpl>(client);
        repository = std::make_shared<ThousandProducts>(real);
        const QList<zv::Product> seeded =
            QCoro::waitFor(real->listProducts(zv::ProductListQuery{.page = 1, .limit = 100}));
        for (int i = 0; i < 1000 && !seeded.isEmpty(); ++i) {
            zv::Product p = seeded.at(i % seeded.size());
            p.id += QStringLiteral("-%1").arg(i);
            p.name += QStringLiteral(" %1").arg(i);
            repository->thousand.append(p);
        }

        zv::ProductListPageDeps deps;
        deps.repository = repository;
        deps.categories = std::make_shared<zv::CategoryRepositoryImpl>(client);
        deps.now = [this] { return clock; };
        page = std::make_unique<zv::ProductListPage>(deps, nullptr);
        page->resize(1366, 768);
        page->show();
        // The page's own first loads (its products and the filter's category row) settle
        // before anything is measured.
        if (!benchSpinUntil([&] {
                return page->cardsView()->products().size() == 1000
                       && page->categoryBloc().state().status == zv::CategoryStatus::success;
            }))
            std::abort();
    }
    ~ListPageRig()
    {
        page.reset();
        repository.reset();
        client.reset();
        zv::Preferences::setShared(nullptr);
        zv::SecureStorage::setShared(nullptr);
    }
};

// Made on first use and let go before the application ends.
std::unique_ptr<ListPageRig> g_rig;

ListPageRig &rig()
{
    if (!g_rig)
        g_rig = std::make_unique<ListPageRig>();
    return *g_rig;
}

// Every frame of every pass counts: the figure is the worst of them, with the 99th percentile.
zv::bench::FrameTimes g_list;
zv::bench::FrameTimes g_grid;

void scrollThrough(benchmark::State &state, zv::ProductListViewMode mode, zv::bench::FrameTimes &frames)
{
    ListPageRig &r = rig();
    r.page->bloc().add(zv::ProductListViewModeChanged{mode});
    zv::ProductCardsView *view = r.page->cardsView();
    if (!benchSpinUntil([&] { return view->products().size() == 1000; }))
        std::abort();
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(0);
    zv::bench::paintFrame(view->viewport(), "product list bench");
    QElapsedTimer timer;
    for (auto _ : state) {
        // 40 px a frame from top to bottom, each frame laid out and painted.
        for (int y = 0; y <= bar->maximum(); y += 40) {
            timer.start();
            bar->setValue(y);
            zv::bench::paintFrame(view->viewport(), "product list bench");
            frames.add(double(timer.nsecsElapsed()) / 1e6, y);
            // Between frames, as a window's event loop does: pictures asked for arrive, are
            // decoded and start fading in, so the next frames paint them.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        bar->setValue(0);
    }
    state.counters["frames"] = double(frames.count());
    state.counters["worst_ms"] = frames.worst();
}

void ScrollList1000(benchmark::State &state)
{
    scrollThrough(state, zv::ProductListViewMode::list, g_list);
}
BENCHMARK(ScrollList1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void ScrollGrid1000(benchmark::State &state)
{
    scrollThrough(state, zv::ProductListViewMode::grid, g_grid);
}
BENCHMARK(ScrollGrid1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Text searches, a Khmer and a Latin name and an EAN-13 code, each from 1,000 loaded products.
void SearchFromDebounce(benchmark::State &state)
{
    ListPageRig &r = rig();
    zv::ProductListBloc &bloc = r.page->bloc();
    zv::ProductCardsView *view = r.page->cardsView();
    QImage frame(r.page->size(), QImage::Format_ARGB32_Premultiplied);
    {
        // The page as the cashier sees it before typing: painted once, unmeasured, as the
        // scrolling figures do.
        QPainter first(&frame);
        r.page->render(&first);
    }
    benchSettleRequests(r.service);
    const QStringList searches{QStringLiteral("កាហ្វេ"), QStringLiteral("Rice"), QStringLiteral("8851234500017")};
    QElapsedTimer timer;
    double worst = 0;
    qint64 total = 0;
    qint64 runs = 0;
    for (auto _ : state) {
        for (const QString &text : searches) {
            // Back to the 1,000, unmeasured.
            bloc.add(zv::ProductListSearchChanged{QString()});
            r.clock += zv::ProductListBloc::searchDebounceMs;
            bloc.tickSearchDebounce();
            if (!benchSpinUntil([&] { return view->products().size() == 1000; }))
                std::abort();

            bloc.add(zv::ProductListSearchChanged{text});
            r.clock += zv::ProductListBloc::searchDebounceMs;
            timer.start();
            bloc.tickSearchDebounce();
            if (!benchSpinUntil([&] {
                    return bloc.state().status == zv::ProductListStatus::success && view->products().size() < 1000;
                }))
                std::abort();
            QPainter painter(&frame);
            r.page->render(&painter);
            painter.end();
            const qint64 ns = timer.nsecsElapsed();
            worst = std::max(worst, double(ns) / 1e6);
            total += ns;
            ++runs;
        }
    }
    g_searchWorstMs = worst;
    g_searchMeanMs = double(total) / double(std::max<qint64>(runs, 1)) / 1e6;
    state.counters["searches"] = double(runs);
    state.counters["worst_ms"] = worst;
}
BENCHMARK(SearchFromDebounce)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    zv::bench::preferOffscreen();
    QApplication app(argc, argv);
    zv::Translator::instance().load();
    zv::bench::runRegistered(argc, argv);
    g_rig.reset();
    g_list.print("list scroll");
    g_grid.print("grid scroll");
    const bool ok = g_list.worst() < 16.0 && g_grid.worst() < 16.0 && g_searchWorstMs < 50.0;
    std::printf("1000 products: list scroll worst frame %.2f ms (99th percentile %.2f), grid scroll worst frame "
                "%.2f ms (99th percentile %.2f), limit 16; search to painted list worst %.2f ms (mean %.2f), "
                "limit 50: %s\n",
                g_list.worst(), g_list.percentile(0.99), g_grid.worst(), g_grid.percentile(0.99), g_searchWorstMs,
                g_searchMeanMs, ok ? "ok" : "OVER");
    return ok ? 0 : 1;
}
