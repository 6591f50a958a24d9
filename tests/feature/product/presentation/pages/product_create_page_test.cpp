/*
 * Exercises the product creation page with fake repositories, from single fields to saving and
 * leaving. The fixture's build() wires the page to the fakes and waits for the draft; tests then
 * type and click, or use withData() to put values straight into the bloc's state, and read back
 * the state, the widgets, the toasts and the results the page finished with. The create call stops
 * at a gate the test opens, and draft uploads fail after being counted, so the states in between
 * can be looked at. Fake settings have to be changed before build() when the page reads them while
 * loading.
 */
#include "feature/product/presentation/pages/product_create_page.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "feature/category/data/models/category_model.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/product/presentation/pages/create/create_analysis_views.h"
#include "feature/product/presentation/pages/create/create_fields.h"
#include "feature/product/presentation/pages/create/create_rules.h"
#include "feature/product/presentation/widgets/variant_section.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <coroutine>
#include <memory>
#include <stdexcept>

namespace zv {
namespace {

using namespace create_page;
using namespace product_create;
using testing::waitUntil;

// A gate for one waiting coroutine. Awaiting it before release() parks the coroutine's handle in
// waiting; after release() it passes straight through. A second waiter would overwrite the first
// handle, so only one call may wait at a time.
struct CreatePageHeld {
    std::coroutine_handle<> waiting{};
    bool released = false;
    struct Awaiter {
        CreatePageHeld *held;
        bool await_ready() const noexcept { return held->released; }
        void await_suspend(std::coroutine_handle<> h) { held->waiting = h; }
        void await_resume() const noexcept {}
    };
    void release()
    {
        // Set before the resume, so that a coroutine which awaits the gate again while it runs on
        // is not parked a second time.
        released = true;
        // The handle is taken out before it is resumed. A second release() then finds none and
        // does not resume a coroutine that may have finished.
        if (auto h = std::exchange(waiting, {}))
            h.resume();
    }
};

// The service's draft "D1"; the create call waits for the test; uploads are refused after
// their start is counted.
class CreatePageRepository final : public ProductRepository {
public:
    QStringList uploadStarts; // "purpose:file name"
    int createCalls = 0;
    CreatePageHeld createHeld;

    // The methods that only throw have no co_return and so are plain functions: the exception
    // leaves at the call itself and not when a task is awaited. A test that reaches one of them by
    // mistake fails early.
    QCoro::Task<QList<Product>> listProducts(ProductListQuery) override { throw std::runtime_error("unused"); }
    QCoro::Task<Product> getProductById(ProductDetailQuery) override { throw std::runtime_error("unused"); }
    QCoro::Task<QList<Product>> searchByImage(PickedFile, int, int, std::optional<QString>) override
    {
        throw std::runtime_error("unused");
    }
    QCoro::Task<Product> getOrCreateDraft(QString) override
    {
        Product draft;
        draft.id = QStringLiteral("D1");
        co_return draft;
    }
    QCoro::Task<Product> patchDraft(QString, json::OrderedObject) override { throw std::runtime_error("unused"); }
    QCoro::Task<Product> createProduct(QString draftId, ProductWizardPayload) override
    {
        // Counted before the wait, so createCalls == 1 tells a test that the call is under way and
        // held at the gate.
        ++createCalls;
        co_await CreatePageHeld::Awaiter{&createHeld};
        Product created;
        created.id = draftId;
        co_return created;
    }
    QCoro::Task<Product> updateProduct(QString, ProductWizardPayload) override { throw std::runtime_error("unused"); }
    QCoro::Task<Product> updateProductStatus(QString, ProductStatus) override { throw std::runtime_error("unused"); }
    QCoro::Task<Product> requestMarketplaceListing(QString) override { throw std::runtime_error("unused"); }
    QCoro::Task<QString> deleteProduct(QString) override { throw std::runtime_error("unused"); }
    QStringList variantsCreatedOn;
    QCoro::Task<ProductVariant> createVariant(json::OrderedObject attributes, QString productId, double price, double stock,
                                              NewVariantOptions) override
    {
        variantsCreatedOn.append(productId);
        ProductVariant created;
        // The size is read after the append, so the ids run DV1, DV2 and on in the order of the
        // calls.
        created.id = QStringLiteral("DV%1").arg(variantsCreatedOn.size());
        created.sku = QStringLiteral("SKU-DV%1").arg(variantsCreatedOn.size());
        created.price = price;
        created.stockQuantity = stock;
        created.options = attributes.toObject();
        co_return created;
    }
    QCoro::Task<ProductVariant> updateVariant(QString, QString, VariantChanges) override
    {
        throw std::runtime_error("unused");
    }
    QCoro::Task<QString> deleteVariant(QString, QString) override { throw std::runtime_error("unused"); }
    QCoro::Task<QString> initDraftUpload(QString, QString, QString fileName, QString purpose, qint64, qint64) override
    {
        uploadStarts.append(purpose + QLatin1Char(':') + fileName);
        throw std::runtime_error("refused");
        // Never reached, but it makes the function a coroutine. The refusal is thus carried by the
        // task and met on awaiting it, as with a request that fails on its way.
        co_return QString();
    }
    QCoro::Task<> uploadDraftChunk(QByteArray, qint64, QString, QString) override { throw std::runtime_error("unused"); }
    QCoro::Task<Product> completeDraftUpload(QString, QString, QString, UploadCompletion) override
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
    Stream<AnalysisProgress> analyzeProductImageStream(PickedFile) override { throw std::runtime_error("unused"); }
};

class CreatePageCurrency final : public CurrencyRepository {
public:
    CurrencySettingsEntity settings;
    bool saveFails = false;
    QList<CurrencySettingsEntity> saved;
    QCoro::Task<CurrencySettingsEntity> getSettings() override { co_return settings; }
    QCoro::Task<> saveSettings(CurrencySettingsEntity next) override
    {
        // Throws before anything is stored, so a failed save leaves both saved and settings as
        // they were.
        if (saveFails)
            throw std::runtime_error("disk full");
        saved.append(next);
        settings = next;
        co_return;
    }
    QCoro::Task<> recordRateChange(QString, SupportedCurrency, bool, double, double) override { co_return; }
    QCoro::Task<QList<CurrencyAuditLogEntry>> getAuditLog() override { co_return {}; }
};

class CreatePageFakePlayback final : public VideoPlayback {
public:
    explicit CreatePageFakePlayback(bool ok) : m_ok(ok) {}
    // The signal is sent from inside load(), so whoever waits for it has to be connected before
    // calling load().
    void load(const VideoSource &) override { Q_EMIT loadFinished(m_ok, m_ok ? QString() : QStringLiteral("codec")); }
    bool isLoaded() const override { return m_ok; }
    bool isPlaying() const override { return false; }
    qint64 durationMs() const override { return 1000; }
    qreal aspectRatio() const override { return 1.6; }
    void play() override {}
    void pause() override {}
    QWidget *takeView() override { return nullptr; }

private:
    bool m_ok;
};

class ProductCreatePageTest : public ::testing::Test {
protected:
    // The page is not built here, because many tests first change what the fakes answer.
    void SetUp() override
    {
        repository = std::make_shared<CreatePageRepository>();
        currency = std::make_shared<CreatePageCurrency>();
        window = std::make_unique<QWidget>();
        window->resize(1366, 768);
        // Pictures show the texts; the checks compare with t() either way.
        if (!qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
            Translator::instance().load();
    }

    // Without a store the page gets no draft, so there is nothing to wait for. With a navigator
    // the page is pushed as a route; without one it is a child of the window.
    void build(bool withStore = true, Navigator *navigator = nullptr)
    {
        ProductCreatePageDeps deps;
        deps.repository = repository;
        deps.services.deviceId = [] { return QStringLiteral("device-1"); };
        // withStore is copied into the lambda, which the page can call after build() has returned.
        deps.storeId = [withStore]() -> std::optional<QString> {
            return withStore ? std::optional<QString>(QStringLiteral("store-1")) : std::nullopt;
        };
        deps.chooseImageSource = [](QWidget *) -> QCoro::Task<std::optional<MediaSource>> { co_return std::nullopt; };
        deps.basic.pickBrand = [](QWidget *, std::optional<Brand>) -> QCoro::Task<std::optional<Brand>> {
            co_return std::nullopt;
        };
        // Reads unitsFail and units at the time of the call, so a test has to set them before
        // build().
        deps.basic.loadUnits = [this]() -> QCoro::Task<QList<std::pair<QString, QString>>> {
            if (unitsFail)
                throw std::runtime_error("offline");
            co_return units;
        };
        deps.basic.pricing.currency = currency;
        deps.basic.pricing.variants.repository = repository;
        deps.basic.video.chooseSource = [](QWidget *) -> QCoro::Task<std::optional<MediaSource>> {
            co_return MediaSource::gallery;
        };
        // Reads nextVideo and, below, videoPlays at each pick, so one page can be given different
        // files and outcomes in turn.
        deps.basic.video.pickVideo = [this](QWidget *, MediaSource) -> Job<std::optional<PickedFile>> {
            co_return std::optional<PickedFile>(nextVideo);
        };
        deps.basic.video.playback = [this] { return std::make_unique<CreatePageFakePlayback>(videoPlays); };
        if (navigator) {
            page = new ProductCreatePage(std::move(deps), navigator);
            // Not awaited: the page's own `finished` is what the tests read.
            navigator->pushPage(page, RouteSettings{QStringLiteral("/products/create"), {}});
        } else {
            page = new ProductCreatePage(std::move(deps), nullptr, window.get());
        }
        page->resize(window->size());
        connect(page);
        window->show();
        // A failed ASSERT returns from build() only. The test that called it still runs on,
        // without a draft.
        if (withStore)
            ASSERT_TRUE(waitUntil([&] { return bloc()->state().draftId.has_value(); }));
    }
    void connect(ProductCreatePage *p)
    {
        // The page is the context object, so the connection ends with the page. Each finished
        // value is kept, which also lets the tests notice a page that finishes twice.
        QObject::connect(p, &ProductCreatePage::finished, p, [this](const QVariant &r) { results.append(r); });
    }

    ProductCreateBloc *bloc() const { return page->bloc(); }
    template <class T> T *find(const QString &name) const { return page->findChild<T *>(name); }
    // Copies the current state, puts in all entries and emits once, so the page sees them
    // together. The copy has to be taken fresh: emit replaces the whole state, and an older copy
    // would undo changes made since.
    void withData(std::initializer_list<std::pair<const char *, QVariant>> entries)
    {
        ProductCreateState s = bloc()->state();
        for (const auto &[key, value] : entries)
            s.productData.insert(QString::fromLatin1(key), value);
        bloc()->emit(s);
    }
    // Writes a real picture to the temporary directory, since the page is handed a path, and takes
    // the size from the file on disk.
    PickedFile photo(const QString &name, const QColor &color)
    {
        QImage image(320, 320, QImage::Format_RGB32);
        image.fill(color);
        const QString path = dir.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(path));
        return PickedFile{path, name, QFileInfo(path).size()};
    }
    PickedFile file(const QString &name, const QByteArray &bytes = QByteArray(64, 'x'))
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The QFile is closed when it goes out of scope on return, which writes out its buffer
        // before the caller can read the path.
        return PickedFile{path, name, bytes.size()};
    }
    // Pictures at both window sizes, scrolled to `focus` when given.
    void shoot(const QString &name, QWidget *focus = nullptr)
    {
        // An unset or empty variable turns this into nothing, so ordinary runs are neither resized
        // nor scrolled.
        if (qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
            return;
        auto *step = page->findChild<CreateBasicInfoStep *>();
        for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
            window->resize(size);
            page->resize(size);
            // The layout has to settle at the new size before the scroll below, or the position
            // would be worked out from the old one.
            QCoreApplication::processEvents();
            if (focus && step)
                step->ensureWidgetVisible(focus, 0, 0);
            testing::saveScreenshot(window.get(), name + QStringLiteral("_%1x%2").arg(size.width()).arg(size.height()));
        }
        // Back to the size from SetUp(), as the rest of a test goes on with the same page.
        window->resize(1366, 768);
        page->resize(window->size());
    }
    QString fieldText(const QString &name) const { return find<CField>(name)->editor()->text(); }

