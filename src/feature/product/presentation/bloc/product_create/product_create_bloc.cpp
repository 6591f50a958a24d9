/*
 * Runs the creation of a product from typed data, picked media and an image analysis, with
 * productData as the shared map that these write to. Events enter through onEvent, and changes
 * after construction go through update, which emits a new state and schedules the local save.
 * onCheckDrafts has to deliver a draft id before media can be uploaded or the product submitted.
 * onChunkedUpload then swaps each picked photo in the list for its URL, and onSubmitted creates
 * the product once no listed media is pending or failed and no upload is running. Uploads can
 * overlap, but their completions take turns.
 */
#include "feature/product/presentation/bloc/product_create/product_create_bloc.h"

#include "core/network/stream.h"
#include "core/utils/async.h"
#include "core/services/device_id_service.h"
#include "feature/product/data/services/chunked_upload.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "feature/product/presentation/bloc/product_create/product_create_drafts.h"
#include "feature/product/presentation/bloc/product_create/product_create_rules.h"
#include "shared/widgets/image_picker.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QPointer>
#include <QTimer>
#include <QVariantList>

#include <algorithm>
#include <coroutine>
#include <deque>
#include <exception>
#include <stdexcept>
#include <utility>

namespace zv {

using namespace product_create;

namespace {

// The list under this key mixes two kinds of entry: a PickedFile for a photo still to be uploaded,
// and a plain QString for one that already has its URL.
const QString kCreateImages = QStringLiteral("images");
const QString kCreateVideoFile = QStringLiteral("video_file");
// The path serves to recognise the analysed photo among the images, while the file entry below
// lets onSubmitted use that photo as the cover when the list is empty.
const QString kCreateAnalysisPath = QStringLiteral("analysis_image_path");
const QString kCreateAnalysisFile = QStringLiteral("analysis_image_file");
// Holds the list of keys whose values came from the analysis; onDataUpdated takes a key off it
// once that field is edited.
const QString kCreateAiFilled = QStringLiteral("_ai_filled");
// Set by coverStep and consumed by afterUploadCompleted, which submits again when it finds the
// flag.
const QString kCreateAutoSubmit = QStringLiteral("_auto_submit_after_cover_upload");

PickedFile createBlocPickedFile(const QString &path)
{
    const QFileInfo info(path);
    // A path that does not exist gives no size at all rather than 0, so a missing file can be told
    // from an empty one.
    return PickedFile{path, info.fileName(), info.exists() ? std::optional<qint64>(info.size()) : std::nullopt};
}

// Clears only the outcome of an analysis. isAnalyzing and the analysis keys in productData are
// left alone, so callers set or remove those themselves.
void createBlocClearAnalysis(ProductCreateState &s)
{
    s.isAnalysisApplied = false;
    s.analysisResult.reset();
    s.analysisError.reset();
    s.analysisMessage.reset();
    s.analysisProgress.reset();
}

// The photo URLs a completion answers with, in the product's order.
QStringList createBlocPhotoUrls(const Product &product)
{
    QStringList urls;
    // An image without a type counts as a photo; entries of another type and blank addresses are
    // left out. The trimmed form is kept because onChunkedUpload compares these strings exactly.
    for (const ImageEmbed &image : product.images)
        if (image.type.value_or(QStringLiteral("image")) == QLatin1String("image") && !image.url.trimmed().isEmpty())
            urls.append(image.url.trimmed());
    return urls;
}

} // namespace

// Completions of different files, one at a time: each picks its URL before the next asks.
struct ProductCreateBloc::Turns {
    bool busy = false;
    std::deque<std::coroutine_handle<>> waiting;

