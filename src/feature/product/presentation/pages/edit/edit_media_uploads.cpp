/*
 * Holds the pictures and the video of an edited product while they are picked, arranged and sent,
 * and mirrors that state into the edit data through one callback. Pictures go from addPicked or
 * retry through schedule into a queue; pump starts as many as the parallel limit allows, and each
 * uploadImage calls pump again when it ends. Picture uploads overlap, but their completions pass
 * one at a time through a gate. Videos run singly, and a choice number decides whether a finished
 * one still counts. The constructor reads back the keys that publish writes, and running uploads
 * share ownership of the object, so it must live in a shared_ptr.
 */
#include "feature/product/presentation/pages/edit/edit_media_uploads.h"

#include "core/utils/picture_preparation.h"
#include "core/utils/media_types.h"
#include "core/services/translator.h"
#include "core/utils/job.h"
#include "feature/product/data/services/chunked_upload.h"

#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QDebug>
#include <QMetaObject>
#include <QVariantMap>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

namespace zv::edit_wizard {

namespace {

// Takes the text after the last dot in lower case, so "Photo.JPG" gives "jpg" and a name without a
// dot gives an empty string. The path is consulted only when the file carries no name.
QString editMediaExtension(const PickedFile &file)
{
    const QString name = file.name.isEmpty() ? QFileInfo(file.path).fileName() : file.name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// A size that came with the file wins, even when it is zero; only an absent one is read from disk.
qint64 editMediaSize(const PickedFile &file)
{
    return file.size ? *file.size : QFileInfo(file.path).size();
}

// Counts 1024 * 1024 bytes to the megabyte and keeps one decimal: 5767168 bytes read "5.5".
QString editMediaMegabytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1048576.0, 'f', 1);
}

// An absent text becomes an invalid QVariant, which readers can tell from a text that is present
// but empty.
QVariant editMediaOptional(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

// Repeats are dropped and the first occurrence keeps its place; a value that is not a list gives
// an empty result.
QStringList editMediaTexts(const QVariant &value)
{
    QStringList out;
    if (value.metaType().id() != QMetaType::QVariantList && value.metaType().id() != QMetaType::QStringList)
        return out;
    for (const QVariant &item : value.toList())
        if (!out.contains(item.toString()))
            out.append(item.toString());
    return out;
}

bool editMediaIsNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The waiting side of the completion gate. A free gate is taken inside await_ready without
// suspending; a busy one queues the coroutine. A woken waiter does not set the flag, because
// releaseCompletion leaves it set when it hands the turn on.
struct EditCompletionAwaiter {
    bool &busy;
    QList<std::coroutine_handle<>> &waiters;
    bool await_ready() const noexcept
    {
        if (busy)
            return false;
        busy = true;
        return true;
    }
    void await_suspend(std::coroutine_handle<> handle) { waiters.append(handle); }
    void await_resume() const noexcept {}
};

} // namespace

// Returns the refusal text, or nullopt when the picture may be sent. The checks on name and size
// come before the one that has to decode the file; a size exactly at the limit passes, and a file
// without a path skips the decoding.
std::optional<QString> editValidateImage(const PickedFile &file)
{
    if (!media::uploadPictureExtensions().contains(editMediaExtension(file)))
        return t("product.edit.media.image_ext_not_allowed");
    const qint64 size = editMediaSize(file);
    if (size > maxEditImageBytes)
        return t("product.edit.media.image_too_large", {{"mb", editMediaMegabytes(size)}});
    // What the name promises, the content must hold: a picture that decodes.
    return file.path.isEmpty() ? std::nullopt : pictureRefusal(file.path);
}

// Judges a video by its extension and size alone; unlike a picture, its content is not opened.
std::optional<QString> editValidateVideo(const PickedFile &file)
{
    if (!media::uploadVideoExtensions().contains(editMediaExtension(file)))
        return t("product.edit.media.video_ext_not_allowed");
    const qint64 size = editMediaSize(file);
    if (size > maxEditVideoBytes)
        return t("product.edit.media.video_too_large", {{"mb", editMediaMegabytes(size)}});
    return std::nullopt;
}

// Prefers the name on disk and falls back to the picked name when there is no path, the reverse of
// the order in editMediaExtension.
QString editRefusalLine(const PickedFile &file, const QString &message)
{
    const QString name = file.path.isEmpty() ? file.name : QFileInfo(file.path).fileName();
    return name + QStringLiteral(": ") + message;
}

QByteArray editGuessContentType(const QString &fileName)
{
    return media::contentTypeOf(fileName);
}

// Flattens the pictures into plain maps. Deleted ones stay in the list with their flag set, and
// "local_path" is invalid once a picture has been uploaded, since its file is dropped then.
QVariantList editMediaItems(const QList<EditableImage> &images)
{
    QVariantList items;
    for (const EditableImage &image : images) {
        const OrderedVariantMap item{{QStringLiteral("id"), editMediaOptional(image.id)},
                                     {QStringLiteral("url"), editMediaOptional(image.url)},
                                     {QStringLiteral("local_path"), image.file ? QVariant(image.file->path) : QVariant()},
                                     {QStringLiteral("is_cover"), image.isCover},
                                     {QStringLiteral("is_deleted"), image.isDeleted}};
        items.append(QVariant::fromValue(item));
    }
    return items;
}

// The indices count visible pictures only, and deleted ones end up behind them. With A, X
// (deleted), B, C, a move from 0 to 2 gives B, C, A, X. nullopt means there is nothing to change:
// equal or out-of-range indices.
std::optional<QList<EditableImage>> editReordered(const QList<EditableImage> &images, int from, int to)
{
    QList<EditableImage> visible;
    QList<EditableImage> deleted;
    for (const EditableImage &image : images)
        (image.isDeleted ? deleted : visible).append(image);
    if (from == to || from < 0 || to < 0 || from >= visible.size() || to >= visible.size())
        return std::nullopt;
    visible.move(from, to);
    return visible + deleted;
}

// Pictures kept in the edit data take precedence over those of the product, so unsaved changes
// survive when the object is made anew.
EditMediaUploads::EditMediaUploads(std::optional<Product> product, const OrderedVariantMap &editData,
                                   std::shared_ptr<ProductRepository> repository, EditChange onChanged)
    : m_productId(product ? product->id : QString()), m_repository(std::move(repository)), m_onChanged(std::move(onChanged))
{
    const QVariant kept = editData.value(QStringLiteral("edit_editable_images"));
    bool restored = false;
    if (kept.metaType().id() == QMetaType::QVariantList) {
        const QVariantList list = kept.toList();
        // All or nothing: one entry of another type rejects the whole list. An empty list passes,
        // so a product whose pictures were all taken out does not get them back from the product.
        if (std::all_of(list.cbegin(), list.cend(),
                        [](const QVariant &v) { return v.metaType() == QMetaType::fromType<EditableImage>(); })) {
            for (const QVariant &v : list)
                m_images.append(v.value<EditableImage>());
            restored = true;
        }
    }
    if (!restored && product)
        for (const ImageEmbed &embed : product->images)
            m_images.append(EditableImage{embed.imageId, embed.url, std::nullopt, embed.isCover.value_or(false), false});
    // Ids are collected from the product and from the restored list alike, because uploadImage
    // finds its new picture as the first id in the answer that is not in this set.
    if (product)
        for (const ImageEmbed &embed : product->images)
            if (embed.imageId)
                m_seenIds.insert(*embed.imageId);
    for (const EditableImage &image : std::as_const(m_images))
        if (image.id)
            m_seenIds.insert(*image.id);

    if (const auto progress = orderedMapFrom(editData.value(QStringLiteral("edit_upload_progress_by_path"))))
        for (const auto &[path, value] : progress->entries())
            if (!path.isEmpty() && editMediaIsNumber(value))
                m_progress.insert(path, value.toDouble());
    m_failedPaths = editMediaTexts(editData.value(QStringLiteral("edit_upload_failed_paths")));
    // An object made afresh runs nothing: an upload the edit data still marks as running is
    // offered for a retry instead of holding the save back for ever.
    const QStringList stale = editMediaTexts(editData.value(QStringLiteral("edit_uploading_paths")));
    for (const QString &path : stale)
        if (!m_failedPaths.contains(path))
            m_failedPaths.append(path);
    const QVariant file = editData.value(QStringLiteral("edit_video_file"));
    if (file.metaType() == QMetaType::fromType<PickedFile>())
        m_localVideo = file.value<PickedFile>();
    const QVariant failed = editData.value(QStringLiteral("edit_video_upload_failed"));
    m_videoFailed = failed.metaType().id() == QMetaType::Bool && failed.toBool();
    const QVariant progress = editData.value(QStringLiteral("edit_video_upload_progress"));
    if (editMediaIsNumber(progress))
        m_videoProgress = progress.toDouble();
    const QVariant uploading = editData.value(QStringLiteral("edit_video_uploading"));
    const bool staleVideo = uploading.metaType().id() == QMetaType::Bool && uploading.toBool();
    // Without its file an interrupted video could not be sent again, so it is marked as failed
    // only when the file was restored.
    if (staleVideo && m_localVideo)
        m_videoFailed = true;
    // Overwrites the stale running marks with the current lists. The callback is therefore invoked
    // before the constructor returns and must not rely on the finished object.
    if (!stale.isEmpty() || staleVideo)
        publish();
}

EditMediaUploads::~EditMediaUploads() = default;

// Uploads under way carry on and still update this object, but nothing more reaches the edit data.
void EditMediaUploads::detach()
{
    m_onChanged = {};
}

// Gives indices into m_images, not places on screen: with the middle one of three deleted, the
// result is 0 and 2.
QList<int> EditMediaUploads::visiblePositions() const
{
    QList<int> out;
    for (int i = 0; i < m_images.size(); ++i)
        if (!m_images.at(i).isDeleted)
            out.append(i);
    return out;
}

// nullopt means no progress is recorded for the path, which differs from 0.0, an upload that has
// just begun.
std::optional<double> EditMediaUploads::progressOf(const QString &path) const
{
    const auto it = m_progress.constFind(path);
    if (it == m_progress.cend())
        return std::nullopt;
    return *it;
}

// False while the upload of a replaced video is still running, because its choice number no longer
// matches the current one.
bool EditMediaUploads::chosenVideoUploading() const
{
    return m_localVideo && m_videoRunning && *m_videoRunning == m_videoChoice;
}

// Finds only pictures that still have a local file. An uploaded picture has lost its file and
// gives -1, so the same file can be picked again afterwards.
int EditMediaUploads::positionOfPath(const QString &path) const
{
    for (int i = 0; i < m_images.size(); ++i)
        if (m_images.at(i).file && m_images.at(i).file->path == path)
            return i;
    return -1;
}

void EditMediaUploads::write(const QString &key, const QVariant &value)
{
    if (m_onChanged)
        m_onChanged(key, value);
}

// Writes the whole state at each call instead of single differences. The video's address and file
// are not part of it; the video methods write those themselves.
void EditMediaUploads::publish()
{
    if (!m_onChanged)
        return;
    QVariantList editable;
    for (const EditableImage &image : std::as_const(m_images))
        editable.append(QVariant::fromValue(image));
    QVariantMap progress;
    for (auto it = m_progress.cbegin(); it != m_progress.cend(); ++it)
        progress.insert(it.key(), it.value());
    write(QStringLiteral("edit_editable_images"), editable);
    write(QStringLiteral("edit_media_items"), editMediaItems(m_images));
    write(QStringLiteral("edit_upload_progress_by_path"), progress);
    write(QStringLiteral("edit_upload_failed_paths"), QVariant(m_failedPaths).toList());
    write(QStringLiteral("edit_uploading_paths"), QVariant(m_uploadingPaths).toList());
    write(QStringLiteral("edit_video_uploading"), videoUploading());
    write(QStringLiteral("edit_video_upload_failed"), m_videoFailed);
    write(QStringLiteral("edit_video_upload_progress"), m_videoProgress ? QVariant(*m_videoProgress) : QVariant());
}

// The whole batch enters m_images before the first upload is scheduled, so sort order and cover
// are worked out against the full list. Scheduling walks a separate copy, as an upload may change
// m_images.
void EditMediaUploads::addPicked(const QList<PickedFile> &files)
{
    QList<EditableImage> added;
    for (const PickedFile &file : files) {
        // The same file twice would leave a second tile that no upload ever finds.
        if (positionOfPath(file.path) >= 0)
            continue;
        EditableImage image;
        image.file = file;
        m_images.append(image);
        added.append(image);
    }
    if (added.isEmpty())
        return;
    Q_EMIT changed();
    publish();
    for (const EditableImage &image : std::as_const(added))
        schedule(image);
}

// Expects a position in m_images; a picture without a local file is ignored by schedule.
void EditMediaUploads::retry(int position)
{
    if (position >= 0 && position < m_images.size())
        schedule(m_images.at(position));
}

// A path is accepted once: while it is uploading or queued, further requests for it do nothing, so
// repeated retries cannot send it twice.
void EditMediaUploads::schedule(const EditableImage &image)
{
    if (!image.file || m_uploadingPaths.contains(image.path()))
        return;
    if (std::any_of(m_queue.cbegin(), m_queue.cend(), [&](const EditableImage &q) { return q.path() == image.path(); }))
        return;
    m_queue.append(image);
    pump();
}

// Fills the free slots in the order of the queue. A skipped picture takes no slot, so the loop
// moves on to the next one.
void EditMediaUploads::pump()
{
    while (m_activeUploads < maxEditParallelUploads && !m_queue.isEmpty()) {
        const EditableImage next = m_queue.takeFirst();
        // A picture deleted while it waited is not sent: its answer would be dropped anyway.
        if (positionOfPath(next.path()) < 0)
            continue;
        // Counted before the call, because uploadImage itself takes the count down at its end and
        // calls pump again.
        ++m_activeUploads;
        (void)uploadImage(next);
    }
}

Job<> EditMediaUploads::acquireCompletion()
{
    co_await EditCompletionAwaiter{m_completing, m_completionWaiters};
}

// With waiters present m_completing stays true, so the turn passes straight to the oldest one and
// a newcomer cannot slip in between.
void EditMediaUploads::releaseCompletion()
{
    if (m_completionWaiters.isEmpty()) {
        m_completing = false;
        return;
    }
    const std::coroutine_handle<> next = m_completionWaiters.takeFirst();
    // From the loop, so the finishing upload unwinds before the next one goes on.
    QMetaObject::invokeMethod(this, [next] { next.resume(); }, Qt::QueuedConnection);
}

// Sends one picture and swaps its local entry for the one the service answers with. The image is
// taken by value since the caller's copy is gone before the upload ends. Failures do not leave the
// coroutine: they are logged and the path lands in m_failedPaths, from where it can be retried.
Job<> EditMediaUploads::uploadImage(EditableImage image)
{
    // Keeps the object alive across the awaits, even if the wizard lets go of it meanwhile.
    const std::shared_ptr<EditMediaUploads> keep = shared_from_this();
    const QString path = image.path();
    if (image.file && !m_uploadingPaths.contains(path)) {
        m_uploadingPaths.append(path);
        m_failedPaths.removeAll(path);
        m_progress.insert(path, 0.0);
        Q_EMIT changed();
        publish();

        const QList<int> visible = visiblePositions();
        const int position = positionOfPath(path);
        // The sort order is the place among visible pictures: with positions 0 and 2 visible, the
        // picture at 2 gets 1. A picture that is not found gives -1, which is raised to 0.
        const int sortOrder = std::clamp(int(visible.indexOf(position)), 0, 99999);
        const bool anyCover = std::any_of(visible.cbegin(), visible.cend(), [this](int i) { return m_images.at(i).isCover; });
        // Without any visible cover the first picture is sent as the cover; otherwise only a
        // picture already marked is.
        const bool cover = position >= 0 && (m_images.at(position).isCover || (!anyCover && sortOrder == 0));
        // The completion gate is a plain task of the upload: it holds the uploads object and its
        // own flag rather than pointing into this frame.
        const auto acquired = std::make_shared<bool>(false);
        bool ok = false;
        std::optional<ImageEmbed> added;
        try {
            if (!m_repository)
                throw std::runtime_error("No product repository");
            if (ChunkedUpload::chunksFor(QFileInfo(path).size()) > maxEditImageChunks)
                throw std::runtime_error("The picture is too large to send");
            ChunkedUpload upload(m_repository, *image.file, editGuessContentType(image.file->name),
                                 UploadTarget{m_productId, std::nullopt, QStringLiteral("gallery"),
                                              UploadCompletion{cover, sortOrder, 85}});
            upload.setProgressHandler([this, path, &upload](qint64, qint64) {
                // The completion counts as one more step than the chunks: with 4 chunks, nextChunk
                // at 4 gives 4 / 5 = 0.8. The full 1.0 is set only after the answer has been taken
                // over.
                const double fraction = double(upload.nextChunk()) / double(upload.totalChunks() + 1);
                m_progress.insert(path, std::clamp(fraction, 0.0, 1.0));
                Q_EMIT changed();
                publish();
            });
            auto gate = [keep, acquired]() -> QCoro::Task<> {
                co_await keep->acquireCompletion();
                *acquired = true;
            };
            upload.setCompletionGate(gate);
            const ChunkedUploadResult result = co_await upload.start();
            if (!result.product || result.product->images.isEmpty())
                throw std::runtime_error("The answer holds no picture");
            const QList<ImageEmbed> &answered = result.product->images;
            // With a and b seen, an answer of a, b, c yields c. This needs completions to run one
            // after another; if two overlapped, an answer could hold two unseen ids and the wrong
            // one might be taken.
            for (const ImageEmbed &embed : answered)
                if (embed.imageId && !m_seenIds.contains(*embed.imageId)) {
                    added = embed;
                    break;
                }
            if (!added)
                added = answered.last();
            // Recorded before the gate is released, so the next upload does not mistake this
            // picture for its own.
            for (const ImageEmbed &embed : answered)
                if (embed.imageId)
                    m_seenIds.insert(*embed.imageId);
            ok = true;
        } catch (const std::exception &e) {
            qWarning() << "[EditMediaUploads] picture upload failed:" << e.what();
        } catch (...) {
            qWarning() << "[EditMediaUploads] picture upload failed";
        }
        // An upload that failed before its turn never held the gate, and releasing it then would
        // end another upload's turn.
        if (*acquired)
            releaseCompletion();
        // Looked up again because pictures may have been moved or removed during the await; -1
        // means this one is gone.
        const int at = positionOfPath(path);
        m_uploadingPaths.removeAll(path);
        if (!ok) {
            if (!m_failedPaths.contains(path))
                m_failedPaths.append(path);
        } else if (at >= 0) {
            // The cover the user chose meanwhile stands; the service's flag counts only when
            // no other picture is the cover.
            const QList<int> shown = visiblePositions();
            const bool otherCover =
                std::any_of(shown.cbegin(), shown.cend(), [&](int i) { return i != at && m_images.at(i).isCover; });
            const bool isCover = m_images.at(at).isCover || (added->isCover.value_or(false) && !otherCover);
            // From here the picture is known by its id and has no file, so remove marks it as
            // deleted instead of dropping it.
            m_images[at] = EditableImage{added->imageId, added->url, std::nullopt, isCover, false};
            m_progress.insert(path, 1.0);
            m_failedPaths.removeAll(path);
        }
        if (ok && m_onChanged)
            m_onChanged(QStringLiteral("edit_saved_at_once"), QStringLiteral("photos"));
        Q_EMIT changed();
        publish();
        // Comes after publish, so listeners find the edit data already up to date.
        if (ok)
            Q_EMIT savedOnService();
    }
    // The slot is given back on success and failure alike, and pump then fills it from the queue.
    m_activeUploads = std::max(0, m_activeUploads - 1);
    Q_EMIT changed();
    pump();
}

// Takes indices among the visible pictures, whereas setCover, remove and retry take positions in
// m_images.
void EditMediaUploads::reorder(int from, int to)
{
    std::optional<QList<EditableImage>> moved = editReordered(m_images, from, to);
    if (!moved)
        return;
    m_images = std::move(*moved);
    Q_EMIT changed();
    publish();
}

// Rewrites the flag on all pictures, so a single cover remains.
void EditMediaUploads::setCover(int position)
{
    if (position < 0 || position >= m_images.size())
        return;
    for (int i = 0; i < m_images.size(); ++i)
        m_images[i].isCover = i == position;
    Q_EMIT changed();
    publish();
}

// A picture without an id is unknown to the service and simply disappears; one with an id stays in
// the list, marked as deleted. A running upload notices the removal when it looks up its path.
void EditMediaUploads::remove(int position)
{
    if (position < 0 || position >= m_images.size())
        return;
    if (!m_images.at(position).id)
        m_images.removeAt(position);
    else
        m_images[position].isDeleted = true;
    // Computed after the removal, since that can shift positions. If the cover was taken from A,
    // B, C with A as cover, B becomes the new one.
    const QList<int> visible = visiblePositions();
    if (!visible.isEmpty()
        && std::none_of(visible.cbegin(), visible.cend(), [this](int i) { return m_images.at(i).isCover; }))
        m_images[visible.first()].isCover = true;
    Q_EMIT changed();
    publish();
}

// Raising the choice number makes a running upload outdated without stopping it. The old address
// is cleared because it belongs to the previous video.
void EditMediaUploads::chooseVideo(const PickedFile &file)
{
    m_localVideo = file;
    ++m_videoChoice;
    m_videoFailed = false;
    m_videoProgress.reset();
    Q_EMIT changed();
    write(QStringLiteral("video_url"), QString());
    write(QStringLiteral("edit_video_file"), QVariant::fromValue(file));
    if (m_videoRunning)
        publish(); // sent once the running upload ends
    else
        startVideo(file);
}

// Keeps the choice number, as it is still the same video; does nothing while any video upload
// runs.
void EditMediaUploads::retryVideo()
{
    if (m_localVideo && !m_videoRunning)
        startVideo(*m_localVideo);
}

// Raises the choice number too, so the result of an upload still running is discarded when it
// arrives.
void EditMediaUploads::removeLocalVideo()
{
    if (!m_localVideo)
        return;
    m_localVideo.reset();
    ++m_videoChoice;
    m_videoFailed = false;
    m_videoProgress.reset();
    Q_EMIT changed();
    write(QStringLiteral("edit_video_file"), QVariant());
    publish();
}

// Text that is not blank replaces the picked video, while blank text leaves it in place.
// removeLocalVideo does not touch "video_url", so the text written first stands.
void EditMediaUploads::typeVideoUrl(const QString &text)
{
    write(QStringLiteral("video_url"), text);
    if (!text.trimmed().isEmpty())
        removeLocalVideo();
}

void EditMediaUploads::startVideo(const PickedFile &file)
{
    (void)uploadVideo(file, m_videoChoice);
}

// Sends one video under the choice number it was started with. m_videoRunning holds that number
// and also serves as the guard against a second upload.
Job<> EditMediaUploads::uploadVideo(PickedFile file, int choice)
{
    const std::shared_ptr<EditMediaUploads> keep = shared_from_this();
    if (m_videoRunning)
        co_return;
    m_videoRunning = choice;
    m_videoFailed = false;
    m_videoProgress = 0.0;
    Q_EMIT changed();
    publish();
    QString url;
    try {
        if (!m_repository)
            throw std::runtime_error("No product repository");
        if (ChunkedUpload::chunksFor(QFileInfo(file.path).size()) > maxEditVideoChunks)
            throw std::runtime_error("The video is too large to send");
        ChunkedUpload upload(m_repository, file, editGuessContentType(file.name),
                             UploadTarget{m_productId, std::nullopt, QStringLiteral("video"), UploadCompletion{}});
        upload.setProgressHandler([this, choice, &upload](qint64, qint64) {
            // Progress of an outdated video must not move the bar of the one chosen since.
            if (choice != m_videoChoice)
                return;
            const double fraction = double(upload.nextChunk()) / double(upload.totalChunks() + 1);
            m_videoProgress = std::clamp(fraction, 0.0, 1.0);
            Q_EMIT changed();
            publish();
        });
        const ChunkedUploadResult result = co_await upload.start();
        // A missing product, a missing address and a blank one all end up as an empty text and
        // count as a failure.
        url = result.product ? result.product->videoUrl.value_or(QString()).trimmed() : QString();
        if (url.isEmpty())
            throw std::runtime_error("The answer holds no video");
    } catch (const std::exception &e) {
        url.clear();
        qWarning() << "[EditMediaUploads] video upload failed:" << e.what();
    } catch (...) {
        url.clear();
        qWarning() << "[EditMediaUploads] video upload failed";
    }
    // Cleared before startVideo below, which would otherwise return at once on the guard.
    m_videoRunning.reset();
    // If choice 1 is running and another video is picked, the current number becomes 2; when 1
    // ends the numbers differ, its address is ignored and the waiting video starts under 2.
    if (choice == m_videoChoice) {
        if (!url.isEmpty()) {
            write(QStringLiteral("video_url"), url);
            write(QStringLiteral("edit_video_file"), QVariant());
            m_localVideo.reset();
            m_videoFailed = false;
            m_videoProgress = 1.0;
        } else {
            // The local file is kept, which is what lets retryVideo send it again.
            m_videoFailed = true;
        }
    } else if (m_localVideo) {
        // The video was given up for another one, which goes now; this one writes nothing.
        startVideo(*m_localVideo);
        co_return;
    }
    // Also reached when the video was removed without a successor; then it only reports that
    // nothing is running any more.
    Q_EMIT changed();
    publish();
}

} // namespace zv::edit_wizard
