#pragma once

#include "feature/product/domain/entities/ordered_variant_map.h"
#include "feature/product/domain/entities/product.h"
#include "feature/product/domain/repositories/product_repository.h"

#include <QString>

#include <exception>
#include <optional>

namespace zv::product_create {

inline constexpr qint64 maxPhotoBytes = 5 * 1024 * 1024;
inline constexpr int pickImageQuality = 80;
inline constexpr int pickImageLimit = 5;
inline constexpr int listImageLimit = 5;
inline constexpr int analysisImageQuality = 50;
inline constexpr qint64 completionImageQuality = 85;
inline constexpr qint64 maxChunks = 2000;

// None when the photo may be uploaded, else the text to show.
std::optional<QString> validateImageFile(const PickedFile &file);
QString guessContentType(const QString &fileName);

// The create body from the wizard data; a text or flag key holding another kind throws
// std::runtime_error. Prices are rounded to whole cents once, here.
ProductWizardPayload buildPayload(const OrderedVariantMap &data);

// Fills the keys of `patch` that are empty in `data` and lists them under "_ai_filled".
OrderedVariantMap mergeAnalysisPatch(const OrderedVariantMap &data, const OrderedVariantMap &patch);
// The analysis result's patch as wizard data.
OrderedVariantMap analysisPatchData(const ProductAnalysisResult &result);

// The wizard data a service draft starts with.
OrderedVariantMap draftToProductData(const Product &draft);

// The text a failure presents: a missing connection mentions "No internet", a time-out
// "timeout", a rejected body "422".
QString failureText(const std::exception_ptr &error);
// The failure's text without its first "Exception: ".
QString withoutExceptionPrefix(QString text);
QString toUserMessage(const QString &failure);

} // namespace zv::product_create