    // A free turn lets the caller go straight on, and a taken one puts its handle in the queue. In
    // both cases await_resume marks the turn as taken at the moment the caller continues.
    struct Awaiter {
        Turns *turns;
        bool await_ready() const noexcept { return !turns->busy; }
        void await_suspend(std::coroutine_handle<> h) { turns->waiting.push_back(h); }
        void await_resume() { turns->busy = true; }
    };
    void release()
    {
        // The turn is freed first, and the resumed waiter takes it again in await_resume. With A
        // holding and B and C waiting, this call resumes B and leaves C queued. The handle is
        // popped before resuming, since the resumed coroutine may itself come back here.
        busy = false;
        if (!waiting.empty()) {
            auto next = waiting.front();
            waiting.pop_front();
            next.resume();
        }
    }
};

ProductCreateBloc::ProductCreateBloc(std::shared_ptr<ProductRepository> repository, ProductCreateServices services,
                                     QObject *parent)
    : Bloc(ProductCreateState{}, parent), m_repository(std::move(repository)), m_services(std::move(services)),
      m_turns(std::make_shared<Turns>())
{
    // Local saving needs both a store and a key. Without them the timer stays null, and
    // scheduleDraftsSave does nothing.
    if (m_services.drafts && !m_services.draftsKey.isEmpty()) {
        ProductCreateState s = state();
        s.productData = m_services.drafts->load(m_services.draftsKey);
        // Emitted directly and not through update, so reading the saved data does not schedule
        // writing it back.
        emit(s);
        m_draftsTimer = makeTimer(std::max(0, m_services.draftsSaveDelayMs), true);
        connect(m_draftsTimer, &QTimer::timeout, this, [this] { saveDrafts(); });
    }
}

ProductCreateBloc::~ProductCreateBloc()
{
    // Waiting completions must not resume into a gone holder.
    m_turns->waiting.clear();
}

void ProductCreateBloc::onClose()
{
    // An active timer means a change has not been saved yet, so it is written now instead of being
    // lost with the timer.
    if (m_draftsTimer && m_draftsTimer->isActive())
        saveDrafts();
    if (m_analysis)
        m_analysis->cancel();
}

// The single gate for state changes after construction: late callbacks and resumed coroutines may
// call it freely, as a closed bloc ignores them. The change works on a copy, so what it reads is
// the state at this moment and not the one from before an await.
template <class F> void ProductCreateBloc::update(F change)
{
    if (isClosed())
        return;
    ProductCreateState next = state();
    change(next);
    // Compared before emit, which replaces the state that the copy is measured against. Changes of
    // step, status or upload progress alone do not cause a save.
    const bool dataChanged = !(next.productData == state().productData);
    emit(std::move(next));
    if (dataChanged)
        scheduleDraftsSave();
}

void ProductCreateBloc::scheduleDraftsSave()
{
    // Starting a running timer begins its delay again, so a burst of edits ends in one save after
    // the last of them.
    if (m_draftsTimer)
        m_draftsTimer->start();
}

void ProductCreateBloc::forgetTypedWork()
{
    // Once set, saveDrafts removes the stored entry instead of writing it, so a save triggered
    // later cannot bring the discarded work back.
    m_typedWorkForgotten = true;
    if (m_draftsTimer)
        m_draftsTimer->stop();
    if (m_services.drafts && !m_services.draftsKey.isEmpty())
        m_services.drafts->remove(m_services.draftsKey);
    // What the draft made on the service (its photos, the variants generated, also those made
    // before a Stop) goes with it: the next opening starts from a new draft. The request
    // outlives the page that closes now.
    if (const std::optional<QString> id = state().draftId; id && m_repository) {
        // The repository and id are parameters and not captures: parameters are kept in the
        // coroutine's own frame, whereas captures would go with the lambda object at the end of
        // this block, while the request may still be running.
        auto removeDraft = [](std::shared_ptr<ProductRepository> repository, QString draftId) -> QCoro::Task<> {
            co_await repository->deleteProduct(draftId);
        };
        detach(removeDraft(m_repository, *id), QStringLiteral("[ProductCreateBloc] discarding the draft"));
    }
}

void ProductCreateBloc::saveDrafts()
{
    if (!m_services.drafts)
        return;
    // After a successful creation the typed data belongs to a finished product, so a late save
    // clears the entry rather than offering the same data again.
    if (state().status == ProductCreateStatus::success || m_typedWorkForgotten)
        m_services.drafts->remove(m_services.draftsKey);
    else
        m_services.drafts->save(m_services.draftsKey, state().productData);
}

// The event is taken by value so that it stays in this coroutine's frame while an upload, a
// submission or a draft lookup is awaited. The other branches finish without suspending.
Job<> ProductCreateBloc::onEvent(ProductCreateEvent event)
{
    if (std::holds_alternative<StepChanged>(event)) {
        const int step = std::get<StepChanged>(event).step;
        update([step](ProductCreateState &s) { s.currentStep = step; });
    } else if (auto *d = std::get_if<DataUpdated>(&event)) {
        onDataUpdated(d->data);
    } else if (auto *p = std::get_if<ImagePicked>(&event)) {
        onImagePicked(p->source);
    } else if (auto *r = std::get_if<ImageRemoved>(&event)) {
        onImageRemoved(r->index);
    } else if (std::holds_alternative<Submitted>(event)) {
        co_await onSubmitted();
    } else if (std::holds_alternative<CheckDrafts>(event)) {
        co_await onCheckDrafts();
    } else if (auto *a = std::get_if<AnalyzeImageRequested>(&event)) {
        startAnalysis(a->file);
    } else if (std::holds_alternative<AnalysisDismissed>(event)) {
        onAnalysisDismissed();
    } else if (std::holds_alternative<AnalysisMessageCleared>(event)) {
        update([](ProductCreateState &s) { s.analysisMessage.reset(); });
    } else if (std::holds_alternative<MediaImagesPicked>(event)) {
        onMediaImagesPicked();
    } else if (auto *u = std::get_if<MediaChunkedUploadRequested>(&event)) {
        co_await onChunkedUpload(*u);
    }
    // A variant photo request comes only while there is no draft: nothing to do.
}

// Fetches the draft and lays the local data over it. If this fails, draftId stays unset: picked
// photos are then not uploaded, and onSubmitted answers that there is no active draft.
Job<> ProductCreateBloc::onCheckDrafts()
{
    update([](ProductCreateState &s) { s.isDraftLoading = true; });
    try {
        QString deviceId;
        if (m_services.deviceId) {
            deviceId = m_services.deviceId();
        } else {
            const DeviceIdService *service = DeviceIdService::instance();
            if (!service)
                throw std::runtime_error("No device id yet");
            deviceId = service->deviceId();
        }
        const Product draft = co_await m_repository->getOrCreateDraft(deviceId);
        OrderedVariantMap merged = draftToProductData(draft);
        // The draft's own photos are marked as taken before local data can replace the list. If
        // the draft holds A and the local list holds only a picked file, a completion answering A
        // and B must give that file B, not A.
        for (const QVariant &url : merged.value(kCreateImages).toList())
            m_takenUrls.insert(url.toString());
        update([&](ProductCreateState &s) {
            // Local entries are inserted last and win over the draft's. They are read after the
            // request has returned, so anything typed while it ran is kept.
            for (const auto &[key, value] : s.productData.entries())
                merged.insert(key, value);
            // Inserted after the merge, so that an entry of this name in the local data cannot
            // replace the draft just fetched.
            merged.insert(QStringLiteral("_draft_product"), QVariant::fromValue(draft));
            s.isDraftLoading = false;
            s.draftId = draft.id;
            s.productData = merged;
        });
    } catch (const std::exception &e) {
        qInfo().noquote() << "[ProductCreateBloc] draft lookup failed:" << e.what();
        update([](ProductCreateState &s) { s.isDraftLoading = false; });
        co_return;
    }
    // Photos picked or restored before the draft existed could not be uploaded then, so they are
    // queued now that draftId is set.
    enqueuePendingMediaUploads();
}

// Merges the given keys into the data and leaves the others as they are. An edited key also loses
// its mark as filled by the analysis: with marks for name and price, an update of price leaves
// only name marked.
void ProductCreateBloc::onDataUpdated(const OrderedVariantMap &data)
{
    update([&](ProductCreateState &s) {
        OrderedVariantMap next = s.productData;
        for (const auto &[key, value] : data.entries())
            next.insert(key, value);
        QStringList filled;
        for (const QVariant &k : next.value(kCreateAiFilled).toList())
            filled.append(k.toString());
        bool removed = false;
        // removeAll stands before the || so that it runs for each key. The other way round, the
        // first hit would short-circuit the later removals.
        for (const QString &key : data.keys())
            removed = filled.removeAll(key) > 0 || removed;
        if (removed) {
            // An empty list is never stored: the key disappears with its last mark.
            if (filled.isEmpty())
                next.remove(kCreateAiFilled);
            else
                next.insert(kCreateAiFilled, filled);
        }
        s.productData = next;
    });
}

void ProductCreateBloc::onImageRemoved(int index)
{
    // The list is a copy, and the facts about the entry are gathered from it before it is removed,
    // because the index means something else afterwards.
    QVariantList images = state().imagesRaw();
    if (index < 0 || index >= images.size())
        return;
    const auto file = pickedFileFrom(images.at(index));
    // A photo the draft holds already (its address stands in the list) is taken off it too.
    const bool onDraft = images.at(index).typeId() == QMetaType::QString;
    const bool wasAnalysisPhoto =
        file && state().productData.contains(kCreateAnalysisPath)
        && file->path == state().productData.value(kCreateAnalysisPath).toString();
    images.removeAt(index);
    update([&](ProductCreateState &s) {
        s.productData.insert(kCreateImages, images);
        // Removing the analysed photo also drops the marks and the outcome of its analysis. Field
        // values the analysis filled in stay in the data.
        if (wasAnalysisPhoto) {
            s.productData.remove(kCreateAnalysisPath);
            s.productData.remove(kCreateAiFilled);
            createBlocClearAnalysis(s);
        }
    });
    // Not awaited, so the list changes at once. sendDraftImages catches a failed request itself,
    // and the screen keeps the shorter list either way.
    if (onDraft && state().draftId)
        (void)sendDraftImages(*state().draftId);
}

// Sends the draft the list of uploaded photos as it stands now. Files still to be uploaded are
// skipped: for URL u1, a picked file and URL u2, the draft gets images u1 and u2 with u1 as its
// main image. With no URLs left, images is empty and image is null. The id is a copy, as it must
// last across the await.
Job<> ProductCreateBloc::sendDraftImages(QString draftId)
{
    QJsonArray urls;
    for (const QVariant &entry : state().imagesRaw())
        if (entry.typeId() == QMetaType::QString)
            urls.append(entry.toString());
    json::OrderedObject changes;
    changes.insert(QStringLiteral("images"), urls);
    changes.insert(QStringLiteral("image"), urls.isEmpty() ? QJsonValue(QJsonValue::Null) : urls.first());
    try {
        co_await m_repository->patchDraft(draftId, changes);
    } catch (const std::exception &e) {
        qInfo().noquote() << "[ProductCreateBloc] the draft's photos were not updated:" << e.what();
    }
}

void ProductCreateBloc::enqueuePendingMediaUploads()
{
    const ProductCreateState &s = state();
    const QList<PickedFile> files = s.images();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &path = files.at(i).path;
        if (s.mediaUploadingByPath.value(path, false))
            continue;
        // Progress alone does not prove an upload finished: when the chunks are all sent but the
        // completion fails, progress is 1.0 with the failed flag set. Such a file is queued again,
        // as are other failed ones.
        if (s.mediaUploadProgressByPath.contains(path) && s.mediaUploadProgressByPath.value(path) >= 1.0
            && !s.mediaUploadFailedByPath.value(path, false))
            continue;
        // The first file returned by images() goes up as the cover with sort order 0, and the
        // following ones as gallery photos with their index as the order.
        add(MediaChunkedUploadRequested{files.at(i), i == 0 ? QStringLiteral("cover") : QStringLiteral("gallery"),
                                        i == 0 ? std::optional<bool>(true) : std::nullopt, qint64(i)});
    }
}

