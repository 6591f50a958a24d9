#pragma once

#include "core/enums/product_status.h"
#include "core/network/stream.h"
#include "core/utils/ordered_json.h"
#include "feature/product/data/models/product_payloads.h"
#include "feature/product/domain/entities/analysis_progress.h"
#include "feature/product/domain/entities/product.h"

#include <QCoro/QCoroTask>
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// A file the user picked: where it is, the name it is sent under and, when the picker knew
// it, its length in bytes.
struct PickedFile {
    QString path;
    QString name;
    std::optional<qint64> size{};
    bool operator==(const PickedFile &) const = default;
};

// The optional fields of a new variant.
struct NewVariantOptions {
    std::optional<QString> sku{};
    std::optional<QString> barcode{};
    std::optional<double> coinPrice{};
    std::optional<bool> coinEnabled{};
    std::optional<bool> cashEnabled{};
    std::optional<QString> hsCode{};
    std::optional<double> inventoryCount{};
};

// The fields of a variant to change; only the given ones are sent.
struct VariantChanges {
    std::optional<QString> sku{};
    std::optional<QString> barcode{};
    std::optional<double> price{};
    std::optional<json::OrderedObject> attributes{};
    std::optional<double> coinPrice{};
    std::optional<bool> coinEnabled{};
    std::optional<bool> cashEnabled{};
    std::optional<QString> hsCode{};
    std::optional<bool> isActive{};
    std::optional<qint64> sortOrder{};
};

// How a product or draft upload is attached when it completes.
struct UploadCompletion {
    std::optional<bool> isCover{};
    std::optional<qint64> sortOrder{};
    std::optional<qint64> imageQuality{};
};

// The one gateway to the service's "products" endpoints. The client's failures pass through
// unchanged; an answer without what an operation needs, or one that cannot be read, fails
// with a std::runtime_error whose text callers show. An empty id fails before any request.
class ProductRepository {
public:
    virtual ~ProductRepository() = default;

    virtual QCoro::Task<QList<Product>> listProducts(ProductListQuery query) = 0;
    virtual QCoro::Task<Product> getProductById(ProductDetailQuery query) = 0;
    virtual QCoro::Task<QList<Product>> searchByImage(PickedFile image, int page, int pageSize,
                                                      std::optional<QString> categoryId = {}) = 0;
    // The device's open draft, or a new one; an empty device id sends {}.
    virtual QCoro::Task<Product> getOrCreateDraft(QString deviceId) = 0;
    virtual QCoro::Task<Product> patchDraft(QString draftId, json::OrderedObject changes) = 0;
    virtual QCoro::Task<Product> createProduct(QString draftId, ProductWizardPayload payload) = 0;
    // Never sends "variants": they change through the variant operations.
    virtual QCoro::Task<Product> updateProduct(QString productId, ProductWizardPayload payload) = 0;
    virtual QCoro::Task<Product> updateProductStatus(QString productId, ProductStatus status) = 0;
    virtual QCoro::Task<Product> requestMarketplaceListing(QString productId) = 0;
    // The deleted product's id as the service names it, else the one given.
    virtual QCoro::Task<QString> deleteProduct(QString productId) = 0;

    virtual QCoro::Task<ProductVariant> createVariant(json::OrderedObject attributes, QString productId, double price,
                                                      double stock, NewVariantOptions options = {}) = 0;
    virtual QCoro::Task<ProductVariant> updateVariant(QString productId, QString variantId,
                                                      VariantChanges changes = {}) = 0;
    virtual QCoro::Task<QString> deleteVariant(QString productId, QString variantId) = 0;

    // Media of a product or draft, in three calls: init, every chunk in order, complete.
    virtual QCoro::Task<QString> initDraftUpload(QString contentType, QString productId, QString fileName,
                                                 QString purpose, qint64 totalChunks, qint64 totalSize) = 0;
    virtual QCoro::Task<> uploadDraftChunk(QByteArray chunk, qint64 chunkIndex, QString productId,
                                           QString uploadId) = 0;
    virtual QCoro::Task<Product> completeDraftUpload(QString productId, QString purpose, QString uploadId,
                                                     UploadCompletion options = {}) = 0;
    // The picture of one variant; complete gives the stored file's id.
    virtual QCoro::Task<QString> initVariantUpload(QString contentType, QString fileName, QString productId,
                                                   qint64 totalChunks, qint64 totalSize, QString variantId) = 0;
    virtual QCoro::Task<> uploadVariantChunk(QByteArray chunk, qint64 chunkIndex, QString productId,
                                             QString uploadId, QString variantId) = 0;
    virtual QCoro::Task<QString> completeVariantUpload(QString productId, QString uploadId, QString variantId) = 0;

    // A photo analysis job: queued, the job's stages, and a last completed or failed event.
    // The stream fails only when the job cannot be started.
    virtual Stream<AnalysisProgress> analyzeProductImageStream(PickedFile image) = 0;
};

} // namespace zv
