/*
 * Exercises the product creation bloc, and the rules it builds on, against a scripted service. The
 * fixture's answer() plays that service: it keeps one draft in memory, hands out upload ids,
 * records chunks, completions and creates, and refuses a request when a test asks for it. make()
 * builds a bloc over the repository, with the photo analysis stream and the picker in the test's
 * hands. Tests add events, use waitUntil() where a request has to go out and come back, then
 * compare the bloc's state with what the service recorded. Those records outlive make(), so a test
 * that builds a second bloc keeps counting from the first.
 */
#include "feature/product/presentation/bloc/product_create/product_create_bloc.h"

#include "../../../data/product_repository_fixture.h"
#include "core/errors/app_exception.h"
#include "core/network/stream.h"
#include "core/services/translator.h"
#include "core/storage/box_store.h"
#include "feature/brand/data/models/brand_model.h"
#include "feature/category/data/models/category_model.h"
#include "feature/product/presentation/bloc/product_create/product_create_drafts.h"
#include "feature/product/data/models/variant_edit_model.h"
#include "feature/product/presentation/bloc/product_create/product_create_rules.h"
#include "feature/product/presentation/pages/create/create_rules.h"
#include "shared/widgets/image_picker.h"

#include <QFile>
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace zv {
namespace {

using namespace product_create;
using testing::FakeRequest;
using testing::FakeResponse;
using testing::productJson;
using testing::waitUntil;

// The real repository for every call but the photo analysis, whose stream the test drives.
class AnalysisDrivenRepository final : public ProductRepository {
public:
    explicit AnalysisDrivenRepository(std::shared_ptr<ProductRepository> inner) : m_inner(std::move(inner)) {}

    // Null until the stream runs its start callback, so tests assert it before pushing events.
    // Each later analysis that starts replaces it; a test must fetch it again rather than keep the
    // old one.
    std::shared_ptr<StreamSink<AnalysisProgress>> sink;
    // Filled at the call itself, before the stream starts, so its size is the number of analyses
    // asked for.
    QList<PickedFile> analysed;

    QCoro::Task<QList<Product>> listProducts(ProductListQuery q) override { return m_inner->listProducts(q); }
    QCoro::Task<Product> getProductById(ProductDetailQuery q) override { return m_inner->getProductById(q); }
    QCoro::Task<QList<Product>> searchByImage(PickedFile i, int p, int s, std::optional<QString> c) override
    {
        return m_inner->searchByImage(i, p, s, c);
    }
    QCoro::Task<Product> getOrCreateDraft(QString d) override { return m_inner->getOrCreateDraft(d); }
    QCoro::Task<Product> patchDraft(QString d, json::OrderedObject c) override { return m_inner->patchDraft(d, c); }
    QCoro::Task<Product> createProduct(QString d, ProductWizardPayload p) override
    {
        return m_inner->createProduct(d, p);
    }
    QCoro::Task<Product> updateProduct(QString i, ProductWizardPayload p) override
    {
        return m_inner->updateProduct(i, p);
    }
    QCoro::Task<Product> updateProductStatus(QString i, ProductStatus s) override
    {
        return m_inner->updateProductStatus(i, s);
    }
    QCoro::Task<Product> requestMarketplaceListing(QString i) override { return m_inner->requestMarketplaceListing(i); }
    QCoro::Task<QString> deleteProduct(QString i) override { return m_inner->deleteProduct(i); }
    QCoro::Task<ProductVariant> createVariant(json::OrderedObject a, QString i, double p, double s,
                                              NewVariantOptions o) override
    {
        return m_inner->createVariant(a, i, p, s, o);
    }
    QCoro::Task<ProductVariant> updateVariant(QString i, QString v, VariantChanges c) override
    {
        return m_inner->updateVariant(i, v, c);
    }
    QCoro::Task<QString> deleteVariant(QString i, QString v) override { return m_inner->deleteVariant(i, v); }
    QCoro::Task<QString> initDraftUpload(QString t, QString i, QString f, QString p, qint64 c, qint64 s) override
    {
        return m_inner->initDraftUpload(t, i, f, p, c, s);
    }
    QCoro::Task<> uploadDraftChunk(QByteArray b, qint64 n, QString i, QString u) override
    {
        return m_inner->uploadDraftChunk(b, n, i, u);
    }
    QCoro::Task<Product> completeDraftUpload(QString i, QString p, QString u, UploadCompletion o) override
    {
        return m_inner->completeDraftUpload(i, p, u, o);
    }
    QCoro::Task<QString> initVariantUpload(QString t, QString f, QString i, qint64 c, qint64 s, QString v) override
    {
        return m_inner->initVariantUpload(t, f, i, c, s, v);
    }
    QCoro::Task<> uploadVariantChunk(QByteArray b, qint64 n, QString i, QString u, QString v) override
    {
        return m_inner->uploadVariantChunk(b, n, i, u, v);
    }
    QCoro::Task<QString> completeVariantUpload(QString i, QString u, QString v) override
    {
        return m_inner->completeVariantUpload(i, u, v);
    }
    Stream<AnalysisProgress> analyzeProductImageStream(PickedFile image) override
    {
        analysed.append(image);
        // The callback stores the sink in this object, so the repository has to live at least
        // until the stream starts. The fixture's shared pointer sees to that.
        return Stream<AnalysisProgress>([this](std::shared_ptr<StreamSink<AnalysisProgress>> s) { sink = s; });
    }

private:
    std::shared_ptr<ProductRepository> m_inner;
};

// Answers with the paths the test put in, and records how it was asked.
class ScriptedPicker final : public ImagePicker {
public:
    // A single pick takes the first path and a multiple pick takes the whole list. When it is
    // empty, a single pick answers with nullopt, as if the user had cancelled, and a multiple pick
    // with an empty list.
    QStringList next;
    // Both stay at -1 until the bloc asks. A single pick records the quality alone, a multiple
    // pick the limit as well.
    int quality = -1;
    int limit = -1;
    // Calls done before returning, so a test can check the bloc's reaction right after adding the
    // event, without waiting.
    void pickFromGallery(QWidget *, Done done) override { done(next.isEmpty() ? std::nullopt : std::optional(next.first())); }
    void pickImage(QWidget *, PickSource, int q, Done done) override
    {
        quality = q;
        pickFromGallery(nullptr, std::move(done));
    }
    void pickImages(QWidget *, int q, int l, DoneMany done) override
    {
        quality = q;
        // The limit is recorded but not applied: done gets all the paths, even beyond it. That
        // leaves it to the bloc to cut the list, which PickingPhotos relies on.
        limit = l;
        done(next);
    }
};

// One chunk the service accepted. A refused chunk leaves no record, so the list shows what the
// service really holds.
struct HeldFileRecord {
    QString uploadId;
    qint64 index;
    qint64 size;
};

// The service's draft: uploads attach to it at once; the create call finalises it.
class ProductCreateBlocTest : public testing::ProductRepositoryFixture {
protected:
    void SetUp() override
    {
        ProductRepositoryFixture::SetUp();
        // This object is the service's memory: answer() adds uploaded media to it and sends it
        // back on later calls, so a test can prepare a draft by changing it before the lookup.
        draft = productJson(QStringLiteral("D1"));
        draft.insert(QStringLiteral("status"), QStringLiteral("draft"));
        draft.insert(QStringLiteral("name"), QString());
        draft.insert(QStringLiteral("selling_price"), 0);
        // One handler covers the draft lookup, the three upload steps and the create call, since
        // all of them are POSTs below products/. Tests that need PATCH or DELETE register their
        // own.
        service.onHandler(QStringLiteral("POST"), QStringLiteral("products/**"), [this](const FakeRequest &r) {
            return answer(r);
        });
        analysisRepo = std::make_shared<AnalysisDrivenRepository>(repo);
        picker = std::make_shared<ScriptedPicker>();
    }
    void TearDown() override
    {
        // The bloc goes before the base fixture tears down, so it does not outlive what the base
        // set up for it.
        bloc.reset();
        ProductRepositoryFixture::TearDown();
    }

    // Picks the answer by the end of the path. Refusals of a chunk or a completion clear
    // themselves once used, so a retry gets through; refuseDraft and createAnswer hold until the
    // test changes them. A path that matches nothing gets a 404.
    FakeResponse answer(const FakeRequest &r)
    {
        if (r.path.endsWith(u"products/draft")) {
            // Recorded before the refusal is decided, so a refused lookup counts too. The
            // silent-failure test waits for the second entry here.
            draftBodies.append(r.jsonObject());
            return refuseDraft ? FakeResponse::failure(500, QStringLiteral("Down")) : FakeResponse::ok(draft);
        }
        if (r.path.endsWith(u"/uploads/init")) {
            // Ids run up-1, up-2 and so on. As inits is raised first, "up-" followed by the
            // current inits names the latest upload, which is how the tests find its chunks.
            const QString id = QStringLiteral("up-%1").arg(++inits);
            // The completion request is matched to its file through this map, both here and in
            // tests that ask which file a completion belonged to.
            fileOf.insert(id, r.jsonObject().value(QStringLiteral("filename")).toString());
            return FakeResponse::ok(QJsonObject{{QStringLiteral("uploadId"), id}});
        }
        if (r.path.endsWith(u"/uploads/chunk")) {
            // The multipart parts are read by position: upload id, chunk index, then the bytes.
            const QString id = QString::fromUtf8(r.parts.value(0).data);
            const qint64 index = QString::fromUtf8(r.parts.value(1).data).toLongLong();
            if (refuseChunk == index) {
                // Cleared before answering, so the same index is accepted on the next try.
                // Returning here also keeps the refused chunk out of chunks; otherwise a resumed
                // upload would show that index twice.
                refuseChunk = -1;
                return FakeResponse::failure(500, QStringLiteral("Disk busy"));
            }
            chunks.append(HeldFileRecord{id, index, r.parts.value(2).data.size()});
            return FakeResponse::ok(QJsonObject{});
        }
        if (r.path.endsWith(u"/uploads/complete")) {
            const QJsonObject body = r.jsonObject();
            // Recorded before a possible refusal, so one failed completion and its retry make two
            // entries.
            completions.append(body);
            if (refuseComplete) {
                refuseComplete = false;
                return FakeResponse::failure(500, QStringLiteral("Assemble failed"));
            }
            const QString file = fileOf.value(body.value(QStringLiteral("uploadId")).toString());
            // The URL depends on the file name alone. Two files of one name in a test would get
            // the same URL, so tests that compare URLs use distinct names.
            const QString url = QStringLiteral("http://127.0.0.1/media/") + file;
            if (body.value(QStringLiteral("purpose")).toString() == u"video") {
                // There is one video per draft, so a later video replaces the earlier URL, while
                // images pile up.
                draft.insert(QStringLiteral("video_url"), url);
            } else {
                // Newest first: the answer's order is not the order of the uploads.
                QJsonArray images = draft.value(QStringLiteral("images")).toArray();
                images.prepend(QJsonObject{{QStringLiteral("url"), url}, {QStringLiteral("type"), QStringLiteral("image")}});
                draft.insert(QStringLiteral("images"), images);
            }
            // The answer holds the whole draft, with the media of earlier uploads too, not just
            // the file completed now. The bloc has to work out which URL is new.
            return FakeResponse::ok(QJsonObject{{QStringLiteral("draft"), draft}});
        }
        if (r.path.endsWith(u"products/D1")) {
            creates.append(r.jsonObject());
            // Without a scripted answer the create succeeds with a product of the same id as the
            // draft.
            return createAnswer.value_or(FakeResponse::ok(productJson(QStringLiteral("D1"))));
        }
        return FakeResponse::failure(404, QStringLiteral("Not found"));
    }

    // Builds a bloc and fills in a device id and the scripted picker unless the test brought its
    // own. The new bloc is constructed before the assignment destroys the old one, so anything the
    // old one should hand over through storage must be saved by calling close() first.
    ProductCreateBloc &make(ProductCreateServices services = {})
    {
        if (!services.deviceId)
            services.deviceId = [] { return QStringLiteral("dev-1"); };
        if (!services.picker)
            services.picker = picker;
        bloc = std::make_unique<ProductCreateBloc>(analysisRepo, std::move(services));
        return *bloc;
    }
    // Reads whichever bloc is current, so after make() it shows the new one. Tests that compare a
    // before with an after store a copy.
    const ProductCreateState &st() const { return bloc->state(); }
    // Looks up the draft that uploads and the create call need, and returns once its id is known.
    // It cannot succeed while refuseDraft is set.
    void openDraft()
    {
        bloc->add(CheckDrafts{});
        // A failed ASSERT here leaves this helper but not the calling test, which then runs on
        // without a draft and reports further failures.
        ASSERT_TRUE(waitUntil([&] { return st().draftId.has_value(); }));
    }
    // Changes one key as the page would when a field is edited. The event is handled at once, so
    // the state can be read on the next line.
    void set(const QString &key, const QVariant &value) { bloc->add(DataUpdated{OrderedVariantMap{{key, value}}}); }
    // A real picture (pickers refuse what does not decode), padded to the size asked for.
    PickedFile file(const QString &name, qint64 size)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImage(8, 8, QImage::Format_RGB32).save(&buffer, "PNG");
        // Padding only ever lengthens the file. A request for 0 or 10 bytes gives the plain PNG,
        // which is larger than that, and the returned size is the real one. Bytes after the end of
        // a PNG do not stop it from decoding.
        if (bytes.size() < size)
            bytes.append(QByteArray(size - bytes.size(), '\0'));
        return PickedFile{writeFile(name, bytes), name, qint64(bytes.size())};
    }
    // Done, not merely every chunk sent: the last chunk also reads 1.0.
    bool uploaded(const QString &path) const
    {
        // The defaults of true make a path without an entry count as still uploading or failed, so
        // an upload that was not started does not pass for a finished one.
        return st().mediaUploadProgressByPath.value(path) == 1.0 && !st().mediaUploadingByPath.value(path, true)
               && !st().mediaUploadFailedByPath.value(path, true);
    }
    // Also true when no upload was ever started. Tests therefore pair it with a count of
    // completions.
    bool idle() const
    {
        for (bool v : st().mediaUploadingByPath)
            if (v)
                return false;
        return true;
    }
    // Lists the accepted chunks of one upload in order of arrival, so a gap, a repeat or a wrong
    // order shows in a plain list comparison.
    QList<qint64> chunkIndexes(const QString &uploadId) const
    {
        QList<qint64> out;
        for (const auto &c : chunks)
            if (c.uploadId == uploadId)
                out.append(c.index);
        return out;
    }

    // Shared by all blocs of a test: make() does not reset it, nor the records below.
    QJsonObject draft;
    bool refuseDraft = false;
    // Zero-based index of the chunk to refuse once; -1 refuses none.
    qint64 refuseChunk = -1;
    bool refuseComplete = false;
    int inits = 0;
    QHash<QString, QString> fileOf;
    // Accepted chunks of all uploads in order of arrival, across files.
    QList<HeldFileRecord> chunks;
    // Completion requests as received, the refused ones among them.
    QList<QJsonObject> completions;
    QList<QJsonObject> creates;
    QList<QJsonObject> draftBodies;
    // While set, answers each create call in place of the success.
    std::optional<FakeResponse> createAnswer;
    std::shared_ptr<AnalysisDrivenRepository> analysisRepo;
    std::shared_ptr<ScriptedPicker> picker;
    // Replaced by make(), and null once a test resets it, so st() must not be used after that.
    std::unique_ptr<ProductCreateBloc> bloc;
};

TEST(ProductCreateStateTest, TextFormCopyAndDerivedValues)
{
    ProductCreateState s;
    EXPECT_TRUE(s.toString().startsWith(QStringLiteral(
        "ProductCreateState(status: ProductCreateStatus.initial, currentStep: 0, productData: {}, errorMessage: null, ")));
    // A fresh state prints nine unset optional values as null, errorMessage among them. Adding an
    // optional field to the text form changes this count.
    EXPECT_EQ(s.toString().count(QStringLiteral(": null")), 9);

    // copyWith has to tell a field that was left out from one set to nullopt. Leaving errorMessage
    // out keeps "No"; naming it with nullopt clears it. If the two were treated alike, an error
    // could not be removed, or would vanish with any other change.
    ProductCreateState failed = s.copyWith({.errorMessage = QStringLiteral("No")});
    EXPECT_EQ(failed.copyWith({.currentStep = 2}).errorMessage, QStringLiteral("No"));
    EXPECT_FALSE(failed.copyWith({.errorMessage = std::nullopt}).errorMessage.has_value());

    s.productData.insert(QStringLiteral("images"),
                         QVariantList{QStringLiteral("http://x/a.jpg"), QVariant::fromValue(PickedFile{QStringLiteral("/t/b.jpg"), QStringLiteral("b.jpg")})});
    s.productData.insert(QStringLiteral("_ai_filled"), QVariantList{QStringLiteral("name"), QStringLiteral("tags")});
    // imagesRaw() gives both entries, the stored URL and the local file; images() gives just the
    // local file, hence 2 and 1.
    EXPECT_EQ(s.imagesRaw().size(), 2);
    EXPECT_EQ(s.images().size(), 1);
    EXPECT_EQ(s.aiFilledKeys(), (QSet<QString>{QStringLiteral("name"), QStringLiteral("tags")}));
    // A value of the wrong type reads as empty. A plain conversion to a string list would turn the
    // single text into a list of one, so the getters must look at the stored type first.
    s.productData.insert(QStringLiteral("images"), QStringLiteral("http://x/a.jpg"));
    s.productData.insert(QStringLiteral("_ai_filled"), QStringLiteral("name"));
    EXPECT_TRUE(s.imagesRaw().isEmpty());
    EXPECT_TRUE(s.aiFilledKeys().isEmpty());

    ProductCreateState same = s;
    // Equal states must hash alike, or hashed containers would treat them as different.
    EXPECT_EQ(qHash(same), qHash(s));
    // Two upload requests that differ in nothing but the sort order are different events.
    EXPECT_NE(ProductCreateEvent(MediaChunkedUploadRequested{{}, QStringLiteral("gallery"), {}, 1}),
              ProductCreateEvent(MediaChunkedUploadRequested{{}, QStringLiteral("gallery"), {}, 2}));
    // Two maps built separately but with the same contents make equal events: the comparison goes
    // by value, not by identity.
    EXPECT_EQ(ProductCreateEvent(DataUpdated{OrderedVariantMap{{QStringLiteral("name"), QStringLiteral("a")}}}),
              ProductCreateEvent(DataUpdated{OrderedVariantMap{{QStringLiteral("name"), QStringLiteral("a")}}}));
}

TEST(ProductCreateRulesTest, PhotoCheck)
{
    QTemporaryDir dir;
    // A real picture, padded to the size asked for; a text when asked for one.
    const auto sized = [&](const QString &name, qint64 size, const QByteArray &text = {}) {
        QFile f(dir.path() + u'/' + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The content is a PNG whatever the extension says, so the cases below that pass show that
        // a JPEG or WebP name over PNG data is accepted.
        if (text.isEmpty())
            QImage(8, 8, QImage::Format_RGB32).save(&f, "PNG");
        else
            f.write(text);
        // Taking the larger of the two sizes keeps a small request from cutting the picture short,
        // which would make it undecodable and fail the check for the wrong reason.
        f.resize(std::max(size, f.size()));
        // No size is handed over, so the size refusals below have to come from measuring the file
        // on disk. The file is closed when the lambda returns, before the check opens it.
        return PickedFile{f.fileName(), name};
    };
    const QString extension = QStringLiteral("Only JPEG, PNG, and WebP images are allowed.");
    struct Case {
        QString name;
        qint64 size;
        std::optional<QString> refusal;
    };
    // The limit is inclusive: 5 * 1048576 = 5242880 bytes pass and one byte more is refused. The
    // text shows one decimal, so 5242881 bytes read as 5.0MB, while 6000000 / 1048576 = 5.72 reads
    // as 5.7MB. Extensions match in any letter case, and a name without one is refused.
    const QList<Case> cases{
        {QStringLiteral("photo.JPG"), 10, std::nullopt},
        {QStringLiteral("photo.gif"), 10, extension},
        {QStringLiteral("photo"), 10, extension},
        {QStringLiteral("a.webp"), 5242880, std::nullopt},
        {QStringLiteral("b.png"), 5242881, QStringLiteral("Image is 5.0MB — maximum allowed is 5MB.")},
        {QStringLiteral("c.jpeg"), 6000000, QStringLiteral("Image is 5.7MB — maximum allowed is 5MB.")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(validateImageFile(sized(c.name, c.size)), c.refusal) << c.name.toStdString();
    // What the name promises, the content must hold.
    Translator::instance().load();
    // The name passes the extension check, so this refusal comes from the content, which does not
    // decode as an image.
    EXPECT_EQ(validateImageFile(sized(QStringLiteral("notes.jpg"), 0, "my notes")),
              t("media.not_a_picture", {{"name", QStringLiteral("notes.jpg")}}));
    // A file that cannot be opened gets a message of its own rather than being called a
    // non-picture.
    EXPECT_EQ(validateImageFile(PickedFile{dir.path() + QStringLiteral("/none.png"), QStringLiteral("none.png")}),
              t("media.picture_unreadable", {{"name", QStringLiteral("none.png")}}));
    // The content type comes from the extension in any letter case, with a generic binary type for
    // an unknown one.
    EXPECT_EQ(guessContentType(QStringLiteral("clip.MOV")), QStringLiteral("video/quicktime"));
    EXPECT_EQ(guessContentType(QStringLiteral("data.bin")), QStringLiteral("application/octet-stream"));
}

TEST(ProductCreateRulesTest, UserMessages)
{
    // Sends an exception the way a failure travels: wrapped in an exception_ptr, turned into text
    // by failureText(), then into a user message. The generic parameter keeps the concrete type,
    // which the wrapping would otherwise slice down to a base class.
    const auto of = [](auto exception) { return toUserMessage(failureText(std::make_exception_ptr(exception))); };
    const ExceptionInfo info{QStringLiteral("Host 127.0.0.1 refused"), {}, {}, {}, {}};
    // Network failures and timeouts get a fixed sentence in place of the exception's own text, so
    // the host it mentions does not reach the user.
    EXPECT_EQ(of(NetworkException(info)), QStringLiteral("No internet connection. Please check your network and try again."));
    EXPECT_EQ(of(TimeoutException(info)), QStringLiteral("Request timed out. Please try again."));
    // Plain text is recognised too, by the word timeout in any letter case.
    EXPECT_EQ(toUserMessage(QStringLiteral("Gateway TIMEOUT")), QStringLiteral("Request timed out. Please try again."));
    // A validation failure keeps the service's text, because it tells the user what to correct;
    // the status code stands in front.
    EXPECT_EQ(of(ValidationException(ExceptionInfo{QStringLiteral("Name is required"), {}, {}, {}, {}})),
              QStringLiteral("422: Name is required"));
    // The "Exception:" prefix and the surrounding spaces are stripped. If nothing is left, as in
    // the next check, a general message takes its place.
    EXPECT_EQ(toUserMessage(QStringLiteral("Exception:  Shelf full  ")), QStringLiteral("Shelf full"));
    EXPECT_EQ(toUserMessage(QStringLiteral("Exception: ")), QStringLiteral("An unknown error occurred"));
}

TEST(ProductCreateRulesTest, PayloadFromWizardData)
{
    // Wizard data is loosely typed: numbers may arrive as text, keywords as one comma-separated
    // line, and images as a mix of URLs and local files. buildPayload() has to bring these into
    // the wire's types.
    OrderedVariantMap d{{QStringLiteral("name"), QStringLiteral("នំបុ័ង Num Pang")},
                        {QStringLiteral("selling_price"), 2.005},
                        {QStringLiteral("cost_price"), QStringLiteral("1.2")},
                        {QStringLiteral("seo_keywords"), QStringLiteral("a, , b")},
                        {QStringLiteral("seo_title"), QStringLiteral("  ")},
                        {QStringLiteral("length"), 10},
                        {QStringLiteral("hs_code"), QStringLiteral("   ")},
                        {QStringLiteral("images"), QVariantList{QStringLiteral(" http://x/a.jpg "),
                                                                QVariant::fromValue(PickedFile{QStringLiteral("/t/b.jpg"), QStringLiteral("b.jpg")})}},
                        {QStringLiteral("hasVariants"), false},
                        {QStringLiteral("variants"),
                         QVariantList{QVariant::fromValue(OrderedVariantMap{{QStringLiteral("sku"), QStringLiteral("V1")}})}}};
    Brand brand;
    brand.id = QStringLiteral("b-7");
    // Both a chosen brand and a bare brand_id are present on purpose, to see which one wins.
    d.insert(QStringLiteral("selected_brand"), QVariant::fromValue(brand));
    d.insert(QStringLiteral("brand_id"), QStringLiteral("ignored"));
    const QJsonObject wire = buildPayload(d).toJson().toObject();
    // As a double, 2.005 lies slightly below its decimal value, and 2.005 * 100 comes out under
    // 200.5. Simply multiplying and rounding would give 2.00, so the price must be rounded by a
    // method that respects the decimal digits.
    EXPECT_EQ(wire.value(QStringLiteral("selling_price")).toDouble(), 2.01); // rounded once, half up
    EXPECT_EQ(wire.value(QStringLiteral("cost_price")).toDouble(), 1.2);
    // The keywords are split at commas, trimmed, and blank pieces are dropped, so "a, , b" gives
    // two entries.
    EXPECT_EQ(wire.value(QStringLiteral("seo")).toObject().value(QStringLiteral("keywords")).toArray(),
              (QJsonArray{QStringLiteral("a"), QStringLiteral("b")}));
    // Compared as a whole object: the unit falls back to cm, and the width and height that were
    // not entered are left out rather than sent as zero.
    EXPECT_EQ(wire.value(QStringLiteral("dimensions")).toObject(),
              (QJsonObject{{QStringLiteral("length"), 10.0}, {QStringLiteral("unit"), QStringLiteral("cm")}}));
    // Text of nothing but spaces counts as not entered and its key is left out.
    EXPECT_FALSE(wire.contains(QStringLiteral("hs_code")));
    // The data has no such key, so true is the default.
    EXPECT_TRUE(wire.value(QStringLiteral("track_inventory")).toBool());
    // The URL is trimmed, and the local file is left out because it has no address the service
    // could use yet.
    EXPECT_EQ(wire.value(QStringLiteral("images")).toArray(), QJsonArray{QStringLiteral("http://x/a.jpg")});
    // The selected brand object wins over the separate brand_id.
    EXPECT_EQ(wire.value(QStringLiteral("brand_id")).toString(), QStringLiteral("b-7"));
    // With hasVariants false the variant list is dropped although the data still holds one; the
    // flag itself is sent, so the service learns that there are none.
    EXPECT_FALSE(wire.contains(QStringLiteral("variants")));
    EXPECT_EQ(wire.value(QStringLiteral("has_variants")), QJsonValue(false));

    OrderedVariantMap onlyTitle{{QStringLiteral("seo_title"), QStringLiteral("  ")}};
    // A group whose fields are all blank is left out entirely. Above, seo was present thanks to
    // its keywords.
    EXPECT_FALSE(buildPayload(onlyTitle).toJson().contains(QStringLiteral("seo")));
    // A name that is not text throws instead of being converted to "5".
    EXPECT_THROW(buildPayload(OrderedVariantMap{{QStringLiteral("name"), 5}}), std::runtime_error);
}

TEST(ProductCreateRulesTest, MergeFillsOnlyEmptyKeys)
{
    // Covers what counts as empty. A text of spaces and an empty map may be filled; 0 and false
    // are answers the user may have meant and must stay.
    OrderedVariantMap data{{QStringLiteral("name"), QStringLiteral("  ")},
                           {QStringLiteral("weight"), 0},
                           {QStringLiteral("is_fragile"), false},
                           {QStringLiteral("specifications"), QVariantMap{}},
                           {QStringLiteral("description"), QStringLiteral("Mine")},
                           {QStringLiteral("_ai_filled"), QVariantList{QStringLiteral("name")}}};
    OrderedVariantMap patch{{QStringLiteral("name"), QStringLiteral("កាហ្វេ Coffee")},
                            {QStringLiteral("description"), QStringLiteral("AI")},
                            {QStringLiteral("specifications"), QVariantMap{{QStringLiteral("size"), QStringLiteral("L")}}},
                            {QStringLiteral("weight"), 2},
                            {QStringLiteral("is_fragile"), true},
                            {QStringLiteral("tags"), QVariantList{QStringLiteral("drink")}}};
    const OrderedVariantMap merged = mergeAnalysisPatch(data, patch);
    EXPECT_EQ(merged.value(QStringLiteral("name")).toString(), QStringLiteral("កាហ្វេ Coffee"));
    EXPECT_EQ(merged.value(QStringLiteral("description")).toString(), QStringLiteral("Mine"));
    EXPECT_EQ(merged.value(QStringLiteral("weight")).toInt(), 0);
    EXPECT_FALSE(merged.value(QStringLiteral("is_fragile")).toBool());
    // The old mark for name stays and is not doubled, and the newly filled keys follow in the
    // order of the patch. The keys that kept the user's value, description, weight and is_fragile,
    // get no mark.
    EXPECT_EQ(merged.value(QStringLiteral("_ai_filled")).toStringList(),
              (QStringList{QStringLiteral("name"), QStringLiteral("specifications"), QStringLiteral("tags")}));
    // Without anything to fill, no empty list of marks is added either.
    EXPECT_EQ(mergeAnalysisPatch(OrderedVariantMap{}, OrderedVariantMap{}), OrderedVariantMap{});
}

TEST(ProductCreateRulesTest, DraftContents)
{
    Product p;
    p.id = QStringLiteral("D1");
    p.name = QStringLiteral("Iced Coffee");
    p.sellingPrice = 2.5;
    const auto image = [](const char *url, double order, bool cover, const char *type = "image") {
        return ImageEmbed{{}, QString::fromLatin1(url), order, cover, {}, QString::fromLatin1(type)};
    };
    // The cover comes first despite its order of 5, then the rest by order: C with 1, B with 2. V
    // has the lowest order but is a video, so it is left out. The result is A, C, B.
    p.images = {image("B", 2, false), image("A", 5, true), image("C", 1, false), image("V", 0, false, "video")};
    ProductVariant v;
    v.sku = QStringLiteral("S-XL");
    v.options = QJsonObject{{QStringLiteral("size"), QStringLiteral("XL")}};
    p.variants = QList<ProductVariant>{v};
    const OrderedVariantMap d = draftToProductData(p);
    // The exact key list shows that unset fields add no keys, that the id is not part of the form
    // data, and that track_inventory is there without being set by this test.
    EXPECT_EQ(d.keys(), (QStringList{QStringLiteral("name"), QStringLiteral("selling_price"),
                                     QStringLiteral("track_inventory"), QStringLiteral("images"), QStringLiteral("variants")}));
    EXPECT_EQ(d.value(QStringLiteral("images")).toStringList(), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B")}));
    // The draft keeps a variant's choices under options, while the form reads them as attributes,
    // so the conversion has to rename them.
    const auto variant = orderedMapFrom(d.value(QStringLiteral("variants")).toList().first());
    ASSERT_TRUE(variant);
    EXPECT_EQ(orderedMapFrom(variant->value(QStringLiteral("attributes"))),
              (OrderedVariantMap{{QStringLiteral("size"), QStringLiteral("XL")}}));
}

TEST_F(ProductCreateBlocTest, DraftLookupMergesTypedDataAndIsSilentOnFailure)
{
    draft.insert(QStringLiteral("name"), QStringLiteral("Draft name"));
    draft.insert(QStringLiteral("selling_price"), 2.5);
    make();
    set(QStringLiteral("sku"), QStringLiteral("typed"));
    // The draft now has its own sku as well. What the user typed before the lookup came back must
    // win, while fields left untouched take the draft's value.
    draft.insert(QStringLiteral("sku"), QStringLiteral("draft-sku"));
    openDraft();
    EXPECT_EQ(draftBodies.first(), (QJsonObject{{QStringLiteral("device_id"), QStringLiteral("dev-1")}}));
    EXPECT_EQ(st().draftId, QStringLiteral("D1"));
    EXPECT_FALSE(st().isDraftLoading);
    EXPECT_EQ(st().productData.value(QStringLiteral("name")).toString(), QStringLiteral("Draft name"));
    EXPECT_EQ(st().productData.value(QStringLiteral("sku")).toString(), QStringLiteral("typed"));
    EXPECT_EQ(st().productData.value(QStringLiteral("selling_price")).toDouble(), 2.5);
    EXPECT_TRUE(st().productData.value(QStringLiteral("track_inventory")).toBool());
    EXPECT_TRUE(st().productData.contains(QStringLiteral("_draft_product")));

    // A second bloc, this time with a refused lookup. The failure must leave no draft and no error
    // on the page; the user hears of it when pressing Save.
    refuseDraft = true;
    make();
    bloc->add(CheckDrafts{});
    // The count matters as much as the flag: a lookup that has not reached the service yet must
    // not be mistaken for one that has ended.
    ASSERT_TRUE(waitUntil([&] { return draftBodies.size() == 2 && !st().isDraftLoading; }));
    EXPECT_FALSE(st().draftId);
    EXPECT_FALSE(st().errorMessage);
    // Refused on the spot, without a request, since the create call needs a draft id.
    bloc->add(Submitted{});
    EXPECT_EQ(st().errorMessage, QStringLiteral("No active draft found. Please navigate back and try again."));
}

TEST_F(ProductCreateBlocTest, AiFilledKeysAndImageRemoval)
{
    make();
    set(QStringLiteral("_ai_filled"), QVariantList{QStringLiteral("name"), QStringLiteral("tags")});
    set(QStringLiteral("name"), QStringLiteral("Mine"));
    // Editing a field takes away its mark, as the value is now the user's own.
    EXPECT_EQ(st().aiFilledKeys(), QSet<QString>{QStringLiteral("tags")});
    set(QStringLiteral("sku"), QStringLiteral("S"));
    // Editing a field that was not marked leaves the other marks alone.
    EXPECT_EQ(st().aiFilledKeys(), QSet<QString>{QStringLiteral("tags")});
    set(QStringLiteral("tags"), QVariantList{});
    // Clearing a field counts as an edit as well. With the last mark gone, the key itself is
    // removed rather than left as an empty list.
    EXPECT_FALSE(st().productData.contains(QStringLiteral("_ai_filled")));

    const PickedFile photo{QStringLiteral("/t/ai.jpg"), QStringLiteral("ai.jpg")};
    set(QStringLiteral("images"), QVariantList{QStringLiteral("u1"), QVariant::fromValue(photo), QStringLiteral("u2")});
    set(QStringLiteral("analysis_image_path"), photo.path);
    // A copy, so that the whole state can be compared after the event.
    const ProductCreateState before = st();
    // The list has three entries, so index 5 points past its end and must change nothing.
    bloc->add(ImageRemoved{5});
    EXPECT_EQ(st(), before);
    // Index 1 is the analysed photo. Removing it must also drop analysis_image_path, or the data
    // would still point to a photo the user took out.
    bloc->add(ImageRemoved{1});
    EXPECT_EQ(st().imagesRaw(), (QVariantList{QStringLiteral("u1"), QStringLiteral("u2")}));
    EXPECT_FALSE(st().productData.contains(QStringLiteral("analysis_image_path")));
}

TEST_F(ProductCreateBlocTest, PendingPhotosAreRequeuedAfterTheLookup)
{
    make();
    // These are added before a draft exists, so there is nothing to upload them to yet. The lookup
    // has to pick them up once the draft id is known.
    const PickedFile a = file(QStringLiteral("a.jpg"), 10), b = file(QStringLiteral("b.jpg"), 10);
    set(QStringLiteral("images"), QVariantList{QStringLiteral("http://x/old.jpg"), QVariant::fromValue(a), QVariant::fromValue(b)});
    openDraft();
    // The service records a completion before the bloc has its answer, so the count alone could be
    // reached too early; idle() waits for the bloc to catch up.
    ASSERT_TRUE(waitUntil([&] { return completions.size() == 2 && idle(); }));
    QHash<QString, QJsonObject> byFile;
    // Sorted by file name, so the checks do not depend on which upload completes first.
    for (const QJsonObject &c : completions)
        byFile.insert(fileOf.value(c.value(QStringLiteral("uploadId")).toString()), c);
    // The stored URL stands at index 0, yet a.jpg becomes the cover with sort order 0 and b.jpg
    // gets 1: the numbering here counts the queued files, not their positions in the list.
    EXPECT_EQ(byFile.value(QStringLiteral("a.jpg")).value(QStringLiteral("purpose")).toString(), QStringLiteral("cover"));
    EXPECT_EQ(byFile.value(QStringLiteral("a.jpg")).value(QStringLiteral("is_cover")), QJsonValue(true));
    EXPECT_EQ(byFile.value(QStringLiteral("a.jpg")).value(QStringLiteral("sort_order")).toInt(), 0);
    EXPECT_EQ(byFile.value(QStringLiteral("b.jpg")).value(QStringLiteral("purpose")).toString(), QStringLiteral("gallery"));
    EXPECT_EQ(byFile.value(QStringLiteral("b.jpg")).value(QStringLiteral("sort_order")).toInt(), 1);
    EXPECT_EQ(byFile.value(QStringLiteral("b.jpg")).value(QStringLiteral("imageQuality")).toInt(), 85);
    EXPECT_FALSE(st().mediaMessage) << st().mediaMessage.value_or(QString()).toStdString();
    // Each file keeps its own URL, though the service lists the newest first.
    EXPECT_EQ(st().imagesRaw(), (QVariantList{QStringLiteral("http://x/old.jpg"), QStringLiteral("http://127.0.0.1/media/a.jpg"),
                                              QStringLiteral("http://127.0.0.1/media/b.jpg")}));
}

TEST_F(ProductCreateBlocTest, ChunkCountsAndResumeFromTheRefusedChunk)
{
    make();
    openDraft();
    struct Case {
        qint64 size;
        int chunks;
    };
    // Chunks hold 1048576 bytes. Size 0 gives the plain PNG and so one chunk, a file of exactly
    // one chunk must not produce an empty second one, and one byte more needs two.
    for (const Case &c : {Case{0, 1}, Case{1048576, 1}, Case{1048577, 2}}) {
        const PickedFile f = file(QStringLiteral("v%1.mp4").arg(c.size), c.size);
        bloc->add(MediaChunkedUploadRequested{f, QStringLiteral("video"), {}, {}});
        ASSERT_TRUE(waitUntil([&] { return uploaded(f.path); }));
        EXPECT_EQ(chunkIndexes(QStringLiteral("up-%1").arg(inits)).size(), c.chunks) << c.size;
    }
    // The three files left 1 + 1 + 2 records, so index 2 is the full first chunk of the third file
    // and the last record is its single remaining byte.
    EXPECT_EQ(chunks.at(2).size, 1048576);
    EXPECT_EQ(chunks.last().size, 1);

    const PickedFile big = file(QStringLiteral("big.mp4"), 5 * 1048576);
    // Five chunks with indexes 0 to 4, of which the third is refused.
    refuseChunk = 2;
    QList<double> progress;
    // Notes a value when it differs from the previous one, since many state changes do not touch
    // this file's progress and would fill the list with repeats.
    QObject::connect(bloc.get(), &StateHolder::stateChanged, [&] {
        if (st().mediaUploadProgressByPath.contains(big.path))
            if (progress.isEmpty() || progress.last() != st().mediaUploadProgressByPath.value(big.path))
                progress.append(st().mediaUploadProgressByPath.value(big.path));
    });
    bloc->add(MediaChunkedUploadRequested{big, QStringLiteral("video"), {}, {}});
    ASSERT_TRUE(waitUntil([&] { return st().mediaUploadFailedByPath.value(big.path); }));
    const QString id = QStringLiteral("up-%1").arg(inits);
    // The message counts from 1, so index 2 reads as chunk 3 of 5, while the stored next chunk
    // below is the zero-based index.
    EXPECT_TRUE(st().mediaMessage->startsWith(QStringLiteral("Upload failed at chunk 3/5: ")));
    EXPECT_EQ(st().mediaUploadNextChunkByPath.value(big.path), 2);
    // The upload id is kept together with the next chunk. Without both, a retry would have to
    // start over.
    EXPECT_EQ(st().mediaUploadIdByPath.value(big.path), id);

    // From here the list shows the retry alone.
    progress.clear();
    bloc->add(MediaChunkedUploadRequested{big, QStringLiteral("video"), {}, {}});
    ASSERT_TRUE(waitUntil([&] { return uploaded(big.path); }));
    // No new init was sent, so the retry went on with the same upload.
    EXPECT_EQ(QStringLiteral("up-%1").arg(inits), id);
    // Chunks 0 and 1 came before the refusal and 2 to 4 after it. A restart would show 0 and 1
    // twice.
    EXPECT_EQ(chunkIndexes(id), (QList<qint64>{0, 1, 2, 3, 4}));
    ASSERT_GE(progress.size(), 2);
    EXPECT_EQ(progress.at(0), 0.0);
    // The retry starts at 0.0, and its first chunk is index 2, after which three of five are held:
    // 3 / 5 = 0.6. The values 0.2 and 0.4 must not appear again.
    EXPECT_EQ(progress.at(1), 0.6);
    EXPECT_EQ(st().productData.value(QStringLiteral("video_url")).toString(), QStringLiteral("http://127.0.0.1/media/big.mp4"));
}

TEST_F(ProductCreateBlocTest, FailedCompletionRetriesOnlyTheCompletionAndChangedFileStartsAnew)
{
    make();
    openDraft();
    const PickedFile v = file(QStringLiteral("clip.mp4"), 2 * 1048576);
    refuseComplete = true;
    bloc->add(MediaChunkedUploadRequested{v, QStringLiteral("video"), {}, {}});
    ASSERT_TRUE(waitUntil([&] { return st().mediaUploadFailedByPath.value(v.path); }));
    EXPECT_TRUE(st().mediaMessage->startsWith(QStringLiteral("Upload complete failed: ")));
    // All chunks are on the service by now and only the last step failed, so the retry must leave
    // this count unchanged.
    const qsizetype sent = chunks.size();
    bloc->add(MediaChunkedUploadRequested{v, QStringLiteral("video"), {}, {}});
    ASSERT_TRUE(waitUntil([&] { return uploaded(v.path); }));
    EXPECT_EQ(chunks.size(), sent);
    EXPECT_EQ(completions.size(), 2);

    // Refused mid-way, then the file grows: the next request starts a new upload.
    const PickedFile g = file(QStringLiteral("grow.mp4"), 3 * 1048576);
    // The first chunk is accepted and the second refused, which leaves a half-done upload that
    // could be resumed.
    refuseChunk = 1;
    bloc->add(MediaChunkedUploadRequested{g, QStringLiteral("video"), {}, {}});
    ASSERT_TRUE(waitUntil([&] { return st().mediaUploadFailedByPath.value(g.path); }));
    const int initsBefore = inits;
    // Same path, new content and length, while g still carries the old size. The four chunks
    // expected below show that the size is read from disk again; resuming would have joined parts
    // of two different files.
    writeFile(QStringLiteral("grow.mp4"), QByteArray(4 * 1048576, 'y'));
    bloc->add(MediaChunkedUploadRequested{g, QStringLiteral("video"), {}, {}});
    ASSERT_TRUE(waitUntil([&] { return uploaded(g.path); }));
    EXPECT_EQ(inits, initsBefore + 1);
    EXPECT_EQ(chunkIndexes(QStringLiteral("up-%1").arg(inits)), (QList<qint64>{0, 1, 2, 3}));

    // A file gone since it was picked fails like a chunk, and no request is sent.
    const qsizetype requests = service.requests().size();
    // There is no wait before the checks: a missing file is noticed at once. It counts as one
    // chunk in the message, hence 1/1.
    bloc->add(MediaChunkedUploadRequested{PickedFile{QStringLiteral("/nowhere/x.jpg"), QStringLiteral("x.jpg")},
                                          QStringLiteral("gallery"), {}, 0});
    EXPECT_TRUE(st().mediaUploadFailedByPath.value(QStringLiteral("/nowhere/x.jpg")));
    EXPECT_TRUE(st().mediaMessage->startsWith(QStringLiteral("Upload failed at chunk 1/1: ")));
    EXPECT_EQ(service.requests().size(), requests);
}

TEST_F(ProductCreateBlocTest, PickingPhotos)
{
    make();
    set(QStringLiteral("images"), QVariantList{QStringLiteral("u1"), QStringLiteral("u2"), QStringLiteral("u3")});
    openDraft();
    // Three photos are there and the list holds five, so n1 and n2 take the free places. n3 is a
    // valid picture without a place, and n4 is refused for its extension, which is the message
    // that stays.
    picker->next = {file(QStringLiteral("n1.jpg"), 10).path, file(QStringLiteral("n2.png"), 10).path,
                    file(QStringLiteral("n3.jpg"), 10).path, file(QStringLiteral("n4.gif"), 10).path};
    bloc->add(MediaImagesPicked{PickSource::gallery});
    EXPECT_EQ(picker->quality, 80);
    // The picker is asked for the full limit of five, not for the two places left, so the bloc has
    // to cut the answer itself.
    EXPECT_EQ(picker->limit, 5);
    EXPECT_EQ(st().imagesRaw().size(), 5);
    EXPECT_EQ(st().mediaMessage, QStringLiteral("Only JPEG, PNG, and WebP images are allowed."));
    ASSERT_TRUE(waitUntil([&] { return completions.size() == 2 && idle(); }));
    QList<int> orders;
    for (const QJsonObject &c : completions)
        orders.append(c.value(QStringLiteral("sort_order")).toInt());
    // Uploads may complete in any order, so the numbers are sorted before comparing. The new
    // photos follow the three existing ones and get 3 and 4.
    std::sort(orders.begin(), orders.end());
    EXPECT_EQ(orders, (QList<int>{3, 4}));

    // This bloc has no draft, so the photo simply stays in the list and no upload interferes with
    // the duplicate check.
    make();
    picker->next = {file(QStringLiteral("same.jpg"), 10).path};
    bloc->add(MediaImagesPicked{PickSource::gallery});
    // The same path again must be refused with a message and leave one entry.
    bloc->add(MediaImagesPicked{PickSource::gallery});
    EXPECT_EQ(st().mediaMessage, QStringLiteral("Image already added."));
    EXPECT_EQ(st().imagesRaw().size(), 1);
}

TEST_F(ProductCreateBlocTest, SubmissionRefusalsInOrder)
{
    make();
    openDraft();
    const PickedFile a = file(QStringLiteral("a.jpg"), 10);
    set(QStringLiteral("images"), QVariantList{QVariant::fromValue(a)});
    // Makes the upload that the first press starts fail at its only chunk, which leads to the
    // third refusal below.
    refuseChunk = 0;
    // The photo has no upload yet. The press requests one and refuses to save, so that no product
    // is created without its picture.
    bloc->add(Submitted{});
    EXPECT_EQ(st().errorMessage, QStringLiteral("Uploading media… please wait until uploads finish, then tap Save again."));
    EXPECT_EQ(st().status, ProductCreateStatus::failure);
    EXPECT_TRUE(st().mediaUploadingByPath.value(a.path)); // the upload was requested
    // No events were processed since the first press, so the upload is still running and the
    // second refusal applies.
    bloc->add(Submitted{});
    EXPECT_EQ(st().errorMessage, QStringLiteral("Uploads in progress. Please wait until all uploads finish."));
    // After the failure the refusal asks for a retry of the photo; it does not start the upload
    // again by itself.
    ASSERT_TRUE(waitUntil([&] { return st().mediaUploadFailedByPath.value(a.path); }));
    bloc->add(Submitted{});
    EXPECT_EQ(st().errorMessage, QStringLiteral("Some uploads failed. Tap the retry icon on each failed item."));
    EXPECT_TRUE(creates.isEmpty());
    // The same refusal again is a new state, so the page can show it again.
    const ProductCreateState refused = st();
    bloc->add(Submitted{});
    EXPECT_EQ(st().errorMessage, refused.errorMessage);
    // The error text is the same, so the counter is what makes the two states differ.
    EXPECT_EQ(st().failureCount, refused.failureCount + 1);

    // A failed photo that was removed holds nothing back.
    bloc->add(ImageRemoved{0});
    set(QStringLiteral("name"), QStringLiteral("Spring Rolls"));
    bloc->add(Submitted{});
    ASSERT_TRUE(waitUntil([&] { return st().status == ProductCreateStatus::success; }));
    // None of the earlier presses sent a create call; this is the first and only one.
    ASSERT_EQ(creates.size(), 1);
}

TEST_F(ProductCreateBlocTest, CreateSendsOncePerPressAndReportsFailures)
{
    make();
    openDraft();
    set(QStringLiteral("name"), QStringLiteral("នំបញ្ចុក Num Banh Chok"));
    set(QStringLiteral("selling_price"), 2.5);
    set(QStringLiteral("seo_keywords"), QStringLiteral("a, , b"));
    set(QStringLiteral("video_url"), QStringLiteral(""));
    bloc->add(Submitted{});
    // Loading is set before any answer arrives, which is what lets the second press below be
    // ignored.
    EXPECT_EQ(st().status, ProductCreateStatus::loading);
    EXPECT_EQ(st().uploadProgress, 0.0);
    bloc->add(Submitted{}); // a second press while the call runs
    ASSERT_TRUE(waitUntil([&] { return st().status == ProductCreateStatus::success; }));
    // Gives a wrongly sent second create time to arrive; counting right after the success could
    // miss it.
    testing::spinFor(50);
    ASSERT_EQ(creates.size(), 1);
    const QJsonObject body = creates.first();
    // The draft's status is draft, so the create call is what turns it into an active product.
    EXPECT_EQ(body.value(QStringLiteral("status")).toString(), QStringLiteral("active"));
    EXPECT_EQ(body.value(QStringLiteral("selling_price")).toDouble(), 2.5);
    EXPECT_EQ(body.value(QStringLiteral("seo")).toObject().value(QStringLiteral("keywords")).toArray(),
              (QJsonArray{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(body.contains(QStringLiteral("video_url")));
    // No photo kept: the list goes empty, so none of the draft's uploads stays on the product.
    EXPECT_EQ(body.value(QStringLiteral("images")), QJsonValue(QJsonArray()));
    EXPECT_EQ(st().createdProduct->id, QStringLiteral("D1"));
    // The progress belongs to the running call and is cleared when it ends.
    EXPECT_FALSE(st().uploadProgress);

    // Stays set for the rest of the test, so the second bloc's create is refused. The service's
    // reason must reach the page instead of a general text.
    createAnswer = FakeResponse::failure(422, QStringLiteral("Validation failed: name"));
    make();
    openDraft();
    bloc->add(Submitted{});
    ASSERT_TRUE(waitUntil([&] { return st().status == ProductCreateStatus::failure; }));
    EXPECT_TRUE(st().errorMessage->contains(QStringLiteral("Validation failed: name")));
}

TEST_F(ProductCreateBlocTest, AnalysisPhotoAloneBecomesTheCoverAndCreates)
{
    make();
    openDraft();
    // The photo stands in the analysis keys and not in images, as the submission has to find it
    // there.
    const PickedFile photo = file(QStringLiteral("ai.jpg"), 100);
    set(QStringLiteral("analysis_image_file"), QVariant::fromValue(photo));
    set(QStringLiteral("analysis_image_path"), photo.path);
    bloc->add(Submitted{});
    // Unlike a photo waiting in images, this one does not cause a refusal: a single press uploads
    // it as the cover and then creates. No create progress is shown yet, because the upload comes
    // first.
    EXPECT_EQ(st().status, ProductCreateStatus::loading);
    EXPECT_FALSE(st().uploadProgress);
    ASSERT_TRUE(waitUntil([&] { return st().status == ProductCreateStatus::success; }));
    ASSERT_EQ(completions.size(), 1);
    EXPECT_EQ(completions.first().value(QStringLiteral("purpose")).toString(), QStringLiteral("cover"));
    EXPECT_EQ(completions.first().value(QStringLiteral("is_cover")), QJsonValue(true));
    EXPECT_EQ(completions.first().value(QStringLiteral("sort_order")).toInt(), 0);
    EXPECT_EQ(creates.size(), 1);
    // The internal mark that carries the press over the upload must be gone, or a later upload
    // could trigger another create.
    EXPECT_FALSE(st().productData.contains(QStringLiteral("_auto_submit_after_cover_upload")));
}

TEST_F(ProductCreateBlocTest, TheCreateNamesTheKeptPhotosInOrderAndNotTheRemovedOne)
{
    make();
    openDraft();
    // Size 0 gives the plain PNG, so this file has content despite its name.
    const PickedFile a = file(QStringLiteral("empty.jpg"), 0), b = file(QStringLiteral("b.jpg"), 10),
                     c = file(QStringLiteral("c.jpg"), 10);
    set(QStringLiteral("images"), QVariantList{QVariant::fromValue(a), QVariant::fromValue(b), QVariant::fromValue(c)});
    bloc->add(MediaChunkedUploadRequested{a, QStringLiteral("cover"), true, 0});
    bloc->add(MediaChunkedUploadRequested{b, QStringLiteral("gallery"), {}, 1});
    bloc->add(MediaChunkedUploadRequested{c, QStringLiteral("gallery"), {}, 2});
    ASSERT_TRUE(waitUntil([&] { return completions.size() == 3 && idle(); }));
    // The cover is removed after its upload, so the service's draft still lists it, with the
    // newest photo first. The create call must go by the bloc's own list instead.
    bloc->add(ImageRemoved{0});
    set(QStringLiteral("name"), QStringLiteral("ក្រមា Krama"));
    bloc->add(Submitted{});
    ASSERT_TRUE(waitUntil([&] { return st().status == ProductCreateStatus::success; }));
    ASSERT_EQ(creates.size(), 1);
    const QJsonObject body = creates.first();
    EXPECT_EQ(body.value(QStringLiteral("images")).toArray(),
              (QJsonArray{QStringLiteral("http://127.0.0.1/media/b.jpg"), QStringLiteral("http://127.0.0.1/media/c.jpg")}));
    // With the old cover gone, the first photo kept takes its place as the main image.
    EXPECT_EQ(body.value(QStringLiteral("image")).toString(), QStringLiteral("http://127.0.0.1/media/b.jpg"));
}

TEST_F(ProductCreateBlocTest, APhotoRemovedAfterItsUploadIsTakenOffTheDraftToo)
{
    QList<QJsonObject> patches;
    // Answers with the patched image list without changing the fixture's draft, and records the
    // bodies for the checks below.
    service.onHandler(QStringLiteral("PATCH"), QStringLiteral("products/*"), [&](const FakeRequest &r) {
        patches.append(r.jsonObject());
        QJsonObject after = draft;
        after.insert(QStringLiteral("images"), r.jsonObject().value(QStringLiteral("images")));
        return FakeResponse::ok(after);
    });
    make();
    openDraft();
    const PickedFile a = file(QStringLiteral("a.jpg"), 10), b = file(QStringLiteral("b.jpg"), 10);
    set(QStringLiteral("images"), QVariantList{QVariant::fromValue(a), QVariant::fromValue(b)});
    bloc->add(MediaChunkedUploadRequested{a, QStringLiteral("cover"), true, 0});
    bloc->add(MediaChunkedUploadRequested{b, QStringLiteral("gallery"), {}, 1});
    ASSERT_TRUE(waitUntil([&] { return completions.size() == 2 && idle(); }));
    // Uploading alone sends no patch, so the single one awaited below comes from the removal.
    EXPECT_TRUE(patches.isEmpty());
    bloc->add(ImageRemoved{0});
    ASSERT_TRUE(waitUntil([&] { return patches.size() == 1; }));
    // The patch names the photos that remain rather than the one removed, and moves the main image
    // to the first of them.
    EXPECT_EQ(patches.first().value(QStringLiteral("images")).toArray(), (QJsonArray{QStringLiteral("http://127.0.0.1/media/b.jpg")}));
    EXPECT_EQ(patches.first().value(QStringLiteral("image")).toString(), QStringLiteral("http://127.0.0.1/media/b.jpg"));
}

TEST_F(ProductCreateBlocTest, DiscardingTheWorkRemovesTheDraftWithWhatItMadeOnTheService)
{
    QStringList deleted;
    service.onHandler(QStringLiteral("DELETE"), QStringLiteral("products/*"), [&](const FakeRequest &r) {
        deleted.append(r.path);
        return FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), QStringLiteral("D1")}});
    });
    make();
    openDraft();
    set(QStringLiteral("name"), QStringLiteral("Krama"));
    bloc->forgetTypedWork();
    bloc.reset(); // the page closes at once; the request goes on
    // The bloc is already destroyed, so the request must not depend on it to reach the service.
    ASSERT_TRUE(waitUntil([&] { return deleted.size() == 1; }));
    EXPECT_EQ(deleted.first(), QStringLiteral("products/D1"));
}

TEST_F(ProductCreateBlocTest, VariantsStoredOnTheDraftAreSentByIdWithTheirOpeningStock)
{
    VariantEditModel stored{QStringLiteral("dv1")};
    // The id on the model marks a variant the service already knows. The local one gets none, and
    // that difference decides whether _id is sent.
    stored.id = QStringLiteral("dv1");
    stored.price = 4;
    stored.stock = 12;
    stored.attributes = OrderedVariantMap{{QStringLiteral("Size"), QStringLiteral("M")}};
    VariantEditModel local{QStringLiteral("l1")};
    local.price = 4.5;
    local.stock = 3;
    const QJsonObject json =
        buildPayload(OrderedVariantMap{{QStringLiteral("hasVariants"), true},
                                       {QStringLiteral("variants"), QVariantList{QVariant::fromValue(stored), QVariant::fromValue(local)}}})
            .toJson()
            .toObject();
    const QJsonArray variants = json.value(QStringLiteral("variants")).toArray();
    ASSERT_EQ(variants.size(), 2);
    EXPECT_EQ(variants[0].toObject().value(QStringLiteral("_id")).toString(), QStringLiteral("dv1"));
    // The stock goes along for the stored variant too, so the quantity entered is not lost.
    EXPECT_EQ(variants[0].toObject().value(QStringLiteral("stock")).toDouble(), 12);
    // Sending an id here would name a variant the service does not have.
    EXPECT_FALSE(variants[1].toObject().contains(QStringLiteral("_id")));
    // What is written reads back the same.
    EXPECT_EQ(ProductWizardVariantPayload::fromJson(variants[0].toObject()).id, QStringLiteral("dv1"));
}

TEST_F(ProductCreateBlocTest, PhotoRemovedMidUploadStaysOut)
{
    make();
    openDraft();
    // Two chunks long, so the upload is still running when the photo is removed.
    const PickedFile a = file(QStringLiteral("a.jpg"), 2 * 1048576), b = file(QStringLiteral("b.jpg"), 10);
    set(QStringLiteral("images"), QVariantList{QVariant::fromValue(a), QVariant::fromValue(b)});
    bloc->add(MediaChunkedUploadRequested{a, QStringLiteral("cover"), true, 0});
    // Removed before any event is processed, after which b is the first photo and is requested
    // with sort order 0.
    bloc->add(ImageRemoved{0});
    bloc->add(MediaChunkedUploadRequested{b, QStringLiteral("gallery"), {}, 0});
    // Two completions are expected: the removed photo's upload still runs to its end. Its answer
    // must not put the photo back into the list.
    ASSERT_TRUE(waitUntil([&] { return completions.size() == 2 && idle(); }));
    EXPECT_EQ(st().imagesRaw(), QVariantList{QStringLiteral("http://127.0.0.1/media/b.jpg")});
}

TEST_F(ProductCreateBlocTest, TheAnalysedPhotoIsTheFirstImageAndTheDetectedBrandAndCategoryAreChosen)
{
    make();
    const PickedFile photo = file(QStringLiteral("kettle.jpg"), 100);
    picker->next = {photo.path};
    bloc->add(ImagePicked{PickSource::gallery});
    // The picker answers at once and the analysis starts with it, so the sink is there without
    // waiting.
    ASSERT_TRUE(analysisRepo->sink);
    // "Product Images" counts the photo analysed: it is the product's first, so no refusal.
    ASSERT_EQ(st().images().size(), 1);
    EXPECT_EQ(st().images().first().path, photo.path);
    EXPECT_FALSE(create_page::step0FieldErrors(st().productData, st().images()).contains(QStringLiteral("images")));

    // The analysis gives ids and names as separate texts. The form shows whole brand and category
    // objects, so the bloc has to build them from these pairs.
    ProductAnalysisResult result;
    result.autoFill.name = QStringLiteral("កំសៀវ Kettle");
    result.autoFill.brandId = QStringLiteral("b-7");
    result.autoFill.brandName = QStringLiteral("Angkor Home");
    result.autoFill.primaryCategoryId = QStringLiteral("c-3");
    result.autoFill.categoryName = QStringLiteral("Kitchen · ផ្ទះបាយ");
    analysisRepo->sink->add(AnalysisProgress{AnalysisStage::completed, 100, {}, result, {}});
    const QVariant brand = st().productData.value(QStringLiteral("selected_brand"));
    // Checked before value<Brand>(), which would return a default brand for any other type and
    // make the failure harder to read.
    ASSERT_EQ(brand.metaType(), QMetaType::fromType<Brand>());
    EXPECT_EQ(brand.value<Brand>().id, QStringLiteral("b-7"));
    EXPECT_EQ(brand.value<Brand>().name, QStringLiteral("Angkor Home"));
    const QVariant category = st().productData.value(QStringLiteral("selected_primary_category"));
    ASSERT_EQ(category.metaType(), QMetaType::fromType<CategoryModel>());
    EXPECT_EQ(category.value<CategoryModel>().id, QStringLiteral("c-3"));
    EXPECT_EQ(category.value<CategoryModel>().name, QStringLiteral("Kitchen · ផ្ទះបាយ"));
    // What is shown is what is sent.
    const QJsonObject wire = buildPayload(st().productData).toJson().toObject();
    EXPECT_EQ(wire.value(QStringLiteral("brand_id")).toString(), QStringLiteral("b-7"));
    EXPECT_EQ(wire.value(QStringLiteral("primary_category_id")).toString(), QStringLiteral("c-3"));
}

TEST_F(ProductCreateBlocTest, AnalysisRunFillsEmptyFieldsAndEnds)
{
    make();
    const PickedFile photo = file(QStringLiteral("mug.jpg"), 100);
    picker->next = {photo.path};
    set(QStringLiteral("name"), QStringLiteral("  "));
    set(QStringLiteral("_ai_filled"), QVariantList{QStringLiteral("old")});
    bloc->add(ImagePicked{PickSource::camera});
    // A photo taken for analysis is asked for at quality 50, against 80 for gallery photos in
    // PickingPhotos.
    EXPECT_EQ(picker->quality, 50);
    EXPECT_TRUE(st().isAnalyzing);
    // Marks of an earlier run are dropped at the start, so they cannot mix with those of the new
    // one.
    EXPECT_FALSE(st().productData.contains(QStringLiteral("_ai_filled")));
    ASSERT_TRUE(analysisRepo->sink);
    int emissions = 0;
    QObject::connect(bloc.get(), &StateHolder::stateChanged, [&] { ++emissions; });
    for (AnalysisStage stage : {AnalysisStage::queued, AnalysisStage::preflight, AnalysisStage::vision})
        analysisRepo->sink->add(AnalysisProgress{stage});
    // One state change per stage: the page follows the progress, and no stage is skipped or
    // reported twice.
    EXPECT_EQ(emissions, 3);
    EXPECT_EQ(st().analysisProgress->stage, AnalysisStage::vision);

    ProductAnalysisResult result;
    result.autoFill.name = QStringLiteral(" ពែង Mug ");
    result.autoFill.tags = QStringList{QStringLiteral("mug")};
    analysisRepo->sink->add(AnalysisProgress{AnalysisStage::completed, 100, {}, result, {}});
    EXPECT_FALSE(st().isAnalyzing);
    EXPECT_TRUE(st().isAnalysisApplied);
    // The name typed as spaces counted as empty and was filled, with the suggestion trimmed.
    EXPECT_EQ(st().productData.value(QStringLiteral("name")).toString(), QStringLiteral("ពែង Mug"));
    EXPECT_EQ(st().productData.value(QStringLiteral("_ai_filled")).toStringList(),
              (QStringList{QStringLiteral("name"), QStringLiteral("tags")}));
    EXPECT_EQ(st().analysisMessage, QStringLiteral("Fields auto-filled from image analysis."));

    // Dismissing takes away the result and the photo, but keeps the values already filled in.
    bloc->add(AnalysisDismissed{});
    EXPECT_FALSE(st().analysisResult);
    EXPECT_FALSE(st().productData.contains(QStringLiteral("analysis_image_file")));
    EXPECT_EQ(st().productData.value(QStringLiteral("name")).toString(), QStringLiteral("ពែង Mug"));

    struct Case {
        std::function<void(StreamSink<AnalysisProgress> &)> drive;
        std::optional<QString> error;
        std::optional<QString> message;
    };
    // The ways a run can end. A completed run without suggestions is a message, not an error; a
    // failed stage may bring its own text; a stream error loses its "Exception:" prefix; and a
    // stream that closes without a final stage counts as a failure, so the page does not stay in
    // the analysing state.
    const QList<Case> cases{
        {[](auto &s) { s.add(AnalysisProgress{AnalysisStage::completed, 100, {}, ProductAnalysisResult{}, {}}); },
         std::nullopt, QStringLiteral("Analysis complete — no suggestions detected.")},
        {[](auto &s) { s.add(AnalysisProgress{AnalysisStage::failed, {}, {}, {}, QString()}); },
         QStringLiteral("Analysis failed"), std::nullopt},
        {[](auto &s) {
             s.add(AnalysisProgress{AnalysisStage::failed, {}, {}, {}, QStringLiteral("Analysis job timed out (polling cap reached)")});
         },
         QStringLiteral("Analysis job timed out (polling cap reached)"), std::nullopt},
        {[](auto &s) { s.fail(QStringLiteral("Exception: analyze refused")); }, QStringLiteral("analyze refused"), std::nullopt},
        {[](auto &s) { s.close(); }, QStringLiteral("Analysis failed"), std::nullopt},
    };
    // Runs one after the other on the same bloc, so this also shows that a new run clears the
    // error or message of the one before. The sink is fetched anew for each run.
    for (const Case &c : cases) {
        bloc->add(AnalyzeImageRequested{photo});
        ASSERT_TRUE(st().isAnalyzing);
        c.drive(*analysisRepo->sink);
        EXPECT_FALSE(st().isAnalyzing);
        EXPECT_EQ(st().analysisError, c.error);
        EXPECT_EQ(st().analysisMessage, c.message);
    }

    picker->next = {file(QStringLiteral("anim.gif"), 10).path};
    bloc->add(ImagePicked{PickSource::gallery});
    EXPECT_EQ(st().mediaMessage, QStringLiteral("Only JPEG, PNG, and WebP images are allowed."));
    // One picked photo and the five runs above make six; the refused gif did not reach the
    // analysis.
    EXPECT_EQ(analysisRepo->analysed.size(), 6);
}

TEST_F(ProductCreateBlocTest, TypedWorkReturnsForThatUserAndStoreOnly)
{
    QTemporaryDir boxes;
    BoxStore store(boxes.path(), boxes.path() + QStringLiteral("/fallback"));
    // One box shared by all the blocs below, so each new bloc plays the page being opened again.
    auto drafts = std::make_shared<BoxProductCreateDrafts>(store.openStringBox(QString::fromLatin1(BoxProductCreateDrafts::boxName)));
    // The key combines user and store, so work typed in one store does not show up in another.
    const auto services = [&](const char *user, const char *storeId) {
        ProductCreateServices s;
        s.drafts = drafts;
        s.draftsKey = ProductCreateDrafts::keyFor(QString::fromLatin1(user), QString::fromLatin1(storeId));
        return s;
    };
    make(services("u1", "s1"));
    Brand brand;
    brand.id = QStringLiteral("b1");
    brand.name = QStringLiteral("អង្គរ Angkor");
    set(QStringLiteral("name"), QStringLiteral("Kampot Pepper"));
    set(QStringLiteral("selected_brand"), QVariant::fromValue(brand));
    set(QStringLiteral("images"), QVariantList{QVariant::fromValue(file(QStringLiteral("p.jpg"), 10))});
    set(QStringLiteral("_ai_filled"), QVariantList{QStringLiteral("name")});
    // Closing stores the typed work. It has to happen before the next make(), which builds the new
    // bloc while this one still exists.
    bloc->close();

    make(services("u1", "s1"));
    EXPECT_EQ(st().productData.value(QStringLiteral("name")).toString(), QStringLiteral("Kampot Pepper"));
    // The brand is an object, not plain text, and has to come back from storage as an equal one.
    EXPECT_EQ(st().productData.value(QStringLiteral("selected_brand")).value<Brand>(), brand);
    // Local photos and the marks of an analysis are left out of what is stored.
    EXPECT_FALSE(st().productData.contains(QStringLiteral("images")));
    EXPECT_FALSE(st().productData.contains(QStringLiteral("_ai_filled")));
    make(services("u1", "s2"));
    EXPECT_TRUE(st().productData.isEmpty());

    make(services("u1", "s1"));
    // A successful create ends the stored work. Closing afterwards must not write it back, or the
    // next product would start with this one's name.
    openDraft();
    bloc->add(Submitted{});
    ASSERT_TRUE(waitUntil([&] { return st().status == ProductCreateStatus::success; }));
    bloc->close();
    make(services("u1", "s1"));
    EXPECT_FALSE(st().productData.contains(QStringLiteral("name")));

    // Work the seller chose to discard does not come back, even typed just before.
    set(QStringLiteral("name"), QStringLiteral("Kep Crab"));
    bloc->close();
    make(services("u1", "s1"));
    EXPECT_EQ(st().productData.value(QStringLiteral("name")).toString(), QStringLiteral("Kep Crab"));
    set(QStringLiteral("sku"), QStringLiteral("KC-1"));
    // Both the name stored earlier and the sku just typed have to go, and the close() that follows
    // must not save them again.
    bloc->forgetTypedWork();
    bloc->close();
    make(services("u1", "s1"));
    EXPECT_TRUE(st().productData.isEmpty());
}

} // namespace
} // namespace zv