// Handles a submission with an analysed photo but no product photos: that photo becomes the only
// image, and the flag makes the submission go on by itself once the upload is done.
void ProductCreateBloc::coverStep(const PickedFile &photo)
{
    update([&](ProductCreateState &s) {
        s.productData.insert(kCreateImages, QVariantList{QVariant::fromValue(photo)});
        s.productData.remove(kCreateAnalysisFile);
        s.productData.remove(kCreateAnalysisPath);
        s.productData.insert(kCreateAutoSubmit, true);
    });
    add(MediaChunkedUploadRequested{photo, QStringLiteral("cover"), true, 0});
    // Loading without an uploadProgress is the combination afterUploadCompleted recognises as
    // waiting for the cover. A running create call is also loading, but has its progress set to
    // 0.0.
    update([](ProductCreateState &s) {
        s.status = ProductCreateStatus::loading;
        s.errorMessage.reset();
        s.uploadProgress.reset();
    });
}

// The checks run in a fixed order: draft, cover, media not yet started, uploads running, uploads
// failed. Nothing is awaited between the test of m_creating and setting it, so two presses cannot
// both get through.
Job<> ProductCreateBloc::onSubmitted()
{
    // One create call per press: a second press while it runs is dropped.
    if (m_creating)
        co_return;
    const auto failWith = [this](const QString &text) {
        update([&](ProductCreateState &s) {
            s.status = ProductCreateStatus::failure;
            s.errorMessage = text;
            s.uploadProgress.reset();
            // The counter makes each failure a different state, even when the same message comes
            // twice in a row.
            ++s.failureCount;
        });
    };
    if (!state().draftId) {
        update([](ProductCreateState &s) {
            s.status = ProductCreateStatus::failure;
            s.errorMessage = QStringLiteral("No active draft found. Please navigate back and try again.");
            ++s.failureCount;
        });
        co_return;
    }
    const OrderedVariantMap &data = state().productData;
    const auto analysisPhoto = pickedFileFrom(data.value(kCreateAnalysisFile));
    if (state().imagesRaw().isEmpty() && analysisPhoto) {
        coverStep(*analysisPhoto);
        co_return;
    }

    const ProductCreateState &s = state();
    bool pendingImage = false;
    // Pending means never started: a path missing from the three maps reads as 0.0, not uploading
    // and not failed. Running and failed files are left to the checks further down, which have
    // their own messages.
    for (const PickedFile &file : s.images()) {
        const QString &p = file.path;
        if (s.mediaUploadProgressByPath.value(p, 0.0) < 1.0 && !s.mediaUploadingByPath.value(p, false)
            && !s.mediaUploadFailedByPath.value(p, false))
            pendingImage = true;
    }
    const auto video = pickedFileFrom(data.value(kCreateVideoFile));
    const bool videoPending = video && s.mediaUploadProgressByPath.value(video->path, 0.0) < 1.0
                              && !s.mediaUploadingByPath.value(video->path, false)
                              && !s.mediaUploadFailedByPath.value(video->path, false);
    if (pendingImage || videoPending) {
        // This queues images only, so a pending video is added separately below. The status then
        // becomes failure and not loading, so the end of these uploads does not submit on its own
        // and the user has to save again.
        enqueuePendingMediaUploads();
        if (videoPending)
            add(MediaChunkedUploadRequested{*video, QStringLiteral("video"), std::nullopt, std::nullopt});
        failWith(QStringLiteral("Uploading media… please wait until uploads finish, then tap Save again."));
        co_return;
    }
    // The whole map is examined, so an upload still running for a photo already removed from the
    // list also holds the submission back. The failure check below looks only at media still in
    // the data, so removing a failed photo clears the way.
    const bool anyUploading = std::any_of(s.mediaUploadingByPath.cbegin(), s.mediaUploadingByPath.cend(),
                                          [](bool v) { return v; });
    if (anyUploading) {
        failWith(QStringLiteral("Uploads in progress. Please wait until all uploads finish."));
        co_return;
    }
    bool anyFailed = false;
    for (const PickedFile &file : s.images())
        anyFailed = anyFailed || s.mediaUploadFailedByPath.value(file.path, false);
    if (video)
        anyFailed = anyFailed || s.mediaUploadFailedByPath.value(video->path, false);
    if (anyFailed) {
        failWith(QStringLiteral("Some uploads failed. Tap the retry icon on each failed item."));
        co_return;
    }

    update([](ProductCreateState &st) {
        st.status = ProductCreateStatus::loading;
        // A value of 0.0 is enough to tell this state from the wait in coverStep, so an upload
        // that ends meanwhile neither resets the status nor submits again.
        st.uploadProgress = 0.0;
    });
    const QString draftId = *state().draftId;
    m_creating = true;
    try {
        ProductWizardPayload payload = buildPayload(state().productData).copyWithStatus(ProductStatus::active);
        // The photos went to the draft as they were picked; the list names the ones kept, in
        // order with the cover first, so a photo removed since does not end up on the product.
        if (payload.images && !payload.images->isEmpty())
            payload.image = payload.images->first();
        else
            payload.keepEmpty.append(QStringLiteral("images"));
        const Product created = co_await m_repository->createProduct(draftId, payload);
        m_creating = false;
        update([&](ProductCreateState &st) {
            st.status = ProductCreateStatus::success;
            st.createdProduct = created;
            st.uploadProgress.reset();
        });
        if (m_services.drafts) {
            // An edit made shortly before may still have a save pending, so the timer is stopped
            // before the entry is removed.
            if (m_draftsTimer)
                m_draftsTimer->stop();
            m_services.drafts->remove(m_services.draftsKey);
        }
    } catch (...) {
        // Released before anything else, so that the next press can try again whatever happens in
        // the logging below.
        m_creating = false;
        const QString text = failureText(std::current_exception());
        // The payload is rebuilt only to log its key names, without the values. It may be what
        // threw in the first place, so a second exception is swallowed here and the user still
        // gets the message.
        try {
            QStringList keys =
                buildPayload(state().productData).copyWithStatus(ProductStatus::active).toJson().keys();
            std::sort(keys.begin(), keys.end());
            qWarning().noquote() << QStringLiteral("[ProductCreateBloc] ProductCreate submit failed draftId=") + draftId
                                        + QStringLiteral(" keys=[") + keys.join(QStringLiteral(", "))
                                        + QLatin1Char(']');
        } catch (...) {
        }
        failWith(toUserMessage(text));
    }
}

