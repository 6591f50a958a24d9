#pragma once

#include "core/utils/job.h"
#include "feature/product/domain/entities/ordered_variant_map.h"
#include "feature/product/domain/entities/product.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "feature/product/presentation/pages/edit/edit_step_widgets.h"

#include <QCoro/QCoroFwd>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <coroutine>
#include <memory>
#include <optional>

namespace zv::edit_wizard {

// One picture of the media step: on the service (id and URL) or picked here (a file).
struct EditableImage {
    std::optional<QString> id{};
    std::optional<QString> url{};
    std::optional<PickedFile> file{};
    bool isCover = false;
    bool isDeleted = false;
    QString path() const { return file ? file->path : QString(); }
    bool operator==(const EditableImage &) const = default;
};

inline constexpr qint64 maxEditImageBytes = 5LL * 1024 * 1024;
inline constexpr qint64 maxEditVideoBytes = 50LL * 1024 * 1024;
inline constexpr int maxEditParallelUploads = 3;
inline constexpr qint64 maxEditImageChunks = 2000;
inline constexpr qint64 maxEditVideoChunks = 5000;

// The refusal of a picked picture ("jpg", "jpeg", "png" or "webp", at most 5 MiB), or none.
std::optional<QString> editValidateImage(const PickedFile &file);
// The refusal of a picked video ("mp4", "mov" or "avi", at most 50 MiB), or none.
std::optional<QString> editValidateVideo(const PickedFile &file);
// The banner line of a refused file: its name, ": " and the refusal.
QString editRefusalLine(const PickedFile &file, const QString &message);
// The content type sent for a file name, by its extension.
QByteArray editGuessContentType(const QString &fileName);
// The save's view of the pictures: {"id", "url", "local_path", "is_cover", "is_deleted"} each.
QVariantList editMediaItems(const QList<EditableImage> &images);
// The same list moved: visible picture `from` put at visible index `to`, deleted ones after;
// none when nothing moves.
std::optional<QList<EditableImage>> editReordered(const QList<EditableImage> &images, int from, int to);

// The media step's pictures, marks, upload queue and video. The wizard holds it for the whole
// edit, so a step view shown again draws what runs; every upload holds it until it ends.
// Uploads run at most three at a time, first in first out, plus the video beside them.
class EditMediaUploads final : public QObject, public std::enable_shared_from_this<EditMediaUploads> {
    Q_OBJECT
public:
    EditMediaUploads(std::optional<Product> product, const OrderedVariantMap &editData,
                     std::shared_ptr<ProductRepository> repository, EditChange onChanged);
    ~EditMediaUploads() override;

    // The wizard is gone: nothing is published any more; running uploads still end.
    void detach();

    const QList<EditableImage> &images() const { return m_images; }
    // Positions in images() of the pictures not deleted, in order.
    QList<int> visiblePositions() const;
    std::optional<double> progressOf(const QString &path) const;
    bool isUploading(const QString &path) const { return m_uploadingPaths.contains(path); }
    bool isFailed(const QString &path) const { return m_failedPaths.contains(path); }
    int activeUploads() const { return m_activeUploads; }
    qsizetype queuedUploads() const { return m_queue.size(); }

    const std::optional<PickedFile> &localVideo() const { return m_localVideo; }
    bool videoUploading() const { return m_videoRunning.has_value(); }
    // The chosen local video's own upload runs (not one of a video given up meanwhile).
    bool chosenVideoUploading() const;
    bool videoUploadFailed() const { return m_videoFailed; }
    std::optional<double> videoUploadProgress() const { return m_videoProgress; }

    // Appends the accepted pictures, publishes and queues their uploads.
    void addPicked(const QList<PickedFile> &files);
    // Queues the picture at `position` again after a failure.
    void retry(int position);
    void reorder(int from, int to);
    void setCover(int position);
    void remove(int position);

    // A picked video: the link is emptied, the file written and uploaded (after a running
    // upload of an earlier choice ends).
    void chooseVideo(const PickedFile &file);
    void retryVideo();
    void removeLocalVideo();
    // The link field as typed; a non-blank one gives the local video up.
    void typeVideoUrl(const QString &text);

Q_SIGNALS:
    void changed();
    // A picture was attached to the product as its upload ended: a discard cannot undo it.
    void savedOnService();

private:
    void schedule(const EditableImage &image);
    void pump();
    Job<> uploadImage(EditableImage image);
    Job<> uploadVideo(PickedFile file, int choice);
    void startVideo(const PickedFile &file);
    void write(const QString &key, const QVariant &value);
    void publish();
    int positionOfPath(const QString &path) const;
    // Completions go one at a time, so each answer holds one picture not seen before.
    Job<> acquireCompletion();
    void releaseCompletion();

    QString m_productId;
    std::shared_ptr<ProductRepository> m_repository;
    EditChange m_onChanged;
    QList<EditableImage> m_images;
    QHash<QString, double> m_progress;
    QStringList m_failedPaths;
    QStringList m_uploadingPaths;
    QList<EditableImage> m_queue;
    int m_activeUploads = 0;
    QSet<QString> m_seenIds;
    bool m_completing = false;
    QList<std::coroutine_handle<>> m_completionWaiters;

    std::optional<PickedFile> m_localVideo;
    int m_videoChoice = 0;            // raised by every choice, removal or typed link
    std::optional<int> m_videoRunning; // the choice whose upload runs
    bool m_videoFailed = false;
    std::optional<double> m_videoProgress;
};

} // namespace zv::edit_wizard

Q_DECLARE_METATYPE(zv::edit_wizard::EditableImage)