    QTemporaryDir dir;
    std::shared_ptr<CreatePageRepository> repository;
    std::shared_ptr<CreatePageCurrency> currency;
    // Declared after the fakes and the directory and so destroyed before them; the page goes with
    // it as a child while what it uses still exists.
    std::unique_ptr<QWidget> window;
    ProductCreatePage *page = nullptr;
    QList<QVariant> results;
    std::optional<PickedFile> nextVideo;
    bool videoPlays = true;
    QList<std::pair<QString, QString>> units{{QStringLiteral("u-pcs"), QStringLiteral("Piece (pcs)")},
                                             {QStringLiteral("u-bowl"), QStringLiteral("ចាន · Bowl (bwl)")}};
    bool unitsFail = false;
};

// The unit is one of the store's units, held by its id; a text an older draft holds stays
// offered as it is, and units that cannot be loaded are said so.
TEST_F(ProductCreatePageTest, TheUnitIsChosenAmongTheStoresUnitsAndHeldByItsId)
{
    build();
    auto *unit = find<QComboBox>(QStringLiteral("createUnitField"));
    ASSERT_NE(unit, nullptr);
    // The two units and one entry without a unit, which stands first.
    ASSERT_TRUE(waitUntil([&] { return unit->count() == 3; }));
    EXPECT_EQ(unit->currentIndex(), 0);
    unit->setFocus();
    // Two steps down lead from the empty entry at 0 past the first unit to the second; two steps
    // up, later on, return to the empty entry, and the id in the state goes away.
    QTest::keyClick(unit, Qt::Key_Down);
    QTest::keyClick(unit, Qt::Key_Down);
    EXPECT_EQ(bloc()->state().productData.value(QStringLiteral("unit_id")).toString(), QStringLiteral("u-bowl"));
    EXPECT_EQ(unit->currentText(), QStringLiteral("ចាន · Bowl (bwl)"));
    EXPECT_EQ(bloc()->state().productData.value(QStringLiteral("unit_name")).toString(), unit->currentText());
    QTest::keyClick(unit, Qt::Key_Up);
    QTest::keyClick(unit, Qt::Key_Up);
    EXPECT_FALSE(bloc()->state().productData.value(QStringLiteral("unit_id")).isValid());

    // "Bowl" is none of the known ids, so it is added as a fourth entry and selected. It does not
    // count as a loading problem.
    withData({{"unit_id", QStringLiteral("Bowl")}});
    EXPECT_EQ(unit->count(), 4);
    EXPECT_EQ(unit->currentText(), QStringLiteral("Bowl"));
    EXPECT_FALSE(find<QLabel>(QStringLiteral("createUnitProblem"))->isVisibleTo(page));
}

TEST_F(ProductCreatePageTest, UnitsThatCannotBeLoadedAreSaidSo)
{
    unitsFail = true;
    build();
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>(QStringLiteral("createUnitProblem"))->isVisibleTo(page); }));
    // Only the entry without a unit is left.
    EXPECT_EQ(find<QComboBox>(QStringLiteral("createUnitField"))->count(), 1);
}

