#pragma once

#include "feature/product/domain/repositories/product_repository.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

// Where an upload goes: the media of a product or draft (with its purpose and how it is
// attached), or the picture of one variant when variantId is set.
struct UploadTarget {
    QString productId;
    std::optional<QString> variantId{};
    QString purpose{};
    UploadCompletion completion{};
};

struct ChunkedUploadResult {
    std::optional<Product> product{}; // product and draft media
    QString fileId{};                 // a variant picture
};

// One file sent in 1 MiB chunks: init, every chunk in order (each awaited), complete. The
// file is read a chunk at a time when that chunk is sent, off the interface thread, so a
// large video never sits in memory. After a failure, resume() goes on with the same upload id from the first chunk the
// service did not accept; a file whose size changed since init fails and sends nothing, and
// the caller starts a new upload. The object must outlive the task it runs.
class ChunkedUpload {
public:
    static constexpr qint64 chunkSize = 1024 * 1024;

    ChunkedUpload(std::shared_ptr<ProductRepository> repository, PickedFile file, QByteArray contentType,
                  UploadTarget target);

    QCoro::Task<ChunkedUploadResult> start();
    QCoro::Task<ChunkedUploadResult> resume();

    // Awaited once every chunk is in, just before the completion call: lets a caller take the
    // completions of several uploads one at a time.
    void setCompletionGate(std::function<QCoro::Task<>()> gate) { m_completionGate = std::move(gate); }

    // Bytes accepted so far and the declared size, after each accepted chunk.
    void setProgressHandler(std::function<void(qint64 sent, qint64 total)> handler) { m_onProgress = std::move(handler); }

    qint64 totalSize() const { return m_totalSize; }
    qint64 totalChunks() const { return m_totalChunks; }
    qint64 nextChunk() const { return m_nextChunk; }
    const QString &uploadId() const { return m_uploadId; }
    bool isComplete() const { return m_complete; }

    static qint64 chunksFor(qint64 size) { return size <= 0 ? 1 : (size + chunkSize - 1) / chunkSize; }

private:
    QCoro::Task<ChunkedUploadResult> run();
    QCoro::Task<> init();
    static QByteArray readChunk(const QString &path, const QString &name, qint64 index, qint64 totalSize);

    std::shared_ptr<ProductRepository> m_repository;
    PickedFile m_file;
    QByteArray m_contentType;
    UploadTarget m_target;
    std::function<void(qint64, qint64)> m_onProgress;
    std::function<QCoro::Task<>()> m_completionGate;
    QString m_uploadId;
    qint64 m_totalSize = 0;
    qint64 m_totalChunks = 0;
    qint64 m_nextChunk = 0;
    bool m_running = false;
    bool m_complete = false;
};

} // namespace zv
