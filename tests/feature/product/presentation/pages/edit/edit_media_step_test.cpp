/*
 * Drives the media step of the edit wizard, the object that runs its uploads, and the rules for
 * files, order and grid beneath them. Picked files go through the upload object to an in-memory
 * repository as init, chunks and completion, and a test can suspend or refuse a call there.
 * Changes come back as key and value pairs, which the fixture logs, merges into its edit data and
 * hands to the step. A test therefore sets the hold rule before it picks, waits on the event loop,
 * then releases calls in the order it wants to examine. One case sends real requests to a loopback
 * service, another runs the uploads inside the whole wizard.
 */
#include "feature/product/presentation/pages/edit/edit_media_grid.h"
#include "feature/product/presentation/pages/edit/edit_media_step.h"
#include "feature/product/presentation/pages/edit/edit_media_uploads.h"

#include "core/services/translator.h"
#include "feature/product/data/product_repository_fixture.h"
#include "feature/product/presentation/fake_product_repository_test.h"
#include "feature/product/presentation/pages/create/create_fields.h"
#include "feature/product/presentation/pages/edit_product_wizard.h"
#include "support/media_fakes.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <coroutine>
#include <memory>
#include <utility>

namespace zv::edit_wizard {
namespace {

using testing::waitUntil;

// One call of the upload routes, held until the test lets it go when `holdIf` says so.
struct MediaCall {
    // One of "init", "chunk" or "complete"; it decides which of the fields below are filled in,
    // the rest keep their defaults.
    QString op;
    QString uploadId;
    QString fileName;
    QString contentType;
    QString purpose;
    qint64 chunks = 0;
    qint64 size = 0;
    // Stays at -1 for a call that is not a chunk, so a rule that looks for chunk 0 cannot match an
    // init or a completion.
    qint64 index = -1;
    qint64 bytes = 0;
    UploadCompletion options;
    // Stays true after the release; a call is waiting only while held is true and released is
    // false, which is how heldCalls asks for it.
    bool held = false;
    bool released = false;
    bool fail = false;
    // The coroutine suspended in pass(). It is empty before the call is held and again once the
    // call is released.
    std::coroutine_handle<> waiting{};
};

// The service's side of the media uploads: each gallery completion attaches one picture
// ("img-1", "img-2", ...) and answers the whole product; a video completion its link.
class MediaUploadRepository final : public ProductRepository {
public:
    // Calls in the order they arrived. They are shared so that the suspended coroutine, this list
    // and a test look at the same record, and so that a record stays valid when the list grows.
    QList<std::shared_ptr<MediaCall>> calls;
    // Asked once, when a call arrives. Clearing it later does not free the calls already held;
    // they still need release().
    std::function<bool(const MediaCall &)> holdIf;
    // Asked after a hold has ended, so a test may change its mind about a call that is still
    // waiting.
    std::function<bool(const MediaCall &)> failIf;
    QList<ImageEmbed> serverImages;
    // Filled by init. Chunks and completions carry the upload's id, and this gives them back their
    // file name for the rules and checks.
    QHash<QString, QString> fileOfUpload;
    QHash<QString, QString> imageOfUpload;
    // Turns the answered pictures round, so that code which takes the last picture for the new one
    // picks a wrong one.
    bool newestFirst = false;
    int uploads = 0;

    QList<std::shared_ptr<MediaCall>> of(const QString &op) const
    {
        QList<std::shared_ptr<MediaCall>> out;
        for (const auto &c : calls)
            if (c->op == op)
                out.append(c);
        return out;
    }
    QList<std::shared_ptr<MediaCall>> heldCalls() const
    {
        QList<std::shared_ptr<MediaCall>> out;
        for (const auto &c : calls)
            if (c->held && !c->released)
                out.append(c);
        return out;
    }
    // Resumes the waiting coroutine right here, so the code after the hold runs before this
    // returns, up to its next suspension. The flags are set first because the resumed code reads
    // them. Taking the handle out of the record means that a second release resumes nothing.
    void release(const std::shared_ptr<MediaCall> &call, bool fail = false)
    {
        call->released = true;
        call->fail = fail;
        if (auto h = std::exchange(call->waiting, {}))
            h.resume();
    }
    // Lets every held call of the upload go.
    void releaseUpload(const QString &uploadId)
    {
        // Runs over the copy that heldCalls returns, since a resumed upload may add its next call
        // to the list meanwhile. Such a new call is not part of this round: while the hold rule
        // still matches, it waits for a release of its own.
        for (const auto &c : heldCalls())
            if (c->uploadId == uploadId)
                release(c);
    }
    // Counts completions from the moment they are called, so one that is held or refused counts
    // too.
    int finishedUploads() const { return int(of(QStringLiteral("complete")).size()); }

    QCoro::Task<QString> initDraftUpload(QString contentType, QString productId, QString fileName, QString purpose,
                                         qint64 totalChunks, qint64 totalSize) override
    {
        auto call = record(QStringLiteral("init"));
        // Ids follow the order of the init calls: the first is "up-1", the next "up-2". Tests rely
        // on this to name the upload of the n-th picked file.
        call->uploadId = QStringLiteral("up-%1").arg(++uploads);
        call->fileName = fileName;
        call->contentType = contentType;
        call->purpose = purpose;
        call->chunks = totalChunks;
        call->size = totalSize;
        fileOfUpload.insert(call->uploadId, fileName);
        productIds.append(productId);
        // The record is filled in before this point because the hold and refusal rules read it.
        co_await pass(call);
        const QString id = call->uploadId; // co_return of a member would move it out
        co_return id;
    }
    QCoro::Task<> uploadDraftChunk(QByteArray chunk, qint64 chunkIndex, QString, QString uploadId) override
    {
        auto call = record(QStringLiteral("chunk"));
        call->uploadId = uploadId;
        call->index = chunkIndex;
        call->bytes = chunk.size();
        call->fileName = fileOfUpload.value(uploadId);
        co_await pass(call);
    }
    QCoro::Task<Product> completeDraftUpload(QString productId, QString purpose, QString uploadId,
                                             UploadCompletion options) override
    {
        auto call = record(QStringLiteral("complete"));
        call->uploadId = uploadId;
        call->purpose = purpose;
        call->options = options;
        call->fileName = fileOfUpload.value(uploadId);
        // The picture is attached after the hold, so its number tells the order in which
        // completions were let through, not the order of picking. If up-2 gets through first, it
        // becomes img-1.
        co_await pass(call);
        Product p;
        p.id = productId;
        if (purpose == u"video") {
            // The blanks around the link are deliberate input: the video test expects the link
            // published without them.
            p.videoUrl = QStringLiteral(" http://127.0.0.1:1/media/%1 ").arg(call->fileName);
        } else {
            const QString id = QStringLiteral("img-%1").arg(serverImages.size() + 1);
            serverImages.append(ImageEmbed{id, QStringLiteral("http://127.0.0.1:1/media/%1.jpg").arg(id)});
            imageOfUpload.insert(uploadId, id);
        }
        // The answer lists the pictures attached so far, including those of other uploads, so the
        // caller has to find out which one is its own.
        p.images = serverImages;
        if (newestFirst)
            std::reverse(p.images.begin(), p.images.end());
        co_return p;
    }

    QStringList productIds;