TEST_F(ProductCreatePageTest, NextOnAnEmptyFirstStepNamesTheFirstRuleAndHighlightsEveryMissingField)
{
    build();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("createNavNext")), Qt::LeftButton);
    // stepError() holds the first broken rule alone, while fieldErrors() holds all four fields, so
    // the banner and the highlights are checked apart.
    EXPECT_EQ(page->stepError(), t("product.create.validation.name_required"));
    EXPECT_TRUE(find<QWidget>(QStringLiteral("createStepErrorBanner"))->isVisible());
    EXPECT_EQ(page->fieldErrors(), (QSet<QString>{QStringLiteral("name"), QStringLiteral("images"),
                                                  QStringLiteral("price"), QStringLiteral("category")}));
    EXPECT_TRUE(find<CField>(QStringLiteral("createNameField"))->hasError());
    EXPECT_TRUE(find<QLabel>(QStringLiteral("createImagesSubtitle"))->property("error").toBool());
    EXPECT_EQ(bloc()->state().currentStep, 0);
    shoot(QStringLiteral("create_step0_failed_next"));

    // A typed name clears its own highlight; any update clears the banner.
    QTest::keyClicks(find<CField>(QStringLiteral("createNameField"))->editor(), QStringLiteral("Tea"));
    EXPECT_EQ(bloc()->state().productData.value(QStringLiteral("name")), QVariant(QStringLiteral("Tea")));
    EXPECT_EQ(page->fieldErrors(),
              (QSet<QString>{QStringLiteral("images"), QStringLiteral("price"), QStringLiteral("category")}));
    EXPECT_FALSE(page->stepError().has_value());
    EXPECT_FALSE(find<QWidget>(QStringLiteral("createStepErrorBanner"))->isVisible());
    EXPECT_FALSE(find<CField>(QStringLiteral("createNameField"))->hasError());
}

TEST_F(ProductCreatePageTest, SaveFollowsTheRulesAndTheProgressBarOnlyLeadsBack)
{
    build();
    auto *save = find<QPushButton>(QStringLiteral("createSave"));
    EXPECT_FALSE(save->isVisible());
    // With variants switched on no selling price is needed for the save button to show.
    withData({{"name", QStringLiteral("Shirt")},
              {"hasVariants", true},
              {"images", QVariantList{QStringLiteral("https://cdn.example/shirt.png")}},
              {"primary_category_id", QStringLiteral("cat-1")}});
    EXPECT_TRUE(save->isVisible());
    // Without variants the price counts, and a price held as text does not satisfy the rule for
    // saving. The step check accepts the same text, so the two rules have to be kept apart.
    withData({{"hasVariants", false}, {"selling_price", QStringLiteral("12")}});
    EXPECT_FALSE(save->isVisible());

    // A price held as text passes the step check.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("createNavNext")), Qt::LeftButton);
    ASSERT_EQ(bloc()->state().currentStep, 1);
    EXPECT_EQ(find<QStackedWidget>(QStringLiteral("createSteps"))->currentWidget()->objectName(),
              QStringLiteral("create_step_1"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("createTitle"))->text(),
              t("product.create.header", {{"step", t("product.edit.steps.inventory")}}));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("createNavNext")), Qt::LeftButton);
    ASSERT_EQ(bloc()->state().currentStep, 2);
    // Marker 3 lies ahead and marker 2 is the current step, so neither click moves the page;
    // marker 0 lies behind and does.
    find<QToolButton>(QStringLiteral("createStepMarker3"))->click();
    find<QToolButton>(QStringLiteral("createStepMarker2"))->click();
    EXPECT_EQ(bloc()->state().currentStep, 2);
    find<QToolButton>(QStringLiteral("createStepMarker0"))->click();
    EXPECT_EQ(bloc()->state().currentStep, 0);
    // A back request on step 0 lets the page go; later steps go one back.
    EXPECT_TRUE(page->handleBackRequest());
    bloc()->add(StepChanged{3});
    EXPECT_FALSE(page->handleBackRequest());
    EXPECT_EQ(bloc()->state().currentStep, 2);
}

TEST_F(ProductCreatePageTest, SavingShowsTheBusyButtonsThenClosesWithTrue)
{
    build();
    // Made after build(), since it records the toasts of an existing page.
    testing::ToastRecorder toasts(page);
    withData({{"name", QStringLiteral("Iced coffee")},
              {"selling_price", 2.5},
              {"images", QVariantList{QStringLiteral("https://cdn.example/coffee.png")}},
              {"primary_category_id", QStringLiteral("cat-1")}});
    QTest::mouseClick(find<QPushButton>(QStringLiteral("createSave")), Qt::LeftButton);
    // From here until release() the create call is held at the gate, so the busy state stays put
    // while it is examined.
    ASSERT_TRUE(waitUntil([&] { return repository->createCalls == 1; }));
    auto *next = find<QPushButton>(QStringLiteral("createNavNext"));
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("createSave"))->isEnabled());
    // The label depends on the upload progress, so it is compared with what busyLabel() gives for
    // the current value.
    EXPECT_EQ(next->text(), busyLabel(bloc()->state().uploadProgress));
    // A second press while the create call runs sends nothing.
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(repository->createCalls, 1);
    repository->createHeld.release();
    ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }));
    // Exactly one true: a saved page closes once and tells its opener that a product was created.
    EXPECT_EQ(results, QList<QVariant>{QVariant(true)});
    EXPECT_TRUE(toasts.texts().contains(t("product.create.success")));
}

TEST_F(ProductCreatePageTest, MediaMessagesAreToastedAgainWhenOnlyTheStatusChanges)
{
    // Without a store there is no draft, which is what makes the submission below fail.
    build(false);
    testing::ToastRecorder toasts(page);
    ProductCreateState s = bloc()->state();
    s.mediaMessage = QStringLiteral("Upload failed at chunk 1/1: refused");
    bloc()->emit(s);
    ASSERT_TRUE(waitUntil([&] { return toasts.texts().size() == 1; }));
    // Without a draft the save fails; the message still set is shown again with the failure.
    bloc()->add(Submitted{});
    // One toast from before, the media message again and the failure make three.
    ASSERT_TRUE(waitUntil([&] { return toasts.texts().size() == 3; }));
    EXPECT_EQ(toasts.texts().count(QStringLiteral("Upload failed at chunk 1/1: refused")), 2);
    EXPECT_TRUE(toasts.texts().contains(QStringLiteral("No active draft found. Please navigate back and try again.")));
}

