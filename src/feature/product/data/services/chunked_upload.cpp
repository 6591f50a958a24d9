/*
 * Sends one file to the repository in pieces and can pick up again after a failure. Both start()
 * and resume() lead into run(), which calls init() when there is no upload id yet, sends chunks
 * from m_nextChunk on, waits at the gate and then completes. The members carry the state from one
 * attempt to the next. The id is stored and m_nextChunk raised only after the matching repository
 * call has succeeded, so a repeated run() goes on from the step that failed.
 */
#include "feature/product/data/services/chunked_upload.h"

#include "core/utils/worker.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace zv {

namespace {

// Clears the running flag however the task ends.
struct RunningGuard {
    bool &flag;
    ~RunningGuard() { flag = false; }
};

} // namespace

ChunkedUpload::ChunkedUpload(std::shared_ptr<ProductRepository> repository, PickedFile file, QByteArray contentType,
                             UploadTarget target)
    : m_repository(std::move(repository)), m_file(std::move(file)), m_contentType(std::move(contentType)),
      m_target(std::move(target))
{
}

QCoro::Task<ChunkedUploadResult> ChunkedUpload::start()
{
    // The id is empty until init() has succeeded, so start() may be called again after an init
    // that failed.
    if (!m_uploadId.isEmpty())
        throw std::logic_error("This upload has already started; resume it instead");
    ChunkedUploadResult result = co_await run();
    co_return result;
}

QCoro::Task<ChunkedUploadResult> ChunkedUpload::resume()
{
    ChunkedUploadResult result = co_await run();
    co_return result;
}

QCoro::Task<> ChunkedUpload::init()
{
    const QFileInfo info(m_file.path);
    if (!info.isFile())
        throw std::runtime_error("Cannot read the file " + m_file.name.toStdString());
    m_totalSize = info.size();
    // 2,621,440 bytes (2.5 MiB) make 3 chunks. An empty file still makes 1, so one chunk of no
    // bytes is sent for it.
    m_totalChunks = chunksFor(m_totalSize);
    m_nextChunk = 0;
    const QString type = QString::fromUtf8(m_contentType);
    // Both branches store the id last: if the call throws, m_uploadId stays empty and the next
    // run() repeats init() with the size measured afresh.
    if (m_target.variantId) {
        const QString id = co_await m_repository->initVariantUpload(type, m_file.name, m_target.productId,
                                                                    m_totalChunks, m_totalSize, *m_target.variantId);
        m_uploadId = id;
    } else {
        const QString id = co_await m_repository->initDraftUpload(type, m_target.productId, m_file.name,
                                                                  m_target.purpose, m_totalChunks, m_totalSize);
        m_uploadId = id;
    }
}

// Static and fed by value, as it runs on a pool thread: it must not touch the object's members.
QByteArray ChunkedUpload::readChunk(const QString &path, const QString &name, qint64 index, qint64 totalSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(index * chunkSize))
        throw std::runtime_error("Cannot read the file " + name.toStdString());
    // Full chunks except for the last: for 2,621,440 bytes, index 2 gives min(1,048,576, 2,621,440
    // - 2,097,152) = 524,288.
    const qint64 expected = std::min(chunkSize, totalSize - index * chunkSize);
    QByteArray bytes = file.read(expected);
    if (bytes.size() != expected)
        throw std::runtime_error("The file " + name.toStdString() + " changed during its upload");
    return bytes;
}

QCoro::Task<ChunkedUploadResult> ChunkedUpload::run()
{
    if (m_complete)
        throw std::logic_error("This upload is already complete");
    // This check comes before the guard is made: a rejected second call must not clear the flag of
    // the run still in progress.
    if (m_running)
        throw std::logic_error("This upload is already running");
    m_running = true;
    RunningGuard guard{m_running};

    if (m_uploadId.isEmpty()) {
        // With no id there is nothing to continue, so resume() on an unstarted upload begins it.
        co_await init();
    } else if (QFileInfo(m_file.path).size() != m_totalSize) {
        // The service assembles the declared size: other bytes would make another file.
        throw std::runtime_error("The file " + m_file.name.toStdString()
                                 + " changed since its upload began; start a new upload");
    }
    while (m_nextChunk < m_totalChunks) {
        // A disk read can outlast a frame: it runs on the pool.
        const QByteArray bytes = co_await worker::run(nullptr, [path = m_file.path, name = m_file.name,
                                                                index = m_nextChunk, total = m_totalSize] {
            return readChunk(path, name, index, total);
        });
        if (m_target.variantId)
            co_await m_repository->uploadVariantChunk(bytes, m_nextChunk, m_target.productId, m_uploadId,
                                                      *m_target.variantId);
        else
            co_await m_repository->uploadDraftChunk(bytes, m_nextChunk, m_target.productId, m_uploadId);
        // Raised before the handler runs, so a handler that throws does not make resume() send
        // this chunk twice.
        ++m_nextChunk;
        // The count is in whole chunks, so it is capped: after 3 chunks of a 2,621,440-byte file,
        // 3,145,728 becomes 2,621,440.
        if (m_onProgress)
            m_onProgress(std::min(m_nextChunk * chunkSize, m_totalSize), m_totalSize);
    }
    // When the gate or the completion fails, resume() finds no chunks left, skips the loop and
    // waits at the gate again.
    if (m_completionGate)
        co_await m_completionGate();
    ChunkedUploadResult result;
    if (m_target.variantId) {
        const QString fileId =
            co_await m_repository->completeVariantUpload(m_target.productId, m_uploadId, *m_target.variantId);
        result.fileId = fileId;
    } else {
        Product product = co_await m_repository->completeDraftUpload(m_target.productId, m_target.purpose, m_uploadId,
                                                                     m_target.completion);
        result.product = std::move(product);
    }
    // Set only once the completion has succeeded; from then on run() refuses to complete the
    // upload a second time.
    m_complete = true;
    co_return result;
}

} // namespace zv