    // The routes below are not part of an upload. Their bodies have no co_ keyword, so they are
    // plain functions that throw at the call itself and not when a task is awaited.
    QCoro::Task<QList<Product>> listProducts(ProductListQuery) override { throw std::logic_error("unused"); }
    QCoro::Task<Product> getProductById(ProductDetailQuery) override { throw std::logic_error("unused"); }
    QCoro::Task<QList<Product>> searchByImage(PickedFile, int, int, std::optional<QString>) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<Product> getOrCreateDraft(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<Product> patchDraft(QString, json::OrderedObject) override { throw std::logic_error("unused"); }
    QCoro::Task<Product> createProduct(QString, ProductWizardPayload) override { throw std::logic_error("unused"); }
    QCoro::Task<Product> updateProduct(QString, ProductWizardPayload) override { throw std::logic_error("unused"); }
    QCoro::Task<Product> updateProductStatus(QString, ProductStatus) override { throw std::logic_error("unused"); }
    QCoro::Task<Product> requestMarketplaceListing(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<QString> deleteProduct(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<ProductVariant> createVariant(json::OrderedObject, QString, double, double, NewVariantOptions) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<ProductVariant> updateVariant(QString, QString, VariantChanges) override { throw std::logic_error("unused"); }
    QCoro::Task<QString> deleteVariant(QString, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<QString> initVariantUpload(QString, QString, QString, qint64, qint64, QString) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<> uploadVariantChunk(QByteArray, qint64, QString, QString, QString) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<QString> completeVariantUpload(QString, QString, QString) override { throw std::logic_error("unused"); }
    Stream<AnalysisProgress> analyzeProductImageStream(PickedFile) override { throw std::logic_error("unused"); }

private:
    // Suspends until release() resumes the stored handle. A call already released does not suspend
    // at all, since no one would come to resume it.
    struct Awaiter {
        std::shared_ptr<MediaCall> call;
        bool await_ready() const noexcept { return call->released; }
        void await_suspend(std::coroutine_handle<> h) { call->waiting = h; }
        void await_resume() const noexcept {}
    };
    std::shared_ptr<MediaCall> record(const QString &op)
    {
        auto call = std::make_shared<MediaCall>();
        call->op = op;
        calls.append(call);
        return call;
    }
    // The gate each upload route goes through: first the hold, then the refusal. The refusal is
    // thrown inside the awaited task, so it leaves the route before the route changes any state; a
    // refused completion attaches no picture.
    QCoro::Task<> pass(std::shared_ptr<MediaCall> call)
    {
        if (holdIf && holdIf(*call)) {
            call->held = true;
            co_await Awaiter{call};
        }
        if (call->fail || (failIf && failIf(*call)))
            throw testing::productRefusal();
    }
};

// A player that opens every video at once and shows nothing.
class MediaStepPlayback final : public VideoPlayback {
public:
    // Reports success from within load itself, so a listener has to be connected before it calls
    // this.
    void load(const VideoSource &) override { Q_EMIT loadFinished(true, QString()); }
    bool isLoaded() const override { return true; }
    bool isPlaying() const override { return false; }
    qint64 durationMs() const override { return 12000; }
    qreal aspectRatio() const override { return 16.0 / 9.0; }
    void play() override {}
    void pause() override {}
    QWidget *takeView() override { return nullptr; }
};

QStringList mediaTexts(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *text : texts)
        out << QString::fromUtf8(text);
    return out;
}

// Pictures are named old-1, old-2 and so on, which keeps them apart from the img-1, img-2 of the
// fake service. The cover is an index from 0, and -1 matches no index, so no picture is the cover.
Product mediaProduct(int images, int cover = -1)
{
    Product p;
    p.id = QStringLiteral("p1");
    p.name = QStringLiteral("នំបុ័ង Num Pang");
    for (int i = 0; i < images; ++i)
        p.images.append(ImageEmbed{QStringLiteral("old-%1").arg(i + 1), QStringLiteral("http://127.0.0.1:1/old-%1.jpg").arg(i + 1),
                                   std::nullopt, i == cover});
    return p;
}

// Holds the edit data the way an owner of the step would: the upload object writes through a
// callback, and the step gets the merged map back. The step and the upload object are separate
// members, so a test can destroy and rebuild the step while uploads run.
class EditMediaStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Translator::instance().load();
        repo = std::make_shared<MediaUploadRepository>();
    }
    void TearDown() override
    {
        // The step goes first, so the publications made while the uploads wind down find no widget
        // to update.
        step.reset();
        // Uploads the test left running end before the repository goes.
        repo->holdIf = {};
        // With this rule in place a queued picture that gets its turn is refused at init, so the
        // queue drains instead of starting new work. Calls already waiting are refused by the flag
        // passed to release.
        repo->failIf = [](const MediaCall &) { return true; };
        for (const auto &c : repo->heldCalls())
            repo->release(c, true);
        // A coroutine that is still running uses the repository and this fixture, so the test
        // waits until nothing is active. The first condition covers a test that never opened a
        // step.
        waitUntil([&] { return !uploads || (uploads->activeUploads() == 0 && !uploads->videoUploading()); }, 10000);
    }

    void open(const Product &product, OrderedVariantMap initial = {})
    {
        // Set before the upload object is built, because that one reads the data in its
        // constructor.
        data = std::move(initial);
        // Each publication is logged and merged before the step sees it, so the step is given a
        // map that already holds the new value. Between two steps there is no widget, and the data
        // still keeps up; showStep then builds the next step from it.
        uploads = std::make_shared<EditMediaUploads>(product, this->data, repo, [this](const QString &key, const QVariant &value) {
            sent.append({key, value});
            this->data.insert(key, value);
            if (step)
                step->setEditData(this->data);
        });
        showStep();
    }
    void showStep()
    {
        EditMediaDeps deps;
        deps.pickImages = [this](QWidget *) -> Job<QList<PickedFile>> {
            // Read when the picker is asked, not when the step is built, so a test sets nextImages
            // just before it picks.
            const QList<PickedFile> files = nextImages;
            co_return files;
        };
        deps.chooseVideoSource = [](QWidget *) -> QCoro::Task<std::optional<MediaSource>> { co_return MediaSource::gallery; };
        deps.pickVideo = [this](QWidget *, MediaSource) -> Job<std::optional<PickedFile>> {
            const std::optional<PickedFile> video = nextVideo;
            co_return video;
        };
        deps.tileDeps.playback = [] { return std::make_unique<MediaStepPlayback>(); };
        // Destroys the old step before the new one is built, so two steps never listen to the same
        // uploads. Pointers to the old step's widgets are dead from here on.
        step.reset();
        step = std::make_unique<EditMediaStep>(data, uploads, deps);
        step->resize(700, 1200);
        step->show();
        QApplication::processEvents();
    }
    // Writes a small real PNG under the given name and pads it with bytes after the picture's end,
    // so that it still decodes at the size wanted. The padding never goes below zero: with size 10
    // the file is just the PNG, and the returned record still says 10.
    PickedFile file(const QString &name, qint64 size)
    {
        const QString path = dir.path() + u'/' + name;
        // A picture that decodes, padded to the size the case needs.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QImage(8, 8, QImage::Format_RGB32).save(&f, "PNG");
        f.write(QByteArray(std::max<qint64>(0, size - f.size()), 'x'));
        return PickedFile{path, name, size};
    }
    PickedFile photo(const QString &name, QColor colour = QColor(0x42, 0x85, 0xF4))
    {
        const QString path = dir.path() + u'/' + name;
        QImage image(240, 240, QImage::Format_RGB32);
        image.fill(colour);
        // The format is passed by name, so b.jpg and c.webp hold PNG bytes too. A single colour
        // packs well, which keeps such a photo within one chunk.
        EXPECT_TRUE(image.save(path, "PNG"));
        return PickedFile{path, name, QFileInfo(path).size()};
    }
    // Returns when the picking is over, not the uploads; those go on and are waited for by the
    // test. The files have to be in place first, since the fake picker hands out nextImages.
    void pick(QList<PickedFile> files)
    {
        nextImages = std::move(files);
        auto task = step->pickImages();
        ASSERT_TRUE(waitUntil([&] { return !step->isPickingImages(); }));
    }
    // Looks from the newest entry back. A key that was never published gives an invalid variant,
    // which also reads as false, as empty text and as an empty list.
    QVariant lastSent(const QString &key) const
    {
        for (auto it = sent.crbegin(); it != sent.crend(); ++it)
            if (it->first == key)
                return it->second;
        return {};
    }
    // Names each visible picture by its service id, or by its file name as long as it has none.
    // One list thus shows the order and which uploads have been taken over.
    QStringList visibleKeys() const
    {
        QStringList out;
        for (int i : uploads->visiblePositions()) {
            const EditableImage &image = uploads->images().at(i);
            out << (image.id ? *image.id : image.file->name);
        }
        return out;
    }
    int coverCount() const
    {
        int n = 0;
        for (int i : uploads->visiblePositions())
            n += uploads->images().at(i).isCover ? 1 : 0;
        return n;
    }
    // The number counts the visible tiles. After a deletion it is no longer the index in images():
    // with the first of three deleted, tile 1 shows images().at(2).
    QWidget *tile(int index) const { return step->findChild<QWidget *>(QStringLiteral("editMediaTile%1").arg(index)); }
    // The shown widget of that name: a replaced block's widgets stay, hidden, until deleted later,
    // and a new block's are shown by the event loop's next turn, which runs first here.
    template <class W = QWidget> W *visible(const char *name) const
    {
        QCoreApplication::sendPostedEvents();
        for (W *w : step->findChildren<W *>(QLatin1String(name)))
            if (w->isVisibleTo(step.get()))
                return w;
        return nullptr;
    }
    bool shown(const char *name) const { return visible(name) != nullptr; }
    // Sends the drag events straight to the target, since a real drag would run its own loop. The
    // drop follows only after an accepted enter, as it would in Qt, so a refused target gets no
    // drop event.
    static void dropOn(QWidget *target, int from, bool *accepted = nullptr)
    {
        QMimeData mime;
        mime.setData(QStringLiteral("application/x-zv-edit-media-index"), QByteArray::number(from));
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (accepted)
            *accepted = enter.isAccepted();
        if (!enter.isAccepted())
            return;
        QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }

    // Declared before the repository and the upload object, so it is destroyed after them and the
    // files outlast whatever may read them.
    QTemporaryDir dir;
    std::shared_ptr<MediaUploadRepository> repo;
    std::shared_ptr<EditMediaUploads> uploads;
    std::unique_ptr<EditMediaStep> step;
    OrderedVariantMap data;
    // The log of publications in their order, repeats included; data has only the latest value of
    // each key.
    QList<std::pair<QString, QVariant>> sent;
    QList<PickedFile> nextImages;
    std::optional<PickedFile> nextVideo;
};

TEST(EditMediaRules, PicturesAndVideosAreCheckedByExtensionAndSize)
{
    Translator::instance().load();
    const struct {
        const char *name;
        qint64 size;
        bool video;
        std::optional<QString> refusal;
    } cases[] = {
        {"photo.JPG", 100, false, std::nullopt},
        {"photo.webp", 5242880, false, std::nullopt},
        {"photo.png", 5242881, false, t("product.edit.media.image_too_large", {{"mb", QStringLiteral("5.0")}})},
        {"photo.gif", 100, false, t("product.edit.media.image_ext_not_allowed")},
        {"photo", 100, false, t("product.edit.media.image_ext_not_allowed")},
        {"clip.MOV", 52428800, true, std::nullopt},
        {"clip.mp4", 52428801, true, t("product.edit.media.video_too_large", {{"mb", QStringLiteral("50.0")}})},
        {"clip.mkv", 10, true, t("product.edit.media.video_ext_not_allowed")},
    };
    // The pictures hold what their names promise; the sizes are the ones the picker gives.
    QTemporaryDir pictures;
    for (const auto &c : cases) {
        const QString path = pictures.filePath(QLatin1String(c.name));
        // The picture check reads the file's content, so the pictures must exist and decode. The
        // videos are not written at all: their check gets by with the name and the size.
        if (!c.video)
            QImage(8, 8, QImage::Format_RGB32).save(path, "PNG");
        const PickedFile file{path, QLatin1String(c.name), c.size};
        EXPECT_EQ(c.video ? editValidateVideo(file) : editValidateImage(file), c.refusal) << c.name;
    }
    QFile notes(pictures.filePath(QStringLiteral("notes.jpg")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("my notes");
    notes.close();
    // Extension and size are in order here; the content alone gets the file refused, and the
    // message names it.
    EXPECT_EQ(editValidateImage(PickedFile{notes.fileName(), QStringLiteral("notes.jpg"), 8}),
              t("media.not_a_picture", {{"name", QStringLiteral("notes.jpg")}}));
    // A Linux path is named by its last part.
    EXPECT_EQ(editRefusalLine(PickedFile{QStringLiteral("/home/seller/Pictures/photo.gif"), QStringLiteral("photo.gif")},
                              QStringLiteral("no")),
              QStringLiteral("photo.gif: no"));
    const std::pair<const char *, const char *> types[] = {
        {"a.mp4", "video/mp4"},   {"a.MOV", "video/quicktime"}, {"a.avi", "video/x-msvideo"}, {"a.jpeg", "image/jpeg"},
        {"a.jpg", "image/jpeg"},  {"a.png", "image/png"},       {"a.webp", "image/webp"},     {"a.gif", "image/gif"},
        {"noext", "application/octet-stream"}};
    // The type follows from the extension, in upper or lower case. A gif has a type here although
    // the picture check refuses it, and a name without an extension falls back to the general one.
    for (const auto &[name, type] : types)
        EXPECT_EQ(editGuessContentType(QLatin1String(name)), QByteArray(type)) << name;
}

TEST(EditMediaRules, AReorderMovesOneVisiblePictureAndKeepsTheDeletedOnesLast)
{
    const auto named = [](const char *id, bool deleted = false) {
        return EditableImage{QLatin1String(id), QLatin1String(id), std::nullopt, false, deleted};
    };
    // The deleted picture stands in the middle on purpose: positions count the visible ones 1, 2,
    // 3, and x has to end up last whatever is moved.
    const QList<EditableImage> images{named("1"), named("x", true), named("2"), named("3")};
    const auto ids = [](const QList<EditableImage> &list) {
        QStringList out;
        for (const EditableImage &i : list)
            out << *i.id;
        return out;
    };
    // Moving position 0 to 2 takes out "1", leaves 2, 3, and puts it back at index 2 of that
    // shorter list: 2, 3, 1, then x.
    EXPECT_EQ(ids(*editReordered(images, 0, 2)), mediaTexts({"2", "3", "1", "x"}));
    EXPECT_EQ(ids(*editReordered(images, 2, 0)), mediaTexts({"3", "1", "2", "x"}));
    // No list comes back when nothing would move or a position is outside the visible ones.
    // Position 3 is outside although the list has four entries, because one of them is deleted.
    EXPECT_FALSE(editReordered(images, 1, 1));
    EXPECT_FALSE(editReordered(images, 0, 3));
    EXPECT_FALSE(editReordered(images, -1, 0));
}

TEST(EditMediaRules, TheGridStandsThreeSquareTilesARowTenApart)
{
    const struct {
        int index;
        int width;
        QRect rect;
    } tiles[] = {
        {0, 320, QRect(0, 0, 100, 100)},
        {2, 320, QRect(220, 0, 100, 100)},
        {4, 320, QRect(110, 110, 100, 100)},
        {1, 325, QRect(111, 0, 101, 101)}, // the odd pixels stay at the right
        {1, 5, QRect(11, 0, 1, 1)},        // never a tile of no size
    };
    for (const auto &c : tiles)
        EXPECT_EQ(editMediaTileRect(c.index, c.width), c.rect) << c.index << " at " << c.width;
    const struct {
        qsizetype count;
        // The height is the rows, rounded up, plus the gaps between them: 4 pictures take two
        // rows, 2 * 100 + 10, and 7 take three, 3 * 100 + 20. No pictures take no height at all.
        int height;
    } heights[] = {{0, 0}, {1, 100}, {3, 100}, {4, 210}, {7, 320}};
    for (const auto &c : heights)
        EXPECT_EQ(editMediaGridHeight(c.count, 320), c.height) << c.count;
}

TEST_F(EditMediaStepTest, TheCountLineAndTheEmptyStateFollowTheVisiblePictures)
{
    open(mediaProduct(0));
    EXPECT_TRUE(shown("editMediaEmpty"));
    EXPECT_FALSE(shown("editMediaGrid"));
    auto *stats = step->findChild<QLabel *>(QStringLiteral("editMediaStats"));
    EXPECT_EQ(stats->text(), t("product.edit.media.images_stats", {{"count", QStringLiteral("0")}, {"suffix", QStringLiteral("s")}}));
    EXPECT_TRUE(sent.isEmpty()) << "opening publishes nothing";

    open(mediaProduct(2, 1));
    // Looked up again because the second open() destroyed the step that owned the first label.
    stats = step->findChild<QLabel *>(QStringLiteral("editMediaStats"));
    EXPECT_EQ(stats->text(), t("product.edit.media.images_stats", {{"count", QStringLiteral("2")}, {"suffix", QStringLiteral("s")}}));
    EXPECT_TRUE(tile(1)->property("cover").toBool());
    uploads->remove(0);
    // The same label is read again without a new lookup, so a deletion has to update it in place.
    // The suffix is empty for exactly one picture; 0 and 2 both take the "s".
    EXPECT_EQ(stats->text(), t("product.edit.media.images_stats", {{"count", QStringLiteral("1")}, {"suffix", QString()}}));
    // Deleting the only one left shows the empty state and leaves no cover.
    uploads->remove(1);
    EXPECT_TRUE(shown("editMediaEmpty"));
    EXPECT_EQ(coverCount(), 0);
    // Both pictures are deleted by now, yet both records are still published, since the save has
    // to learn which ones to remove.
    EXPECT_EQ(lastSent(QStringLiteral("edit_media_items")).toList().size(), 2);
}

TEST_F(EditMediaStepTest, RefusedFilesAreNamedInTheBannerAndTheGoodOnesGoUp)
{
    open(mediaProduct(0));
    // Held chunks keep the three good pictures in the middle of their upload, so they are still
    // listed under their file names below.
    repo->holdIf = [](const MediaCall &c) { return c.op == u"chunk"; };
    pick({photo(QStringLiteral("a.png")), file(QStringLiteral("photo.gif"), 10), photo(QStringLiteral("b.jpg")),
          photo(QStringLiteral("c.webp"))});
    EXPECT_EQ(step->errorText(), QStringLiteral("photo.gif: ") + t("product.edit.media.image_ext_not_allowed"));
    EXPECT_TRUE(shown("editMediaErrorBanner"));
    EXPECT_EQ(visibleKeys(), mediaTexts({"a.png", "b.jpg", "c.webp"}));
    ASSERT_TRUE(waitUntil([&] { return repo->of(QStringLiteral("init")).size() == 3; }));
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(tile(i), nullptr);
    // The first keys of a publication come in their order.
    QStringList firstKeys;
    // The log starts with the first publication after the pick, since opening publishes nothing.
    // Its first eight entries show that the keys go out in a fixed order, the pictures before the
    // upload states.
    for (int i = 0; i < 8 && i < sent.size(); ++i)
        firstKeys << sent.at(i).first;
    EXPECT_EQ(firstKeys, mediaTexts({"edit_editable_images", "edit_media_items", "edit_upload_progress_by_path",
                                      "edit_upload_failed_paths", "edit_uploading_paths", "edit_video_uploading",
                                      "edit_video_upload_failed", "edit_video_upload_progress"}));
    QTest::mouseClick(step->findChild<QToolButton *>(QStringLiteral("editMediaErrorClose")), Qt::LeftButton);
    EXPECT_FALSE(shown("editMediaErrorBanner"));
}

TEST_F(EditMediaStepTest, AtMostThreePicturesGoUpAtOnceInTheOrderPicked)
{
    open(mediaProduct(1, 0));
    repo->holdIf = [](const MediaCall &c) { return c.op == u"chunk"; };
    QList<PickedFile> five;
    for (int i = 1; i <= 5; ++i)
        five << photo(QStringLiteral("p%1.png").arg(i));
    pick(five);
    ASSERT_TRUE(waitUntil([&] { return repo->heldCalls().size() == 3; }));
    // A wait for a fourth upload would have nothing to end on, so the loop runs for a moment to
    // give one the chance to start before the count is checked.
    testing::spinFor(50);
    EXPECT_EQ(repo->of(QStringLiteral("init")).size(), 3);
    EXPECT_EQ(uploads->queuedUploads(), 2);
    const auto names = [&] {
        QStringList out;
        for (const auto &c : repo->of(QStringLiteral("init")))
            out << c->fileName;
        return out;
    };
    EXPECT_EQ(names(), mediaTexts({"p1.png", "p2.png", "p3.png"}));
    // The photo is one chunk and completions are not held, so this lets the whole upload end. The
    // free place goes to p4, the next in the order picked, although it was the second upload that
    // ended.
    repo->releaseUpload(QStringLiteral("up-2"));
    ASSERT_TRUE(waitUntil([&] { return repo->of(QStringLiteral("init")).size() == 4; }));
    EXPECT_EQ(names().last(), QStringLiteral("p4.png"));
    repo->releaseUpload(QStringLiteral("up-1"));
    ASSERT_TRUE(waitUntil([&] { return repo->of(QStringLiteral("init")).size() == 5; }));
    EXPECT_EQ(names().last(), QStringLiteral("p5.png"));
    // Cleared before the releases, otherwise a chunk that starts later would be held again and the
    // wait would not end.
    repo->holdIf = {};
    for (const auto &c : repo->heldCalls())
        repo->release(c);
    ASSERT_TRUE(waitUntil([&] { return lastSent(QStringLiteral("edit_uploading_paths")).toList().isEmpty() && uploads->activeUploads() == 0; }));
    // Each tile holds the picture its own upload attached.
    QStringList expected{QStringLiteral("old-1")};
    for (const auto &c : repo->of(QStringLiteral("init")))
        expected << repo->imageOfUpload.value(c->uploadId);
    EXPECT_EQ(visibleKeys(), expected);
    EXPECT_EQ(repo->imageOfUpload.value(QStringLiteral("up-2")), QStringLiteral("img-1"));
}

TEST_F(EditMediaStepTest, APictureGoesInChunksWithItsProgressThenBecomesTheServicesPicture)
{
    open(mediaProduct(0));
    // Completions are held as well, so the progress stops at 75% long enough to be read.
    repo->holdIf = [](const MediaCall &c) { return c.op == u"chunk" || c.op == u"complete"; };
    pick({file(QStringLiteral("big.jpg"), 3000000), photo(QStringLiteral("second.png"))});
    // Kept now because the picture loses its local file once the service's picture takes over,
    // while the progress is still asked for by this path.
    const QString path = uploads->images().first().path();
    ASSERT_TRUE(waitUntil([&] { return repo->heldCalls().size() == 2; }));
    const auto init = repo->of(QStringLiteral("init")).first();
    EXPECT_EQ(init->purpose, QStringLiteral("gallery"));
    EXPECT_EQ(init->chunks, 3);
    EXPECT_EQ(init->size, 3000000);
    EXPECT_EQ(init->contentType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(repo->productIds.first(), QStringLiteral("p1"));
    auto *overlay = tile(0)->findChild<create_page::MediaTileOverlay *>(QStringLiteral("mediaTileOverlay"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisibleTo(step.get()));
    EXPECT_EQ(overlay->percentText(), QStringLiteral("0%"));
    QStringList percents;
    const auto heldChunkOfFirst = [&] {
        const auto held = repo->heldCalls();
        return std::any_of(held.cbegin(), held.cend(), [](const auto &c) { return c->uploadId == u"up-1" && c->op == u"chunk"; });
    };
    // Progress counts four steps, the three chunks and the completion, so each chunk released adds
    // 25% and the full value comes with the completion. The small tolerance takes up rounding in
    // the comparison.
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(waitUntil(heldChunkOfFirst));
        auto held = repo->heldCalls();
        const auto chunk = std::find_if(held.cbegin(), held.cend(), [](const auto &c) { return c->uploadId == u"up-1"; });
        ASSERT_NE(chunk, held.cend());
        repo->release(*chunk);
        ASSERT_TRUE(waitUntil([&] { return uploads->progressOf(path) >= (k + 1) / 4.0 - 1e-9; }));
        percents << overlay->percentText();
    }
    EXPECT_EQ(percents, mediaTexts({"25%", "50%", "75%"}));
    QList<qint64> sizes;
    for (const auto &c : repo->of(QStringLiteral("chunk")))
        if (c->uploadId == u"up-1")
            sizes << c->bytes;
    // 3000000 bytes are two full chunks of 1048576 and a rest of 902848.
    EXPECT_EQ(sizes, (QList<qint64>{1048576, 1048576, 902848}));
    repo->holdIf = {};
    for (const auto &c : repo->heldCalls())
        repo->release(c);
    ASSERT_TRUE(waitUntil([&] { return uploads->activeUploads() == 0; }));
    const auto completes = repo->of(QStringLiteral("complete"));
    ASSERT_EQ(completes.size(), 2);
    // No picture was the cover: the first one goes as the cover, the other one not.
    for (const auto &c : completes) {
        // The two completions may arrive in either order, so they are told apart by file name and
        // not by their place in the list.
        const bool first = c->fileName == u"big.jpg";
        EXPECT_EQ(c->options.isCover, first) << c->fileName.toStdString();
        EXPECT_EQ(c->options.sortOrder, first ? 0 : 1) << c->fileName.toStdString();
        EXPECT_EQ(c->options.imageQuality, 85);
    }
    EXPECT_EQ(uploads->progressOf(path), 1.0);
    EXPECT_FALSE(uploads->images().first().file);
    EXPECT_EQ(*uploads->images().first().id, repo->imageOfUpload.value(QStringLiteral("up-1")));
    const auto item = orderedMapFrom(lastSent(QStringLiteral("edit_media_items")).toList().first());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->value(QStringLiteral("url")).toString(),
              QStringLiteral("http://127.0.0.1:1/media/%1.jpg").arg(repo->imageOfUpload.value(QStringLiteral("up-1"))));
    // The published record has changed over from the file to the service's address; a path left
    // here would still point at the local copy.
    EXPECT_TRUE(item->value(QStringLiteral("local_path")).isNull());
}

// Over the real client and a loopback service: what the three calls carry.
class EditMediaRequestsTest : public testing::ProductRepositoryFixture {};

TEST_F(EditMediaRequestsTest, TheUploadRoutesCarryThePurposeTheCoverAndTheQuality)
{
    Translator::instance().load();
    // Answers by the end of the path: init gives an id, a chunk an empty object, and whatever else
    // is posted, here the completion, the whole product with its one picture.
    service.onHandler(QStringLiteral("POST"), QStringLiteral("products/**"), [](const testing::FakeRequest &r) {
        if (r.path.endsWith(u"/uploads/init"))
            return testing::FakeResponse::ok(QJsonObject{{QStringLiteral("uploadId"), QStringLiteral("up-1")}});
        if (r.path.endsWith(u"/uploads/chunk"))
            return testing::FakeResponse::ok(QJsonObject{});
        QJsonObject product = testing::productJson(QStringLiteral("p1"));
        product.insert(QStringLiteral("images"), QJsonArray{QJsonObject{{QStringLiteral("image_id"), QStringLiteral("65f2")},
                                                                        {QStringLiteral("url"), QStringLiteral("/media/a.jpg")}}});
        return testing::FakeResponse::ok(QJsonObject{{QStringLiteral("product"), product}});
    });
    Product product;
    product.id = QStringLiteral("p1");
    QList<std::pair<QString, QVariant>> sent;
    auto uploads = std::make_shared<EditMediaUploads>(product, OrderedVariantMap{}, repo,
                                                      [&](const QString &k, const QVariant &v) { sent.append({k, v}); });
    // The bytes are no picture at all, and the upload still goes ahead: addPicked takes the files
    // as they are given, without looking at their content.
    uploads->addPicked({PickedFile{writeFile(QStringLiteral("a.jpg"), QByteArray(3000000, 'a')), QStringLiteral("a.jpg")}});
    ASSERT_TRUE(testing::waitUntil([&] { return uploads->activeUploads() == 0; }));
    const auto requests = service.requests();
    // One init, three chunks and one completion, in this order. Index 3 is therefore the last
    // chunk, with the rest of 902848 bytes.
    ASSERT_EQ(requests.size(), 5);
    EXPECT_EQ(requests[0].path, QStringLiteral("products/p1/uploads/init"));
    EXPECT_EQ(requests[0].jsonObject().value(QStringLiteral("purpose")).toString(), QStringLiteral("gallery"));
    EXPECT_EQ(requests[0].jsonObject().value(QStringLiteral("totalChunks")).toInteger(), 3);
    EXPECT_EQ(requests[3].parts.value(2).data.size(), 902848);
    // Compared as raw bytes, so the order of the keys and the presence of each one count, not just
    // their values.
    EXPECT_EQ(requests[4].body, QByteArray(R"({"uploadId":"up-1","purpose":"gallery","is_cover":true,"sort_order":0,"generateThumbnail":true,"imageQuality":85})"));
    EXPECT_EQ(uploads->images().first().id, QStringLiteral("65f2"));
}

TEST_F(EditMediaStepTest, DeletingMovesTheCoverAndKeepsTheDeletedRecordForTheSave)
{
    open(mediaProduct(3, 0));
    uploads->remove(0);
    // The first picture was the cover. Deleting it passes the cover to the next visible one, at
    // index 1 of images(), as the deleted record keeps its index 0.
    EXPECT_EQ(visibleKeys(), mediaTexts({"old-2", "old-3"}));
    EXPECT_TRUE(uploads->images().at(1).isCover);
    const QVariantList items = lastSent(QStringLiteral("edit_media_items")).toList();
    ASSERT_EQ(items.size(), 3);
    const auto first = orderedMapFrom(items.first());
    EXPECT_EQ(first->value(QStringLiteral("id")).toString(), QStringLiteral("old-1"));
    EXPECT_TRUE(first->value(QStringLiteral("is_deleted")).toBool());
    EXPECT_EQ(first->keys(), mediaTexts({"id", "url", "local_path", "is_cover", "is_deleted"}));
    // A tap after a deleted picture makes that very tile's picture the cover.
    QTest::mouseClick(tile(1), Qt::LeftButton);
    EXPECT_EQ(coverCount(), 1);
    EXPECT_TRUE(uploads->images().at(2).isCover);
}

TEST_F(EditMediaStepTest, ANewPictureDeletedDuringItsUploadGoesAtOnceAndItsAnswerChangesNothing)
{
    open(mediaProduct(1, 0));
    repo->holdIf = [](const MediaCall &c) { return c.op == u"chunk"; };
    pick({photo(QStringLiteral("gone.png"))});
    ASSERT_TRUE(waitUntil([&] { return repo->heldCalls().size() == 1; }));
    QTest::mouseClick(tile(1)->findChild<QToolButton *>(QStringLiteral("editMediaDelete")), Qt::LeftButton);
    EXPECT_EQ(visibleKeys(), mediaTexts({"old-1"}));
    EXPECT_EQ(tile(1), nullptr);
    // The tile is gone but its upload still runs, and the path stays listed until that upload has
    // ended.
    EXPECT_FALSE(lastSent(QStringLiteral("edit_uploading_paths")).toList().isEmpty());
    // A copy taken before the answer arrives. The answer does contain the new picture, so the
    // comparison at the end shows that it is not added back.
    const QList<EditableImage> before = uploads->images();
    repo->holdIf = {};
    repo->release(repo->heldCalls().first());
    ASSERT_TRUE(waitUntil([&] { return uploads->activeUploads() == 0; }));
    EXPECT_TRUE(lastSent(QStringLiteral("edit_uploading_paths")).toList().isEmpty());
    EXPECT_EQ(uploads->images(), before);
}

TEST_F(EditMediaStepTest, ATileDroppedOnAnotherMovesItAndOnItselfIsRefused)
{
    open(mediaProduct(3, 0));
    // Starts as the opposite of what is expected, so the check passes only if the helper has
    // written to it.
    bool accepted = true;
    dropOn(tile(0), 0, &accepted);
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(sent.isEmpty());
    dropOn(tile(2), 0, &accepted);
    EXPECT_TRUE(accepted);
    // The dragged tile takes the position of the one it is dropped on: from 0 to 2 gives old-2,
    // old-3, old-1.
    EXPECT_EQ(visibleKeys(), mediaTexts({"old-2", "old-3", "old-1"}));
    EXPECT_EQ(tile(2)->property("tileKey").toString(), QStringLiteral("old-1"));
    // A drag starts after the handle is held for 500 ms; a shorter press starts none.
    auto *handle = tile(0)->findChild<QWidget *>(QStringLiteral("editMediaHandle"));
    auto *timer = handle->findChild<QTimer *>(QStringLiteral("editMediaHandleTimer"));
    // Only the timer is observed: the press starts it and the release stops it well before it
    // fires, so no real drag begins in the test.
    QTest::mousePress(handle, Qt::LeftButton);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 500);
    QTest::mouseRelease(handle, Qt::LeftButton);
    EXPECT_FALSE(timer->isActive());
}

TEST_F(EditMediaStepTest, CompletionsOutOfOrderAndACoverChangeLoseNoUpload)
{
    open(mediaProduct(1, 0));
    // The answers list the newest picture first and the uploads end out of order, so neither the
    // place in the answer nor the order of picking leads to the right picture.
    repo->newestFirst = true;
    repo->holdIf = [](const MediaCall &c) { return c.op == u"chunk"; };
    pick({photo(QStringLiteral("a.png")), photo(QStringLiteral("b.png")), photo(QStringLiteral("c.png"))});
    ASSERT_TRUE(waitUntil([&] { return repo->heldCalls().size() == 3; }));
    // The cover moves to a picture still going up.
    QTest::mouseClick(tile(2), Qt::LeftButton);
    repo->holdIf = {};
    // The third upload ends first and gets img-1, then the first gets img-2 and the second img-3.
    // Each has to land on the tile of its own file.
    repo->releaseUpload(QStringLiteral("up-3"));
    ASSERT_TRUE(waitUntil([&] { return repo->finishedUploads() == 1; }));
    repo->releaseUpload(QStringLiteral("up-1"));
    repo->releaseUpload(QStringLiteral("up-2"));
    ASSERT_TRUE(waitUntil([&] { return uploads->activeUploads() == 0; }));
    ASSERT_EQ(uploads->images().size(), 4);
    // Index 0 is the old picture, so index i belongs to the i-th picked file and to upload "up-i".
    for (int i = 1; i < 4; ++i) {
        const EditableImage &image = uploads->images().at(i);
        const QString uploadId = QStringLiteral("up-%1").arg(i);
        EXPECT_FALSE(image.file);
        EXPECT_EQ(image.id, repo->imageOfUpload.value(uploadId)) << i;
    }
    // The cover was chosen while this picture was still a local file, and it has to survive the
    // change to the service's picture.
    EXPECT_TRUE(uploads->images().at(2).isCover);
    EXPECT_EQ(coverCount(), 1);
    EXPECT_TRUE(lastSent(QStringLiteral("edit_uploading_paths")).toList().isEmpty());
}

TEST_F(EditMediaStepTest, AFailedPictureShowsRefreshAndItsRetryStartsAnew)
{
    open(mediaProduct(0));
    // 1500000 bytes make two chunks, so the refusal comes at the last one, after the first has
    // already been accepted.
    repo->failIf = [](const MediaCall &c) { return c.op == u"chunk" && c.index == 1; };
    pick({file(QStringLiteral("two.jpg"), 1500000)});
    const QString path = uploads->images().first().path();
    ASSERT_TRUE(waitUntil([&] { return uploads->isFailed(path); }));
    EXPECT_EQ(lastSent(QStringLiteral("edit_upload_failed_paths")).toList(), QVariantList{path});
    EXPECT_TRUE(lastSent(QStringLiteral("edit_uploading_paths")).toList().isEmpty());
    // A failed upload shows on its own tile; the banner is for files refused before they go up.
    EXPECT_TRUE(step->errorText().isEmpty());
    auto *retry = tile(0)->findChild<QToolButton *>(QStringLiteral("mediaTileRetry"));
    ASSERT_TRUE(retry && retry->isVisibleTo(step.get()));
    repo->failIf = {};
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return uploads->activeUploads() == 0 && !uploads->images().first().file; }));
    // A second init means the retry asks for a new upload id and does not go on with the old one;
    // the last chunk belongs to up-2 accordingly.
    EXPECT_EQ(repo->of(QStringLiteral("init")).size(), 2);
    EXPECT_EQ(repo->of(QStringLiteral("chunk")).last()->uploadId, QStringLiteral("up-2"));
    EXPECT_TRUE(lastSent(QStringLiteral("edit_upload_failed_paths")).toList().isEmpty());
}

TEST_F(EditMediaStepTest, TheStepShownAgainDrawsTheSameTilesWhileUploadsRun)
{
    open(mediaProduct(2, 1));
    repo->holdIf = [](const MediaCall &c) { return c.op == u"chunk"; };
    pick({photo(QStringLiteral("new.png"))});
    ASSERT_TRUE(waitUntil([&] { return repo->heldCalls().size() == 1; }));
    // The deletion moves the numbering: old-2, the cover, is now tile 0 and the new picture tile
    // 1, and the rebuilt step has to draw them that way.
    uploads->remove(0);
    step.reset();
    showStep();
    ASSERT_NE(tile(1), nullptr);
    EXPECT_TRUE(tile(0)->property("cover").toBool());
    auto *overlay = tile(1)->findChild<create_page::MediaTileOverlay *>(QStringLiteral("mediaTileOverlay"));
    EXPECT_TRUE(overlay->isVisibleTo(step.get()));
    // The upload goes on while no step is shown, and ends in the next one.
    step.reset();
    repo->holdIf = {};
    repo->release(repo->heldCalls().first());
    // No step exists during this wait, so the callback only merges the result into the data. The
    // step shown next has to find the finished picture there.
    ASSERT_TRUE(waitUntil([&] { return uploads->activeUploads() == 0; }));
    showStep();
    EXPECT_EQ(visibleKeys(), mediaTexts({"old-2", "img-1"}));
    EXPECT_EQ(tile(1)->property("tileKey").toString(), QStringLiteral("img-1"));
    EXPECT_TRUE(lastSent(QStringLiteral("edit_uploading_paths")).toList().isEmpty());
}

TEST_F(EditMediaStepTest, AVideoGoesUpAsVideoAndItsLinkTakesTheFilesPlace)
{
    open(mediaProduct(1, 0), {{QStringLiteral("video_url"), QStringLiteral("http://127.0.0.1:1/old.mp4")}});
    EXPECT_TRUE(shown("editMediaVideoTile"));
    repo->holdIf = [](const MediaCall &c) { return c.op == u"chunk"; };
    nextVideo = file(QStringLiteral("clip.mp4"), 1200000);
    auto task = step->pickVideo();
    ASSERT_TRUE(waitUntil([&] { return repo->heldCalls().size() == 1; }));
    // Choosing a file clears the earlier link at once, so a product has either a link or a file
    // waiting, not both.
    EXPECT_EQ(lastSent(QStringLiteral("video_url")).toString(), QString());
    EXPECT_EQ(lastSent(QStringLiteral("edit_video_file")).value<PickedFile>(), *nextVideo);
    EXPECT_TRUE(lastSent(QStringLiteral("edit_video_uploading")).toBool());
    ASSERT_NE(visible<QPushButton>("editMediaRemoveVideo"), nullptr);
    EXPECT_FALSE(visible<QPushButton>("editMediaRemoveVideo")->isEnabled());
    const auto init = repo->of(QStringLiteral("init")).first();
    EXPECT_EQ(init->purpose, QStringLiteral("video"));
    EXPECT_EQ(init->contentType, QStringLiteral("video/mp4"));
    repo->holdIf = {};
    repo->release(repo->heldCalls().first());
    ASSERT_TRUE(waitUntil([&] { return !uploads->videoUploading(); }));
    const auto complete = repo->of(QStringLiteral("complete")).first();
    EXPECT_EQ(complete->purpose, QStringLiteral("video"));
    // Cover, order and picture quality belong to gallery pictures, so a video's completion leaves
    // them unset.
    EXPECT_FALSE(complete->options.isCover);
    EXPECT_FALSE(complete->options.sortOrder);
    EXPECT_FALSE(complete->options.imageQuality);
    EXPECT_EQ(lastSent(QStringLiteral("video_url")).toString(), QStringLiteral("http://127.0.0.1:1/media/clip.mp4"));
    // An invalid value is published for the file, which clears the key once the link has taken its
    // place.
    EXPECT_FALSE(lastSent(QStringLiteral("edit_video_file")).isValid());
    EXPECT_FALSE(lastSent(QStringLiteral("edit_video_uploading")).toBool());
    EXPECT_EQ(lastSent(QStringLiteral("edit_video_upload_progress")).toDouble(), 1.0);
    EXPECT_FALSE(uploads->localVideo());
    EXPECT_EQ(step->findChild<EField *>(QStringLiteral("editMediaUrl"))->editor()->text(),
              QStringLiteral("http://127.0.0.1:1/media/clip.mp4"));

    // A file over 50 MiB is refused in the banner.
    nextVideo = PickedFile{QStringLiteral("/tmp/big.mp4"), QStringLiteral("big.mp4"), 52428801};
    auto refused = step->pickVideo();
    ASSERT_TRUE(waitUntil([&] { return !step->isPickingVideo(); }));
    EXPECT_EQ(step->errorText(), t("product.edit.media.video_too_large", {{"mb", QStringLiteral("50.0")}}));
}

TEST_F(EditMediaStepTest, AFailedVideoIsRetriedFromTheFirstChunkAndATypedLinkDropsTheFile)
{
    open(mediaProduct(0));
    // Bound to up-1, so the retry, which gets the id up-2, runs into no refusal although this rule
    // stays in place.
    repo->failIf = [](const MediaCall &c) { return c.op == u"chunk" && c.uploadId == u"up-1" && c.index == 1; };
    nextVideo = file(QStringLiteral("clip.mov"), 2500000);
    auto task = step->pickVideo();
    ASSERT_TRUE(waitUntil([&] { return uploads->videoUploadFailed(); }));
    EXPECT_TRUE(lastSent(QStringLiteral("edit_video_upload_failed")).toBool());
    auto *overlay = visible<create_page::MediaTileOverlay>("editMediaVideoOverlay");
    ASSERT_NE(overlay, nullptr);
    auto *retry = overlay->findChild<QToolButton *>(QStringLiteral("mediaTileRetry"));
    ASSERT_TRUE(retry->isVisibleTo(step.get()));
    repo->holdIf = [](const MediaCall &c) { return c.op == u"chunk" && c.uploadId == u"up-2"; };
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return repo->heldCalls().size() == 1; }));
    // The retry begins at chunk 0, even though chunk 0 of the first try had gone through.
    EXPECT_EQ(repo->heldCalls().first()->index, 0);

    // Blanks keep the file; a link drops it, and the upload's end writes nothing.
    QLineEdit *url = step->findChild<EField *>(QStringLiteral("editMediaUrl"))->editor();
    url->setFocus();
    // The blanks remain in the field and the link is typed behind them, so the link published
    // further down keeps them as typed.
    QTest::keyClicks(url, QStringLiteral("  "));
    EXPECT_TRUE(uploads->localVideo());
    QTest::keyClicks(url, QStringLiteral("https://v.example/a"));
    EXPECT_FALSE(uploads->localVideo());
    EXPECT_FALSE(lastSent(QStringLiteral("edit_video_file")).isValid());
    EXPECT_EQ(lastSent(QStringLiteral("video_url")).toString(), QStringLiteral("  https://v.example/a"));
    // The save waits for the upload given up, which then writes no link.
    EXPECT_TRUE(lastSent(QStringLiteral("edit_video_uploading")).toBool());
    repo->holdIf = {};
    repo->release(repo->heldCalls().first());
    ASSERT_TRUE(waitUntil([&] { return !uploads->videoUploading(); }));
    EXPECT_EQ(lastSent(QStringLiteral("video_url")).toString(), QStringLiteral("  https://v.example/a"));
    EXPECT_FALSE(lastSent(QStringLiteral("edit_video_uploading")).toBool());
}