void ProductCreateBloc::onMediaImagesPicked()
{
    if (!m_services.picker)
        return;
    QPointer<ProductCreateBloc> self(this);
    // The picker may answer after the bloc has been destroyed, which the QPointer detects. An
    // empty list changes nothing, not even an earlier message.
    m_services.picker->pickImages(nullptr, pickImageQuality, pickImageLimit, [self](const QStringList &paths) {
        if (!self || paths.isEmpty())
            return;
        QList<PickedFile> picked;
        for (const QString &path : paths)
            picked.append(createBlocPickedFile(path));
        self->addPickedImages(picked);
    });
}

// Filters the picked files by validity, then by path, then by the list limit. Valid files are
// added even when others are refused, and the first refusal is the one reported.
void ProductCreateBloc::addPickedImages(const QList<PickedFile> &picked)
{
    QList<PickedFile> accepted;
    std::optional<QString> firstRefusal;
    for (const PickedFile &file : picked) {
        if (auto refusal = validateImageFile(file)) {
            if (!firstRefusal)
                firstRefusal = refusal;
        } else {
            accepted.append(file);
        }
    }
    if (accepted.isEmpty()) {
        update([&](ProductCreateState &s) { s.mediaMessage = firstRefusal; });
        return;
    }
    const QVariantList existing = state().imagesRaw();
    QSet<QString> known;
    for (const QVariant &entry : existing)
        if (auto file = pickedFileFrom(entry))
            known.insert(file->path);
    QList<PickedFile> fresh;
    for (const PickedFile &file : accepted)
        if (!known.contains(file.path)) {
            fresh.append(file);
            // Adding the path at once also catches the same file occurring twice within one
            // selection.
            known.insert(file.path);
        }
    if (fresh.isEmpty()) {
        update([](ProductCreateState &s) { s.mediaMessage = QStringLiteral("Image already added."); });
        return;
    }
    QVariantList list = existing;
    for (const PickedFile &file : fresh)
        list.append(QVariant::fromValue(file));
    list = list.mid(0, listImageLimit);
    update([&](ProductCreateState &s) {
        s.productData.insert(kCreateImages, list);
        // With no refusal this is empty and so clears the message of an earlier attempt.
        s.mediaMessage = firstRefusal;
    });
    // Without a draft the files just stay in the list, and onCheckDrafts queues them once it has
    // one.
    if (!state().draftId)
        return;
    for (qsizetype i = 0; i < fresh.size(); ++i) {
        // Files cut off by the limit must not be uploaded. With 8 photos present, 4 new ones and a
        // limit of 10, positions 8 and 9 are queued and position 10 ends the loop.
        const qsizetype position = existing.size() + i;
        if (position >= list.size())
            break;
        add(MediaChunkedUploadRequested{fresh.at(i), QStringLiteral("gallery"), std::nullopt, qint64(position)});
    }
}