TEST_F(ProductCreatePageTest, PhotosCardShowsCoverAddTileRingsAndRetries)
{
    build();
    // With no photo the page offers a large area for adding; from the first photo on a small tile
    // takes its place.
    auto *addArea = find<QPushButton>(QStringLiteral("createImagesAddArea"));
    EXPECT_TRUE(addArea->isVisible());
    EXPECT_EQ(addArea->height(), 110);
    EXPECT_EQ(find<QLabel>(QStringLiteral("createImagesTitle"))->text(), t("product.create.media.images_title"));

    const PickedFile first = photo(QStringLiteral("a.png"), QColor(0x6D, 0x4C, 0x41));
    withData({{"images", QVariantList{QVariant::fromValue(first)}}});
    EXPECT_FALSE(addArea->isVisible());
    EXPECT_EQ(page->findChildren<QLabel *>(QStringLiteral("createImageCover")).size(), 1);
    EXPECT_NE(find<QPushButton>(QStringLiteral("createImagesAddTile")), nullptr);
    EXPECT_EQ(find<QLabel>(QStringLiteral("createImagesCount"))->text(), tPlural(QStringLiteral("product.create.media.images_added"), 1));

    const PickedFile failed = photo(QStringLiteral("c.png"), QColor(0x1E, 0x88, 0xE5));
    const PickedFile pending = photo(QStringLiteral("e.png"), QColor(0x43, 0xA0, 0x47));
    // Five entries, one for each case: a file partly uploaded, a stored link, a failed file,
    // another link, and a file that is uploading but has reported no progress yet.
    ProductCreateState s = bloc()->state();
    s.productData.insert(QStringLiteral("images"),
                         QVariantList{QVariant::fromValue(first), QStringLiteral("https://cdn.example/b.png"),
                                      QVariant::fromValue(failed), QStringLiteral("https://cdn.example/d.png"),
                                      QVariant::fromValue(pending)});
    // The failed file is listed as not uploading; its failure is held in a map of its own.
    s.mediaUploadingByPath = {{first.path, true}, {pending.path, true}, {failed.path, false}};
    s.mediaUploadProgressByPath = {{first.path, 0.456}};
    s.mediaUploadFailedByPath = {{failed.path, true}};
    bloc()->emit(s);
    // Widgets given to deleteLater() remain children until their deferred delete is delivered.
    // Without this, findChild could still return an add tile or photo tile from the earlier state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With five photos no further one is offered.
    EXPECT_EQ(find<QPushButton>(QStringLiteral("createImagesAddTile")), nullptr);
    EXPECT_EQ(find<QLabel>(QStringLiteral("createImagesCount"))->text(), tPlural(QStringLiteral("product.create.media.images_added"), 5));
    // 0.456 is rounded to 46%, and a file without an entry in the progress map counts as 0%.
    EXPECT_EQ(find<QWidget>(QStringLiteral("createImageTile0"))->findChild<MediaTileOverlay *>()->percentText(),
              QStringLiteral("46%"));
    EXPECT_EQ(find<QWidget>(QStringLiteral("createImageTile4"))->findChild<MediaTileOverlay *>()->percentText(),
              QStringLiteral("0%"));
    // A link is already on the server, so its tile has the uploaded badge and no overlay.
    EXPECT_EQ(find<QWidget>(QStringLiteral("createImageTile1"))->findChild<MediaTileOverlay *>(), nullptr);
    EXPECT_NE(find<QWidget>(QStringLiteral("createImageTile1"))->findChild<QLabel *>(QStringLiteral("createUploadedBadge")),
              nullptr);
    shoot(QStringLiteral("create_five_photos"), find<QWidget>(QStringLiteral("createImagesCount")));

    auto *overlay = find<QWidget>(QStringLiteral("createImageTile2"))->findChild<MediaTileOverlay *>();
    ASSERT_TRUE(overlay->failed());
    overlay->retryButton()->click();
    // The fake notes the start and then refuses, so the entry shows that the retry reached the
    // repository, not that the upload worked.
    ASSERT_TRUE(waitUntil([&] { return repository->uploadStarts.contains(QStringLiteral("gallery:c.png")); }));

    // The close button removes any tile, also one that uploads.
    find<QWidget>(QStringLiteral("createImageTile0"))->findChild<QToolButton *>(QStringLiteral("createImageRemove"))->click();
    EXPECT_EQ(bloc()->state().imagesRaw().size(), 4);
}

TEST_F(ProductCreatePageTest, PhotosPickedFromTheFocusedAddAreaLeaveThePageWhereItWas)
{
    build();
    // A widget reports hasFocus() only in the active window, so the window is made active before
    // any focus is set.
    QApplication::setActiveWindow(window.get());
    auto *step = find<QScrollArea>(QStringLiteral("create_step_0"));
    auto *addArea = find<QPushButton>(QStringLiteral("createImagesAddArea"));
    QApplication::processEvents();
    ASSERT_TRUE(step->isVisible());
    step->ensureWidgetVisible(addArea);
    addArea->setFocus();
    ASSERT_TRUE(waitUntil([&] { return addArea->hasFocus(); }, 5000));
    auto *card = find<QWidget>(QStringLiteral("createImagesCard"));
    // The card's place is measured in the viewport, that is, as the user sees it, and not as a
    // position in the scrolled content.
    const int shownAt = card->mapTo(step->viewport(), QPoint()).y();
    // At the very top a jump to the top would go unseen, so the page has to be scrolled for the
    // comparison to mean anything.
    ASSERT_GT(step->verticalScrollBar()->value(), 0);

    withData({{"images", QVariantList{QVariant::fromValue(photo(QStringLiteral("a.png"), QColor(0x6D, 0x4C, 0x41)))}}});
    EXPECT_EQ(card->mapTo(step->viewport(), QPoint()).y(), shownAt);
    // The focused area is hidden by the first photo, and the focus moves on to the tile that
    // replaces it rather than to some other field.
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("createImagesAddTile"))->hasFocus());
}

// The file dialog holds the focus while the picked photos arrive, and the first photo grows the
// analysis card above: the photo card stays where the user looks, and gets the focus back.
TEST_F(ProductCreatePageTest, PhotosPickedThroughAnotherWindowLeaveThePageWhereItWas)
{
    build();
    QApplication::setActiveWindow(window.get());
    auto *step = find<QScrollArea>(QStringLiteral("create_step_0"));
    auto *addArea = find<QPushButton>(QStringLiteral("createImagesAddArea"));
    QApplication::processEvents();
    step->ensureWidgetVisible(addArea);
    addArea->setFocus();
    ASSERT_TRUE(waitUntil([&] { return addArea->hasFocus(); }, 5000));
    auto *card = find<QWidget>(QStringLiteral("createImagesCard"));
    const auto cardTop = [&] { return card->mapTo(step->viewport(), QPoint()).y(); };
    const int shownAt = cardTop();
    // Kept beside the card's place so that the end can tell two things apart: the page did scroll,
    // and it scrolled by just enough.
    const int scrolled = step->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    QWidget dialog;
    auto *dialogField = new QLineEdit(&dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialogField->setFocus();
    ASSERT_TRUE(waitUntil([&] { return dialogField->hasFocus(); }, 5000));
    // The photo arrives while the dialog has the focus, so the add area is only its own window's
    // focus widget and hasFocus() is false for it.
    withData({{"images", QVariantList{QVariant::fromValue(photo(QStringLiteral("a.png"), QColor(0x6D, 0x4C, 0x41)))}}});
    dialog.hide();
    QApplication::setActiveWindow(window.get());
    // The cards take their new sizes over a few turns of the event loop.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_GT(step->verticalScrollBar()->value(), scrolled); // the card above grew
    // The card above pushed the photo card down in the content, and the scroll bar moved by the
    // same amount, so its place on screen is unchanged.
    EXPECT_EQ(cardTop(), shownAt);
    // What the window hands the focus back to, not the hidden area nor the next field down the chain.
    EXPECT_EQ(window->focusWidget(), find<QPushButton>(QStringLiteral("createImagesAddTile")));
}

TEST_F(ProductCreatePageTest, AFocusedFieldKeepsItsTextAndPicksReportTheRecordThenItsId)
{
    build();
    QApplication::setActiveWindow(window.get());
    auto *name = find<CField>(QStringLiteral("createNameField"));
    name->editor()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return name->editor()->hasFocus(); }, 5000));
    QTest::keyClicks(name->editor(), QStringLiteral("Te"));
    withData({{"name", QStringLiteral("Iced tea")}});
    // While the field has the focus, a state that says otherwise does not overwrite what is being
    // typed.
    EXPECT_EQ(name->editor()->text(), QStringLiteral("Te"));
    name->editor()->clearFocus();
    // The changed sku has nothing to do with the name. It only brings another state update, at
    // which the field, now without focus, takes the text from the state.
    withData({{"sku", QStringLiteral("T-1")}});
    EXPECT_EQ(name->editor()->text(), QStringLiteral("Iced tea"));

    auto *sku = find<CField>(QStringLiteral("createSkuField"));
    sku->editor()->selectAll();
    QTest::keyClicks(sku->editor(), QStringLiteral("  "));
    EXPECT_EQ(sku->message(), t("common.required"));
    // Blanks alone are reported as missing, yet they are stored as typed and not trimmed.
    EXPECT_EQ(bloc()->state().productData.value(QStringLiteral("sku")), QVariant(QStringLiteral("  ")));

    // Each clear writes the record first and its id second, both none.
    QStringList order;
    ProductCreateState before = bloc()->state();
    // Compares each new state with the one before and notes which of the four keys changed.
    // contains() is compared as well, because a key that appears without a valid value would look
    // unchanged by value alone.
    QObject::connect(bloc(), &StateHolder::stateChanged, page, [&] {
        const ProductCreateState now = bloc()->state();
        for (const QString &key : {QStringLiteral("selected_brand"), QStringLiteral("brand_id"),
                                   QStringLiteral("selected_primary_category"), QStringLiteral("primary_category_id")})
            if (now.productData.contains(key) != before.productData.contains(key)
                || now.productData.value(key) != before.productData.value(key))
                order.append(key);
        before = now;
    });
    Brand brand;
    brand.id = QStringLiteral("b1");
    brand.name = QStringLiteral("Angkor");
    CategoryModel category;
    category.id = QStringLiteral("cat-1");
    category.name = QStringLiteral("ភេសជ្ជៈ Drinks");
    ProductCreateState s = bloc()->state();
    s.productData.insert(QStringLiteral("selected_brand"), QVariant::fromValue(brand));
    s.productData.insert(QStringLiteral("selected_primary_category"), QVariant::fromValue(category));
    // The ids are taken out so that clearing has a visible effect on them: writing none to a
    // missing key makes the key appear, which the listener notes.
    s.productData.remove(QStringLiteral("brand_id"));
    s.productData.remove(QStringLiteral("primary_category_id"));
    bloc()->emit(s);
    // The emit above was noted too; only the two clears below are to be counted.
    order.clear();
    find<QPushButton>(QStringLiteral("createBrandClear"))->click();
    find<QPushButton>(QStringLiteral("create_basic_primary_category_clear"))->click();
    EXPECT_EQ(order, (QStringList{QStringLiteral("selected_brand"), QStringLiteral("brand_id"),
                                  QStringLiteral("selected_primary_category"), QStringLiteral("primary_category_id")}));
    for (const char *key : {"selected_brand", "brand_id", "selected_primary_category", "primary_category_id"})
        EXPECT_FALSE(bloc()->state().productData.value(QString::fromLatin1(key)).isValid()) << key;
}