TEST_F(EditMediaStepTest, AVideoChosenDuringAnUploadGoesWhenThatOneEnds)
{
    open(mediaProduct(0));
    repo->holdIf = [](const MediaCall &c) { return c.op == u"chunk"; };
    nextVideo = file(QStringLiteral("first.mp4"), 100);
    auto first = step->pickVideo();
    ASSERT_TRUE(waitUntil([&] { return repo->heldCalls().size() == 1; }));
    nextVideo = file(QStringLiteral("second.avi"), 100);
    auto second = step->pickVideo();
    ASSERT_TRUE(waitUntil([&] { return uploads->localVideo() && uploads->localVideo()->name == u"second.avi"; }));
    // One video goes up at a time: the second choice already stands as the local video, but its
    // init has to wait until the first upload has ended.
    EXPECT_EQ(repo->of(QStringLiteral("init")).size(), 1);
    repo->release(repo->heldCalls().first());
    // The hold rule is still set, so the second video stops at its own chunk. That leaves time to
    // check that the first one wrote no link.
    ASSERT_TRUE(waitUntil([&] { return repo->of(QStringLiteral("init")).size() == 2 && repo->heldCalls().size() == 1; }));
    EXPECT_EQ(repo->of(QStringLiteral("init")).last()->fileName, QStringLiteral("second.avi"));
    EXPECT_EQ(lastSent(QStringLiteral("video_url")).toString(), QString()) << "the first upload writes nothing";
    repo->holdIf = {};
    repo->release(repo->heldCalls().first());
    ASSERT_TRUE(waitUntil([&] { return !uploads->videoUploading(); }));
    EXPECT_EQ(lastSent(QStringLiteral("video_url")).toString(), QStringLiteral("http://127.0.0.1:1/media/second.avi"));
}