// Uploads one file and records its progress by path. A failure keeps the upload object, so that a
// new request for the same path can continue it; a success replaces the picked entry with the URL
// and drops the object.
Job<> ProductCreateBloc::onChunkedUpload(MediaChunkedUploadRequested request)
{
    if (!state().draftId)
        co_return;
    const QString path = request.file.path;
    update([&](ProductCreateState &s) {
        s.mediaUploadProgressByPath.insert(path, 0.0);
        s.mediaUploadingByPath.insert(path, true);
        s.mediaUploadFailedByPath.insert(path, false);
    });
    const auto markFailed = [this, path](const QString &message, std::optional<qint64> nextChunk,
                                         const ChunkedUpload *upload) {
        update([&](ProductCreateState &s) {
            s.mediaUploadingByPath.insert(path, false);
            s.mediaUploadFailedByPath.insert(path, true);
            s.mediaMessage = message;
            // The id and chunk count are stored only once the upload has an id, since the resume
            // test below needs both to match.
            if (upload && !upload->uploadId().isEmpty()) {
                s.mediaUploadIdByPath.insert(path, upload->uploadId());
                s.mediaUploadTotalChunksByPath.insert(path, upload->totalChunks());
            }
            if (nextChunk)
                s.mediaUploadNextChunkByPath.insert(path, *nextChunk);
        });
    };

    const QFileInfo info(path);
    const qint64 size = info.isFile() ? info.size() : 0;
    // The lower bound gives an empty file a count of one chunk, so messages do not speak of a
    // total of 0.
    const qint64 chunks = std::clamp<qint64>(ChunkedUpload::chunksFor(size), 1, maxChunks);
    if (!info.isFile() || !info.isReadable()) {
        // An unreadable file fails like its first unsent chunk.
        const qint64 next = state().mediaUploadNextChunkByPath.value(path, 0);
        markFailed(QStringLiteral("Upload failed at chunk %1/%2: Cannot read the file %3")
                       .arg(next + 1)
                       .arg(state().mediaUploadTotalChunksByPath.value(path, chunks))
                       .arg(request.file.name),
                   next, nullptr);
        co_return;
    }

    // An upload stays in this map until it succeeds, which is how a retry finds the earlier
    // attempt.
    std::shared_ptr<ChunkedUpload> upload = m_uploads.value(path);
    // The same bytes can go on under the same id; a changed file starts anew.
    const bool resume = upload && !upload->uploadId().trimmed().isEmpty() && !upload->isComplete()
                        && upload->totalChunks() == chunks && upload->totalSize() == size
                        && state().mediaUploadTotalChunksByPath.value(path, -1) == chunks;
    if (!resume) {
        UploadTarget target{*state().draftId, std::nullopt, request.purpose,
                            UploadCompletion{request.isCover, request.sortOrder, completionImageQuality}};
        upload = std::make_shared<ChunkedUpload>(m_repository, request.file,
                                                 guessContentType(request.file.name).toUtf8(), target);
        m_uploads.insert(path, upload);
    }
    // A plain callback of the upload, called as it goes and maybe after the holder has gone.
    QPointer<ProductCreateBloc> holder(this);
    // A raw pointer, because a shared_ptr captured in the upload's own handler would make the
    // upload keep itself alive.
    ChunkedUpload *raw = upload.get();
    upload->setProgressHandler([holder, raw, path](qint64, qint64) {
        if (!holder)
            return;
        holder->update([&](ProductCreateState &s) {
            s.mediaUploadIdByPath.insert(path, raw->uploadId());
            s.mediaUploadTotalChunksByPath.insert(path, raw->totalChunks());
            s.mediaUploadNextChunkByPath.insert(path, raw->nextChunk());
            // With 2 of 8 chunks sent this is 0.25. It reaches 1.0 before the completion call has
            // answered, which is why the uploading flag is kept separately.
            s.mediaUploadProgressByPath.insert(path, double(raw->nextChunk()) / double(raw->totalChunks()));
        });
    });
    std::weak_ptr<Turns> turns = m_turns;
    // Records whether this upload has the turn. One that fails in an early chunk never passed the
    // gate, and must not free a turn held by another upload.
    auto holdsTurn = std::make_shared<bool>(false);
    upload->setCompletionGate([turns, holdsTurn]() -> QCoro::Task<> {
        auto t = turns.lock();
        if (!t)
            co_return;
        co_await Turns::Awaiter{t.get()};
        *holdsTurn = true;
    });
    const auto releaseTurn = [turns, holdsTurn] {
        // The exchange makes a second call harmless: the turn is given back at most once for each
        // time it was taken.
        if (!std::exchange(*holdsTurn, false))
            return;
        if (auto t = turns.lock())
            t->release();
    };

    ChunkedUploadResult result;
    try {
        result = resume ? co_await upload->resume() : co_await upload->start();
    } catch (...) {
        const QString text = withoutExceptionPrefix(failureText(std::current_exception()));
        // The upload's own progress tells which step failed: no id means it never began, an unsent
        // chunk means the transfer broke, and otherwise the completion failed. Chunks are counted
        // from 0 but shown from 1, so nextChunk 3 of 8 reads as chunk 4/8.
        if (upload->uploadId().isEmpty()) {
            markFailed(QStringLiteral("Upload init failed: ") + text, std::nullopt, upload.get());
        } else if (upload->nextChunk() < upload->totalChunks()) {
            markFailed(QStringLiteral("Upload failed at chunk %1/%2: %3")
                           .arg(upload->nextChunk() + 1)
                           .arg(upload->totalChunks())
                           .arg(text),
                       upload->nextChunk(), upload.get());
        } else {
            markFailed(QStringLiteral("Upload complete failed: ") + text, upload->nextChunk(), upload.get());
        }
        releaseTurn();
        co_return;
    }

    const Product product = result.product.value_or(Product{});
    if (request.purpose == QLatin1String("video")) {
        const QString url = product.videoUrl.value_or(QString()).trimmed();
        // Without a URL there is nothing to put in the data, so this counts as a failure, and the
        // turn is given back before leaving.
        if (url.isEmpty()) {
            markFailed(QStringLiteral("Upload complete failed: Upload completed but no video URL returned"),
                       upload->nextChunk(), upload.get());
            releaseTurn();
            co_return;
        }
        update([&](ProductCreateState &s) {
            s.productData.insert(QStringLiteral("video_url"), url);
            s.productData.remove(kCreateVideoFile);
        });
    } else {
        // The completion answers with the product's photos, not with the one just added, so the
        // new one is found by exclusion. With a and b known and a, c, b returned, c is chosen.
        QSet<QString> known = m_takenUrls;
        for (const QVariant &entry : state().imagesRaw())
            if (entry.metaType().id() == QMetaType::QString)
                known.insert(entry.toString());
        const QStringList candidates = createBlocPhotoUrls(product);
        QString url;
        for (const QString &c : candidates)
            if (!known.contains(c)) {
                url = c;
                break;
            }
        // When the photos returned are all known already, the last one is taken.
        if (url.isEmpty() && !candidates.isEmpty())
            url = candidates.last();
        // Remembered even if the photo has since been removed from the list, so that the next
        // completion does not mistake this URL for its own.
        if (!url.isEmpty())
            m_takenUrls.insert(url);
        update([&](ProductCreateState &s) {
            QVariantList images = s.imagesRaw();
            qsizetype at = -1;
            for (qsizetype i = 0; i < images.size(); ++i) {
                const auto file = pickedFileFrom(images.at(i));
                if (file && file->path == path) {
                    at = i;
                    break;
                }
            }
            // A photo removed meanwhile stays removed.
            if (!url.isEmpty() && at >= 0) {
                // The entry changes from a PickedFile to a QString, which is how onImageRemoved
                // and sendDraftImages recognise a photo that is on the draft.
                images[at] = url;
                s.productData.insert(kCreateImages, images);
            }
            if (s.productData.value(kCreateAnalysisPath).toString() == path)
                s.productData.remove(kCreateAnalysisPath);
        });
    }
    // Progress 1.0 without the failed flag makes enqueuePendingMediaUploads skip this file, and
    // the resume details are of no more use.
    update([&](ProductCreateState &s) {
        s.mediaUploadProgressByPath.insert(path, 1.0);
        s.mediaUploadingByPath.insert(path, false);
        s.mediaUploadFailedByPath.insert(path, false);
        s.mediaUploadIdByPath.remove(path);
        s.mediaUploadNextChunkByPath.remove(path);
        s.mediaUploadTotalChunksByPath.remove(path);
    });
    // Another request for the same path may have put a newer upload here during the await, and
    // that one has to stay.
    if (m_uploads.value(path) == upload)
        m_uploads.remove(path);
    // Released only after the URL is in m_takenUrls and in the list, because the next waiting
    // completion may continue inside this call and picks its URL from both.
    releaseTurn();
    afterUploadCompleted();
}

