/*
 * Declares the product repository that talks to the service through a shared ApiClient, together
 * with the splitter for event streams. Callers work through the ProductRepository interface, whose
 * operations are coroutines returning tasks, except the image analysis, which returns a stream of
 * progress values. An upload runs in three steps: init gives an upload id, each chunk is sent with
 * that id, and complete ends it. The static readers turn JSON into entities without needing an
 * instance.
 */
#pragma once

#include "feature/product/domain/repositories/product_repository.h"

#include <QStringDecoder>
#include <QStringList>

#include <memory>

namespace zv {

// A forward declaration is enough for the shared_ptr member; a source file that calls the client
// must include its header.
class ApiClient;

// Cuts an event stream into frames at each blank line. One stateful decoder for the whole
// stream, so a letter whose bytes arrive in two chunks stays whole.
class SseFrameSplitter {
public:
    // The decoder keeps its state between calls, so the chunks must be fed in the order they
    // arrive, and each stream needs a splitter of its own.
    QStringList feed(const QByteArray &chunk);

private:
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    QString m_buffer;
};

class ProductRepositoryImpl final : public ProductRepository {
public:
    static constexpr int defaultPollIntervalMs = 2000;
    // With the default interval, 150 rounds of 2000 ms make the 300 s named below.
    static constexpr int pollRounds = 150;

    // The poll interval of the analysis job is a parameter so that tests need not wait 300 s.
    explicit ProductRepositoryImpl(std::shared_ptr<ApiClient> client, int pollIntervalMs = defaultPollIntervalMs);

    // Parameters are taken by value because they are copied into the coroutine's frame; a
    // reference to a caller's temporary could dangle once the task suspends.
    QCoro::Task<QList<Product>> listProducts(ProductListQuery query) override;
    QCoro::Task<Product> getProductById(ProductDetailQuery query) override;
    // Default arguments of a virtual method come from the static type of the call, so the ones
    // here do not apply to calls made through ProductRepository.
    QCoro::Task<QList<Product>> searchByImage(PickedFile image, int page, int pageSize,
                                              std::optional<QString> categoryId = {}) override;
    QCoro::Task<Product> getOrCreateDraft(QString deviceId) override;
    QCoro::Task<Product> patchDraft(QString draftId, json::OrderedObject changes) override;
    QCoro::Task<Product> createProduct(QString draftId, ProductWizardPayload payload) override;
    QCoro::Task<Product> updateProduct(QString productId, ProductWizardPayload payload) override;
    QCoro::Task<Product> updateProductStatus(QString productId, ProductStatus status) override;
    QCoro::Task<Product> requestMarketplaceListing(QString productId) override;
    QCoro::Task<QString> deleteProduct(QString productId) override;
    QCoro::Task<ProductVariant> createVariant(json::OrderedObject attributes, QString productId, double price,
                                              double stock, NewVariantOptions options = {}) override;
    QCoro::Task<ProductVariant> updateVariant(QString productId, QString variantId, VariantChanges changes = {}) override;
    QCoro::Task<QString> deleteVariant(QString productId, QString variantId) override;
    // The text parameters stand in a different order here than in initVariantUpload, and the
    // compiler cannot notice two swapped QStrings.
    QCoro::Task<QString> initDraftUpload(QString contentType, QString productId, QString fileName, QString purpose,
                                         qint64 totalChunks, qint64 totalSize) override;
    QCoro::Task<> uploadDraftChunk(QByteArray chunk, qint64 chunkIndex, QString productId, QString uploadId) override;
    QCoro::Task<Product> completeDraftUpload(QString productId, QString purpose, QString uploadId,
                                             UploadCompletion options = {}) override;
    QCoro::Task<QString> initVariantUpload(QString contentType, QString fileName, QString productId,
                                           qint64 totalChunks, qint64 totalSize, QString variantId) override;
    QCoro::Task<> uploadVariantChunk(QByteArray chunk, qint64 chunkIndex, QString productId, QString uploadId,
                                     QString variantId) override;
    QCoro::Task<QString> completeVariantUpload(QString productId, QString uploadId, QString variantId) override;
    Stream<AnalysisProgress> analyzeProductImageStream(PickedFile image) override;

    // The readers, for tests and for the stream.
    static Product parseProduct(const QJsonObject &json);
    static ProductVariant parseVariant(const QJsonObject &json);
    static std::optional<json::OrderedObject> normalizeUpdateAttributes(const std::optional<json::OrderedObject> &map);
    // The create and update body: blank texts (but "video_url" and "image") and empty lists left out.
    static json::OrderedObject cleanedBody(ProductWizardPayload payload, bool withVariants);
    static std::optional<AnalysisProgress> parseSseFrame(const QString &frame);
    static AnalysisProgress parseJobState(const QJsonObject &json);

private:
    // The coroutines call the client through this pointer and take no copy of their own.
    std::shared_ptr<ApiClient> m_client;
    int m_pollIntervalMs;
};

} // namespace zv