TEST_F(EditMediaStepTest, TheWizardKeepsOneUploadsObjectAcrossItsStepsAndStopsPublishingWhenGone)
{
    ProductDetailState state;
    state.status = ProductDetailStatus::loaded;
    state.product = mediaProduct(1, 0);
    state.isEditing = true;
    state.currentEditStep = 1;
    QList<std::pair<QString, QVariant>> written;
    ProductEditorCallbacks callbacks;
    callbacks.onFieldWritten = [&](const QString &key, const QVariant &value) { written.append({key, value}); };
    EditWizardDeps deps;
    deps.repository = repo;
    deps.media.pickImages = [this](QWidget *) -> Job<QList<PickedFile>> {
        const QList<PickedFile> files = nextImages;
        co_return files;
    };
    auto host = std::make_unique<QWidget>();
    host->resize(1366, 768);
    auto *wizard = new EditProductWizard(state, callbacks, deps, host.get());
    wizard->resize(host->size());
    host->show();
    QApplication::processEvents();
    auto *media = qobject_cast<EditMediaStep *>(wizard->stepView());
    ASSERT_NE(media, nullptr);
    // A weak pointer watches the object without keeping it alive; a shared one here would hide
    // whether the wizard and the running upload let go of it.
    std::weak_ptr<EditMediaUploads> held = media->uploads()->shared_from_this();
    repo->holdIf = [](const MediaCall &c) { return c.op == u"chunk"; };
    nextImages = {photo(QStringLiteral("w.png"))};
    auto task = media->pickImages();
    ASSERT_TRUE(waitUntil([&] { return repo->heldCalls().size() == 1; }));

    // Going to another step and back makes the wizard show the media step anew, so the view is
    // fetched again while the upload object has to be the same.
    state.currentEditStep = 2;
    wizard->setState(state);
    state.currentEditStep = 1;
    wizard->setState(state);
    media = qobject_cast<EditMediaStep *>(wizard->stepView());
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->uploads(), held.lock().get());
    EXPECT_EQ(media->findChildren<QWidget *>(QStringLiteral("editMediaTile1")).size(), 1);

    // The wizard gone, the upload still ends on the service but writes nothing.
    delete wizard;
    const qsizetype before = written.size();
    repo->holdIf = {};
    repo->release(repo->heldCalls().first());
    // The running upload holds the last reference, so the object expires only when that upload has
    // ended.
    ASSERT_TRUE(waitUntil([&] { return held.expired(); }));
    EXPECT_EQ(repo->finishedUploads(), 1);
    EXPECT_EQ(written.size(), before);
}