TEST_F(ProductCreatePageTest, PricesShowInDollarsOrRielAndAFailedSwitchGoesBack)
{
    // Set before build(), as the pricing card reads its settings while the page loads.
    currency->settings.usdToKhrRate = 4100;
    currency->settings.khrRoundingStep = 100;
    build();
    testing::ToastRecorder toasts(page);
    auto *card = page->findChild<CreatePricingCard *>();
    // Until the settings are loaded the card does not know the rate, so the conversion lines
    // cannot be compared yet.
    ASSERT_TRUE(waitUntil([&] { return card->settingsLoaded(); }));
    auto *compare = find<CField>(QStringLiteral("createCompareAtPrice"));
    QApplication::processEvents();
    // Measured before there is a price, so that a conversion line pushing the fields below it down
    // would show as a difference.
    const int compareY = compare->mapTo(card, QPoint()).y();
    withData({{"selling_price", 10.0}});
    QApplication::processEvents();
    // The selling price's conversion line appears in the place kept for it.
    EXPECT_EQ(compare->mapTo(card, QPoint()).y(), compareY);
    auto *selling = find<CField>(QStringLiteral("createSellingPrice"));
    EXPECT_EQ(selling->editor()->text(), QStringLiteral("10.00"));
    // 10.00 dollars at 4100 make 41,000 riel.
    EXPECT_EQ(selling->message(), QStringLiteral("\u17DB41,000  (1 USD = 4100 \u17DB)"));

    // Button 0 is riel and button 1 is dollars. The choice is saved first, so the test waits for
    // the save to end before it reads the fields.
    card->currencyButton(0)->click();
    ASSERT_TRUE(waitUntil([&] { return !card->savingCurrency() && currency->saved.size() == 1; }));
    EXPECT_EQ(currency->saved.first().priceInputCurrency, SupportedCurrency::khr);
    EXPECT_EQ(selling->editor()->text(), QStringLiteral("41000"));
    EXPECT_EQ(selling->message(), QStringLiteral("$10.00  (1 USD = 4100 \u17DB)"));
    withData({{"selling_price", 0.5}});
    // 0.5 at 4100 is 2050, which the rounding step of 100 turns into 2100.
    EXPECT_EQ(selling->editor()->text(), QStringLiteral("2100"));
    shoot(QStringLiteral("create_riel_prices"), find<QWidget>(QStringLiteral("createCoinSection")));

    // The save throws, so the card has to return to riel and say so in a toast. The prices must
    // not be left showing in dollars.
    currency->saveFails = true;
    card->currencyButton(1)->click();
    ASSERT_TRUE(waitUntil([&] { return !card->savingCurrency() && toasts.texts().size() == 1; }));
    EXPECT_EQ(card->settings().priceInputCurrency, SupportedCurrency::khr);
    EXPECT_EQ(selling->editor()->text(), QStringLiteral("2100"));
    currency->saveFails = false;
    card->currencyButton(1)->click();
    // The failed save added nothing to the list, so this is the second entry.
    ASSERT_TRUE(waitUntil([&] { return !card->savingCurrency() && currency->saved.size() == 2; }));

    // Dollars: typed text is read with the one amount reader.
    // Typed as the seller does: the field keeps the focus while its text comes back.
    QApplication::setActiveWindow(window.get());
    const auto typeInto = [&](CField *field, const QString &text) {
        field->editor()->setFocus();
        ASSERT_TRUE(waitUntil([&] { return field->editor()->hasFocus(); }, 5000));
        field->editor()->selectAll();
        // The old text is deleted on its own because keyClicks sends nothing for an empty string;
        // that is how the earn rate below is emptied.
        QTest::keyClick(field->editor(), Qt::Key_Backspace);
        QTest::keyClicks(field->editor(), text);
    };
    typeInto(selling, QStringLiteral("1 234.5"));
    // A space between the digits is accepted as grouping, so "1 234.5" is 1234.5.
    EXPECT_EQ(bloc()->state().productData.value(QStringLiteral("selling_price")), QVariant(1234.5));
    typeInto(selling, QStringLiteral("1,5"));
    // "1,5" is not guessed to be 1.5 or 15: the stored price is taken away and the field says that
    // it cannot be read.
    EXPECT_FALSE(bloc()->state().productData.value(QStringLiteral("selling_price")).isValid());
    EXPECT_EQ(selling->message(), t("shared_widgets.money.unreadable"));

    // Coins: the price as a real number, "x" as 0, an empty earn rate as 10.
    find<QCheckBox>(QStringLiteral("createCoinEnabled"))->click();
    const auto coin = [&](const char *key) {
        return bloc()->state().productData.value(QStringLiteral("coin_config")).toMap().value(QString::fromLatin1(key));
    };
    EXPECT_EQ(coin("coin_enabled"), QVariant(true));
    auto *coinPrice = find<CField>(QStringLiteral("createCoinPrice"));
    ASSERT_TRUE(coinPrice->isVisible());
    typeInto(coinPrice, QStringLiteral("5"));
    EXPECT_EQ(coin("coin_price"), QVariant(5.0));
    // The field shows the stored form only after it loses the focus and a state update follows, so
    // "5" turns into "5.0" here and not while typing.
    coinPrice->editor()->clearFocus();
    withData({{"sku", QStringLiteral("C-1")}});
    EXPECT_EQ(coinPrice->editor()->text(), QStringLiteral("5.0"));
    typeInto(coinPrice, QStringLiteral("x"));
    EXPECT_EQ(coin("coin_price"), QVariant(0.0));
    typeInto(find<CField>(QStringLiteral("createEarnRate")), QString());
    EXPECT_EQ(coin("earn_rate"), QVariant(10.0));
    // The coin values share one map, so this checks that writing one key does not lose another.
    EXPECT_EQ(coin("coin_enabled"), QVariant(true));
}