// Acts only while coverStep's wait is on. It has to run after the uploading flag is cleared, as
// onSubmitted refuses while one is set.
void ProductCreateBloc::afterUploadCompleted()
{
    const ProductCreateState &s = state();
    if (s.status != ProductCreateStatus::loading || s.uploadProgress)
        return;
    if (s.productData.value(kCreateAutoSubmit).toBool()) {
        // The flag is removed before submitting, so one cover upload leads to one automatic
        // submission.
        update([](ProductCreateState &st) { st.productData.remove(kCreateAutoSubmit); });
        add(Submitted{});
    } else {
        update([](ProductCreateState &st) { st.status = ProductCreateStatus::initial; });
    }
}

void ProductCreateBloc::onImagePicked(PickSource source)
{
    if (!m_services.picker)
        return;
    QPointer<ProductCreateBloc> self(this);
    m_services.picker->pickImage(nullptr, source, analysisImageQuality, [self](std::optional<QString> path) {
        if (!self || !path)
            return;
        const PickedFile file = createBlocPickedFile(*path);
        // A refused file leaves the data and any earlier analysis untouched; only the message
        // changes.
        if (auto refusal = validateImageFile(file)) {
            self->update([&](ProductCreateState &s) { s.mediaMessage = refusal; });
            return;
        }
        self->update([&](ProductCreateState &s) {
            s.productData.insert(kCreateAnalysisPath, file.path);
            s.productData.insert(kCreateAnalysisFile, QVariant::fromValue(file));
            // The marks belong to the previous photo's analysis. The values it filled in stay as
            // ordinary data.
            s.productData.remove(kCreateAiFilled);
            s.mediaMessage.reset();
            s.isAnalyzing = true;
            createBlocClearAnalysis(s);
        });
        // With no photo yet the analysed one is the product's first: "Product Images" shows
        // it as the cover it will be, and it counts there.
        if (self->state().imagesRaw().isEmpty()) {
            self->update([&](ProductCreateState &s) { s.productData.insert(kCreateImages, QVariantList{QVariant::fromValue(file)}); });
            // Without a draft the cover waits in the list until onCheckDrafts queues it. The
            // analysis does not depend on this and starts either way.
            if (self->state().draftId)
                self->add(MediaChunkedUploadRequested{file, QStringLiteral("cover"), true, 0});
        }
        self->runAnalysisStream(file);
    });
}

