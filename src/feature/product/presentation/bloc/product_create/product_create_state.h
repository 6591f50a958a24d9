#pragma once

#include "core/utils/clearable_arg.h"
#include "feature/product/domain/entities/analysis_progress.h"
#include "feature/product/domain/entities/ordered_variant_map.h"
#include "feature/product/domain/entities/product.h"
#include "feature/product/domain/repositories/product_repository.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace zv {

enum class ProductCreateStatus { initial, loading, success, failure };

// "ProductCreateStatus.loading".
QString toString(ProductCreateStatus status);

// Everything the creation wizard knows, replaced whole on each change. `productData` holds
// every input under the wizard's keys; the per-path maps follow each media upload.
struct ProductCreateState {
    ProductCreateStatus status = ProductCreateStatus::initial;
    int currentStep = 0;
    OrderedVariantMap productData{};
    std::optional<QString> errorMessage{};
    // Counts the refusals and failures of a save: the same refusal twice is still a new state.
    int failureCount = 0;
    std::optional<QString> mediaMessage{};
    std::optional<double> uploadProgress{};
    std::optional<Product> createdProduct{};
    std::optional<QString> draftId{};
    bool isDraftLoading = false;
    QHash<QString, double> mediaUploadProgressByPath{};
    QHash<QString, bool> mediaUploadingByPath{};
    QHash<QString, bool> mediaUploadFailedByPath{};
    QHash<QString, QString> mediaUploadIdByPath{};
    QHash<QString, qint64> mediaUploadNextChunkByPath{};
    QHash<QString, qint64> mediaUploadTotalChunksByPath{};
    QHash<QString, double> variantUploadProgressByLocalId{};
    QHash<QString, bool> variantUploadingByLocalId{};
    QHash<QString, bool> variantUploadFailedByLocalId{};
    bool isAnalyzing = false;
    bool isAnalysisApplied = false;
    std::optional<ProductAnalysisResult> analysisResult{};
    std::optional<QString> analysisError{};
    std::optional<QString> analysisMessage{};
    std::optional<AnalysisProgress> analysisProgress{};

    // The picked files among "images", in order.
    QList<PickedFile> images() const;
    // "images" as it is: picked files and URL texts; empty when it is not a list.
    QVariantList imagesRaw() const;
    QSet<QString> aiFilledKeys() const;

    // The nine fields that may be absent take a ClearableArg: left out keeps, nullopt clears.
    struct Changes {
        std::optional<ProductCreateStatus> status{};
        std::optional<int> currentStep{};
        std::optional<OrderedVariantMap> productData{};
        ClearableArg<QString> errorMessage{};
        ClearableArg<QString> mediaMessage{};
        ClearableArg<double> uploadProgress{};
        ClearableArg<Product> createdProduct{};
        ClearableArg<QString> draftId{};
        std::optional<bool> isDraftLoading{};
        std::optional<QHash<QString, double>> mediaUploadProgressByPath{};
        std::optional<QHash<QString, bool>> mediaUploadingByPath{};
        std::optional<QHash<QString, bool>> mediaUploadFailedByPath{};
        std::optional<QHash<QString, QString>> mediaUploadIdByPath{};
        std::optional<QHash<QString, qint64>> mediaUploadNextChunkByPath{};
        std::optional<QHash<QString, qint64>> mediaUploadTotalChunksByPath{};
        std::optional<bool> isAnalyzing{};
        std::optional<bool> isAnalysisApplied{};
        ClearableArg<ProductAnalysisResult> analysisResult{};
        ClearableArg<QString> analysisError{};
        ClearableArg<QString> analysisMessage{};
        ClearableArg<AnalysisProgress> analysisProgress{};
    };
    ProductCreateState copyWith(const Changes &changes) const;

    // "ProductCreateState(status: ProductCreateStatus.initial, currentStep: 0, ...)".
    QString toString() const;

    bool operator==(const ProductCreateState &) const = default;
};

size_t qHash(const ProductCreateState &state, size_t seed = 0);

// The picked file a data-map value holds, if it holds one.
std::optional<PickedFile> pickedFileFrom(const QVariant &value);

} // namespace zv