TEST_F(EditMediaStepTest, AnUploadTheEditDataStillMarksAsRunningIsOfferedForARetry)
{
    const PickedFile left = photo(QStringLiteral("left.png"));
    // A picture without a service id or address, only its file, and marked as the cover: the state
    // of an upload that never came to its end.
    const EditableImage image{std::nullopt, std::nullopt, left, true, false};
    // The edit data describes an upload that no object is running. The pictures in that data win
    // over the product's own one, so left.png is the only tile, and the old progress of 0.5 stays
    // beside the retry.
    open(mediaProduct(1),
         {{QStringLiteral("edit_editable_images"), QVariantList{QVariant::fromValue(image)}},
          {QStringLiteral("edit_uploading_paths"), QVariantList{left.path}},
          {QStringLiteral("edit_upload_progress_by_path"), QVariantMap{{left.path, 0.5}}}});
    EXPECT_EQ(visibleKeys(), mediaTexts({"left.png"}));
    EXPECT_TRUE(uploads->isFailed(left.path));
    EXPECT_EQ(uploads->progressOf(left.path), 0.5);
    EXPECT_TRUE(lastSent(QStringLiteral("edit_uploading_paths")).toList().isEmpty());
    EXPECT_TRUE(tile(0)->findChild<QToolButton *>(QStringLiteral("mediaTileRetry"))->isVisibleTo(step.get()));
}