TEST_F(ProductCreatePageTest, TypedPricesAreWholeCentsAndBadOnesAreRefusedUnderTheField)
{
    currency->settings.usdToKhrRate = 4100;
    currency->settings.khrRoundingStep = 100;
    currency->settings.priceInputCurrency = SupportedCurrency::khr;
    build();
    auto *card = page->findChild<CreatePricingCard *>();
    ASSERT_TRUE(waitUntil([&] { return card->settingsLoaded(); }));
    QApplication::setActiveWindow(window.get());
    // Returns the field so that its message can be read straight after typing. Because it returns
    // a value it has to use EXPECT for the wait.
    const auto typeInto = [&](const char *name, const QString &text) {
        auto *field = find<CField>(QString::fromLatin1(name));
        field->editor()->setFocus();
        EXPECT_TRUE(waitUntil([&] { return field->editor()->hasFocus(); }, 5000));
        field->editor()->selectAll();
        QTest::keyClick(field->editor(), Qt::Key_Backspace);
        QTest::keyClicks(field->editor(), text);
        return field;
    };
    const auto stored = [&](const char *key) { return bloc()->state().productData.value(QString::fromLatin1(key)); };

    // Riel: 41050 at 4100 is 10.0122 dollars, kept as 10.01; a decimal point is refused.
    typeInto("createSellingPrice", QStringLiteral("41050"));
    // The price is kept in dollars even when it is typed in riel.
    EXPECT_EQ(stored("selling_price"), QVariant(10.01));
    CField *selling = typeInto("createSellingPrice", QStringLiteral("74.37"));
    EXPECT_FALSE(stored("selling_price").isValid());
    EXPECT_EQ(selling->message(), t("shared_widgets.money.riel_whole"));

    // Changes the input from riel to dollars, as the decimal amounts below would be refused in
    // riel.
    card->currencyButton(0)->click();
    ASSERT_TRUE(waitUntil([&] { return !card->savingCurrency() && currency->saved.size() == 1; }));
    // kept is the value expected in the state. An empty message means the price is good, and it
    // also decides whether the step check below has to pass.
    struct Case {
        const char *text;
        QVariant kept;
        QString message;
    } cases[] = {
        {"1.555", 1.56, {}},
        {"2.755", 2.76, {}},
        {"-1", -1.0, t("product.create.validation.selling_price_gt0")},
        {"0", 0.0, t("product.create.validation.selling_price_gt0")},
    };
    // Amounts with three decimals go up at the half cent: 1.555 is kept as 1.56. Zero and -1 are
    // kept as typed and refused only by the message and the step check.
    for (const Case &c : cases) {
        selling = typeInto("createSellingPrice", QString::fromLatin1(c.text));
        EXPECT_EQ(stored("selling_price"), c.kept) << c.text;
        if (!c.message.isEmpty())
            EXPECT_EQ(selling->message(), c.message) << c.text;
        // The same stored value goes through the rule that Next uses, so the message under the
        // field and the step check cannot drift apart unnoticed.
        EXPECT_EQ(step0FieldErrors(bloc()->state().productData, {}).contains(QStringLiteral("price")), !c.message.isEmpty())
            << c.text;
    }

    typeInto("createSellingPrice", QStringLiteral("3"));
    CField *cost = typeInto("createCostPrice", QStringLiteral("3.5"));
    // A cost of 3.5 above the price of 3 is still stored; the message only warns. At 2.5 the
    // warning goes away.
    EXPECT_EQ(stored("cost_price"), QVariant(3.5));
    EXPECT_EQ(cost->message(), t("product.edit.pricing.cost_above_selling"));
    cost = typeInto("createCostPrice", QStringLiteral("2.5"));
    EXPECT_NE(cost->message(), t("product.edit.pricing.cost_above_selling"));
}

TEST_F(ProductCreatePageTest, RielIsOfferedOnlyWithAnEnabledRate)
{
    currency->settings.khrEnabled = false;
    build();
    auto *card = page->findChild<CreatePricingCard *>();
    ASSERT_TRUE(waitUntil([&] { return card->settingsLoaded(); }));
    // The settings can hold a rate, yet with riel switched off the button for it cannot be
    // pressed.
    EXPECT_FALSE(card->currencyButton(0)->isEnabled());
}

TEST_F(ProductCreatePageTest, VideoCardChecksThePickAndHandsAnAcceptedFileToTheUpload)
{
    build();
    auto *card = page->findChild<CreateVideoCard *>();
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end. The literal is split after \x18 since the f that follows would be read as another hex
    // digit.
    const QByteArray mp4("\x00\x00\x00\x18" "ftypisom\x00\x00\x02\x00 and more", 26);
    // The same bytes are accepted further down as clip.mp4, so it is the file name's ending that
    // is refused here.
    nextVideo = file(QStringLiteral("clip.mkv"), mp4);
    // Runs the whole pick to its end, so the error can be read on the next line without waiting.
    testing::await(card->pickVideo());
    EXPECT_EQ(card->errorText(), QStringLiteral("Only MP4, MOV, and AVI videos are allowed."));
    EXPECT_TRUE(find<QLabel>(QStringLiteral("createVideoError"))->isVisible());
    shoot(QStringLiteral("create_video_error"), find<QWidget>(QStringLiteral("createVideoUpload")));

    // The fake player now reports a failed load, so no duration can be had and the file is turned
    // down before it reaches the state.
    videoPlays = false;
    nextVideo = file(QStringLiteral("clip.mp4"), mp4);
    testing::await(card->pickVideo());
    EXPECT_EQ(card->errorText(), QStringLiteral("Unable to read video duration. Please select another video."));
    EXPECT_FALSE(bloc()->state().productData.contains(QStringLiteral("video_file")));

    videoPlays = true;
    testing::await(card->pickVideo());
    EXPECT_EQ(card->errorText(), QString());
    // An accepted file also writes an empty video_url, so that no link is left standing beside the
    // new file.
    EXPECT_EQ(bloc()->state().productData.value(QStringLiteral("video_url")), QVariant(QString()));
    ASSERT_TRUE(waitUntil([&] { return repository->uploadStarts.contains(QStringLiteral("video:clip.mp4")); }));
    // Waiting for the entry alone would not notice an upload started twice.
    EXPECT_EQ(repository->uploadStarts.count(QStringLiteral("video:clip.mp4")), 1);

    // The fake has refused the upload, so the running state is put back by hand to see that the
    // video cannot be removed while it uploads.
    ProductCreateState s = bloc()->state();
    s.productData.insert(QStringLiteral("video_file"), QVariant::fromValue(*nextVideo));
    s.mediaUploadingByPath.insert(nextVideo->path, true);
    s.mediaUploadFailedByPath.insert(nextVideo->path, false);
    bloc()->emit(s);
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("createVideoRemove"))->isEnabled());
}

