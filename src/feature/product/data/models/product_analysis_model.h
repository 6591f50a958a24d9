#pragma once

#include "core/utils/ordered_json.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// Results of a product photo analysis. fromJson throws json::JsonReadError when a key holds a
// value of the wrong kind.

struct AiTextSuggestion {
    QString value{};
    int confidence = 0;

    bool isEmpty() const { return value.trimmed().isEmpty(); }
    // A text (trimmed, with the default confidence) or an object with "value"/"text"/
    // "suggestion"/"title" and "confidence"/"score"/"probability"; anything else gives none.
    static std::optional<AiTextSuggestion> fromDynamic(const QJsonValue &value, int defaultConfidence);
    bool operator==(const AiTextSuggestion &) const = default;
};

struct SeoSuggestions {
    std::optional<AiTextSuggestion> title{};
    std::optional<AiTextSuggestion> description{};
    std::optional<AiTextSuggestion> altText{};
    QList<AiTextSuggestion> keywords{};
    QList<AiTextSuggestion> tags{};

    bool isEmpty() const { return !title && !description && !altText && keywords.isEmpty() && tags.isEmpty(); }
    static SeoSuggestions fromJson(const QJsonObject &json, int defaultConfidence);
    bool operator==(const SeoSuggestions &) const = default;
};

struct ProductAnalysisAutoFill {
    std::optional<QString> name{};
    std::optional<QString> brandId{};
    std::optional<QString> brandName{};
    std::optional<QString> primaryCategoryId{};
    std::optional<QString> categoryName{};
    std::optional<QString> description{};
    std::optional<QJsonObject> specifications{};
    QStringList tags{};
    QStringList keyFeatures{};

    static ProductAnalysisAutoFill fromJson(const QJsonObject &json);
    bool operator==(const ProductAnalysisAutoFill &) const = default;
};

struct DetectedColor {
    QString hex = QStringLiteral("#000000");
    double percentage = 0.0;
    QString name{};

    static DetectedColor fromJson(const QJsonObject &json);
    bool operator==(const DetectedColor &) const = default;
};

struct AnalysisExtracted {
    QList<DetectedColor> colors{};
    std::optional<QString> ocrText{};

    static AnalysisExtracted fromJson(const QJsonObject &json);
    bool operator==(const AnalysisExtracted &) const = default;
};

struct ProductAnalysisResult {
    int confidence = 0;
    ProductAnalysisAutoFill autoFill{};
    SeoSuggestions seo{};
    AnalysisExtracted extracted{};
    qint64 processingTimeMs = 0;

    // Without SEO suggestions of its own the result derives them from the auto fill.
    static ProductAnalysisResult fromJson(const QJsonObject &json);
    // The wizard's fields to fill; SEO texts only from a confidence of 60 up.
    json::OrderedObject toProductDataPatch() const;
    // Every suggestion with its confidence, for the wizard to show.
    json::OrderedObject toSuggestionData() const;
    bool operator==(const ProductAnalysisResult &) const = default;

    static constexpr int seoConfidenceThreshold = 60;
};

} // namespace zv