TEST_F(EditMediaStepTest, ScreenshotsOfTheGridAndTheVideo)
{
    if (qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
        GTEST_SKIP() << "screenshots are off";
    testing::FakeService service;
    ASSERT_TRUE(service.start());
    testing::serveImage(service, QStringLiteral("/media/cover.png"), testing::encodedImage(QSize(480, 480)));
    testing::serveImage(service, QStringLiteral("/media/side.png"),
                        testing::encodedImage(QSize(480, 480), "PNG", QColor(0xE6, 0x51, 0x00)));
    Product product = mediaProduct(0);
    product.images = {ImageEmbed{QStringLiteral("old-1"), service.origin() + QStringLiteral("/media/cover.png"), std::nullopt, true},
                      ImageEmbed{QStringLiteral("old-2"), service.origin() + QStringLiteral("/media/side.png")}};
    for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
        repo = std::make_shared<MediaUploadRepository>();
        // The first chunk passes and the second is held, so the large picture stands still at one
        // of four steps, 25%, while the screenshot is taken.
        repo->holdIf = [](const MediaCall &c) { return c.op == u"chunk" && c.index > 0; };
        repo->failIf = [](const MediaCall &c) { return c.op == u"chunk" && c.fileName == u"broken.png"; };
        step.reset();
        open(product);
        step->resize(size);
        QImage big(1600, 1600, QImage::Format_RGB32);
        big.fill(QColor(0x2E, 0x7D, 0x32));
        const QString bigPath = dir.path() + QStringLiteral("/market.png");
        QFile out(bigPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        big.save(&out, "PNG");
        out.write(QByteArray(3000000 - out.size(), 'x'));
        out.close();
        pick({PickedFile{bigPath, QStringLiteral("market.jpg"), 3000000}, photo(QStringLiteral("broken.png"), QColor(0x45, 0x27, 0xA0))});
        // Index 3 is broken.png: two pictures of the product come first, then market.jpg. The
        // progress is asked for by the path, whose name differs from the one shown.
        ASSERT_TRUE(waitUntil([&] { return uploads->progressOf(bigPath) >= 0.25 && uploads->isFailed(uploads->images().at(3).path()); }));
        bool accepted = false;
        QMimeData mime;
        mime.setData(QStringLiteral("application/x-zv-edit-media-index"), QByteArray::number(0));
        // An enter without a drop or a leave keeps tile 1 in the state of a drag above it, so that
        // the picture shows it.
        QDragEnterEvent enter(tile(1)->rect().center(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tile(1), &enter);
        accepted = enter.isAccepted();
        EXPECT_TRUE(accepted);
        // The condition is never true, so this just runs the event loop for 300 ms and lets
        // pictures load and the layout settle.
        waitUntil([&] { return false; }, 300);
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        testing::saveScreenshot(step.get(), QStringLiteral("edit_media_grid") + suffix);
        nextVideo = file(QStringLiteral("walkthrough.mp4"), 3000000);
        auto task = step->pickVideo();
        ASSERT_TRUE(waitUntil([&] { return uploads->videoUploadProgress() >= 0.25; }));
        step->ensureWidgetVisible(visible("editMediaRemoveVideo"));
        waitUntil([&] { return false; }, 300);
        testing::saveScreenshot(step.get(), QStringLiteral("edit_media_video") + suffix);
        // Called within the loop so that the held uploads of this size end before their repository
        // is replaced. The framework calls it once more after the test; with the upload object
        // dropped below, that second wait returns at once.
        TearDown();
        uploads.reset();
    }
}

} // namespace
} // namespace zv::edit_wizard