TEST_F(ProductCreatePageTest, AnalysisChecklistFollowsTheStagesAndTheDetailsShowTheResult)
{
    build();
    ProductCreateState s = bloc()->state();
    s.isAnalyzing = true;
    // The second stage is running, so the first row is done, the second active and the third still
    // to come.
    s.analysisProgress = AnalysisProgress{AnalysisStage::rag, 35, QStringLiteral("Matching the catalogue")};
    bloc()->emit(s);
    auto *checklist = page->findChild<AnalysisProgressChecklist *>();
    ASSERT_TRUE(checklist->isVisible());
    EXPECT_EQ(checklist->rowState(0), CheckRowState::done);
    EXPECT_EQ(checklist->rowState(1), CheckRowState::active);
    EXPECT_EQ(checklist->rowState(2), CheckRowState::pending);
    EXPECT_EQ(checklist->percentText(), QStringLiteral("35%"));

    s.isAnalyzing = false;
    s.analysisProgress = AnalysisProgress{AnalysisStage::failed, 0};
    s.analysisError = QStringLiteral("Analysis failed");
    bloc()->emit(s);
    // A failure without progress is shown on the first row, and the percentage is left blank
    // rather than shown as 0%.
    EXPECT_EQ(checklist->rowState(0), CheckRowState::failed);
    EXPECT_EQ(checklist->rowState(1), CheckRowState::pending);
    EXPECT_TRUE(checklist->barShowsError());
    EXPECT_EQ(checklist->percentText(), QString());
    EXPECT_TRUE(find<QWidget>(QStringLiteral("createAnalysisErrorRow"))->isVisible());

    s.isAnalyzing = true;
    s.analysisError.reset();
    s.analysisProgress = AnalysisProgress{AnalysisStage::vision, 140};
    bloc()->emit(s);
    // A reported progress of 140 is held at 100.
    EXPECT_EQ(checklist->percentText(), QStringLiteral("100%"));

    ProductAnalysisResult result;
    result.confidence = 70;
    result.autoFill.name = QStringLiteral("កាហ្វេទឹកកក Iced coffee");
    // Nine tags and eight colours are more than the card shows: six tags are listed and five dots
    // drawn.
    result.autoFill.tags = {QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3"), QStringLiteral("t4"),
                            QStringLiteral("t5"), QStringLiteral("t6"), QStringLiteral("t7"), QStringLiteral("t8"),
                            QStringLiteral("t9")};
    for (int i = 0; i < 8; ++i)
        result.extracted.colors.append(DetectedColor{QStringLiteral("#1E88E5"), 12.5, QStringLiteral("Blue")});
    result.extracted.ocrText = QStringLiteral("ICED COFFEE");
    result.processingTimeMs = 1234;
    s.isAnalyzing = false;
    s.analysisResult = result;
    s.analysisProgress = AnalysisProgress{AnalysisStage::completed, 100};
    bloc()->emit(s);
    // Once there is a result and nothing is running, the checklist gives way to the details card.
    EXPECT_FALSE(checklist->isVisible());
    auto *details = page->findChild<AnalysisDetailsCard *>();
    ASSERT_NE(details, nullptr);
    QStringList values;
    for (QLabel *label : details->findChildren<QLabel *>(QStringLiteral("analysisDetectedValue")))
        values.append(label->text());
    EXPECT_TRUE(values.contains(QStringLiteral("t1, t2, t3, t4, t5, t6")));
    EXPECT_EQ(details->findChildren<QLabel *>(QStringLiteral("analysisColorDot")).size(), 5);
    EXPECT_EQ(details->findChild<QLabel *>(QStringLiteral("analysisProcessedIn"))->text(),
              QStringLiteral("Processed in 1234ms"));
    // The badge's colour depends on the confidence, and 70 has to give this one.
    EXPECT_EQ(details->findChild<QLabel *>(QStringLiteral("analysisConfidenceBadge"))->property("bandColor").value<QColor>(),
              QColor(0x43, 0xA0, 0x47));
    bool dominant = false;
    for (QLabel *label : details->findChildren<QLabel *>())
        dominant = dominant || label->text() == QStringLiteral("Dominant Colors");
    EXPECT_TRUE(dominant);
    shoot(QStringLiteral("create_checklist_and_details"), find<QWidget>(QStringLiteral("analysisProcessedIn")));
}

TEST_F(ProductCreatePageTest, TheLaterStepsStartFromTheDataEachTimeTheyAreEntered)
{
    build();
    withData({{"name", QStringLiteral("កាហ្វេទឹកកក Iced Coffee")},
              {"sku", QStringLiteral("IC-001")},
              {"selling_price", 1.75},
              {"cost_price", 0.9},
              {"low_stock_threshold", 7.0},
              {"weight", 0.45},
              {"images", QVariantList{QStringLiteral("http://127.0.0.1:1/a.png"), QStringLiteral("http://127.0.0.1:1/b.png")}}});
    ProductCreateState s = bloc()->state();
    ProductAnalysisResult analysis;
    analysis.seo.title = AiTextSuggestion{QStringLiteral("Iced Milk Coffee · កាហ្វេទឹកដោះគោទឹកកក"), 80};
    analysis.seo.description = AiTextSuggestion{QStringLiteral("Strong Mondulkiri coffee over ice"), 45};
    analysis.seo.altText = AiTextSuggestion{QStringLiteral("A tall glass of iced milk coffee"), 90};
    analysis.seo.keywords = {AiTextSuggestion{QStringLiteral("coffee"), 70}, AiTextSuggestion{QStringLiteral("iced"), 30}};
    s.analysisResult = analysis;
    bloc()->emit(s);
    // The step is set in the state instead of pressing Next, so the rules do not stop the walk:
    // this data has no category, which the first step asks for.
    for (int step = 1; step <= 4; ++step) {
        s = bloc()->state();
        s.currentStep = step;
        bloc()->emit(s);
        QWidget *view = find<QStackedWidget>(QStringLiteral("createSteps"))->currentWidget();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->objectName(), QStringLiteral("create_step_%1").arg(step));
        // Pictured once the step has faded in.
        ASSERT_TRUE(waitUntil([&] { return view->graphicsEffect() == nullptr; }));
        shoot(QStringLiteral("create_step_%1").arg(step));
    }
    EXPECT_NE(find<QWidget>(QStringLiteral("createReviewGroup_pricing")), nullptr);

    // Back on the stock step, a fresh view shows the stored threshold.
    s = bloc()->state();
    s.currentStep = 1;
    bloc()->emit(s);
    // The step left behind is deleted later, so its deferred delete is delivered before the
    // children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page->findChildren<QWidget *>(QStringLiteral("create_step_4")).size(), 0);
    auto *threshold = find<QWidget>(QStringLiteral("createLowStockThreshold"));
    ASSERT_NE(threshold, nullptr);
    // The threshold is held as a real number and shown with one decimal.
    EXPECT_EQ(threshold->findChild<QLineEdit *>(QStringLiteral("createFieldEdit"))->text(), QStringLiteral("7.0"));
}

TEST_F(ProductCreatePageTest, TheVariantEditorTakesTheDraftFoundLaterAndEachVariantsOpeningStock)
{
    build(false);
    withData({{"hasVariants", true}});
    // The editor is found before there is a draft and the same pointer is used to the end, so the
    // draft id has to reach the existing editor and not a newly built one.
    auto *section = find<VariantManagementSection>(QStringLiteral("createVariantSection"));
    ASSERT_NE(section, nullptr);
    EXPECT_TRUE(section->productId().isEmpty());
    ProductCreateState s = bloc()->state();
    s.draftId = QStringLiteral("D1");
    bloc()->emit(s);
    EXPECT_EQ(section->productId(), QStringLiteral("D1"));
    auto run = section->generateVariants({{{QStringLiteral("Size"), {QStringLiteral("S"), QStringLiteral("M")}}}, 3, 5});
    ASSERT_TRUE(waitUntil([&] { return run.isDone(); }));
    // Two sizes make two create calls, both on the draft that was set after the editor was built.
    EXPECT_EQ(repository->variantsCreatedOn, (QStringList{QStringLiteral("D1"), QStringLiteral("D1")}));
    // Stored on the draft, yet the stock typed here is the new product's opening stock.
    QLineEdit *stock = section->stockField(QStringLiteral("DV2"));
    // Fields are looked up by the id the repository gave, and DV2 is the second variant created.
    ASSERT_NE(stock, nullptr);
    EXPECT_FALSE(stock->isReadOnly());
    stock->selectAll();
    QTest::keyClicks(stock, QStringLiteral("40"));
    const QVariantList variants = bloc()->state().productData.value(QStringLiteral("variants")).toList();
    // The typed stock has to arrive in the bloc's data and not only in the editor, as the bloc's
    // data is what the page works from.
    ASSERT_EQ(variants.size(), 2);
    EXPECT_EQ(variants[1].value<VariantEditModel>().stock, 40);
    EXPECT_EQ(variants[1].value<VariantEditModel>().id, QStringLiteral("DV2"));
}