void ProductCreateBloc::startAnalysis(const PickedFile &file)
{
    update([](ProductCreateState &s) {
        s.isAnalyzing = true;
        createBlocClearAnalysis(s);
    });
    runAnalysisStream(file);
}

// Starts an analysis and makes it the only one whose events count. Callers set isAnalyzing
// beforehand, and each way out of the run handled here clears it again.
void ProductCreateBloc::runAnalysisStream(const PickedFile &file)
{
    if (m_analysis)
        m_analysis->cancel();
    // If run 1 is replaced by run 2, a late item of run 1 compares 1 with 2 and is dropped, so an
    // old photo's result cannot reach the data.
    const int run = ++m_analysisRun;
    QPointer<ProductCreateBloc> self(this);
    // Shared by the callbacks, so that the end of the stream after a result is not reported as a
    // failure.
    auto finished = std::make_shared<bool>(false);
    const auto current = [self, run, finished] { return self && self->m_analysisRun == run && !*finished; };
    // Uses self without testing it, so it may be called only after current() has returned true.
    const auto fail = [self, finished](const QString &text) {
        *finished = true;
        self->update([&](ProductCreateState &s) {
            s.isAnalyzing = false;
            s.analysisError = text;
        });
    };
    try {
        Stream<AnalysisProgress> stream = m_repository->analyzeProductImageStream(file);
        m_analysis = std::make_unique<StreamSubscription>(stream.listen(
            [self, current, finished](const AnalysisProgress &item) {
                if (!current())
                    return;
                // A completed item without a result does not count as the end. It is shown as
                // progress, and if the stream then closes the run ends as failed.
                if (item.stage == AnalysisStage::completed && item.result) {
                    *finished = true;
                    const OrderedVariantMap patch = analysisPatchData(*item.result);
                    self->update([&](ProductCreateState &s) {
                        // Merged into the data as it is when the result arrives, so that
                        // mergeAnalysisPatch sees what was typed during the analysis.
                        s.productData = mergeAnalysisPatch(s.productData, patch);
                        s.isAnalyzing = false;
                        s.isAnalysisApplied = !patch.isEmpty();
                        s.analysisResult = item.result;
                        s.analysisProgress = item;
                        s.analysisMessage = patch.isEmpty()
                                                ? QStringLiteral("Analysis complete — no suggestions detected.")
                                                : QStringLiteral("Fields auto-filled from image analysis.");
                    });
                    if (self->m_analysis)
                        self->m_analysis->cancel();
                } else if (item.stage == AnalysisStage::failed) {
                    *finished = true;
                    const QString error = item.error.value_or(QString());
                    self->update([&](ProductCreateState &s) {
                        s.isAnalyzing = false;
                        s.analysisError = error.isEmpty() ? QStringLiteral("Analysis failed") : error;
                        s.analysisProgress = item;
                    });
                    if (self->m_analysis)
                        self->m_analysis->cancel();
                } else {
                    self->update([&](ProductCreateState &s) { s.analysisProgress = item; });
                }
            },
            [current, fail](const QString &message) {
                if (current())
                    fail(withoutExceptionPrefix(message));
            },
            [current, fail] {
                // A stream that ends without a last word must not leave the run going.
                if (current())
                    fail(QStringLiteral("Analysis failed"));
            }));
    } catch (...) {
        // Covers exceptions from opening the stream or from listen, so these too end the run with
        // a message instead of leaving isAnalyzing set.
        if (current())
            fail(withoutExceptionPrefix(failureText(std::current_exception())));
    }
}

// Drops the marks, the analysed photo's entries and the outcome, but keeps the values already
// filled in. With the file entry gone, onSubmitted no longer has a photo to use as a substitute
// cover.
void ProductCreateBloc::onAnalysisDismissed()
{
    update([](ProductCreateState &s) {
        s.productData.remove(kCreateAiFilled);
        s.productData.remove(kCreateAnalysisPath);
        s.productData.remove(kCreateAnalysisFile);
        createBlocClearAnalysis(s);
    });
}

} // namespace zv