TEST_F(ProductCreatePageTest, LeavingWithTypedInputAsksFirstAndEscDoesWhatTheBackArrowDoes)
{
    build();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    QTest::keyClicks(find<CField>(QStringLiteral("createNameField"))->editor(), QStringLiteral("Palm sugar"));
    // Looked up anew each time, because the dialog exists only once the question has been asked
    // and can be deleted after the answer.
    const auto leaveDialog = [&]() -> QDialog * { return page->findChild<QDialog *>(QStringLiteral("productDiscardDialog")); };
    QTest::keyClick(find<CField>(QStringLiteral("createNameField"))->editor(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return leaveDialog() && leaveDialog()->isVisible(); }));
    EXPECT_TRUE(results.isEmpty());
    QTest::mouseClick(leaveDialog()->findChild<QPushButton *>(QStringLiteral("productDiscardKeep")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !leaveDialog() || !leaveDialog()->isVisible(); }));
    EXPECT_TRUE(results.isEmpty());
    // A back request asks the same, and keeps the page until the answer.
    EXPECT_FALSE(page->handleBackRequest());
    ASSERT_TRUE(waitUntil([&] { return leaveDialog() && leaveDialog()->isVisible(); }));
    QTest::mouseClick(leaveDialog()->findChild<QPushButton *>(QStringLiteral("productDiscardConfirm")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }));
    // Discarding finishes with an empty value, where a saved product finishes with true.
    EXPECT_EQ(results, QList<QVariant>{QVariant()});
}

// The page on a navigator beside other pages, as the product list pushes it.
TEST_F(ProductCreatePageTest, InputTypedOnALaterStepIsNotDroppedByAnyWayOut)
{
    // A child of the window, so the pages in the host are deleted with the window after the local
    // navigator is gone.
    auto *host = new QStackedWidget(window.get());
    host->resize(window->size());
    Navigator navigator(host, [](const RouteSettings &r) -> QWidget * { return new QLabel(r.name); }, QStringLiteral("/"));
    // Two routes lie under the creation page, which makes the depth 3 once build() has pushed it.
    navigator.push(QStringLiteral("/"));
    navigator.push(QStringLiteral("/products"));
    build(true, &navigator);
    // Discarding makes the navigator remove the page, and the lambda below is still called after
    // that. A plain pointer would then dangle; this one turns null.
    QPointer<ProductCreatePage> held(page);
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    // The question standing over the page; one answered may wait for its deletion.
    const auto leaveDialog = [&]() -> QDialog * {
        for (QDialog *dialog : held ? held->findChildren<QDialog *>(QStringLiteral("productDiscardDialog")) : QList<QDialog *>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    };
    // Waits for the question, answers it and waits until it is gone, so that the next answer
    // cannot land on the dialog before.
    const auto answer = [&](const char *button) {
        ASSERT_TRUE(waitUntil([&] { return leaveDialog() != nullptr; }));
        QTest::mouseClick(leaveDialog()->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return leaveDialog() == nullptr; }));
    };
    bloc()->add(StepChanged{1});
    QLineEdit *threshold = nullptr;
    // The stock step is built after the step changes, so its field is looked for inside the wait
    // and kept as soon as it is found.
    ASSERT_TRUE(waitUntil([&] {
        auto *field = find<QWidget>(QStringLiteral("createLowStockThreshold"));
        return field && (threshold = field->findChild<QLineEdit *>(QStringLiteral("createFieldEdit")));
    }));
    threshold->setFocus();
    QTest::keyClicks(threshold, QStringLiteral("12"));

    // A rail entry (every page above the first goes) and a jump home ask; keeping stays.
    navigator.pushAndRemoveUntil(QStringLiteral("/orders"), [&](const RouteSettings &) { return navigator.depth() == 1; });
    // The move waits for the answer, and keeping the page drops it.
    answer("productDiscardKeep");
    navigator.popUntil([](const RouteSettings &r) { return r.name == u"/"; });
    answer("productDiscardKeep");
    // Neither the move to the orders nor the jump home may have taken effect or be left waiting,
    // so the page, its step and the empty results are all checked.
    EXPECT_EQ(navigator.currentPage(), page);
    EXPECT_EQ(bloc()->state().currentStep, 1);
    EXPECT_TRUE(results.isEmpty());

    // Esc steps back as the back arrow does, and leaving the first step asks.
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(threshold, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return bloc()->state().currentStep == 0; }));
    // Going one step back loses nothing, so no question is asked until the first step is to be
    // left.
    EXPECT_EQ(leaveDialog(), nullptr);
    QTest::keyClick(find<CField>(QStringLiteral("createNameField"))->editor(), Qt::Key_Escape);
    answer("productDiscardKeep");
    EXPECT_EQ(navigator.currentPage(), page);

    // Discarding in answer to the rail makes the rail's move.
    navigator.pushAndRemoveUntil(QStringLiteral("/orders"), [&](const RouteSettings &) { return navigator.depth() == 1; });
    answer("productDiscardConfirm");
    EXPECT_EQ(navigator.currentRoute().name, QStringLiteral("/orders"));
    // The first route and the orders remain; the product list and the creation page are both gone.
    EXPECT_EQ(navigator.depth(), 2);
    // The page finished once, with nothing created, although it was left by the navigator's move
    // and not by its own back arrow.
    EXPECT_EQ(results, QList<QVariant>{QVariant()});
}

TEST_F(ProductCreatePageTest, AnUntouchedPageLeavesAtOnce)
{
    build();
    QTest::mouseClick(find<QToolButton>(QStringLiteral("createLeading")), Qt::LeftButton);
    // Read right after the click without waiting, so an untouched page has to finish within the
    // click itself.
    EXPECT_EQ(results, QList<QVariant>{QVariant()});
    EXPECT_EQ(page->findChild<QDialog *>(QStringLiteral("productDiscardDialog")), nullptr);
}

TEST_F(ProductCreatePageTest, ARefusalRepeatedIsShownEachTime)
{
    build();
    testing::ToastRecorder toasts(page);
    withData({{"name", QStringLiteral("Iced coffee")},
              {"selling_price", 2.5},
              {"images", QVariantList{QStringLiteral("https://cdn.example/coffee.png")}},
              {"primary_category_id", QStringLiteral("cat-1")}});
    ProductCreateState s = bloc()->state();
    // An upload marked as running is enough for a submission to be refused, although all the
    // fields are filled in.
    s.mediaUploadingByPath.insert(QStringLiteral("/tmp/clip.mp4"), true);
    bloc()->emit(s);
    auto *save = find<QPushButton>(QStringLiteral("createSave"));
    QTest::mouseClick(save, Qt::LeftButton);
    // The second press leads to the same message in the state. Counting two toasts makes sure that
    // the repeat is not swallowed as no change.
    QTest::mouseClick(save, Qt::LeftButton);
    const QString refusal = QStringLiteral("Uploads in progress. Please wait until all uploads finish.");
    ASSERT_TRUE(waitUntil([&] { return toasts.texts().count(refusal) == 2; }));
    // The refusal comes before the repository is asked, so no product is created without its
    // media.
    EXPECT_EQ(repository->createCalls, 0);
}

} // namespace
} // namespace zv
